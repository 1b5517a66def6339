#pragma once
// While alive, the log hides private values as FLOXWYN_LOG_PRIVATE=0 does, so that a test can
// see which values a line marks private; the setting before is restored.

#include "platform/log/Logger.hpp"

namespace plat::testing {

class HiddenPrivateValues {
public:
    HiddenPrivateValues()
        : before_(logRevealsPrivateValues()) {
        setLogRevealsPrivateValues(false);
    }
    ~HiddenPrivateValues() { setLogRevealsPrivateValues(before_); }
    HiddenPrivateValues(const HiddenPrivateValues&) = delete;
    HiddenPrivateValues& operator=(const HiddenPrivateValues&) = delete;

private:
    bool before_;
};

} // namespace plat::testing
