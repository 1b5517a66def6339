#pragma once
// The settings shared by many savers, declared once and built into lines by one factory. Every
// common line has the owner "Global", so its value is shared by all savers that list it.
//
// The type, font, bag and drama managers are not part of the emoji managers yet: until they
// are, the brand, font, bag and drama lines offer no entries and no default, and the factory
// says at info level which manager is missing.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "emojis/sources/EmojiManagers.hpp"
#include "saver/settings/SettingsLine.hpp"

namespace floxwyn {

inline constexpr std::string_view GlobalSettingsOwner = "Global";

struct CommonSaverSettingsLineTypes {
    enum class Kind {
        timerIntervalInTicks,
        brand,
        emojiHeidth,
        font,
        emojiBags,
        emojiBagsThickness,
        emojiDramas,
        setProgressInterval,
        emojiProgressInterval,
        presentationHaltTuration,
        movingSpeed,
    };

    Kind kind = Kind::brand;
    // The bounds of timerIntervalInTicks; absent for every other kind.
    std::optional<std::int64_t> min;
    std::optional<std::int64_t> max;

    static CommonSaverSettingsLineTypes timerIntervalInTicks(std::optional<std::int64_t> min,
                                                             std::optional<std::int64_t> max) {
        return {Kind::timerIntervalInTicks, min, max};
    }
    static CommonSaverSettingsLineTypes brand() { return {Kind::brand, {}, {}}; }
    static CommonSaverSettingsLineTypes emojiHeidth() { return {Kind::emojiHeidth, {}, {}}; }
    static CommonSaverSettingsLineTypes font() { return {Kind::font, {}, {}}; }
    static CommonSaverSettingsLineTypes emojiBags() { return {Kind::emojiBags, {}, {}}; }
    static CommonSaverSettingsLineTypes emojiBagsThickness() {
        return {Kind::emojiBagsThickness, {}, {}};
    }
    static CommonSaverSettingsLineTypes emojiDramas() { return {Kind::emojiDramas, {}, {}}; }
    static CommonSaverSettingsLineTypes setProgressInterval() {
        return {Kind::setProgressInterval, {}, {}};
    }
    static CommonSaverSettingsLineTypes emojiProgressInterval() {
        return {Kind::emojiProgressInterval, {}, {}};
    }
    static CommonSaverSettingsLineTypes presentationHaltTuration() {
        return {Kind::presentationHaltTuration, {}, {}};
    }
    static CommonSaverSettingsLineTypes movingSpeed() { return {Kind::movingSpeed, {}, {}}; }

    // The line of that kind, built from the managers as they are now.
    static SettingsLine factory(const CommonSaverSettingsLineTypes& kind,
                                const emojis::EmojiManagers& emojiManagers);

    friend bool operator==(const CommonSaverSettingsLineTypes&,
                           const CommonSaverSettingsLineTypes&) = default;
};

} // namespace floxwyn
