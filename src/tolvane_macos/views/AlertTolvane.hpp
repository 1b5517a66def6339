#pragma once
// Ready-made alerts (built in one call, shown as sheets, asking for a line of text), dark-mode
// questions, a flipped clip view and a flow layout whose rows start at the left. Main thread
// only; the handlers run when the sheet ends.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/appkit/NSAlert.hpp"
#include "platform/appkit/NSAppearance.hpp"
#include "platform/appkit/NSApplication.hpp"
#include "platform/appkit/NSCollectionViewLayout.hpp"
#include "platform/appkit/NSScrollView.hpp"
#include "platform/runtime/Coding.hpp"

namespace tzmac {

// init(title:style:informativeText:buttons:): one button per title, in order.
plat::NSAlertRef alertWithTitle(const std::string& title, std::optional<plat::NSAlertStyle> style,
                                const std::optional<std::string>& informativeText,
                                const std::vector<std::string>& buttons);
// init(title:informativeText:)
plat::NSAlertRef alertWithTitle(const std::string& title, const std::string& informativeText);
// init(errorText:): "Error", the text, the warning style.
plat::NSAlertRef alertWithErrorText(const std::string& errorText);

// The handler runs only when the first button ends the sheet.
void beginSheetModalForWindowOnFirstButton(const plat::NSAlertRef& alert,
                                           const std::shared_ptr<plat::NSWindow>& window,
                                           std::function<void()> completionHandler);

// Sheets on the application's main window; without one they print "Error: NoWindow: " and the
// message, and show nothing.
void showAsSheet(const std::string& message);
void showAsSheet(const std::string& message, std::function<void()> onCancel,
                 std::function<void()> onOK);

void requestString(const std::shared_ptr<plat::NSWindow>& in,
                   const std::optional<std::string>& title,
                   const std::optional<std::string>& informativeText,
                   const std::optional<std::string>& okButtonText,
                   const std::optional<std::string>& cancelButtonText,
                   const std::optional<std::string>& placeholderString,
                   const std::optional<std::string>& stringValue, std::function<void()> onCancel,
                   std::function<void(const std::string&)> onCompletion);

bool isDarkMode(const plat::NSAppearance& appearance);
bool isDarkMode(const plat::NSApplication& application);

class FlippedClipView final : public plat::NSClipView {
public:
    explicit FlippedClipView(const plat::CGRect& frame = plat::CGRect::zero)
        : NSClipView(frame) {}
    explicit FlippedClipView(plat::Decoder&)
        : NSClipView() {}
    bool isFlipped() const override { return true; }
};

class NSCollectionViewFlowLayoutLeft final : public plat::NSCollectionViewFlowLayout {
public:
    NSCollectionViewFlowLayoutLeft() = default;
    explicit NSCollectionViewFlowLayoutLeft(plat::Decoder&) {}
    std::vector<plat::NSCollectionViewLayoutAttributesRef>
    layoutAttributesForElements(const plat::CGRect& rect) const override;
};

} // namespace tzmac
