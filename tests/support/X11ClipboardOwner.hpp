#pragma once
// A test owner of an X11 selection on a display connection of its own: it serves the given
// targets (and TARGETS) from a thread until destroyed. Tests that run side by side on one display
// each own a selection of their own name, as they would take CLIPBOARD from each other. A target
// without content is listed but never answered. Content above incrThreshold bytes goes in INCR
// chunks.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace floxwyn_test {

// Held by every test that owns the real CLIPBOARD: tests run side by side on one display, and
// one would take the selection from the other. A lock file per display.
class ClipboardLock {
public:
    ClipboardLock();
    ~ClipboardLock();
    ClipboardLock(const ClipboardLock&) = delete;
    ClipboardLock& operator=(const ClipboardLock&) = delete;

private:
    int fd_ = -1;
};

class X11ClipboardOwner {
public:
    struct Target {
        std::string name;
        std::optional<std::vector<std::uint8_t>> content; // none: never answered
    };

    // Owns the selection once the constructor returns; false owns() when no display opens.
    X11ClipboardOwner(std::string selection, std::vector<Target> targets,
                      std::size_t incrThreshold = 256 * 1024);
    ~X11ClipboardOwner();
    X11ClipboardOwner(const X11ClipboardOwner&) = delete;
    X11ClipboardOwner& operator=(const X11ClipboardOwner&) = delete;

    bool owns() const;

    struct State;

private:
    std::unique_ptr<State> state_;
};

// An owner of CLIPBOARD on a connection of its own that answers UTF8_STRING with an incremental
// transfer it never ends: a chunk of the given size after each chunk the reader took, after the
// given pause. TARGETS lists UTF8_STRING.
class EndlessIncrOwner {
public:
    EndlessIncrOwner(std::size_t chunk, std::chrono::milliseconds pause);
    ~EndlessIncrOwner();
    EndlessIncrOwner(const EndlessIncrOwner&) = delete;
    EndlessIncrOwner& operator=(const EndlessIncrOwner&) = delete;

    bool owns() const;
    std::size_t bytesSent() const;

    struct State;

private:
    std::unique_ptr<State> state_;
};

// While alive, X errors of every connection of the process are dropped (Xlib's own handler
// ends the process).
class QuietXErrors {
public:
    QuietXErrors();
    ~QuietXErrors();
    QuietXErrors(const QuietXErrors&) = delete;
    QuietXErrors& operator=(const QuietXErrors&) = delete;

private:
    void (*previous_)() = nullptr; // the handler that was set, as any function
};

} // namespace floxwyn_test
