#pragma once
// The shortcut recorder: a button-like view that records a key combination. A click starts
// recording, the next valid combination becomes the view's shortcut, and the small area at the
// right edge deletes the shortcut or cancels the recording. Only one view of the process
// records at a time; keys reach it through a local event monitor, not the responder chain.
// Main thread only.

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "platform/appkit/NSButtonCell.hpp"
#include "platform/appkit/NSEventMonitor.hpp"
#include "platform/appkit/NSLayoutConstraint.hpp"
#include "platform/appkit/NSTrackingArea.hpp"
#include "platform/appkit/NSView.hpp"
#include "platform/foundation/NotificationCenter.hpp"
#include "platform/runtime/Coding.hpp"
#include "tolvane_macos/keys/Shortcut.hpp"

namespace tzmac {

namespace ShortcutValidator {
// A function key F1 to F20, or a combination with command, control or option.
bool isShortcutValid(const Shortcut& shortcut);
} // namespace ShortcutValidator

class ShortcutView;

class ShortcutViewDelegate {
public:
    virtual ~ShortcutViewDelegate() = default;
    virtual void shortcutViewDidAssignShortcut(ShortcutView& sv, const Shortcut& shortcut,
                                               const std::optional<Shortcut>& previousShortcut) = 0;
    virtual void shortcutViewDidRemoveShortcut(ShortcutView& sv,
                                               const std::optional<Shortcut>& shortcut) = 0;
};

// Registers the recorder's texts in the chosen language under "ShortcutView".
void registerLocalizations();

class ShortcutView : public plat::NSView {
public:
    enum class Style { roundRect, texturedRounded, rounded, flat };

    static constexpr plat::CGFloat HintButtonWidth = 23;
    static constexpr plat::CGFloat FontSize = 11;

    // init(shortcut:); V may be a subclass.
    template <class V = ShortcutView>
    static std::shared_ptr<V> make(std::optional<Shortcut> shortcut) {
        auto view = std::make_shared<V>(std::move(shortcut));
        view->finishInit();
        return view;
    }
    explicit ShortcutView(std::optional<Shortcut> shortcut); // use make()
    explicit ShortcutView(plat::Decoder& coder);
    ~ShortcutView() override;

    virtual bool enabled() const { return enabled_; }
    virtual void setEnabled(bool enabled);
    virtual bool recording() const { return recording_; }
    virtual bool hinting() const { return hinting_; }
    virtual void setHinting(bool hinting);
    virtual const std::optional<Shortcut>& assignedShortcut() const { return assignedShortcut_; }
    // Tells no delegate.
    virtual void setAssignedShortcut(std::optional<Shortcut> shortcut);
    virtual std::shared_ptr<ShortcutViewDelegate> delegate() const { return delegate_.lock(); }
    virtual void setDelegate(const std::shared_ptr<ShortcutViewDelegate>& delegate) {
        delegate_ = delegate;
    }
    virtual Style style() const { return style_; }
    virtual void setStyle(Style style);
    virtual void uidateCellStyle();
    virtual const plat::NSButtonCellRef& cell() const { return cell_; }
    virtual const plat::NSLayoutConstraintRef& heightConstraint() const {
        return heightConstraint_;
    }
    // shortcutRect, hintRect
    virtual std::pair<plat::CGRect, plat::CGRect> getRects() const;
    virtual const std::shared_ptr<plat::NSTrackingArea>& hintArea() const { return hintArea_; }
    virtual void drawInRect(const plat::CGRect& frame, const std::string& title,
                            plat::NSTextAlignment alignment, bool light);
    virtual const std::shared_ptr<plat::NSEventMonitor>& eventMonitor() const {
        return eventMonitor_;
    }
    virtual const std::optional<Shortcut>& currentlyPressedShortcut() const {
        return currentlyPressedShortcut_;
    }
    virtual void startRecording();
    virtual void stopRecording();

    // The view that is recording, if any.
    static std::shared_ptr<ShortcutView> recordingView();

    bool acceptsFirstResponder() const override { return false; }
    bool isFlipped() const override { return true; }
    plat::CGFloat baselineOffsetFromBottom() const;
    void mouseDown(const plat::NSEvent& event) override;
    void updateTrackingAreas() override;
    void mouseEntered(const plat::NSEvent& event) override;
    void mouseExited(const plat::NSEvent& event) override;
    void draw(const plat::CGRect& dirtyRect) override;

    void windowDidResignKeyNotification(const plat::Notification& n);
    void keyboardSelectionDidChangeNotification(const plat::Notification& n);

private:
    // The steps that need the view's shared handle: constraints and observers.
    void finishInit();
    // The local monitor's handler: the event, or nullptr when the view consumed it.
    std::shared_ptr<plat::NSEvent> handleKey(const std::shared_ptr<plat::NSEvent>& event);
    std::string symbolsOf(const Shortcut& shortcut) const;

    bool enabled_ = true;
    bool recording_ = false;
    bool hinting_ = false;
    std::optional<Shortcut> assignedShortcut_;
    std::weak_ptr<ShortcutViewDelegate> delegate_;
    Style style_ = Style::texturedRounded;
    plat::NSButtonCellRef cell_;
    plat::NSLayoutConstraintRef heightConstraint_;
    std::shared_ptr<plat::NSTrackingArea> hintArea_;
    std::shared_ptr<plat::NSEventMonitor> eventMonitor_;
    std::optional<Shortcut> currentlyPressedShortcut_;
    plat::NotificationObserverToken resignKeyToken_;
    plat::NotificationObserverToken keyboardToken_;
};

} // namespace tzmac
