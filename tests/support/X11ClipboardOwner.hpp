#pragma once
// A test owner of an X11 selection on a display connection of its own: it serves the given
// targets (and TARGETS) from a thread until destroyed. Tests that run side by side on one display
// each own a selection of their own name, as they would take CLIPBOARD from each other. A target
// without content is listed but never answered. Content above incrThreshold bytes goes in INCR
// chunks.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace floxwyn_test {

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

} // namespace floxwyn_test
