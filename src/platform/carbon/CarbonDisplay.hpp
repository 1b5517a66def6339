#pragma once
// Internal: the X connection of the hot keys and layouts, opened on first need and watched by
// the main run loop; the server's keymap through xkbcommon.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

struct xkb_keymap;

namespace plat::carbon {

class CarbonDisplay {
public:
    // The open connection, or nullptr (said once in the log) when there is no display.
    static CarbonDisplay* get();
    static void useDisplay(const std::string& name);

    void* display() const { return display_; }
    std::uint64_t root() const { return root_; }
    // The server's keymap (nullptr when xkbcommon cannot read it) and its current group.
    xkb_keymap* keymap();
    std::uint32_t group() const { return group_; }
    unsigned altMask() const { return altMask_; }
    unsigned superMask() const { return superMask_; }
    unsigned numLockMask() const { return numLockMask_; }

    // Key presses and releases on the root window (grabbed keys) go here.
    using KeyHandler = std::function<void(bool press, unsigned keycode, unsigned state)>;
    void setKeyHandler(KeyHandler handler) { keyHandler_ = std::move(handler); }

    void dispatchPending();

private:
    explicit CarbonDisplay(void* display);
    void readModifierMapping();
    void readGroup();

    void* display_;
    std::uint64_t root_ = 0;
    int xkbEventBase_ = -1;
    xkb_keymap* keymap_ = nullptr;
    bool keymapStale_ = true;
    std::uint32_t group_ = 0;
    unsigned altMask_ = 0;
    unsigned superMask_ = 0;
    unsigned numLockMask_ = 0;
    KeyHandler keyHandler_;
};

// The keycode of the key at this virtual key code's position in a keymap.
std::optional<std::uint32_t> keycodeOfVirtualKeyCode(xkb_keymap* keymap, std::int64_t code);

// Posts the keyboard-selection notice.
void postKeyboardSelectionChanged();

} // namespace plat::carbon
