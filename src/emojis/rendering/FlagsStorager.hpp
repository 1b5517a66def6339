#pragma once
// A store of country and region flags in one JSON file: {"dict": {code: flag, ...}}, every flag
// with all seven keys. Tool code: it reports on standard output and never logs.
//
// Failures never throw out of the store: a file that cannot be read or decoded gives an empty
// list and one printed line, a list that cannot be written (two flags of one code, a write
// error) writes nothing and prints why; an existing file stays whole (writes are atomic).

#include "emojis/database/Emoji.hpp"

#include "platform/foundation/URL.hpp"
#include "platform/runtime/Coding.hpp"

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace emojis {

class FlagsStorager final {
public:
    FlagsStorager() = delete;

    // A store of every country is some ten kilobytes; a file beyond this is refused.
    static constexpr std::uint64_t maximumFileSize = std::uint64_t{16} << 20;

    // Stored as its two-letter raw value.
    enum class ContinentRegion {
        none,
        northAmerica,
        southAmerica,
        europe,
        asia,
        middleEast,
        africa,
        australia,
        antarctica,
        atlanticOcean,
        caribbean,
        pacificOcean,
        indianOcean,
        centralAmerica,
    };
    static const std::vector<ContinentRegion>& allContinentRegions();
    static std::string_view rawValue(ContinentRegion region); // "-", "na", ...
    static std::string_view code(ContinentRegion region);     // "none", "north_america", ...
    // Exact, case-sensitive match of the raw values.
    static std::optional<ContinentRegion> continentRegion(std::string_view rawValue);

    struct Flag {
        std::string code;
        Emoji emoji;
        std::map<std::string, std::string> names;
        std::string localName;
        std::set<std::string> tags;
        ContinentRegion continentRegion = ContinentRegion::none;
        std::optional<plat::URL> url;

        // Keys "code", "string", "names", "localName", "tags", "continent", "url"; tags as one
        // text ("Alpine, red"), no URL as "".
        void encode(plat::Encoder& encoder) const;
        static Flag decode(plat::Decoder& decoder);

        friend bool operator==(const Flag&, const Flag&) = default;
    };

    struct FlagsContainer {
        std::map<std::string, Flag> dict;

        void encode(plat::Encoder& encoder) const;
        static FlagsContainer decode(plat::Decoder& decoder);
    };

    using LanguageCodesByCountry = std::map<std::string, std::vector<std::string>>;

    static void persistToFile(const std::vector<Flag>& flags, const plat::URL& path);
    // The table does not change the result.
    static std::vector<Flag> loadFlags(const plat::URL& from,
                                       const std::optional<LanguageCodesByCountry>&
                                           officialLanguageCodesForCountryCodes = std::nullopt);
    // The system has no source for the official languages of a country: always empty.
    static LanguageCodesByCountry parse_OfficialLanguageCodesForCountryCodes();
    static void loadEnrichAndPersist();
    // The languages of DE, AT, US, NL and CH with their names, on standard output.
    static void testCountryCodes();
};

} // namespace emojis

template <>
struct plat::Codable<emojis::FlagsStorager::ContinentRegion> {
    static void encode(const emojis::FlagsStorager::ContinentRegion& region,
                       plat::Encoder& encoder);
    static emojis::FlagsStorager::ContinentRegion decode(plat::Decoder& decoder);
};
