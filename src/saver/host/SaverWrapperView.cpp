/*
 * Connects the system's screen-saver view to a single saver canvas. Entering a window settles on a
 * saver code, from the settings, a random draw or the code remembered by the brain; a guarded
 * setup then turns the code into a description, its settings data and at last a canvas added as
 * subview. Starting and stopping the animation unpause and pause that canvas. The brain is shared
 * by the views, which lets one view reuse another's choice and lets a key press reach the canvases
 * of all live views.
 */
#include "saver/host/SaverWrapperView.hpp"

#include "platform/appkit/NSBeep.hpp"
#include "platform/appkit/NSEvent.hpp"
#include "platform/appkit/NSWindow.hpp"
#include "platform/dispatch/MainThread.hpp"
#include "platform/foundation/Bundle.hpp"
#include "platform/runtime/Fatal.hpp"
#include "platform/runtime/ObjectIdentifier.hpp"
#include "platform/runtime/Random.hpp"
#include "platform/runtime/Unicode.hpp"
#include "saver/SaverIdentity.hpp"
#include "saver/SaverLog.hpp"
#include "saver/brain/SaversBrain.hpp"
#include "saver/canvas/CanvasKey.hpp"
#include "saver/canvas/CanvasViewDescription.hpp"
#include "saver/canvas/Repertory.hpp"
#include "saver/canvas/ScreenSaverDescription.hpp"
#include "saver/settings/EnvironmentSwitches.hpp"
#include "saver/settings/SaverSettings.hpp"
#include "saver/settings/SaverSettingsLinesData.hpp"
#include "saver/settings/ScreenSaverDefaultsAccessor.hpp"
#include "saver/settings/WombrelSaverDef.hpp"
#include "saver/sheet/SaverSettingsWoller.hpp"
#include "tolvane/system/DebugTags.hpp"
#include "tolvane/system/TolvaneLocalization.hpp"
#include "tolvane/system/UserDefaultsTolvane.hpp"
#include "tolvane/text/StringSplitting.hpp"

