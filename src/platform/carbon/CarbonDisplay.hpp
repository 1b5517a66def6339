#pragma once
// Internal: the X connection of the hot keys and layouts, opened on first need and watched by
// the main run loop, and the server's keymap (Xlib's XKB: key names and keysyms).

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace plat::carbon {

class CarbonDisplay {
public:
    // The open connection, or nullptr (said once in the log) when there is no display.
    static CarbonDisplay* get();
    static void useDisplay(const std::string& name);

    void* display() const { return display_; }
    std::uint64_t root() const { return root_; }
    // The server's key of a virtual key code's position; its keysym at the first level of the
    // current group (the first group when the key has no such group).
    std::optional<unsigned> keycodeOfVirtualKeyCode(std::int64_t code);
    std::optional<unsigned long> firstLevelKeysym(unsigned keycode);
    // The names of the keymap's groups, and the current one.
    std::vector<std::string> groupNames();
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
    void* keymap_ = nullptr; // XkbDescPtr with key and group names
    bool keymapStale_ = true;
    void* readKeymap();
    std::uint32_t group_ = 0;
    unsigned altMask_ = 0;
    unsigned superMask_ = 0;
    unsigned numLockMask_ = 0;
    KeyHandler keyHandler_;
};

// Posts the keyboard-selection notice.
void postKeyboardSelectionChanged();

} // namespace plat::carbon
