/*
 * Holds what saver canvases share: building in two stages, the pause state, the two common keys
 * and the information label. The constructor only prepares the layer and the label;
 * finishInitialisation then adds the subviews, asks for the update query and calls the subclass
 * hook last. The keys merely flip flags, and the label shows the change when
 * triggerInfoLabelUpdate next runs. That method gathers the lines anew on each call, so the label
 * keeps no history beyond its text.
 */
#include "saver/canvas/CanvasView.hpp"

#include "platform/foundation/Bundle.hpp"
#include "platform/runtime/Fatal.hpp"
#include "platform/runtime/ObjectIdentifier.hpp"
#include "platform/runtime/Unicode.hpp"
#include "saver/SaverIdentity.hpp"
#include "saver/SaverLog.hpp"
#include "saver/canvas/RestrictedFormat.hpp"
#include "saver/sheet/ScreenSaverUpdateManager.hpp"
#include "tolvane/graphics/ColorTolvane.hpp"
#include "tolvane/layout/TolvaneAutolayout.hpp"
#include "tolvane/system/BundleTolvane.hpp"
#include "tolvane/system/DebugTags.hpp"
#include "tolvane/system/TolvaneLocalization.hpp"
#include "tolvane/values/DoubleHelpers.hpp"

namespace floxwyn {

namespace {

// The limit is inclusive: at 10.0 seconds the notice may still show, at 10.1 it may not.
constexpr double noticeSeconds = 10.0;
// The absolute clock's timebase: ticks are nanoseconds.
constexpr double timebaseNumer = 1;
constexpr double timebaseDenom = 1;
// The notice's text in the string table; "%@" are the new version and the download address.
constexpr std::string_view updateNoticeFormat = "New version %@ available at %@";

std::shared_ptr<plat::NSTextField> makeInfoLabel() {
    auto label = std::make_shared<plat::NSTextField>();
    // Placed by constraints in the lower right corner, sized by its text.
    label->setTranslatesAutoresizingMaskIntoConstraints(false);
    label->setBezeled(false);
    label->setEditable(false);
    label->setDrawsBackground(false);
    label->setSelectable(true);
    label->setWantsLayer(true);
    label->layer()->setBackgroundColor(tz::nsColor::fromHex("F3C04E")->cgColor());
    // Figures of one width, so the seconds and the frame number do not jitter.
    label->setFont(plat::NSFont::monospacedDigitSystemFont(20, plat::NSFont::Weight::regular));
    label->setTextColor(tz::darkenedColor(plat::NSColor::red(), 0.5));
    label->setHidden(true);
    return label;
}

// Pads by characters, not bytes, so emoji do not upset the columns. "init" at width 15 gets 11
// spaces; a text already that long comes back whole, not cut.
std::string paddedRight(std::string_view text, std::size_t width) {
    std::string result(text);
    for (std::size_t count = plat::unicode::characterCount(text); count < width; ++count)
        result += ' ';
    return result;
}

std::string secondsText(double time) {
    return tz::qNice1(time) + " secs";
}

// Puts the separator between lines only: "a" and "b" with "|" give "a|b", and no lines give an
// empty text.
std::string joined(const std::vector<std::string>& lines, std::string_view separator) {
    std::string result;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0)
            result += separator;
        result += lines[i];
    }
    return result;
}

} // namespace

const plat::Logger& canvasLogger() {
    static const plat::Logger logger = saverLogger("CanvasView");
    return logger;
}

CanvasView::CanvasView(const plat::CGRect& frame, CanvasViewType canvasViewType,
                       std::string saverCode, emojis::EmojiManagers emojiManagers,
                       std::shared_ptr<plat::NSView> animationView)
    : plat::NSView(frame)
    , wombrelSaverBackgroundColor(tz::nsColor::fromRgb(0, 1.0))
    , saverCode(std::move(saverCode))
    , emojiManagers(std::move(emojiManagers))
    , canvasViewType(canvasViewType)
    , mach_factor(timebaseNumer / timebaseDenom * 1e-6)
    , infoLabel_(makeInfoLabel())
    , animationView_(std::move(animationView)) {
    setWantsLayer(true);
    setLayerContentsRedrawPolicy(plat::NSViewLayerContentsRedrawPolicy::onSetNeedsDisplay);
    setCanDrawSubviewsIntoLayer(true);
    layer()->setBackgroundColor(plat::NSColor::black()->cgColor());
    // During construction a virtual call reaches this class's own _sslog, even when a subclass
    // overrides it. The same holds for the call in the destructor.
    _sslog("init", "");
}

CanvasView::CanvasView(const plat::CGRect&)
    : CanvasView(plat::CGRect::zero, CanvasViewType::megaDemo, {}, {}, nullptr) {
    plat::fatalError("init(frame:) has not been implemented");
}

CanvasView::CanvasView(plat::Decoder&)
    : CanvasView(plat::CGRect::zero, CanvasViewType::megaDemo, {}, {}, nullptr) {
    plat::fatalError("init(coder:) has not been implemented");
}

CanvasView::~CanvasView() {
    _sslog("deinit", "");
}

