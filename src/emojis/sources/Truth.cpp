/*
 * Prints the state of the emoji library to the console and tests whether the image sources cover
 * the emojis used by bags and dramas. testImageAvailability selects types and utilizers,
 * _testImageAvailabilityFor runs _testType for each type, and the gaps found are then compared
 * with KnownToFailEids. Only a gap not listed there makes the result false. A manager may be
 * absent: its part of the output is then empty or a fallback text, but type codes requested
 * without tm_ end in an exception.
 */
#include "emojis/sources/Truth.hpp"

#include "emojis/database/EmojiHelper.hpp"
#include "tolvane/console/Conso.hpp"
#include "tolvane/console/ConsolePrint.hpp"
#include "tolvane/console/FeskTable.hpp"
#include "tolvane/system/ErrorTypes.hpp"
#include "tolvane/text/StringSplitting.hpp"

#include <algorithm>
#include <string>

namespace emojis {

namespace {

std::string nameOf(const EmojiType& type) {
    return type.code().value();
}

std::vector<std::string> namesOf(const std::vector<EmojiType>& types) {
    std::vector<std::string> names;
    names.reserve(types.size());
    for (const auto& type : types)
        names.push_back(nameOf(type));
    return names;
}

std::string bracketed(const std::vector<std::string>& texts) {
    return "[" + tz::joinedCS(texts) + "]";
}

// Puts a space after each unit, the last one included; a count of zero or less gives an empty
// string.
std::string repeated(const std::string& unit, int count) {
    std::string line;
    for (int i = 0; i < count; ++i)
        line += unit + " ";
    return line;
}

// A hash set has no dependable order, so the emojis are sorted to keep reports comparable between
// runs.
std::vector<Emoji> sortedEmojis(const std::unordered_set<Emoji>& set) {
    std::vector<Emoji> emojis(set.begin(), set.end());
    std::sort(emojis.begin(), emojis.end());
    return emojis;
}

// The static empty set gives a brand without an entry something to refer to after the call has
// returned.
const std::unordered_set<EmojiIdentifier>& knownToFail(const Brand& brand) {
    static const std::unordered_set<EmojiIdentifier> none;
    const auto& known = KnownToFailEids();
    const auto found = known.find(brand);
    return found == known.end() ? none : found->second;
}

std::string noRowText(const Emoji& emoji) {
    return emoji.string() + " " + emoji.hex_bracketed() + " (no database row)";
}

} // namespace

// The exceptions are kept as identifiers because the summary compares by eid(). A brand mapped to
// an empty set behaves just like a brand that is not listed: each of its gaps is unexpected.
const std::unordered_map<Brand, std::unordered_set<EmojiIdentifier>>& KnownToFailEids() {
    static const auto known = [] {
        std::unordered_set<EmojiIdentifier> medical;
        for (const auto& emoji : makeEmojis("\u2695\uFE0F"))
            medical.insert(emoji.eid());
        return std::unordered_map<Brand, std::unordered_set<EmojiIdentifier>>{
            {Brand::Apple(), medical}, {Brand::AppleFiles(), medical}, {Brand::Twemoji(), {}},
            {Brand::JoyPixels(), {}},  {Brand::OpenMoji(), {}},        {Brand::NotoEmoji(), {}},
        };
    }();
    return known;
}

Truth::Truth(const EmojiManagers& emojiManagers)
    : tm_(emojiManagers.tm)
    , eim_(emojiManagers.eim)
    , bm_(emojiManagers.bm)
    , dm_(emojiManagers.dm) {}

void Truth::printInfo() const {
    const std::vector<EmojiType> types = tm_ ? tm_->types() : std::vector<EmojiType>{};
    tz::printLine("🔵 🔵 🔵 🔵 🔵 🔵 Emoji Truth:");
    tz::printLine("🔵 🔵 " + std::to_string(types.size()) + " Types:");
    tz::printLine("🔵 🔵 [" + tz::joinedCS(namesOf(types)) + "]");
    for (const auto& type : types)
        tz::printLine("🔵 🔵  " + nameOf(type) + " (" + type.source().info() + ")");
    tz::printLine("🔵 🔵");
    std::vector<std::string> bagCodes;
    if (bm_)
        for (const auto& bag : bm_->all())
            bagCodes.push_back(bag.code().rawValue);
    tz::printLine("🔵 🔵 " + std::to_string(bagCodes.size()) + " Bags: " + bracketed(bagCodes));
    tz::printLine("🔵 🔵");
    std::vector<std::string> dramaCodes;
    if (dm_)
        for (const auto& drama : dm_->all())
            dramaCodes.push_back(drama.code.rawValue);
    tz::printLine("🔵 🔵 " + std::to_string(dramaCodes.size()) + " Dramas: " + bracketed(dramaCodes));
    std::string circles = repeated("🔵", 24);
    // Removes the trailing space that repeated leaves. pop_back needs a non-empty string, which
    // the fixed count of 24 ensures.
    circles.pop_back();
    tz::printLine(circles);
}

// Without a list the brand representatives are tested. A list that is present but empty is taken
// literally: no type is tested and the result is true.
bool Truth::testImageAvailability(const std::optional<std::vector<EmojiType::Code>>& typeCodes,
                                  bool testBags, bool testDramas) const {
    std::vector<EmojiType::Code> codes;
    if (typeCodes)
        codes = *typeCodes;
    else if (tm_)
        for (const auto& type : tm_->types_brandRepresentatives())
            codes.push_back(type.code());

    // Borrowed pointers: the bags and dramas behind them must stay in place until the test has
    // finished.
    std::vector<const EmojiUtilizer*> utilizers;
    if (testBags && bm_)
        for (const auto& bag : bm_->all())
            utilizers.push_back(&bag);
    if (testDramas && dm_)
        for (const auto& drama : dm_->all())
            utilizers.push_back(&drama);

    std::vector<EmojiType> types;
    for (const auto& code : codes) {
        // All codes are resolved before the first test, so an unknown one throws before any test
        // output appears. Without tm_ every code counts as unknown.
        const std::optional<EmojiType> type = tm_ ? (*tm_)[code] : std::nullopt;
        if (!type)
            throw tz::SimpleError::error("Cannot find type " + code.value());
        types.push_back(*type);
    }
    return _testImageAvailabilityFor(types, utilizers);
}

bool Truth::_testImageAvailabilityFor(const std::vector<EmojiType>& types,
                                      const std::vector<const EmojiUtilizer*>& utilizers) const {
    const std::vector<std::string> testedNames = namesOf(types);
    tz::PrintWrap pw("Testing for hasImage for types " + bracketed(testedNames), true);
    const std::vector<EmojiType> available = tm_ ? tm_->types() : std::vector<EmojiType>{};
    pw.printSubHeader(
        "* Missing images for emojis in a bag are not really a problem. Only if all are missing "
        "and none is left. Then it would make no sense to show this bag in the screen saver "
        "settings.\n* Available Types = " +
        tz::joinedCS(namesOf(available)) + "\n* Testing Types = " + tz::joinedCS(testedNames));

    // Filled in the order of types: missings[i] belongs to types[i], and the summary loop below
    // depends on that.
    std::vector<std::unordered_set<Emoji>> missings;
    missings.reserve(types.size());
    for (const auto& type : types) {
        missings.push_back(_testType(pw, type, utilizers));
        const auto& missing = missings.back();
        const std::string quoted = "\"" + nameOf(type) + "\"";
        // Known gaps still count here. A type whose only gap is listed for its brand is reported
        // with one missing image at this point, yet passes in the summary.
        if (missing.empty())
            tz::crint("✅ ✅ ✅ ✅ TYPE RESULT " + quoted + ": All utilizers have all images.");
        else
            tz::crint("❌ ❌ ❌ ❌ TYPE RESULT " + quoted + ": Has " + std::to_string(missing.size()) +
                      " missing images: " + emojisStringCS(sortedEmojis(missing)));
    }

    tz::printLine("");
    tz::printLine(repeated("👇", 35));
    tz::printLine("");
    pw.printSubHeader("🔸 🔸 🔸 🔸 🔸 🔸 Summary of unknownly missing ones: 🔸 🔸 🔸 🔸 🔸 🔸 🔸 "
                      "🔸 🔸 🔸 🔸 🔸");

    bool result = true;
    for (std::size_t i = 0; i < types.size(); ++i) {
        // The exceptions are looked up by brand, so several types of one brand share them.
        const auto& known = knownToFail(types[i].code().brand());
        std::unordered_set<Emoji> unexpected;
        for (const auto& emoji : missings[i])
            if (!known.contains(emoji.eid()))
                unexpected.insert(emoji);
        if (unexpected.empty()) {
            tz::crint(nameOf(types[i]) + " ✅: None missing unknownly.");
        } else {
            tz::crint(nameOf(types[i]) + " ❌: " + std::to_string(unexpected.size()) +
                      " missing unknownly: " + emojisStringCS(sortedEmojis(unexpected)));
            // The loop goes on after a failure so that every type gets its summary line.
            result = false;
        }
    }
    pw.printFooter(false);
    return result;
}

// Returns the union over all utilizers. An emoji missing from three bags is reported under each of
// them but counts once in the result.
std::unordered_set<Emoji>
Truth::_testType(tz::PrintWrap& pw, const EmojiType& et,
                 const std::vector<const EmojiUtilizer*>& utilizers) const {
    tz::printLine("");
    tz::printLine(repeated("🔸", 48));
    tz::printLine("🔸 🔸 🔸 🔸 🔸 🔸 🔸 🔸  Type " + nameOf(et) + " with " +
                  std::to_string(et.source().count()) + " images:");

    std::unordered_set<Emoji> result;
    for (const EmojiUtilizer* utilizer : utilizers) {
        // Being a set, this makes both numbers in the message count distinct emojis, however often
        // a bag repeats one.
        const std::unordered_set<Emoji> gathered = utilizer->utilizer_gatherAll();
        std::unordered_set<Emoji> missing;
        for (const auto& emoji : gathered)
            if (!et.source().hasImage(emoji.eid()))
                missing.insert(emoji);
        if (missing.empty())
            continue;
        result.insert(missing.begin(), missing.end());
        pw.addAndPrintError("\"" + utilizer->info() + "\" in type " + nameOf(et) + " misses " +
                            std::to_string(missing.size()) + "/" + std::to_string(gathered.size()) +
                            " images:");

        const std::vector<Emoji> ordered = sortedEmojis(missing);
        std::vector<std::string> texts;
        texts.reserve(ordered.size());
        for (const auto& emoji : ordered) {
            // The image test does not consult the database, so a missing emoji may have no row; it
            // is then printed from the bag's own value with its code points.
            const auto row = eim_ ? (*eim_)[emoji.eid()] : std::nullopt;
            texts.push_back(row ? row->emoji().string() : noRowText(emoji));
        }
        // Sorts by the printed text, whereas the table below keeps the order of the emojis
        // themselves.
        std::sort(texts.begin(), texts.end());
        // missing is a subset of gathered, so equal sizes mean that no image is left, as with 5/5.
        // A utilizer without emojis never gets here, because its missing set is empty.
        const bool nothingLeft = missing.size() == gathered.size();
        tz::printLine((nothingLeft ? "(ALL): " : "") + tz::joinedCS(texts));

        if (verbose2_) {
            tz::FeskTable table(std::vector<std::string>{"name", "Emoji"},
                                std::to_string(missing.size()) + " Missing EmojiInfos:");
            for (const auto& emoji : ordered) {
                // The table lists the same emojis again with their names, this time looking up the
                // row by the emoji instead of its identifier.
                if (const auto row = eim_ ? (*eim_)[emoji] : std::nullopt)
                    table.addRow(row->unicodeName(),
                                 row->emoji().string() + " " + row->emoji().hex_bracketed());
                else
                    table.addRow(std::string("(no database row)"),
                                 emoji.string() + " " + emoji.hex_bracketed());
            }
            tz::printLine(table.render());
        }
    }
    return result;
}

} // namespace emojis
