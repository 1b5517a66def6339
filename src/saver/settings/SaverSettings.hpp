#pragma once
// The user's global choices (which saver runs, how several displays are served, what the Random
// saver draws from and how often it changes) and the one way to the saver's screen-saver
// defaults, for these choices and for the stored values of every settings line.
//
// The global fields are read from the defaults only at construction; reset, setAndNotify and
// the settings sheet's direct writes change memory and defaults together. Main thread only.
//
// Line values are stored one entry per scalar under "ssld_" + line key; pairs and the triple
// add "0", "1", "2" to the stored key, range sliders add "1" and "2" to both keys, a
// multi-select is one string of codes joined by ";" (the empty string is the empty list). A
// stored value of the wrong kind counts as not stored. Stored values are taken as they are,
// never checked against a line's choices or bounds.

#include "saver/settings/SaverSettingsLinesData.hpp"
#include "saver/settings/SettingsLine.hpp"

#include "platform/foundation/UserDefaults.hpp"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace floxwyn {

// Posted synchronously, with the SaverSettings as object, when the chosen saver is set.
inline constexpr std::string_view SaverSettingsDidChangeNotificationName =
    "FloxwynSettingsDidChangeNotification";

class SaverSettings final : public std::enable_shared_from_this<SaverSettings> {
public:
    enum class MultipleDisplayMode : std::int64_t {
        onlyMain = 0,
        allMonitorsSame = 1,
        allMonitorsDifferent = 2,
    };
    // Nothing for a raw value other than 0, 1 or 2.
    static std::optional<MultipleDisplayMode> multipleDisplayModeFromRawValue(std::int64_t raw);

    // Opens the defaults (a fatal stop when the platform gives none) and loads the global
    // fields; writes and logs nothing.
    SaverSettings();
    // One instance per process, shared: a copy would drift from the defaults.
    SaverSettings(const SaverSettings&) = delete;
    SaverSettings& operator=(const SaverSettings&) = delete;

    const std::shared_ptr<plat::UserDefaults>& defaults() const { return defaults_; }
    const std::string& prefix() const { return prefix_; }

    std::string repertoryCode;
    MultipleDisplayMode multipleDisplayMode = MultipleDisplayMode::onlyMain;
    std::optional<std::vector<std::string>> selectedCodesForRandomSaver;
    std::optional<std::int64_t> effectChangeInterval; // ticks of 1/60 second

    // The global fields back to their defaults and every key of the domain removed, the
    // switches included.
    void reset();

    // Each stores the choice in memory and in the defaults (an absent value removes the key),
    // then synchronizes.
    void setMultipleDisplayMode(MultipleDisplayMode mode);
    void setSelectedCodesForRandomSaver(std::optional<std::vector<std::string>> codes);
    void setEffectChangeInterval(std::optional<std::int64_t> ticks);

    // Stores and announces the code; it is not checked against the registry, and an unchanged
    // code is announced too.
    void setAndNotify(const std::string& repertoryCode);

    // Fills every line that the data does not hold yet from the defaults, else from the line's
    // own default. Only reads the defaults.
    void enrich(SaverSettingsLinesData& saverSettingsLinesData,
                const std::vector<SettingsLine>& forLines) const;
    // Writes the lines' values, removing the stored key of every absent value, then
    // synchronizes once.
    void persist(const SaverSettingsLinesData& saverSettingsLinesData,
                 const std::vector<SettingsLine>& ofLines) const;

private:
    std::shared_ptr<plat::UserDefaults> defaults_;
    std::string prefix_;
};

} // namespace floxwyn
