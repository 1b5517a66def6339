// Generates resources/Emojis_Emojis.bundle/jsons/bases.json, the emoji master list, from
// Unicode's emoji-test.txt.
//
// One base per fully-qualified line without skin-tone modifier and per component line, in the
// file's order. The fully-qualified lines with modifiers that follow a base are its variants,
// and their set decides its kind: the five single-modifier forms make a sixer; the 25
// two-modifier forms with one modifier after the first person and one at the end a twentySix;
// five forms with one modifier appended plus 20 mixed forms of another sequence a
// sixPlusTwenty carrying the first mixed form. Any other set of variants is an error. Names are
// title-cased (every word's first letter upper-cased); the versions are every version on the
// base's line and its variants' lines.
//
// Usage: gen_emoji_bases [emoji-test.txt] [bases.json]

#include "emojis/database/Base3.hpp"
#include "emojis/database/Base3Persistence.hpp"
#include "emojis/database/BasesContainer.hpp"
#include "emojis/database/SkinTone.hpp"
#include "emojis/database/UnicodeVersionHelper.hpp"
#include "platform/foundation/URL.hpp"
#include "platform/runtime/TextForms.hpp"
#include "platform/runtime/Unicode.hpp"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <fstream>
#include <iostream>
#include <optional>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Values = std::vector<std::uint32_t>;
using emojis::Base3;
using emojis::SkinTone;
using emojis::SkinToneInfo;

// One kept line of emoji-test.txt. The group and subgroup come from the headings above it, and
// number counts from 1 over all lines of the file, for use in error messages.
struct Line {
    Values values;
    bool component = false;
    std::string version; // "E13.1"
    std::string name;
    std::string group;
    std::string subgroup;
    std::size_t number = 0;
};

// A base with the skin-toned lines that follow it, in file order. The order matters to kindOf,
// which looks for the first mixed form.
struct Block {
    Line base;
    std::vector<Line> variants;
};

// Strips spaces and tabs only. For "  a b " first is 2 and last is 4, so 3 characters are kept.
std::string trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of(" \t");
    return std::string(text.substr(first, last - first + 1));
}

// True if one of the five skin-tone modifiers stands anywhere in the sequence, including a
// sequence that is nothing but a modifier.
bool hasModifier(const Values& values) {
    return std::any_of(values.begin(), values.end(),
                       [](std::uint32_t v) { return v >= 0x1F3FB && v <= 0x1F3FF; });
}

std::string titleCased(const std::string& name) {
    std::string out;
    std::size_t start = 0;
    while (true) {
        const auto end = name.find(' ', start);
        // For the last word end is npos, and end - start is then still at least the length that
        // remains, so substr stops at the end of the name. Only spaces part words: "t-shirt"
        // becomes "T-shirt".
        const std::string word = name.substr(start, end - start);
        // Two spaces in a row give an empty word, which has no first scalar to take. It is
        // skipped, but its space is still added.
        if (!word.empty()) {
            const auto scalars = plat::unicode::scalars(word);
            const std::string first = plat::unicode::fromScalar(scalars.front());
            // The rest of the word is cut by the byte length of the original first letter, not of
            // its upper case, since a letter can take several bytes: for "åland", å is two bytes
            // and the rest starts at byte 2.
            out += plat::unicode::uppercased(first) + word.substr(first.size());
        }
        if (end == std::string::npos)
            return out;
        out += ' ';
        start = end + 1;
    }
}

// Being noreturn lets kindOf end with a call to it instead of a return. main catches the exception
// and prints its text.
[[noreturn]] void fail(const Line& line, const std::string& problem) {
    throw std::runtime_error("line " + std::to_string(line.number) + " (" + line.name +
                             "): " + problem);
}

std::vector<Line> readLines(const std::string& path) {
    std::ifstream in(path);
    if (!in)
        throw std::runtime_error("cannot read " + path);
    std::vector<Line> lines;
    std::string group, subgroup, text;
    std::size_t number = 0;
    while (std::getline(in, text)) {
        ++number;
        // Headings start with '#' like ordinary comments, so they have to be tested before the
        // branch that passes over those. A heading holds for all lines up to the next one of its
        // sort.
        if (text.starts_with("# group:")) {
            group = trimmed(std::string_view(text).substr(8));
        } else if (text.starts_with("# subgroup:")) {
            subgroup = trimmed(std::string_view(text).substr(11));
        } else if (!text.empty() && text.front() != '#') {
            const auto semicolon = text.find(';');
            // The search starts at the semicolon and takes the first '#', the one that opens the
            // comment. A later '#', as in the keycap's own emoji and name, stays part of the
            // comment.
            const auto hash = text.find('#', semicolon);
            if (semicolon == std::string::npos || hash == std::string::npos)
                throw std::runtime_error("line " + std::to_string(number) + " is malformed");
            const std::string status = trimmed(text.substr(semicolon + 1, hash - semicolon - 1));
            // Lines of other statuses are dropped before their code points are parsed, so only
            // kept lines can fail on those.
            if (status != "fully-qualified" && status != "component")
                continue;
            Line line;
            line.number = number;
            std::istringstream codes(text.substr(0, semicolon));
            std::string code;
            while (codes >> code) {
                const auto value = plat::parseInteger<std::uint32_t>(code, 16);
                if (!value)
                    throw std::runtime_error("line " + std::to_string(number) +
                                             ": bad code point " + code);
                line.values.push_back(*value);
            }
            // The comment: " <emoji> E<version> <name>".
            const std::string comment = trimmed(text.substr(hash + 1));
            // From "👋 E0.6 waving hand" the first space ends the emoji and the second the version,
            // which leaves "E0.6" and "waving hand". The name keeps its later spaces.
            const auto afterEmoji = comment.find(' ');
            const auto afterVersion = comment.find(' ', afterEmoji + 1);
            if (afterEmoji == std::string::npos || afterVersion == std::string::npos)
                throw std::runtime_error("line " + std::to_string(number) + ": bad comment");
            line.version = comment.substr(afterEmoji + 1, afterVersion - afterEmoji - 1);
            line.name = comment.substr(afterVersion + 1);
            line.component = status == "component";
            line.group = group;
            line.subgroup = subgroup;
            lines.push_back(std::move(line));
        }
    }
    return lines;
}

