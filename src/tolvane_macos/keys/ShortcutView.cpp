/*
 * A control that shows one shortcut and records a new one from the keyboard. A click starts or
 * cancels recording; while it lasts, a local event monitor feeds key presses and modifier changes
 * to one handler, which ends the recording, rejects the combination, or stores it and tells the
 * delegate. A process-wide reference names the view that records, so starting one stops another.
 * Drawing derives its picture from the current state, and state changes only ask for a redraw. The
 * view must be owned by a shared pointer and have finishInit() run after construction.
 */
#include "tolvane_macos/keys/ShortcutView.hpp"

#include <algorithm>
#include <array>
#include <map>

#include "platform/appkit/NSAlert.hpp"
#include "platform/appkit/NSBeep.hpp"
#include "platform/appkit/NSFontManager.hpp"
#include "platform/appkit/NSTextInputContext.hpp"
#include "platform/appkit/NSWindow.hpp"
#include "platform/graphics/NSColor.hpp"
#include "platform/runtime/Unicode.hpp"
#include "tolvane/layout/ViewTolvane.hpp"
#include "tolvane/system/Fatal.hpp"
#include "tolvane_macos/keys/HotKeyHelper.hpp"
#include "tolvane_macos/keys/TolvaneInternalLocalization.hpp"

