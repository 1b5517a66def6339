/*
 * Turns the JSON text of a stored grid into rows of characters, and supplies the row keys and
 * messages that the grid templates share. Reading takes two passes: the first sorts the members by
 * row number and settles which key wins, the second measures and splits the chosen texts. A
 * damaged member in either pass ends the read with no result, so a caller gets a whole grid or
 * none. Converting characters to cells is left to the caller, which knows the element type.
 */
#include "emojis/rendering/MatrixExtensions.hpp"

#include "emojis/database/EmojisLog.hpp"
#include "platform/runtime/JSONText.hpp"
#include "platform/runtime/Unicode.hpp"
#include "tolvane/values/IntegerTexts.hpp"

#include <algorithm>
#include <iostream>
#include <map>

namespace emojis::detail {

namespace {

using Json = nlohmann::ordered_json;

// Rows and columns past this are a damaged file: a grid of them would allocate gigabytes.
constexpr std::int64_t maximumIndex = 9999;

const plat::Logger& logger() {
    static const plat::Logger instance = emojisLogger("PersistableMatrix");
    return instance;
}

// The number after "line" when the rest of the key is decimal digits; anything above the
// maximum comes back as maximumIndex + 1.
std::optional<std::int64_t> rowNumber(std::string_view key) {
    constexpr std::string_view prefix = "line";
    if (key.size() <= prefix.size() || key.substr(0, prefix.size()) != prefix)
        return std::nullopt;
    std::int64_t number = 0;
    for (char c : key.substr(prefix.size())) {
        if (c < '0' || c > '9')
            return std::nullopt;
        // Capping at each digit keeps a key of any length from overflowing: "line123456" reaches
        // 10000 at the fifth digit and stays there. The loop still runs on, so a later non-digit
        // makes the key no row at all.
        number = std::min(number * 10 + (c - '0'), maximumIndex + 1);
    }
    return number;
}

std::string joinedQuoted(const std::vector<std::string>& keys) {
    std::string text;
    // Even an empty key adds its two quotes, so an empty text always means the first key.
    for (const std::string& key : keys)
        text += (text.empty() ? "\"" : ", \"") + key + "\"";
    return text;
}

} // namespace

std::string storedRowKey(std::int64_t row) {
    std::string digits = plat::describe(row);
    // Pads to three digits and never cuts: 7 gives "line007", 1234 gives "line1234".
    if (digits.size() < 3)
        digits.insert(0, 3 - digits.size(), '0');
    return "line" + digits;
}

std::optional<StoredGridRows> readStoredGridRows(const plat::Data& jsonData) {
    const auto parsed = plat::parseJSONText<Json>(jsonData.asStringView());
    if (!parsed || !parsed->is_object())
        return std::nullopt;
    const Json& json = *parsed;

    struct Row {
        // Points into the parsed JSON, which must stay alive and unchanged until the second pass
        // has split the texts.
        const std::string* text = nullptr;
        bool canonicalKey = false;
    };
    std::map<std::int64_t, Row> rows;
    std::vector<std::string> ignored;
    for (const auto& [key, value] : json.items()) {
        const auto number = rowNumber(key);
        if (!number) {
            ignored.push_back(key);
            continue;
        }
        // Checked before the row is kept, because the largest number decides how many rows are
        // allocated below.
        if (*number > maximumIndex) {
            logger().error("☢️ Stored grid row %{public}s lies past row %ld; no grid", key,
                           maximumIndex);
            return std::nullopt;
        }
        if (!value.is_string()) {
            logger().error("☢️ Stored grid row %{public}s is not a string; no grid", key);
            return std::nullopt;
        }
        const bool canonicalKey = key == storedRowKey(*number);
        Row& row = rows[*number];
        // A null text means the number is new. "line005" replaces an earlier "line5" but not the
        // reverse; of "line5" and "line05", neither canonical, the first one met stays.
        if (!row.text || (canonicalKey && !row.canonicalKey))
            row = {&value.get_ref<const std::string&>(), canonicalKey};
    }
    if (!ignored.empty())
        logger().notice("☢️ Stored grid members %{public}s are no rows; ignored",
                        joinedQuoted(ignored));

    StoredGridRows stored;
    // The map is ordered by number, so its last key is the largest: rows 0 and 4 alone give five
    // rows, three of them empty. An object without rows gives one empty row of width 0.
    stored.rows.resize(rows.empty() ? 1 : static_cast<std::size_t>(rows.rbegin()->first + 1));
    for (const auto& [number, row] : rows) {
        // Counted before splitting, so a row that is too wide is refused without building a string
        // for each of its characters.
        const auto width = static_cast<std::int64_t>(plat::unicode::characterCount(*row.text));
        if (width > maximumIndex) {
            logger().error(
                "☢️ Stored grid row %{public}s is wider than %ld characters; no grid",
                storedRowKey(number), maximumIndex);
            return std::nullopt;
        }
        stored.width = std::max(stored.width, width);
        stored.rows[static_cast<std::size_t>(number)] = plat::unicode::characters(*row.text);
    }
    return stored;
}

void logUnknownStoredCharacter(std::string_view character, std::int64_t row) {
    logger().error("☢️ Stored grid row %{public}s holds \"%{public}s\", which stands for no "
                   "cell; no grid",
                   storedRowKey(row), character);
}

void printMissingLetter(int which, std::uint32_t letter) {
    std::cout << which << " Can't find letter with code " << tz::hex(letter) << std::endl;
}

} // namespace emojis::detail