// Relies on file order: a line with a modifier joins the latest base before it. Whether it really
// belongs there is not tested here; kindOf finds out when it compares the sets.
std::vector<Block> blocks(const std::vector<Line>& lines) {
    std::vector<Block> out;
    for (const Line& line : lines) {
        // The component test is needed because the modifiers have component lines of their own,
        // which contain a modifier and still count as bases.
        if (line.component || !hasModifier(line.values)) {
            out.push_back({line, {}});
            continue;
        }
        if (out.empty() || out.back().base.component)
            fail(line, "a skin-toned form without its base");
        out.back().variants.push_back(line);
    }
    return out;
}

// A set drops order and duplicates, so the file's forms can be compared with the expansion's
// whatever order either uses.
std::set<Values> variantSet(const Block& block) {
    std::set<Values> set;
    for (const Line& line : block.variants)
        set.insert(line.values);
    return set;
}

// The forms the expansion makes for the kind, the neutral one left out.
std::set<Values> expandedVariants(const Line& base, const Base3::Kind& kind) {
    // Only the scalars of the expanded forms are read below, so the version 1 given here does not
    // affect the result.
    const Base3 probe(
        kind,
        plat::unicode::fromScalars(std::vector<char32_t>(base.values.begin(), base.values.end())),
        base.name, Base3::Status::fullyQualified, {1}, base.group, base.subgroup);
    std::set<Values> set;
    // Without a buffer cout discards what is written to it. Despite its name, quiet holds the real
    // buffer, and putting it back also clears the error state that the null buffer set.
    std::streambuf* quiet = std::cout.rdbuf(nullptr); // the expansion prints its timing
    const auto infos = emojis::BasesContainer({probe}).createEmojiInfos();
    std::cout.rdbuf(quiet);
    for (const auto& info : infos)
        if (info.emoji().uint32s() != base.values)
            set.insert(info.emoji().uint32s());
    return set;
}

// Finds the kind by trial: it expands the base as each candidate and takes the first whose forms
// equal the file's exactly. One missing or extra form rules a candidate out.
Base3::Kind kindOf(const Block& block) {
    const auto variants = variantSet(block);
    if (block.variants.empty())
        return Base3::Kind::unfancy();
    if (variants == expandedVariants(block.base, Base3::Kind::sixer()))
        return Base3::Kind::sixer();
    if (variants == expandedVariants(block.base, Base3::Kind::twentySix()))
        return Base3::Kind::twentySix();
    // The mixed forms are those that are not the base with one modifier appended.
    for (const Line& line : block.variants) {
        // For the base 1F91D, the form 1F91D 1F3FB without its last value equals the base and is
        // passed over. 1FAF1 1F3FB 200D 1FAF2 1F3FC does not, so it becomes the mixed form to try.
        // pop_back is valid because a variant holds at least its modifier.
        Values appended = line.values;
        appended.pop_back();
        if (appended == block.base.values)
            continue;
        if (line.values.size() < 2)
            break;
        const auto kind = Base3::Kind::sixPlusTwenty(line.values);
        if (variants == expandedVariants(block.base, kind))
            return kind;
        // Only the first mixed form is tried, since that is the one the kind carries; if its
        // expansion does not match, the block is an error.
        break;
    }
    fail(block.base,
         std::to_string(block.variants.size()) + " skin-toned forms that fit no kind of base");
}

Base3 baseOf(const Block& block) {
    std::vector<std::int64_t> versions;
    const auto addVersion = [&](const Line& line) {
        const auto version = emojis::UnicodeVersionHelper::intFrom(line.version);
        if (!version)
            fail(line, "unreadable version " + line.version);
        versions.push_back(*version);
    };
    addVersion(block.base);
    for (const Line& line : block.variants)
        addVersion(line);
    const Line& base = block.base;
    return Base3(
        kindOf(block),
        plat::unicode::fromScalars(std::vector<char32_t>(base.values.begin(), base.values.end())),
        titleCased(base.name),
        base.component ? Base3::Status::component : Base3::Status::fullyQualified,
        std::move(versions), base.group, base.subgroup);
}

} // namespace

int main(int argc, char** argv) {
    const std::string input = argc > 1 ? argv[1] : "/usr/share/unicode/emoji/emoji-test.txt";
    const std::string output =
        argc > 2 ? argv[2] : "resources/Emojis_Emojis.bundle/jsons/bases.json";
    try {
        std::vector<Base3> bases;
        // The blocks hold copies of their lines, so they stay valid although the vector from
        // readLines is gone before the loop body runs.
        for (const Block& block : blocks(readLines(input)))
            bases.push_back(baseOf(block));
        // Reached only when every block has become a base, so an error in the input leaves an
        // existing output file as it was.
        emojis::Base3Persistence::persist(bases, plat::URL::fileURLWithPath(output));
        std::cout << "gen_emoji_bases: " << bases.size() << " bases written to " << output
                  << std::endl;
        return 0;
    } catch (const std::exception& error) {
        std::cerr << "gen_emoji_bases: " << error.what() << std::endl;
        return 1;
    }
}