// The label is added after the animation view so that it lies in front of it. The hook comes last
// because overrides may count on both subviews and the label's constraints.
void CanvasView::finishInitialisation() {
    plat::precondition(animationView_ != nullptr, "CanvasView: no animation view");
    addSubview(animationView_);
    addSubview(infoLabel_);
    // Bottom and right edges on the canvas's; top and left free, so the label grows from the
    // lower right corner with its text.
    tz::tzbPlace(*this, infoLabel_, tz::PlaceInsets{.bottom = 0, .right = 0});
    ScreenSaverUpdateManager::si()->queryForUpdate(5.0);
    didFinishConstruction();
}

void CanvasView::_sslog(std::string_view tag, std::string_view message) const {
    const plat::ObjectIdentifier id(static_cast<const void*>(this));
    const std::string line = paddedRight(tag, 15) + "🍊🍊 " + std::string(SaverBundleIdentifier) +
                             "#nimb, " + tz::last(id) + tz::emojify(id) + "-CV" +
                             std::string(message);
    // The line is passed as an argument and not as the format, so a percent sign in a message is
    // printed as it is.
    canvasLogger().log("%{public}s", line);
}

// The flag starts as false, so a pause before the first unpause does nothing, and two pauses in a
// row call the hook once.
void CanvasView::pauseMe() {
    if (flag2_isRunning().flipToFalse())
        cv_pauseCanvasAnimation();
}

void CanvasView::unpauseMe() {
    if (flag2_isRunning().flipToTrue())
        cv_unpauseCanvasAnimation();
}

// Returning false tells an overriding canvas that the key is still free for its own use. The flags
// change through the virtual setters, so an override of those sees the toggle.
bool CanvasView::cv_canvasKeyPressed(CanvasKey key) {
    switch (key) {
    case CanvasKey::key_d:
        setFlag_drawRenderingData(!flag_drawRenderingData());
        return true;
    case CanvasKey::key_i:
        setFlag_drawVersionInfo(!flag_drawVersionInfo());
        return true;
    default:
        return false;
    }
}

void CanvasView::cv_cgImageForScreenshot(ScreenshotCompletion onCompletion) {
    // An empty completion is allowed and is simply not called.
    if (onCompletion)
        onCompletion(nullptr);
}

// With everything on, the order is saver code, update notice, the canvas's own lines, seconds,
// extra lines, version. The notice and then the code are inserted at the front, so swapping those
// two steps would put the notice before the code.
void CanvasView::triggerInfoLabelUpdate(
    double time, const std::optional<std::vector<std::string>>& infoLabelStrings) {
    std::vector<std::string> lines = cv_getInfoLabelStrings();
    const bool drawRenderingData = flag_drawRenderingData();
    if (drawRenderingData)
        lines.push_back(secondsText(time));
    if (infoLabelStrings)
        lines.insert(lines.end(), infoLabelStrings->begin(), infoLabelStrings->end());
    if (flag_drawVersionInfo()) {
        auto bundle = plat::Bundle::withIdentifier(SaverBundleIdentifier);
        if (!bundle)
            plat::fatalError("No bundle with identifier " + std::string(SaverBundleIdentifier));
        lines.push_back("Version " + tz::cfBundleShortVersionStringAndBundleVersionString(*bundle));
    }
    if (auto notice = getUpdateInfoText(time))
        lines.insert(lines.begin(), *notice);
    if (drawRenderingData)
        lines.insert(lines.begin(), saverCode);

    // setInfoLabel accepts a null label; there is then nothing to fill.
    const auto& label = infoLabel();
    if (!label)
        return;
    if (!lines.empty()) {
        label->setStringValue(joined(lines, "|"));
        label->setHidden(false);
    } else {
        label->setHidden(true);
        // Hidden labels are updated again and again, so the text is cleared only when there is
        // some.
        if (!label->stringValue().empty())
            label->setStringValue("");
    }
}

std::optional<std::string> CanvasView::getUpdateInfoText(double time) const {
    // Written as a negated comparison so that a time that is not a number gives no notice; a plain
    // "time > noticeSeconds" would let it through.
    if (canvasViewType != CanvasViewType::screenSaverRegular || !flag_isUpdateCheckEnabled() ||
        !(time <= noticeSeconds))
        return std::nullopt;
    const auto progress = ScreenSaverUpdateManager::si()->state->queryProgress();
    if (progress.kase() != ScreenSaverUpdateManager::UpdateQueryProgress::Case::updateAvailable)
        return std::nullopt;
    const std::string format = tz::localize(updateNoticeFormat, std::string("UpdateInfo"));
    return restrictedFormat(format, {progress.text(), WombrelSaver_DownloadUrl().absoluteString()});
}

// The base sets the size first, so the delegate is given the new frame. The delegate is held
// weakly, and one that is gone is skipped.
void CanvasView::setFrameSize(const plat::CGSize& size) {
    plat::NSView::setFrameSize(size);
    if (auto d = delegate())
        d->canvasViewFrameDidChange(frame());
}

} // namespace floxwyn
