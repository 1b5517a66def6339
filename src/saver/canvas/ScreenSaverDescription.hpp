#pragma once
// A saver as the system knows it: its code, where it is offered, its settings lines and the
// factory of its canvas. Every concrete description overrides settingsLines and the factory
// taking a CanvasViewDescription; the base versions stop the program.

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "emojis/sources/EmojiManagers.hpp"
#include "platform/runtime/Geometry.hpp"
#include "saver/canvas/CanvasView.hpp"
#include "saver/canvas/CanvasViewDescription.hpp"
#include "saver/settings/SaverSettingsLinesData.hpp"
#include "saver/settings/SettingsLine.hpp"

namespace floxwyn {

class ScreenSaverDescription {
public:
    // An option set over a signed raw value.
    struct Options {
        std::int64_t rawValue = 0;

        constexpr Options() = default;
        constexpr explicit Options(std::int64_t raw)
            : rawValue(raw) {}
        constexpr Options(std::initializer_list<Options> members) {
            for (const Options& member : members)
                rawValue |= member.rawValue;
        }

        // Not listed in the settings sheet's saver pop-up.
        static const Options hiddenFromSaverChoice;
        // Not offered as a candidate on the Random page.
        static const Options excludedFromRandom;

        constexpr bool isEmpty() const { return rawValue == 0; }
        constexpr bool contains(Options member) const {
            return (rawValue & member.rawValue) == member.rawValue;
        }
        constexpr Options unionWith(Options other) const {
            return Options(rawValue | other.rawValue);
        }
        constexpr Options intersection(Options other) const {
            return Options(rawValue & other.rawValue);
        }
        constexpr Options symmetricDifference(Options other) const {
            return Options(rawValue ^ other.rawValue);
        }
        constexpr void insert(Options member) { rawValue |= member.rawValue; }
        constexpr void remove(Options member) { rawValue &= ~member.rawValue; }
        constexpr bool isSubset(Options of) const { return (rawValue & ~of.rawValue) == 0; }
        constexpr bool isSuperset(Options of) const { return of.isSubset(*this); }

        friend constexpr bool operator==(Options, Options) = default;
    };

    // A description made with a code only offers the saver everywhere.
    explicit ScreenSaverDescription(std::string code);
    ScreenSaverDescription(std::string code, Options options);
    virtual ~ScreenSaverDescription() = default;
    ScreenSaverDescription(const ScreenSaverDescription&) = delete;
    ScreenSaverDescription& operator=(const ScreenSaverDescription&) = delete;

    const std::string code;
    const Options options;

    // The lines of the saver's settings page; may be built anew on every call.
    virtual std::vector<SettingsLine>
    settingsLines(const emojis::EmojiManagers& emojiManagers) const;

    // The convenience form: the factory below with a description made of the arguments.
    virtual CanvasViewRef viewFactory(const plat::CGSize& size, double scale,
                                      CanvasViewType canvasViewType,
                                      const emojis::EmojiManagers& emojiManagers,
                                      const SaverSettingsLinesData& saverSettingsLinesData,
                                      bool provideRandomSettings) const;
    // Builds the saver's canvas, not yet in a view hierarchy. provideRandomSettings is set when
    // the stored choice is "Random".
    virtual CanvasViewRef viewFactory(const CanvasViewDescription& canvasViewDescription,
                                      const emojis::EmojiManagers& emojiManagers,
                                      const SaverSettingsLinesData& saverSettingsLinesData,
                                      bool provideRandomSettings) const;

    // "ScreenSaverDescription(<code>, options: <raw value>)", for logs.
    virtual std::string desc() const;
};

inline constexpr ScreenSaverDescription::Options
    ScreenSaverDescription::Options::hiddenFromSaverChoice{std::int64_t{1}};
inline constexpr ScreenSaverDescription::Options
    ScreenSaverDescription::Options::excludedFromRandom{std::int64_t{2}};

using ScreenSaverDescriptionRef = std::shared_ptr<ScreenSaverDescription>;

} // namespace floxwyn
