/*
 * Builds and runs the settings sheet: a pop-up of savers, a scrolling page with the chosen saver's
 * settings, and the buttons below. The constructor creates the controls and the sorted saver list,
 * loadView lays them out and shows the first page, and setContainerView swaps pages while carrying
 * over the values entered so far. The page's size and the screen then decide the form's height and
 * whether it scrolls. OK reads the values from the current page and stores them, and both OK and
 * Cancel end the sheet. Pop-up rows and the saver list share their indexes, so they must stay in
 * the same order.
 */
#include "saver/sheet/SaverSettingsWoller.hpp"

#include <algorithm>
#include <cmath>

#include "platform/appkit/NSScreen.hpp"
#include "platform/appkit/NSWorkspace.hpp"
#include "platform/runtime/Fatal.hpp"
#include "platform/runtime/TextServices.hpp"
#include "saver/SaverLog.hpp"
#include "saver/brain/SaversBrain.hpp"
#include "saver/sheet/SboutVoller.hpp"
#include "saver/sheet/ScreenSaverUpdateManager.hpp"
#include "saver/sheet/SettingsDataVoller.hpp"
#include "tolvane/layout/TolvaneAutolayout.hpp"
#include "tolvane/layout/ViewTolvane.hpp"
#include "tolvane/system/TolvaneLocalization.hpp"

