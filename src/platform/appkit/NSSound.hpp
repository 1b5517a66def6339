#pragma once
// Named system sounds. There is no audio here: the system's alert sounds exist by name, and
// playing one is a log line by default. A hook can take its place (tests, or a host with audio).

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace plat {

class NSSound final {
public:
    // The system sound of that name ("Glass", "Ping", ...); nullptr for a name that is none.
    static std::shared_ptr<NSSound> named(std::string_view name);

    const std::string& name() const { return name_; }
    // Answers whether the sound started.
    bool play();

    // Replaces what playing does (an empty function restores the log line); returns the
    // previous hook. The hook gets the sound's name.
    static std::function<void(const std::string&)>
    setPlayHook(std::function<void(const std::string&)> hook);

    explicit NSSound(std::string name)
        : name_(std::move(name)) {}

private:
    std::string name_;
};

} // namespace plat
