/*
 * Makes extension items and puts together the user information they show, with a list built from
 * the current attachments ahead of the stored entries.
 */
#include "platform/foundation/NSExtensionItem.hpp"

namespace plat {

std::shared_ptr<NSExtensionItem> NSExtensionItem::make() {
    return std::make_shared<NSExtensionItem>();
}

std::optional<NSExtensionItem::UserInfo> NSExtensionItem::userInfo() const {
    if (!attachments || attachments->empty())
        return userInfo_;
    UserInfo info;
    std::string list = "(";
    for (std::size_t i = 0; i < attachments->size(); ++i)
        list += (i ? ",\n    " : "\n    ") + (*attachments)[i]->debugDescription();
    info.emplace_back(NSExtensionItemAttachmentsKey, list + "\n)");
    // A stored entry under the attachments key is skipped, so the list built above is not joined
    // by a second one.
    if (userInfo_)
        for (const auto& entry : *userInfo_)
            if (entry.first != NSExtensionItemAttachmentsKey)
                info.push_back(entry);
    return info;
}

} // namespace plat
