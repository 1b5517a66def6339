#include "platform/appkit/NSDragging.hpp"

#include <algorithm>

namespace plat {

std::shared_ptr<NSPasteboard> NSPasteboard::general() {
    static auto board = std::make_shared<NSPasteboard>("Apple CFPasteboard general");
    return board;
}

std::vector<NSPasteboard::PasteboardType> NSPasteboard::types() const {
    std::vector<PasteboardType> types;
    for (const auto& [type, value] : contents_) {
        types.push_back(type);
    }
    return types;
}

std::int64_t NSPasteboard::clearContents() {
    contents_.clear();
    return ++changeCount_;
}

bool NSPasteboard::setString(const std::string& value, const PasteboardType& type) {
    auto it = std::find_if(contents_.begin(), contents_.end(),
                           [&](const auto& entry) { return entry.first == type; });
    if (it != contents_.end()) {
        it->second = value;
    } else {
        contents_.emplace_back(type, value);
    }
    return true;
}

std::optional<std::string> NSPasteboard::string(const PasteboardType& type) const {
    for (const auto& [t, value] : contents_) {
        if (t == type) {
            return value;
        }
    }
    return std::nullopt;
}

std::string NSPasteboard::description() const {
    return "<NSPasteboard: " + name_ + ">";
}

std::optional<URL> NSURL::filePathURL() const {
    if (url_.isFileURL()) {
        return url_;
    }
    return std::nullopt;
}

std::string NSDraggingItem::description() const {
    return "<NSDraggingItem: " + (item_ ? item_->description() : std::string("nil")) + ">";
}

void NSDraggingInfoValue::enumerateDraggingItems(const std::vector<std::type_index>& classes,
                                                 const ItemBlock& block) const {
    std::int64_t index = 0;
    for (const auto& item : items_) {
        const bool matches =
            classes.empty() ||
            (item->item() && std::find(classes.begin(), classes.end(),
                                       std::type_index(typeid(*item->item()))) != classes.end());
        if (!matches) {
            continue;
        }
        bool stop = false;
        block(*item, index++, stop);
        if (stop) {
            break;
        }
    }
}

} // namespace plat
