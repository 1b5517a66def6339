/*
 * Describes drag values as text and walks a drag's items, filtered by the class of the object each
 * one carries.
 */
#include "platform/appkit/NSDragging.hpp"

#include <algorithm>

namespace plat {

std::string describePasteboard(const NSPasteboard& pasteboard) {
    return "<NSPasteboard: " + pasteboard.name() + ">";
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
        // typeid compares the object's exact dynamic class, so an instance of a subclass of a
        // listed class does not match. An item without an object passes only when the list is
        // empty.
        const bool matches =
            classes.empty() ||
            (item->item() && std::find(classes.begin(), classes.end(),
                                       std::type_index(typeid(*item->item()))) != classes.end());
        if (!matches) {
            continue;
        }
        bool stop = false;
        // The index counts matches, not positions in items_: if only the first and third items
        // match, they get 0 and 1.
        block(*item, index++, stop);
        if (stop) {
            break;
        }
    }
}

} // namespace plat
