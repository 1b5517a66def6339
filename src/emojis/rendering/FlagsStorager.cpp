/*
 * Saves flag records to a file and loads them back, with continent regions written as short texts
 * from one table. Persisting gathers the flags in a map keyed by code and encodes that map;
 * loading decodes the map and hands back its values, so flags return in code order and not in the
 * order they were given. Standard exceptions from reading, writing or coding are caught and become
 * a line on standard output, and a failed load gives an empty list.
 */
#include "emojis/rendering/FlagsStorager.hpp"

#include "tolvane/coding/FeskCodable.hpp"
#include "tolvane/text/StringConversions.hpp"
#include "tolvane/text/StringSplitting.hpp"
#include "tolvane/values/StableSort.hpp"

#include "platform/foundation/Locale.hpp"

#include <array>
#include <cstdio>
#include <exception>
#include <utility>

namespace emojis {

namespace {

using Region = FlagsStorager::ContinentRegion;

// The raw value is what files contain and what continentRegion looks up; the code is a longer name
// that is not accepted there.
struct RegionRow {
    Region region;
    std::string_view rawValue;
    std::string_view code;
};

// Rows must follow the enum's numeric order starting at 0, because rowOf indexes by the enum
// value. Raw values must be distinct, as the lookup returns the first match, and changing one
// makes files that hold the old text fail to decode. A new region needs a row and a larger array
// size.
constexpr std::array<RegionRow, 14> regionRows{{
    {Region::none, "-", "none"},
    {Region::northAmerica, "na", "north_america"},
    {Region::southAmerica, "sa", "south_america"},
    {Region::europe, "eu", "europe"},
    {Region::asia, "as", "asia"},
    {Region::middleEast, "me", "middle_east"},
    {Region::africa, "af", "africa"},
    {Region::australia, "au", "australia"},
    {Region::antarctica, "an", "antarctica"},
    {Region::atlanticOcean, "ao", "atlantic_ocean"},
    {Region::caribbean, "ca", "caribbean"},
    {Region::pacificOcean, "po", "pacific_ocean"},
    {Region::indianOcean, "io", "indian_ocean"},
    {Region::centralAmerica, "ce", "central_america"},
}};

// Precondition: the region has a row, since its value is used directly as the index.
const RegionRow& rowOf(Region region) {
    return regionRows[static_cast<std::size_t>(region)];
}

// Tool output: plain lines on standard output.
void say(const std::string& line) {
    std::fputs(line.c_str(), stdout);
    std::fputc('\n', stdout);
    // Without the flush a line could wait in the stdio buffer when output goes to a file or pipe.
    std::fflush(stdout);
}

// Joins the tags into the one string a file stores, so {"b", "", "a"} becomes "a, b". A set
// without usable tags gives an empty string.
std::string tagsText(const std::set<std::string>& tags) {
    std::vector<std::string> kept;
    for (const std::string& tag : tags)
        if (!tag.empty())
            kept.push_back(tag);
    // The set iterates in byte order, which puts every ASCII capital before the small letters;
    // this applies the order of StringSort::incaseSensitive instead.
    tz::stableSortBy(kept, [](const std::string& a, const std::string& b) {
        return tz::StringSort::incaseSensitive(a, b);
    });
    std::string text;
    for (const std::string& tag : kept) {
        // Testing the text for emptiness is enough to find the first tag only because empty tags
        // were dropped above.
        if (!text.empty())
            text += ", ";
        text += tag;
    }
    return text;
}

} // namespace

const std::vector<FlagsStorager::ContinentRegion>& FlagsStorager::allContinentRegions() {
    static const std::vector<ContinentRegion> all = [] {
        std::vector<ContinentRegion> regions;
        for (const RegionRow& row : regionRows)
            regions.push_back(row.region);
        return regions;
    }();
    return all;
}

std::string_view FlagsStorager::rawValue(ContinentRegion region) {
    return rowOf(region).rawValue;
}

std::string_view FlagsStorager::code(ContinentRegion region) {
    return rowOf(region).code;
}

// The match is exact: "eu" gives europe, while "EU" and the code "europe" give nothing.
std::optional<FlagsStorager::ContinentRegion>
FlagsStorager::continentRegion(std::string_view rawValue) {
    for (const RegionRow& row : regionRows)
        if (row.rawValue == rawValue)
            return row.region;
    return std::nullopt;
}

// The keys are the file format and partly differ from the field names: the emoji is stored under
// "string" and the region under "continent". A key changed here must change in decode too.
void FlagsStorager::Flag::encode(plat::Encoder& encoder) const {
    auto container = encoder.container();
    container.encode(code, "code");
    container.encode(emoji.string(), "string");
    container.encode(names, "names");
    container.encode(localName, "localName");
    container.encode(tagsText(tags), "tags");
    container.encode(continentRegion, "continent");
    // Decode asks for a plain string under this key, so a flag without a URL still writes one.
    container.encode(url ? url->absoluteString() : std::string(), "url");
}

FlagsStorager::Flag FlagsStorager::Flag::decode(plat::Decoder& decoder) {
    const auto container = decoder.container();
    Flag flag;
    flag.code = container.decode<std::string>("code");
    flag.emoji = Emoji::fromString(container.decode<std::string>("string"));
    flag.names = container.decode<std::map<std::string, std::string>>("names");
    flag.localName = container.decode<std::string>("localName");
    // Takes apart the string made by tagsText; the set merges repeated tags.
    for (std::string& tag : tz::componentsByC_trimmed(container.decode<std::string>("tags")))
        flag.tags.insert(std::move(tag));
    // Goes through the Codable specialisation at the end, which throws on an unknown text; the
    // flag is then not returned half filled.
    flag.continentRegion = container.decode<ContinentRegion>("continent");
    flag.url = plat::URL::fromString(container.decode<std::string>("url"));
    return flag;
}

void FlagsStorager::FlagsContainer::encode(plat::Encoder& encoder) const {
    auto container = encoder.container();
    container.encode(dict, "dict");
}

FlagsStorager::FlagsContainer FlagsStorager::FlagsContainer::decode(plat::Decoder& decoder) {
    const auto container = decoder.container();
    return FlagsContainer{container.decode<std::map<std::string, Flag>>("dict")};
}

void FlagsStorager::persistToFile(const std::vector<Flag>& flags, const plat::URL& path) {
    FlagsContainer container;
    for (const Flag& flag : flags) {
        // The code becomes the map key, so it must be unique. The first repeat abandons the whole
        // save before anything is written: with "DE", "AT", "DE" the file at the path stays as it
        // was.
        if (!container.dict.emplace(flag.code, flag).second) {
            say("Cannot persist flags to " + path.path() + ": the code \"" + flag.code +
                "\" is used twice");
            return;
        }
    }
    try {
        tz::feskEncode(container, tz::FeskEncodableStyle::nice, path);
    } catch (const std::exception& error) {
        say("Cannot persist flags to " + path.path() + ": " + error.what());
    }
}

std::vector<FlagsStorager::Flag>
FlagsStorager::loadFlags(const plat::URL& from, const std::optional<LanguageCodesByCountry>&) {
    plat::Data data;
    // Reading and decoding have separate try blocks so that the printed line tells which of the
    // two failed.
    try {
        data = tz::detail::readWholeFile(from, maximumFileSize);
    } catch (const std::exception&) {
        say("Cannot load from " + from.path());
        return {};
    }
    FlagsContainer container;
    try {
        container = tz::feskDecode<FlagsContainer>(data, tz::FeskDecodableStyle::default_);
    } catch (const std::exception& error) {
        say("Cannot decode flags from " + from.path() + ": " + error.what());
        return {};
    }
    std::vector<Flag> flags;
    flags.reserve(container.dict.size());
    // The map's keys are dropped, as each flag carries its own code. Flags saved as "US", "AT",
    // "DE" come back as "AT", "DE", "US". The non-const reference lets each flag be moved out of
    // the container, which is discarded afterwards.
    for (auto& [name, flag] : container.dict)
        flags.push_back(std::move(flag));
    return flags;
}

FlagsStorager::LanguageCodesByCountry FlagsStorager::parse_OfficialLanguageCodesForCountryCodes() {
    return {};
}

void FlagsStorager::loadEnrichAndPersist() {}

void FlagsStorager::testCountryCodes() {
    const LanguageCodesByCountry table = parse_OfficialLanguageCodesForCountryCodes();
    const plat::Locale english("en");
    for (const std::string country : {"DE", "AT", "US", "NL", "CH"}) {
        say("Languages in " + country + ":");
        const auto found = table.find(country);
        // A country without an entry prints its heading and nothing more.
        if (found == table.end())
            continue;
        for (const std::string& language : found->second) {
            const std::string languageName = english.localizedLanguageName(language).value_or("?");
            // The locale is the language itself, not English: "de" with "AT" asks for Austria's
            // name in German. A missing name prints as "?".
            const std::string countryName =
                plat::Locale(language).localizedRegionName(country).value_or("?");
            say("\t " + language + " " + languageName);
            say("--------------------------> = " + countryName);
        }
    }
}

} // namespace emojis

// Writes a bare string instead of a keyed object, so europe appears as "eu". The definition stands
// outside namespace emojis because a member of a plat template specialisation must be defined in a
// namespace enclosing plat.
void plat::Codable<emojis::FlagsStorager::ContinentRegion>::encode(
    const emojis::FlagsStorager::ContinentRegion& region, plat::Encoder& encoder) {
    auto container = encoder.singleValueContainer();
    container.encode(emojis::FlagsStorager::rawValue(region));
}

emojis::FlagsStorager::ContinentRegion
plat::Codable<emojis::FlagsStorager::ContinentRegion>::decode(plat::Decoder& decoder) {
    auto container = decoder.singleValueContainer();
    const std::string text = container.decode<std::string>();
    if (const auto region = emojis::FlagsStorager::continentRegion(text))
        return *region;
    // Unknown text is an error and does not fall back to Region::none, which has its own raw value
    // "-". The coding path tells where in the file the value stood.
    throw plat::DecodingError(plat::DecodingError::Kind::dataCorrupted, decoder.codingPath(),
                              "Cannot initialize ContinentRegion from invalid String value " +
                                  text);
}
