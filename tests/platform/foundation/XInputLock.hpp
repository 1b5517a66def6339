// Tests that drive the pointer and the keyboard of an X display with XTest hold this lock while
// they run, so that two of them (in separate processes) never take each other's pointer or focus.
#pragma once

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>

namespace plat::testing {

class XInputLock {
public:
    XInputLock() {
        const char* display = std::getenv("DISPLAY");
        if (!display)
            return;
        std::string name = display;
        std::replace(name.begin(), name.end(), '/', '_');
        fd_ = ::open(("/tmp/floxwyn-x-input" + name + ".lock").c_str(),
                     O_CREAT | O_RDWR | O_CLOEXEC, 0666);
        if (fd_ >= 0)
            ::flock(fd_, LOCK_EX);
    }
    ~XInputLock() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    XInputLock(const XInputLock&) = delete;
    XInputLock& operator=(const XInputLock&) = delete;

private:
    int fd_ = -1;
};

} // namespace plat::testing
