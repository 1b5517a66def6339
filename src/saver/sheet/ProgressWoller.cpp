/*
 * Follows one progress object at a time through key-value observation and copies its state into a
 * label and a bar. setProgress moves the observation from the old object to the new one,
 * observeValue receives each change and queues a block on the main queue, and updateFrom writes to
 * the views there. Both setProgress with a non-null progress and observeValue call
 * shared_from_this, so the controller must be owned by a shared_ptr by then, as it is after
 * withWindow or makeWithOwnWindow.
 */
#include "saver/sheet/ProgressWoller.hpp"

#include "platform/dispatch/DispatchQueue.hpp"
#include "platform/graphics/NSColor.hpp"
#include "platform/runtime/Fatal.hpp"
#include "tolvane/layout/TolvaneAutolayout.hpp"
#include "tolvane/layout/ViewTolvane.hpp"
#include "tolvane_macos/views/ViewTolvane.hpp"

namespace floxwyn {

namespace {

// Its address tells this controller's observations apart.
int myProgressObservationContext = 0;

} // namespace

// The string is built on the first call and lives until the program ends, so callers may keep the
// reference.
const std::string& ProgressWoller_NSProgress_UserInfo_TitleKey() {
    static const std::string key = "title";
    return key;
}

ProgressWoller::ProgressWoller()
    : labelView(std::make_shared<plat::NSTextField>())
    , progressIndicator(std::make_shared<plat::NSProgressIndicator>()) {
    tzmac::setupAsLabel(*labelView);
    labelView->setTextColor(plat::NSColor::labelColor());
    labelView->setStringValue("");
    labelView->setAlignment(plat::NSTextAlignment::left);
    labelView->setDrawsBackground(false);
    labelView->setTranslatesAutoresizingMaskIntoConstraints(false);

    progressIndicator->setIndeterminate(false);
    progressIndicator->setBezeled(false);
    progressIndicator->setDoubleValue(0);
    progressIndicator->setMinValue(0);
    // The bar runs from 0 to 100, the scale that updateFrom converts the completed fraction to;
    // change both together.
    progressIndicator->setMaxValue(100);
    progressIndicator->setTranslatesAutoresizingMaskIntoConstraints(false);
}

// The progress is shared and may outlive the controller, so the observation has to be withdrawn
// here.
ProgressWoller::~ProgressWoller() {
    if (progress_) {
        progress_->removeObserver(this, plat::Progress::fractionCompletedKeyPath);
    }
}

std::shared_ptr<ProgressWoller>
ProgressWoller::withWindow(const std::shared_ptr<plat::NSWindow>& window) {
    auto controller = std::make_shared<ProgressWoller>();
    controller->setWindow(window);
    return controller;
}

std::shared_ptr<ProgressWoller> ProgressWoller::makeWithOwnWindow() {
    auto window = std::make_shared<plat::NSWindow>(
        plat::CGRect(0, 0, 360, 80), plat::NSWindowStyle::titled | plat::NSWindowStyle::closable);
    auto controller = withWindow(window);
    auto root = std::make_shared<ProgressWollerRootView>(plat::CGRect(0, 0, 360, 80));
    window->setContentView(root);
    tz::addSubviews(*root, {controller->labelView, controller->progressIndicator});
    // The label is fixed to the top and sides and the bar to the bottom and sides. The gap of 8
    // between them closes the vertical chain.
    tz::tzbPlace(*root, controller->labelView, tz::PlaceInsets{16, 20, std::nullopt, 20});
    tz::tzbConnectVertically(*root, controller->labelView, controller->progressIndicator, 8);
    tz::tzbPlace(*root, controller->progressIndicator, tz::PlaceInsets{std::nullopt, 20, 16, 20});
    window->setDelegate(controller);
    window->center();
    return controller;
}

// Passing null just ends the observation and leaves the views with their last contents. The old
// progress must be unregistered before progress_ is overwritten, because that pointer is the only
// way back to it. Setting the same object again removes and re-adds it, so it is not observed
// twice.
void ProgressWoller::setProgress(std::shared_ptr<plat::Progress> progress) {
    if (progress_) {
        progress_->removeObserver(this, plat::Progress::fractionCompletedKeyPath);
    }
    progress_ = std::move(progress);
    if (progress_) {
        progress_->addObserver(
            std::static_pointer_cast<ProgressWoller>(plat::NSResponder::shared_from_this()),
            plat::Progress::fractionCompletedKeyPath, &myProgressObservationContext);
    }
}

void ProgressWoller::observeValue(const std::optional<std::string>& keyPath,
                                  const std::shared_ptr<plat::NSObject>& object,
                                  const plat::NSKeyValueChange& change, void* context) {
    // Changes registered under another context belong to someone else and go on to the base class.
    if (context != &myProgressObservationContext) {
        plat::NSKeyValueObserver::observeValue(keyPath, object, change, context);
        return;
    }
    auto progress = std::dynamic_pointer_cast<plat::Progress>(object);
    if (!progress) {
        plat::fatalError("ProgressWoller observed something that is no progress");
    }
    // The block holds the controller weakly, so a queued update does not keep it alive, and holds
    // the progress strongly, so it still exists when the block runs.
    std::weak_ptr<ProgressWoller> weak =
        std::static_pointer_cast<ProgressWoller>(plat::NSResponder::shared_from_this());
    plat::DispatchQueue::main()->async([weak, progress] {
        if (auto self = weak.lock()) {
            self->updateFrom(*progress);
        }
    });
}

// Reads the values as they are when the block runs, which may be later than the change that queued
// it. A missing title, or one that is no string, empties the label. A fraction of 0.25 puts the
// bar at 25.
void ProgressWoller::updateFrom(const plat::Progress& progress) {
    const auto info = progress.userInfo();
    const auto title = info.find(ProgressWoller_NSProgress_UserInfo_TitleKey());
    std::string text;
    if (title != info.end()) {
        if (const auto* string = title->second.string()) {
            text = *string;
        }
    }
    labelView->setStringValue(text);
    progressIndicator->setDoubleValue(progress.fractionCompleted() * 100);
}

bool ProgressWoller::windowShouldClose(plat::NSWindow&) {
    return true;
}

// Closing the window leaves the observation in place; it ends with setProgress or the destructor.
void ProgressWoller::windowWillClose(const plat::Notification&) {}

} // namespace floxwyn
