#pragma once
// A console printer gated by a verbosity level, with a progress line rewritten in place:
// say_crf erases the terminal line (ESC "[2K"), writes its text and a carriage return and
// flushes, so the next one replaces it; say_ensure and ensureNextLineAfterCarriageReturn move
// below such a line exactly once. Only those three read or change the flag.

#include "tolvane/console/Verbosity.hpp"

#include <cstdint>
#include <string_view>

namespace tz {

class Printer {
public:
    struct Config {
        Verbosity verbosity;
        bool printProgress = false;

        Config(Verbosity verbosity, bool printProgress)
            : verbosity(verbosity)
            , printProgress(printProgress) {}
        Config(std::int64_t verbosityLevel, bool printProgress)
            : verbosity(verbosityLevel)
            , printProgress(printProgress) {}
    };

    explicit Printer(Config config)
        : uis(config) {}
    virtual ~Printer() = default;

    const Config uis;

    virtual void say(std::string_view text);
    virtual void say_ensure(std::string_view text);
    // "🚨🚨 " + text + " 🚨🚨"
    virtual void warning(std::string_view text);
    virtual void verbose(std::string_view text);
    virtual void verbose2(std::string_view text);
    virtual void verbose3(std::string_view text);
    virtual void verbose4(std::string_view text);
    virtual void verbose5(std::string_view text);
    virtual void verbose6(std::string_view text);
    virtual void progress(std::string_view text);
    virtual bool flag_didOutputMoveToNextLine() const { return flag_didOutputMoveToNextLine_; }
    virtual void say_crf(std::string_view text);
    virtual void flush();
    virtual void ensureNextLineAfterCarriageReturn();

protected:
    virtual void setFlag_didOutputMoveToNextLine(bool value) {
        flag_didOutputMoveToNextLine_ = value;
    }

private:
    void verboseAt(std::int64_t level, std::string_view text);
    bool flag_didOutputMoveToNextLine_ = true;
};

} // namespace tz