namespace floxwyn {

namespace {

constexpr const char* noCoder = "init(coder:) has not been implemented";
// The platform's standard distance between two controls side by side.
constexpr plat::CGFloat standardSpacing = 8;

// The key equivalent triggers the button from the keyboard: "\r" is Return for OK and "\x1b" is
// Escape for Cancel.
plat::NSButtonRef makeButton(const std::string& titleKey, const std::string& keyEquivalent) {
    auto button = tz::disableAutoresizingMasks(std::make_shared<plat::NSButton>());
    button->setBezelStyle(plat::NSBezelStyle::rounded);
    button->setButtonType(plat::NSButtonType::momentaryPushIn);
    button->setTitle(tz::localize(titleKey));
    button->setKeyEquivalent(keyEquivalent);
    return button;
}

} // namespace

// Used both for sorting the list and for the pop-up's titles, so the order matches what the user
// reads.
std::string saverDisplayName(const std::string& code) {
    return tz::localize(code, std::string("SaverName"));
}

SaverSettingsWoller::SaverSettingsWoller(plat::Decoder&) {}

std::shared_ptr<SaverSettingsWoller> SaverSettingsWoller::make(const plat::NSWindowRef& window) {
    auto controller = std::make_shared<SaverSettingsWoller>();
    controller->setWindow(window);
    return controller;
}

// Takes a sender so that it can serve as an action; the sender is ignored.
void SaverSettingsWoller::close(const plat::NSObjectRef&) {
    plat::NSWindowController::close();
}

SettingsVoller::SettingsVoller(emojis::EmojiManagers emojiManagers,
                               std::shared_ptr<Repertory> repertory,
                               std::shared_ptr<SaverSettings> saverSettings)
    : emojiManagers_(std::move(emojiManagers))
    , repertory_(std::move(repertory))
    , saverSettings_(std::move(saverSettings)) {
    popUp_ = tz::disableAutoresizingMasks(std::make_shared<plat::NSPopUpButton>());
    okButton_ = makeButton("OK", "\r");
    cancelButton_ = makeButton("Cancel", "\x1b");
    aboutButton_ = makeButton("About\u2026", "");
    donateButton_ = makeButton("Donate\u2026", "");
    containerView_ = tz::disableAutoresizingMasks(
        std::make_shared<plat::NSScrollView>(plat::CGRect(0, 0, 300, 300)));
    containerView_->setDrawsBackground(false);
    // The same lower bound of 100 as in formHeightLimit, so the height limit never falls below
    // this minimum.
    tz::tzbRequireMinSize(*containerView_, plat::CGSize(100, 100));

    // Keeps each name beside its description, so the sort need not localize names again for every
    // comparison.
    struct Named {
        ScreenSaverDescriptionRef description;
        std::string name;
    };
    std::vector<Named> named;
    for (const auto& description : repertory_->screenSaverDescriptions())
        if (!description->options.contains(ScreenSaverDescription::Options::hiddenFromSaverChoice))
            named.push_back({description, saverDisplayName(description->code)});
    // The random saver comes first and the others follow by localized name. If both sides are the
    // random saver the result is false, as a strict ordering requires. Savers with equal names
    // keep their order from the repertory.
    std::stable_sort(named.begin(), named.end(), [](const Named& a, const Named& b) {
        const bool aRandom = a.description->code == RandomSaverCode;
        const bool bRandom = b.description->code == RandomSaverCode;
        if (aRandom || bRandom)
            return aRandom && !bRandom;
        return plat::text::localizedCompare(a.name, b.name) ==
               plat::ComparisonResult::orderedAscending;
    });
    for (auto& entry : named)
        shownScreenSaverDescriptions_.push_back(std::move(entry.description));
}

SettingsVoller::SettingsVoller(plat::Decoder&) {
    plat::fatalError(noCoder);
}

void SettingsVoller::loadView() {
    auto view = std::make_shared<plat::NSView>();
    setView(view);
    popUp_->removeAllItems();
    for (const auto& description : shownScreenSaverDescriptions_)
        popUp_->addItem(saverDisplayName(description->code));
    // The views must be in the tree before they are constrained to it and to each other.
    tz::addSubviews(
        *view, {popUp_, containerView_, okButton_, cancelButton_, aboutButton_, donateButton_});

    tz::tzbPlace(*view, popUp_, tz::PlaceInsets{15, 15, std::nullopt, 15});
    tz::tzbPlaceHorizontal(*view, containerView_, {15, 15});
    tz::tzbAdjacentVertically(*view, {popUp_, containerView_}, 15);
    tz::tzbAdjacentVertically(*view, {containerView_, okButton_}, 20);
    // OK sits in the bottom right corner with Cancel to its left, and About in the bottom left
    // corner with Donate to its right. The vertical gaps used here are added up again in
    // formHeightLimit.
    tz::tzbPlace(*view, okButton_, tz::PlaceInsets{std::nullopt, std::nullopt, 15, 15});
    tz::tzbPlaceBottom(*view, cancelButton_, 15);
    tz::tzbSpreadHorizontally(*view, {okButton_, cancelButton_}, 15, 10, false, std::nullopt,
                              std::nullopt);
    tz::tzbPlace(*view, aboutButton_, tz::PlaceInsets{std::nullopt, 15, 15, std::nullopt});
    tz::tzbPlaceBottom(*view, donateButton_, 15);
    tz::tzbSpreadHorizontally(*view, {aboutButton_, donateButton_}, 15, 10, true, std::nullopt,
                              std::nullopt);
    // The flexible gap: a narrow page widens the sheet rather than letting the pairs meet.
    plat::NSLayoutConstraint::make(cancelButton_, tz::LayoutAttribute::left,
                                   tz::LayoutRelation::greaterThanOrEqual, donateButton_,
                                   tz::LayoutAttribute::right, 1, standardSpacing)
        ->setActive(true);

    // The controller must already be owned by a shared_ptr when its view loads.
    auto self = shared_from_this();
    okButton_->setTarget(self);
    okButton_->setAction(plat::Selector("okAction:", &SettingsVoller::okAction));
    cancelButton_->setTarget(self);
    cancelButton_->setAction(plat::Selector("cancelAction:", &SettingsVoller::cancelAction));
    aboutButton_->setTarget(self);
    aboutButton_->setAction(plat::Selector("aboutAction:", &SettingsVoller::aboutAction));
    donateButton_->setTarget(self);
    donateButton_->setAction(plat::Selector("donateAction:", &SettingsVoller::donateAction));
    popUp_->setTarget(self);
    popUp_->setAction(
        plat::Selector("repertoryChangedAction:", &SettingsVoller::repertoryChangedAction));

    // A stored code that is not in the list, such as that of a hidden saver, falls back to the
    // first row. With an empty list, setContainerView stops on index 0 with a fatal error.
    std::int64_t initial = 0;
    for (std::size_t i = 0; i < shownScreenSaverDescriptions_.size(); ++i) {
        if (shownScreenSaverDescriptions_[i]->code == saverSettings_->repertoryCode) {
            initial = static_cast<std::int64_t>(i);
            break;
        }
    }
    popUp_->selectItem(initial);
    // The page is set directly here, with no earlier values to carry over.
    setContainerView(initial, std::nullopt);
}

// Replaces the shown page with one for the saver at the index. Values from the previous page, if
// given, are handed to the new one. An index outside the list is fatal.
void SettingsVoller::setContainerView(std::int64_t index,
                                      std::optional<SaverSettingsLinesData> linesDataFromPrevious) {
    // Choosing the saver already shown keeps its page and what was entered there. The check for a
    // page lets the first call through whatever the index holds.
    if (currentContainerIndex_ == index && currentPage())
        return;
    if (index < 0 || static_cast<std::size_t>(index) >= shownScreenSaverDescriptions_.size())
        plat::fatalError("SettingsVoller: no saver at index " + std::to_string(index));
    const auto& description = shownScreenSaverDescriptions_[static_cast<std::size_t>(index)];
    auto page = std::make_shared<SettingsDataVoller>(emojiManagers_, *saverSettings_,
                                                     description->settingsLines(emojiManagers_),
                                                     std::move(linesDataFromPrevious));
    currentContainerIndex_ = index;
    // The old page leaves the scroll view before its controller is removed. Emptying the children
    // first also keeps the new page at the front, where currentPage looks for it.
    containerView_->setDocumentView(nullptr);
    while (!children().empty())
        children().front()->removeFromParent();
    auto pageView = page->view();
    pageView->setWantsLayer(true);
    pageView->setLayerContentsRedrawPolicy(
        plat::NSViewLayerContentsRedrawPolicy::onSetNeedsDisplay);
    addChild(page);
    // The page scrolls as a whole: its frame is the scroll view's to place, as wide as the
    // container and as tall as its rows.
    pageSize_ = pageView->fittingSize();
    pageView->setTranslatesAutoresizingMaskIntoConstraints(true);
    pageView->setAutoresizingMask(plat::NSAutoresizingMask::width);
    pageView->setFrame(plat::CGRect(plat::CGPoint::zero, pageSize_));
    // The page's constraints meet a document at least as wide as they need from the first
    // layout on; narrower, they would be left out of it.
    const plat::CGSize shown = containerView_->frame().size;
    // Only the width grows, never shrinks. With a container 300 wide, a page of 420 and a scroller
    // of 15, the container becomes 435 wide.
    containerView_->setFrameSize(plat::CGSize(
        std::max(shown.width, pageSize_.width + plat::NSScroller::scrollerWidth()), shown.height));
    containerView_->setDocumentView(pageView);
    fitFormToScreen();
}

// The greatest height the scrolling form may take so that the whole sheet stays on the screen, or
// nothing if there is no screen. The parent's screen is asked first when there is one, then the
// window's own, and the main screen if the view has no window yet.
std::optional<plat::CGFloat> SettingsVoller::formHeightLimit() {
    const auto window = view()->window();
    const auto parent = window ? window->sheetParent() : nullptr;
    const auto screen =
        parent ? parent->screen() : (window ? window->screen() : plat::NSScreen::main());
    if (!screen)
        return std::nullopt;
    const plat::CGRect area = screen->visibleFrame();
    // A sheet hangs from its parent's top edge.
    const plat::CGFloat top = parent ? std::min(area.maxY(), parent->frame().maxY()) : area.maxY();
    // All the height outside the form: the pop-up, the OK button and loadView's gaps of 15, 15, 20
    // and 15. A change to the layout there must be repeated here.
    const plat::CGFloat around = 15 + popUp_->intrinsicContentSize().height + 15 + 20 +
                                 okButton_->intrinsicContentSize().height + 15;
    // With a top edge at 900, a lower screen edge at 50, a pop-up of 25 and a button of 30, around
    // is 120 and the limit 730. On very low screens the limit stays at 100.
    return std::max<plat::CGFloat>(100, std::floor(top - area.minY() - around));
}

// Sizes the form for the current page and screen; pageSize_ must be up to date. With a page 900
// high and a limit of 730 the form scrolls, and its minimum width gains room for the scroller.
void SettingsVoller::fitFormToScreen() {
    formLimit_ = formHeightLimit();
    const bool scrolls = formLimit_ && pageSize_.height > *formLimit_;
    containerView_->setHasVerticalScroller(scrolls);
    // The constraints of the previous page or screen must go first, or its width and height would
    // still bind the new page.
    tz::deactivate(formSizeConstraints_);
    formSizeConstraints_ = {
        tz::tzbRequireMinWidth(*containerView_,
                               pageSize_.width + (scrolls ? plat::NSScroller::scrollerWidth() : 0)),
        tz::tzActivate(tz::setPriority(tz::pccConstrainHeight(*containerView_, pageSize_.height),
                                       tz::LayoutPriorityDefaultHigh))};
    if (formLimit_)
        formSizeConstraints_.push_back(tz::tzbLimitHeightTo(*containerView_, *formLimit_));
}

void SettingsVoller::viewWillAppear() {
    // Only now is the screen known that the sheet opens on.
    if (currentPage() && formHeightLimit() != formLimit_)
        fitFormToScreen();
}

// The page is the first child controller. The result is null before the first page is set.
std::shared_ptr<SettingsDataVoller> SettingsVoller::currentPage() const {
    return children().empty() ? nullptr
                              : std::dynamic_pointer_cast<SettingsDataVoller>(children().front());
}

// For actions that make no sense without a page; the action's name goes into the fatal message.
std::shared_ptr<SettingsDataVoller> SettingsVoller::forcedPage(const char* action) const {
    auto page = currentPage();
    if (!page)
        plat::fatalError(std::string("SettingsVoller.") + action + ": no settings page is shown");
    return page;
}

void SettingsVoller::repertoryChangedAction(const plat::NSObjectRef&) {
    // The values are copied before the switch, because setContainerView removes the page they come
    // from.
    const SaverSettingsLinesData values =
        forcedPage("repertoryChangedAction")->saverSettingsLinesData;
    setContainerView(popUp_->indexOfSelectedItem(), values);
}

namespace {

// Ends the sheet of the controller's window with the code; a window shown alone is closed.
void endSheet(const plat::NSViewRef& view, plat::NSModalResponse code, const char* action) {
    auto window = view ? view->window() : nullptr;
    if (!window)
        plat::fatalError(std::string("SettingsVoller.") + action + ": the sheet has no window");
    // The code reaches the parent only for a sheet; a window closed on its own drops it.
    if (auto parent = window->sheetParent())
        parent->endSheet(window, code);
    else
        window->close();
}

} // namespace

// Stores the page's values first, then the settings kept separately, and announces the chosen
// saver last, so that all the other settings have been passed on by then. A value the page does
// not supply leaves its setting untouched.
void SettingsVoller::okAction(const plat::NSObjectRef&) {
    auto page = forcedPage("okAction");
    const SaverSettingsLinesData values = page->saverSettingsLinesData;
    const std::vector<SettingsLine> lines = page->lines();
    saverSettings_->persist(values, lines);
    // A raw value that matches no known mode becomes onlyMain.
    if (const auto mode = values.multipleDisplayMode())
        saverSettings_->setMultipleDisplayMode(
            SaverSettings::multipleDisplayModeFromRawValue(*mode).value_or(
                SaverSettings::MultipleDisplayMode::onlyMain));
    if (auto codes = values.randomSaverCodes()) {
        // Sorted, so the same selection gives the same stored list whatever order the codes came
        // in.
        std::sort(codes->begin(), codes->end());
        saverSettings_->setSelectedCodesForRandomSaver(std::move(codes));
    }
    // An interval of 0 is stored as no interval at all; 30 stays 30.
    if (const auto interval = values.effectChangeInterval())
        saverSettings_->setEffectChangeInterval(*interval == 0 ? std::nullopt
                                                               : std::optional(*interval));
    // The row number is an index into the saver list, and a negative one means that nothing is
    // selected.
    const std::int64_t index = popUp_->indexOfSelectedItem();
    if (index < 0 || static_cast<std::size_t>(index) >= shownScreenSaverDescriptions_.size())
        plat::fatalError("SettingsVoller.okAction: the pop-up shows no listed saver");
    saverSettings_->setAndNotify(
        shownScreenSaverDescriptions_[static_cast<std::size_t>(index)]->code);
    endSheet(view(), plat::NSModalResponses::OK, "okAction");
}

// Ends the sheet without storing the page's values.
void SettingsVoller::cancelAction(const plat::NSObjectRef&) {
    endSheet(view(), plat::NSModalResponses::cancel, "cancelAction");
}

// Unlike OK and Cancel, a missing window is only logged here, and the action does nothing.
void SettingsVoller::aboutAction(const plat::NSObjectRef&) {
    auto window = view() ? view()->window() : nullptr;
    if (!window) {
        static const plat::Logger log = saverLogger("SettingsVoller");
        log.error("SettingsVoller.aboutAction: the sheet has no window");
        return;
    }
    // The sheet holds the about window's controller until the about sheet ends.
    openAboutWindow(window);
}

void SettingsVoller::donateAction(const plat::NSObjectRef&) {
    plat::NSWorkspace::shared()->open(WombrelSaver_DonateUrl());
}

// Requires the brain's emoji managers to be set. The controller is created with make_shared before
// the window takes it, since loadView needs shared_from_this. The returned window controller gets
// its own emojiManagers value besides the one given to the view controller.
std::shared_ptr<SaverSettingsWoller> makeSaverSettingsWoller(SaversBrain& brain) {
    if (!brain.emojiManagers)
        plat::fatalError("The settings sheet needs the brain's emoji managers");
    auto controller = std::make_shared<SettingsVoller>(*brain.emojiManagers, brain.repertory,
                                                       brain.saverSettings);
    controller->setTitle("$Never Visible$");
    auto window = plat::NSWindow::withContentViewController(controller);
    window->setStyleMask(plat::NSWindowStyle::titled | plat::NSWindowStyle::closable);
    auto woller = SaverSettingsWoller::make(window);
    woller->emojiManagers = *brain.emojiManagers;
    return woller;
}

} // namespace floxwyn
