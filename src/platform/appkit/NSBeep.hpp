#pragma once
// The system alert sound. There is no sound here: by default a beep is one log line. Every beep
// is counted, and a hook can take its place (tests, or a host that rings the X bell).

#include <cstddef>
#include <functional>

namespace plat {

void NSBeep();

// Beeps since the process started, from every thread.
std::size_t beepCount();

// Replaces what a beep does (an empty function restores the log line); returns the previous hook.
std::function<void()> setBeepHook(std::function<void()> hook);

// While alive, beeps go to the given hook (or nowhere) instead of the log.
class ScopedBeepHook {
public:
    explicit ScopedBeepHook(std::function<void()> hook = [] {})
        : previous_(setBeepHook(std::move(hook))) {}
    ~ScopedBeepHook() { setBeepHook(std::move(previous_)); }
    ScopedBeepHook(const ScopedBeepHook&) = delete;
    ScopedBeepHook& operator=(const ScopedBeepHook&) = delete;

private:
    std::function<void()> previous_;
};

} // namespace plat
