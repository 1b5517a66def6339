#include "tolvane/values/Q.hpp"

#include <chrono>
#include <thread>

namespace tz::q {

void sleep(double seconds) {
    // Sleep in bounded slices, so a huge (or infinite) span never overflows the clock's count.
    constexpr double slice = 86400.0;
    while (seconds > 0) {
        const double now = seconds < slice ? seconds : slice;
        std::this_thread::sleep_for(std::chrono::duration<double>(now));
        seconds -= now;
    }
}

} // namespace tz::q
