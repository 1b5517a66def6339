/*
 * Holds the presets for random settings, built on the first call and returned by reference. Values
 * are matched to the struct's fields by position, so inserting or moving a field there means
 * changing both entries here as well.
 */
#include "saver/savers/flyingcubes/FlyingCubesCanvasViewSettings.hpp"

namespace floxwyn {

const std::vector<FlyingCubesCanvasViewSettings>& FlyingCubesCanvasViewSettings::goodSettings() {
    static const std::vector<FlyingCubesCanvasViewSettings> settings{
        {emojis::Brand::Apple(),
         {},
         0.7f,
         2.0f,
         {10, 10, 10},
         false,
         true,
         false,
         true,
         100,
         TransmitterSettings::set60seconds_emojiSecondHalf,
         3,
         3,
         1.0f,
         1800,
         1.0f,
         1200},
        {emojis::Brand::Apple(),
         {},
         2.0f,
         2.0f,
         {3, 2, 4},
         false,
         true,
         false,
         true,
         100,
         TransmitterSettings::set60seconds_eachEmoji,
         1,
         1,
         0.1f,
         1800,
         0.1f,
         1200},
    };
    return settings;
}

} // namespace floxwyn