namespace floxwyn {

namespace {

const plat::Logger& log() {
    static const plat::Logger logger = saverLogger("SaversWrappeView");
    return logger;
}

// Lets the traces print views and windows that may be null.
template <class T>
std::string debugText(const std::shared_ptr<T>& object) {
    return object ? object->description() : std::string("nil");
}

} // namespace

SaverWrapperView::SaverWrapperView(const plat::CGRect& frame, bool isPreview)
    : plat::ScreenSaverView(frame, isPreview) {
    // The width alone decides, whatever isPreview says: 349 is small, 350 is not. The result later
    // selects the preview or the regular canvas type.
    isSmallWindow_ = frame.size.width < 350;
    const auto defaults = ScreenSaverDefaultsAccessor::openDefaults();
    flag_sslog_enabled_ = tz::tzBoolForKey(*defaults, EnvironmentSwitch::verbose).value_or(false);
    // The bundle is required: if it cannot be found, the program stops before localization or the
    // effect timer is set up.
    const auto bundle = plat::Bundle::withIdentifier(SaverBundleIdentifier);
    if (!bundle)
        plat::fatalError("No bundle with identifier \"" + std::string(SaverBundleIdentifier) +
                         "\"");
    tz::TolvaneLocalization::setMainBundle(bundle);
    tz::TolvaneLocalization::setCurrentLanguage(tz::TolvaneLocalization::defaultLanguage());
    TheSaversBrain().ensureChangeEffectTimer();
    sslog("init",
          std::string("preview=") + (isPreview ? "true" : "false") +
              ", smallWindowRecognized=" + (isSmallWindow_ ? "true" : "false"),
          true);
    setAnimationTimeInterval(plat::ScreenSaverView::never);
}

SaverWrapperView::SaverWrapperView(plat::Decoder&)
    : plat::ScreenSaverView(plat::CGRect::zero, false) {
    plat::fatalError("");
}

// The body runs before the members and the base class are destroyed, so the subviews and the
// window can still be read for the log. The window may already be gone, hence the "nil".
SaverWrapperView::~SaverWrapperView() {
    const auto win = window();
    sslog("deinit",
          subviewsTrace() + ", backingScaleFactor=" +
              (win ? plat::describe(win->backingScaleFactor()) : std::string("nil")),
          true);
}

// shared_from_this works only once a shared_ptr owns the view, which is why make calls this after
// make_shared and the constructor does not.
void SaverWrapperView::finishInitialisation() {
    TheSaversBrain().registerSv(std::static_pointer_cast<SaverWrapperView>(shared_from_this()));
}

void SaverWrapperView::sslog(std::string_view tag, std::string_view message, bool reallyLog) const {
    if (!reallyLog)
        return;
    // The marker is derived from this view's address, so that the log lines of several views can
    // be told apart.
    const plat::ObjectIdentifier id(static_cast<const void*>(this));
    const std::string marker = "🌈🌈" + tz::last(id) + tz::emojify(id) + " ";
    // The 15 is the field width for the tag, padded on the right: "init" gets 11 blanks, while
    // "setupNextCanvas" fills the field exactly.
    log().notice("%{public}-*s%{public}s%{public}s", 15, std::string(tag), marker,
                 std::string(message));
}

std::string SaverWrapperView::subviewsTrace() const {
    std::string list = "[";
    for (std::size_t i = 0; i < subviews().size(); ++i) {
        if (i > 0)
            list += ", ";
        list += subviews()[i]->description();
    }
    list += "]";
    return "frame=" + plat::describe(frame()) + ", subiviews=" + list + ", subview.first?.frame=" +
           (subviews().empty() ? std::string("nil") : plat::describe(subviews().front()->frame()));
}

std::string
SaverWrapperView::windowMoveTrace(const std::shared_ptr<plat::NSWindow>& newWindow) const {
    return "window " + debugText(window()) + " -> " + debugText(newWindow) +
           ", superview=" + debugText(superview()) + ", " + subviewsTrace();
}

// Entering a window installs a canvas, leaving one only detaches it. The trace is logged on both
// sides of the base call to show what that call changed.
void SaverWrapperView::viewWillMoveToWindow(const std::shared_ptr<plat::NSWindow>& newWindow) {
    const auto trace = [&] {
        sslog("viewWillMoveTW", windowMoveTrace(newWindow), flag_sslog_enabled_);
    };
    trace();
    plat::ScreenSaverView::viewWillMoveToWindow(newWindow);
    trace();
    // A null window means the view is leaving its window. canvasView_ keeps the detached canvas,
    // so the next setup can still read its toggles before dropping it.
    if (!newWindow) {
        if (canvasView_)
            canvasView_->removeFromSuperview();
        return;
    }
    auto& brain = TheSaversBrain();
    // A view the brain cannot place counts as display 0, and so shows the chosen saver rather than
    // "Blank" in the onlyMain mode.
    const std::size_t displayIndex = brain.displayIndexOf(*this).value_or(0);
    const auto& settings = *brain.saverSettings;

    // Resolves the stored choice to a concrete code, drawing one if the choice is "Random". Each
    // call also overwrites the code remembered for all displays, in whichever mode it is made.
    const auto initialCode = [&] {
        std::string code = settings.repertoryCode;
        if (code == "Random") {
            const auto candidates = brain.randomCandidates();
            log().info("Choosing random from: %s", loggableValue(tz::joinedC(candidates)));
            code = SaversBrain::drawRandomCode(candidates);
        }
        brain.setInitialRepertoryCode_for_allMonitorsSame(code);
        return code;
    };
    std::string code;
    // With onlyMain, display 0 gets the chosen saver and display 1 gets "Blank". With
    // allMonitorsSame, the first view to arrive settles the code and the following ones reuse it.
    // With allMonitorsDifferent, each view resolves the choice for itself, so a fixed choice still
    // gives every display the same saver.
    switch (settings.multipleDisplayMode) {
    case SaverSettings::MultipleDisplayMode::onlyMain:
        code = displayIndex > 0 ? std::string("Blank") : initialCode();
        break;
    case SaverSettings::MultipleDisplayMode::allMonitorsSame:
        if (const auto& remembered = brain.initialRepertoryCode_for_allMonitorsSame())
            code = *remembered;
        else
            code = initialCode();
        break;
    case SaverSettings::MultipleDisplayMode::allMonitorsDifferent:
        code = initialCode();
        break;
    }
    semaphored_setupNextCanvasView(newWindow->backingScaleFactor(), code);
}

// Guards the setup and resolves the code to a description before the canvas is replaced.
void SaverWrapperView::semaphored_setupNextCanvasView(double scale, const std::string& code) {
    // tryWait returns at once. A blocking wait would hang the main thread if the setup led back
    // here, since the signal comes from the same thread further down.
    if (!_installOrReinstall_semaphore.tryWait()) {
        sslog("sema", "installCanvasView in progress -> not triggering again", true);
        return;
    }
    if (canvasView_)
        canvasView_->pauseMe();
    auto& brain = TheSaversBrain();
    // The lookup falls back in steps: the requested code, then the fallback code, then "Blank".
    // The program stops only if all three are absent.
    auto description = (*brain.repertory)[code];
    if (!description) {
        const std::string fallback(WombrelSaverDef::FallbackScreenSaverCode);
        log().error("Cannot get screen saver description for %{public}s. Using Fallback "
                    "%{public}s.",
                    "\"" + loggableValue(code) + "\"", "\"" + fallback + "\"");
        description = (*brain.repertory)[fallback];
        if (!description) {
            // Until the fallback saver is built, the blank saver stands in for it.
            log().error("No screen saver description for the fallback %{public}s. Using "
                        "\"Blank\".",
                        "\"" + fallback + "\"");
            description = (*brain.repertory)["Blank"];
        }
        if (!description)
            plat::fatalError("No screen saver description for the fallback \"" + fallback + "\"");
    }
    _semaphored_setupNextCanvasView(scale, description);
    // canvasView_ is the new canvas by now; the pause above was for the old one.
    if (canvasView_)
        canvasView_->unpauseMe();
    _installOrReinstall_semaphore.signal();
}

void SaverWrapperView::_semaphored_setupNextCanvasView(
    double scale, const std::shared_ptr<ScreenSaverDescription>& ssd) {
    sslog("setupNextCanvas", subviewsTrace() + ", scale=" + plat::describe(scale), true);
    log().notice("Next up saver %{public}s, bounds=%{public}s, isPreview=%{bool}d, "
                 "isSmallWindow=%{bool}d",
                 "\"" + ssd->code + "\"", plat::describe(bounds().size), isPreview(),
                 isSmallWindow_);
    // Read from the old canvas before it is released, so that both overlays stay as the user set
    // them when the saver changes. It stays empty when there was no earlier canvas.
    std::optional<std::pair<bool, bool>> rememberedToggles;
    if (canvasView_) {
        rememberedToggles = {canvasView_->flag_drawVersionInfo(),
                             canvasView_->flag_drawRenderingData()};
        canvasView_->removeFromSuperview();
        canvasView_.reset();
    }
    auto& brain = TheSaversBrain();
    if (!brain.emojiManagers)
        plat::fatalError("The saver brain has no emoji managers");
    // The prefix separates the savers' settings: the code "Blank" gives "Blank_".
    SaverSettingsLinesData saverSettingsLinesData(ssd->code + "_");
    const auto lines = ssd->settingsLines(*brain.emojiManagers);
    // The data must be filled from the saver's lines before the factory below receives it.
    brain.saverSettings->enrich(saverSettingsLinesData, lines);
    const CanvasViewDescription canvasViewDescription{
        bounds().size, scale,
        isSmallWindow_ ? CanvasViewType::screenSaverPreview : CanvasViewType::screenSaverRegular};
    // The last argument looks at the stored choice, not at the saver being built: under "Random"
    // it is true even for the "Blank" canvas of a second display.
    auto canvas =
        ssd->viewFactory(canvasViewDescription, *brain.emojiManagers, saverSettingsLinesData,
                         brain.saverSettings->repertoryCode == "Random");
    // With no stored value, the update check is on.
    canvas->setFlag_isUpdateCheckEnabled(
        tz::tzBoolForKey(*brain.saverSettings->defaults(), "updateCheck").value_or(true));
    if (rememberedToggles) {
        canvas->setFlag_drawVersionInfo(rememberedToggles->first);
        canvas->setFlag_drawRenderingData(rememberedToggles->second);
    }
    // The canvas follows this view's size, and with it its GPU view's drawable: a window that
    // is resized shows the saver at its new size.
    canvas->setAutoresizingMask(plat::NSAutoresizingMask::width | plat::NSAutoresizingMask::height);
    // The canvas is added before the pointer is moved into canvasView_; after the move the local
    // would be null.
    addSubview(canvas);
    canvasView_ = std::move(canvas);
}

// Keys are tried in order: canvas keys first, then the brain's letter commands, then the base
// class.
void SaverWrapperView::keyDown(const plat::NSEvent& event) {
    const auto& characters = event.charactersIgnoringModifiers();
    // Characters are counted, not bytes, so a single non-ASCII character passes this test.
    if (!characters || plat::unicode::characterCount(*characters) != 1) {
        log().info("Unsupported key %{public}s",
                   "\"" + (characters ? *characters : std::string("nil")) + "\"");
        plat::ScreenSaverView::keyDown(event);
        return;
    }
    auto& brain = TheSaversBrain();
    if (const auto key = canvasKey::from(*characters)) {
        // Only this view's canvas decides on the beep; the results from the other views are
        // ignored, though their canvases receive the key as well.
        if (!canvasView_ || !canvasView_->cv_canvasKeyPressed(*key))
            plat::NSBeep();
        for (const auto& other : brain.liveViews())
            if (other.get() != this && other->canvasView_)
                other->canvasView_->cv_canvasKeyPressed(*key);
        return;
    }
    // The comparison is exact, so "S" is not the screenshot key and goes to the base class.
    if (*characters == "r")
        brain.resetKeyAction();
    else if (*characters == "s")
        brain.screenshotAction();
    else if (*characters == ",")
        brain.advanceAllToNextEffectKeyAction();
    else if (*characters == "p")
        brain.toggleRunningPKey();
    else
        plat::ScreenSaverView::keyDown(event);
}

// The release of "x" is swallowed here; every other release, including one without characters,
// goes on to the base class.
void SaverWrapperView::keyUp(const plat::NSEvent& event) {
    if (event.charactersIgnoringModifiers() == std::optional<std::string>("x"))
        return;
    plat::ScreenSaverView::keyUp(event);
}

std::shared_ptr<plat::NSWindow> SaverWrapperView::configureSheet() {
    // Only the window is returned, so the member is what keeps its controller owned by this view.
    saverSettingsWoller_ = makeSaverSettingsWoller(TheSaversBrain());
    return saverSettingsWoller_->window();
}

void SaverWrapperView::startAnimation() {
    if (!plat::isMainThread())
        plat::fatalError("startAnimation() must be called on the main thread");
    plat::ScreenSaverView::startAnimation();
    sslog("startAnim", subviewsTrace(), true);
    // There may be no canvas yet; one installed later is unpaused by the setup itself.
    if (canvasView_)
        canvasView_->unpauseMe();
}

void SaverWrapperView::stopAnimation() {
    if (!plat::isMainThread())
        plat::fatalError("stopAnimation() must be called on the main thread");
    plat::ScreenSaverView::stopAnimation();
    sslog("stopAnim", subviewsTrace(), true);
    // The canvas is kept while paused, so a later start resumes the same one.
    if (canvasView_)
        canvasView_->pauseMe();
}

} // namespace floxwyn