namespace tzmac {

using plat::CGFloat;
using plat::CGRect;
using plat::NSTextAlignment;

namespace ShortcutValidator {

// Function keys count on their own; any other key needs command, control or option. Shift alone is
// not enough: shift with key 0 fails, option with key 0 passes, and 122 (F1) passes bare.
bool isShortcutValid(const Shortcut& shortcut) {
    static constexpr std::array<std::int64_t, 20> functionKeys{
        122, 120, 99, 118, 96, 97, 98, 100, 101, 109, 103, 111, 105, 107, 113, 106, 64, 79, 80, 90};
    if (std::find(functionKeys.begin(), functionKeys.end(), shortcut.keyCode) != functionKeys.end())
        return true;
    const auto& f = shortcut.modifierFlags;
    return f.contains(ModifierFlags::command) || f.contains(ModifierFlags::control) ||
           f.contains(ModifierFlags::option);
}

} // namespace ShortcutValidator

namespace {

// Serves both as the lookup key and as the English text. A translation must keep "%@", the place
// where the shortcut goes.
const std::string alreadyUsedKey = "Shortcut \"%@\" already used in operating system.";

// The strong reference keeps a view alive while it records.
std::shared_ptr<ShortcutView>& recordingReference() {
    static std::shared_ptr<ShortcutView> view;
    return view;
}

// The table text with its one "%@" replaced; the text is never used as a format.
std::string substituted(const std::string& text, const std::string& argument) {
    const auto at = text.find("%@");
    if (at == std::string::npos)
        return text;
    return text.substr(0, at) + argument + text.substr(at + 2);
}

} // namespace

// Runs for each view made; languages other than German get the English texts. The second argument
// is the prefix of the keys in later lookups, as in "ShortcutView_Record Shortcut".
void registerLocalizations() {
    auto& table = TolvaneInternalLocalization::si();
    if (table.language() == TolvaneInternalLocalizationLanguage::german) {
        table.registerMap(
            {
                {"Record Shortcut", "Aufnehmen"},
                {"Delete Shortcut", "L\u00f6schen"},
                {"Type Shortcut", "Kurzbefehl eingeben"},
                {"Type New Shortcut", "Neuen eingeben"},
                {"Use Old Shortcut", "Alten verwenden"},
                {alreadyUsedKey,
                 "Der Kurzbefehl \"%@\" wird bereits vom Betriebssystem verwendet."},
            },
            "ShortcutView");
    } else {
        table.registerMap(
            {
                {"Record Shortcut", "Record Shortcut"},
                {"Delete Shortcut", "Delete Shortcut"},
                {"Type Shortcut", "Type Shortcut"},
                {"Type New Shortcut", "Type New Shortcut"},
                {"Use Old Shortcut", "Use Old Shortcut"},
                {alreadyUsedKey, alreadyUsedKey},
            },
            "ShortcutView");
    }
}

ShortcutView::ShortcutView(std::optional<Shortcut> shortcut)
    : plat::NSView(CGRect::zero) {
    registerLocalizations();
    assignedShortcut_ = std::move(shortcut);
    cell_ = std::make_shared<plat::NSButtonCell>();
    cell_->setButtonType(plat::NSButtonType::onOff);
    cell_->setFont(plat::NSFontManager::shared().convert(cell_->font(), FontSize));
}

ShortcutView::ShortcutView(plat::Decoder&)
    : ShortcutView(std::optional<Shortcut>()) {
    tz::fatal("init(coder:) has not been implemented");
}

ShortcutView::~ShortcutView() {
    plat::NotificationCenter::defaultCenter().removeObserver(static_cast<const void*>(this));
    if (eventMonitor_)
        plat::removeMonitor(eventMonitor_);
}

// Separate from the constructor because shared_from_this() works only once a shared pointer owns
// the view. The height constraint is made before the style is applied, since the style may set its
// constant.
void ShortcutView::finishInit() {
    setTranslatesAutoresizingMaskIntoConstraints(false);
    heightConstraint_ = tz::tzbConstrainHeight(*this, 100);
    tz::tzbRequireMinWidth(*this, 150);
    uidateCellStyle();
    auto self = std::static_pointer_cast<ShortcutView>(shared_from_this());
    auto& center = plat::NotificationCenter::defaultCenter();
    // No window yet: every window's resignation arrives.
    center.addObserver(self, &ShortcutView::windowDidResignKeyNotification,
                       plat::NSWindow::didResignKeyNotification, nullptr);
    center.addObserver(self, &ShortcutView::keyboardSelectionDidChangeNotification,
                       plat::NSTextInputContext::keyboardSelectionDidChangeNotification, nullptr);
}

void ShortcutView::setEnabled(bool enabled) {
    enabled_ = enabled;
    updateTrackingAreas();
    setNeedsDisplay(true);
}

void ShortcutView::setHinting(bool hinting) {
    hinting_ = hinting;
    setNeedsDisplay(true);
}

// The delegate hears of changes the user makes by click or key, not of this one.
void ShortcutView::setAssignedShortcut(std::optional<Shortcut> shortcut) {
    assignedShortcut_ = std::move(shortcut);
    setNeedsDisplay(true);
}

void ShortcutView::setStyle(Style style) {
    style_ = style;
    uidateCellStyle();
    setNeedsDisplay(true);
}

void ShortcutView::uidateCellStyle() {
    auto setHeight = [this](CGFloat height) {
        if (heightConstraint_)
            heightConstraint_->setConstant(height);
    };
    switch (style_) {
    case Style::roundRect:
        cell_->setBezelStyle(plat::NSBezelStyle::roundRect);
        setHeight(19);
        break;
    case Style::texturedRounded:
        cell_->setBezelStyle(plat::NSBezelStyle::texturedRounded);
        setHeight(25);
        cell_->setBackgroundColor(plat::NSColor::green());
        break;
    case Style::rounded:
        cell_->setBezelStyle(plat::NSBezelStyle::rounded);
        setHeight(43);
        cell_->setBackgroundColor(plat::NSColor::red());
        break;
    case Style::flat:
        setWantsLayer(true);
        cell_->setBackgroundColor(plat::NSColor::clear());
        cell_->setBordered(false);
        break;
    }
}

// Splits the bounds into the shortcut part on the left and the hint slice on the right. With
// bounds 150 wide and a slice of 25 they cover 0 to 125 and 125 to 150. mouseDown(), the tracking
// area and draw() share this split, so a change here moves the click targets together with the
// picture.
std::pair<CGRect, CGRect> ShortcutView::getRects() const {
    CGFloat width = HintButtonWidth;
    switch (style_) {
    case Style::roundRect:
        break;
    case Style::texturedRounded:
        width += 2;
        break;
    case Style::rounded:
        width += 3;
        break;
    case Style::flat:
        width += FontSize - (cell_->font() ? cell_->font()->pointSize() : 12) + 8;
        break;
    }
    const CGRect b = bounds();
    // The inner max keeps the upper bound at 0 or more, as std::clamp needs; in a view narrower
    // than the slice the hint takes the whole width.
    const CGFloat slice = std::clamp(width, CGFloat(0), std::max(b.size.width, CGFloat(0)));
    const CGRect hintRect{b.origin.x + b.size.width - slice, b.origin.y, slice, b.size.height};
    const CGRect shortcutRect{b.origin.x, b.origin.y, b.size.width - slice, b.size.height};
    return {shortcutRect, hintRect};
}

void ShortcutView::drawInRect(const CGRect& frame, const std::string& title,
                              NSTextAlignment alignment, bool light) {
    cell_->setTitle(title);
    cell_->setAlignment(alignment);
    cell_->setState(light ? plat::NSControlStateValueOff : plat::NSControlStateValueOn);
    cell_->setEnabled(enabled_);
    CGRect moved = frame;
    if (style_ == Style::texturedRounded || style_ == Style::rounded)
        moved.origin.y += 1;
    cell_->drawWithFrame(moved, this);
}

std::string ShortcutView::symbolsOf(const Shortcut& shortcut) const {
    return shortcut.asStringSymbols();
}

void ShortcutView::draw(const CGRect&) {
    auto& table = TolvaneInternalLocalization::si();
    const auto [shortcutRect, hintRect] = getRects();
    (void)hintRect;
    const CGRect all = bounds();
    if (!recording_) {
        if (!assignedShortcut_) {
            drawInRect(all, table.localizedText("ShortcutView_Record Shortcut"),
                       NSTextAlignment::center, true);
            return;
        }
        // The full-width button with the glyph at its right edge comes first, and the shortcut
        // button is painted over its left part; in the other order the wide button would be drawn
        // over the title.
        drawInRect(all, "\u232B", NSTextAlignment::right, true);
        drawInRect(shortcutRect,
                   hinting_ ? table.localizedText("ShortcutView_Delete Shortcut")
                            : symbolsOf(*assignedShortcut_),
                   NSTextAlignment::center, true);
        return;
    }
    drawInRect(all, "\u238B", NSTextAlignment::right, true);
    std::string title;
    if (hinting_) {
        title = assignedShortcut_ ? table.localizedText("ShortcutView_Use Old Shortcut")
                                  : table.localizedText("Cancel");
    } else {
        const std::string held =
            currentlyPressedShortcut_ ? symbolsOf(*currentlyPressedShortcut_) : std::string();
        // Empty when no key event has come yet, or when the last one left neither a modifier nor a
        // symbol to show; the prompt then returns.
        if (!held.empty())
            title = held;
        else
            title = assignedShortcut_ ? table.localizedText("ShortcutView_Type New Shortcut")
                                      : table.localizedText("ShortcutView_Type Shortcut");
    }
    drawInRect(shortcutRect, title, NSTextAlignment::center, false);
}

CGFloat ShortcutView::baselineOffsetFromBottom() const {
    switch (style_) {
    case Style::roundRect:
        return 6;
    case Style::texturedRounded:
        return 7;
    case Style::rounded:
        return 19;
    case Style::flat:
        return 8;
    }
    return 0;
}

void ShortcutView::mouseDown(const plat::NSEvent& event) {
    if (!enabled_) {
        plat::NSView::mouseDown(event);
        return;
    }
    const auto point = convertPointFrom(event.locationInWindow(), nullptr);
    const auto [shortcutRect, hintRect] = getRects();
    if (recording_) {
        if (mouseInRect(point, hintRect))
            stopRecording();
        return;
    }
    // Without a shortcut there is nothing to delete, so a click anywhere records. Past this test a
    // shortcut exists and the click fell outside its part, which deletes it.
    if (!assignedShortcut_ || mouseInRect(point, shortcutRect)) {
        startRecording();
        return;
    }
    const auto old = assignedShortcut_;
    assignedShortcut_.reset();
    if (auto d = delegate())
        d->shortcutViewDidRemoveShortcut(*this, old);
    setNeedsDisplay(true);
}

void ShortcutView::updateTrackingAreas() {
    plat::NSView::updateTrackingAreas();
    // The old area is removed first, or each call would add another one beside those with outdated
    // geometry.
    if (hintArea_) {
        removeTrackingArea(hintArea_);
        hintArea_.reset();
    }
    if (!enabled_)
        return;
    using namespace plat::NSTrackingAreaOption;
    hintArea_ = std::make_shared<plat::NSTrackingArea>(
        getRects().second, mouseEnteredAndExited | activeAlways | assumeInside,
        std::static_pointer_cast<plat::NSResponder>(shared_from_this()));
    addTrackingArea(hintArea_);
}

void ShortcutView::mouseEntered(const plat::NSEvent&) {
    setHinting(true);
}

void ShortcutView::mouseExited(const plat::NSEvent&) {
    setHinting(false);
}

std::shared_ptr<ShortcutView> ShortcutView::recordingView() {
    return recordingReference();
}

// If this view is itself recording, it is stopped and begins again. The running recording must end
// before the reference is replaced, since the reference is the way to find it.
void ShortcutView::startRecording() {
    auto self = std::static_pointer_cast<ShortcutView>(shared_from_this());
    if (auto current = recordingReference(); current && current->recording_)
        current->stopRecording();
    recordingReference() = self;
    if (recording_)
        tz::fatal("Already recording.");
    currentlyPressedShortcut_.reset();
    recording_ = true;
    setNeedsDisplay(true);
    const plat::NSEventMask mask = plat::eventMaskFromType(plat::NSEvent::EventType::keyDown) |
                                   plat::eventMaskFromType(plat::NSEvent::EventType::flagsChanged);
    // A strong capture would let the monitor, which the view holds, keep the view alive. Once the
    // view is gone, events pass through unchanged.
    std::weak_ptr<ShortcutView> weak = self;
    eventMonitor_ = plat::addLocalMonitorForEvents(
        mask,
        [weak](const std::shared_ptr<plat::NSEvent>& event) -> std::shared_ptr<plat::NSEvent> {
            auto view = weak.lock();
            return view ? view->handleKey(event) : event;
        });
    if (!eventMonitor_)
        tz::fatal("Could not install local event monitor with mask " + std::to_string(mask));
}

void ShortcutView::stopRecording() {
    if (!recording_)
        tz::fatal("Cannot stop() when not recording.");
    // Clearing the reference may drop the last owner of this view.
    auto keep = shared_from_this();
    recording_ = false;
    setNeedsDisplay(true);
    if (recordingReference().get() == this)
        recordingReference().reset();
    if (eventMonitor_) {
        plat::removeMonitor(eventMonitor_);
        eventMonitor_.reset();
    }
}

// Returning the event lets it go on to the application; returning null swallows it. Keys that end
// the recording are tested before keys that can be assigned, so plain Tab, Delete and Escape are
// never recorded as shortcuts. The delegate is called while the recording is still on and must not
// stop it, since the stopRecording() that follows would then end the program.
std::shared_ptr<plat::NSEvent>
ShortcutView::handleKey(const std::shared_ptr<plat::NSEvent>& event) {
    // stopRecording() or the delegate may release the last other owner, and members are used
    // afterwards.
    auto keep = shared_from_this();
    const std::int64_t code = event->keyCode();
    const ModifierFlags flags = reduceToStandardFour(event->modifierFlags());
    const bool noModifiers = flags.rawValue == 0;
    // Tab ends the recording with any modifiers and is passed on, so it can still move the focus.
    if (code == 48) {
        stopRecording();
        return event;
    }
    // Exactly command with key 12 or 13 (Q or W on an ANSI keyboard) goes on to the application,
    // so its own command for that key can still run.
    if (flags.rawValue == ModifierFlags::command && (code == 12 || code == 13)) {
        stopRecording();
        return event;
    }
    if (noModifiers && (code == 51 || code == 117)) {
        const auto old = assignedShortcut_;
        assignedShortcut_.reset();
        if (auto d = delegate())
            d->shortcutViewDidRemoveShortcut(*this, old);
        stopRecording();
        return nullptr;
    }
    if (noModifiers && code == 53) {
        stopRecording();
        return nullptr;
    }
    currentlyPressedShortcut_ = Shortcut(code, flags);
    const auto symbol = ShortcutHelper::symbolsStringForKeyCode(code);
    // A key without a symbol, such as a modifier pressed by itself, cannot complete a shortcut;
    // recording goes on and the title shows what is held.
    if (!symbol || symbol->empty()) {
        setNeedsDisplay(true);
        return nullptr;
    }
    const Shortcut pressed = *currentlyPressedShortcut_;
    if (!ShortcutValidator::isShortcutValid(pressed)) {
        plat::NSBeep();
        // Puts the code of a modifier key (kVK_Command) in place of the rejected key, so the title
        // no longer shows that key. The local copy in pressed is not touched.
        currentlyPressedShortcut_->keyCode = 55;
        setNeedsDisplay(true);
        return nullptr;
    }
    if (!HotKeyHelper::isShortcutAlreadyTakenBySystem(pressed)) {
        const auto old = assignedShortcut_;
        assignedShortcut_ = pressed;
        if (auto d = delegate())
            d->shortcutViewDidAssignShortcut(*this, pressed, old);
        stopRecording();
        return nullptr;
    }
    // Recording ends before the modal alert, or the monitor would still take the keys meant for
    // it. The assigned shortcut stays as it was.
    stopRecording();
    auto alert = std::make_shared<plat::NSAlert>();
    alert->setAlertStyle(plat::NSAlertStyle::critical);
    alert->setMessageText(substituted(
        TolvaneInternalLocalization::si().localizedText("ShortcutView_" + alreadyUsedKey),
        symbolsOf(pressed)));
    alert->runModal();
    return nullptr;
}

// The notice can come for any window and while this view is idle, when stopRecording() would end
// the program.
void ShortcutView::windowDidResignKeyNotification(const plat::Notification&) {
    if (recording_)
        stopRecording();
}

// Another layout can give the same key code another symbol; the stored code stays valid and only
// the picture is out of date.
void ShortcutView::keyboardSelectionDidChangeNotification(const plat::Notification&) {
    setNeedsDisplay(true);
}

} // namespace tzmac
