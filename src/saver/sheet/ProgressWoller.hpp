#pragma once
// A small window that mirrors a Progress: a label with the progress's "title" user-info text and
// a bar with its completed fraction. Progress changes may come from any thread; the views are
// only touched on the main queue.

#include <memory>
#include <optional>
#include <string>

#include "platform/appkit/NSProgressIndicator.hpp"
#include "platform/appkit/NSTextField.hpp"
#include "platform/appkit/NSView.hpp"
#include "platform/appkit/NSWindow.hpp"
#include "platform/appkit/NSWindowController.hpp"
#include "platform/foundation/KeyValueObserving.hpp"
#include "platform/foundation/Progress.hpp"

namespace floxwyn {

// The progress user-info key of the text the label shows.
const std::string& ProgressWoller_NSProgress_UserInfo_TitleKey();

class ProgressWollerRootView final : public plat::NSView {
public:
    using plat::NSView::NSView;
};

class ProgressWoller final : public plat::NSWindowController,
                             public plat::NSWindowDelegate,
                             public plat::NSKeyValueObserver {
public:
    ProgressWoller();
    ~ProgressWoller() override;
    // init(window:).
    static std::shared_ptr<ProgressWoller>
    withWindow(const std::shared_ptr<plat::NSWindow>& window);
    // A titled window of its own whose content is a ProgressWollerRootView holding the label
    // above the bar.
    static std::shared_ptr<ProgressWoller> makeWithOwnWindow();

    const std::shared_ptr<plat::NSTextField> labelView;
    const std::shared_ptr<plat::NSProgressIndicator> progressIndicator;
    const std::shared_ptr<plat::Progress>& progress() const { return progress_; }
    // Observes the progress's "fractionCompleted" (and stops observing the previous one); the
    // views follow from the next change on.
    void setProgress(std::shared_ptr<plat::Progress> progress);

    void observeValue(const std::optional<std::string>& keyPath,
                      const std::shared_ptr<plat::NSObject>& object,
                      const plat::NSKeyValueChange& change, void* context) override;

    bool windowShouldClose(plat::NSWindow& sender) override;
    void windowWillClose(const plat::Notification& notification) override;

private:
    void updateFrom(const plat::Progress& progress);

    std::shared_ptr<plat::Progress> progress_;
};

} // namespace floxwyn
