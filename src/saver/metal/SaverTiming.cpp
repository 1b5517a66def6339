/*
 * Converts between frame rates and ticks. The public constructor checks its rate, while the
 * presets and fromOptimalForTickInterval set all three numbers directly through the private one.
 */
#include "saver/metal/SaverTiming.hpp"

#include <algorithm>
#include <string>

#include "platform/runtime/Fatal.hpp"

namespace floxwyn {

const SaverTiming SaverTiming::everyTick{Fields{}, 60, 1, 1};
const SaverTiming SaverTiming::thirtyFps{Fields{}, 30, 2, 1};
const SaverTiming SaverTiming::sixtyFps{Fields{}, 60, 1, 1};

SaverTiming::SaverTiming(int fps, int drawFrameInterval)
    : fps(fps)
    , ticksBetweenFrames(1)
    , drawFrameInterval(drawFrameInterval) {
    plat::precondition(fps >= 1 && fps <= 60 && 60 % fps == 0,
                       "SaverTiming: " + std::to_string(fps) +
                           " frames per second do not divide a second into whole ticks");
    // Set only after the check, so that a rate of 0 never reaches the division.
    ticksBetweenFrames = 60 / fps;
}

SaverTiming SaverTiming::fromOptimalForTickInterval(int t) {
    plat::precondition(t > 0, "SaverTiming: a tick interval of " + std::to_string(t));
    if (t < 60) {
        // t = 7 gives 8 frames a second of 7 ticks each, a rate the public constructor would
        // refuse, as 8 does not divide 60.
        return SaverTiming{Fields{}, 60 / t, t, 1};
    }
    plat::precondition(t % 60 == 0, "SaverTiming: a tick interval of " + std::to_string(t) +
                                        " is no whole number of seconds");
    // t = 180 paints every third one-second frame.
    return SaverTiming{Fields{}, 1, 60, t / 60};
}

int SaverTiming::changeSackInterval_in_frames() const {
    plat::precondition(drawFrameInterval != 0, "SaverTiming: a draw frame interval of 0");
    // 1 / 3 is 0 in integers, hence the floor of 1.
    return std::max(fps / drawFrameInterval, 1);
}

} // namespace floxwyn
