#pragma once
// An extension item: attachments (item providers), a title, a content text and user
// information. Like the platform's, the user information shows the attachments under
// "NSExtensionItemAttachmentsKey" (their printed form, a list of the providers' debug
// descriptions) when there are any; the other entries are kept in the order they were given.

#include "platform/foundation/NSItemProvider.hpp"
#include "platform/graphics/NSText.hpp"

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace plat {

inline constexpr const char* NSExtensionItemAttachmentsKey = "NSExtensionItemAttachmentsKey";

class NSExtensionItem final {
public:
    // Keys' descriptions with their values' printed forms.
    using UserInfo = std::vector<std::pair<std::string, std::string>>;

    static std::shared_ptr<NSExtensionItem> make();

    std::optional<std::vector<std::shared_ptr<NSItemProvider>>> attachments;
    std::optional<NSAttributedString> attributedTitle;
    std::optional<NSAttributedString> attributedContentText;

    std::optional<UserInfo> userInfo() const;
    void setUserInfo(std::optional<UserInfo> userInfo) { userInfo_ = std::move(userInfo); }

private:
    std::optional<UserInfo> userInfo_;
};

} // namespace plat
