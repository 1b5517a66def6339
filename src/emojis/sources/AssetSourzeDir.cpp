/*
 * Turns a folder of PNG files into an emoji image source. Construction lists the folder once,
 * picks a naming rule from the names, classifies each name with it and records which file belongs
 * to which identifier; the sorted list and the set that callers see are copied from that parse.
 * After that, looking up a picture starts with turning the identifier into a file URL, and the
 * disk is read on the spot, so files changed later show through while the identifier lists stay as
 * parsed. A name that spells no emoji is kept as excess, not treated as an error.
 */
#include "emojis/sources/AssetSourzeDir.hpp"

#include "emojis/database/EmojisLog.hpp"
#include "emojis/sources/UInt32sHelpers.hpp"
#include "platform/foundation/FileHandle.hpp"
#include "platform/graphics/ImageIO.hpp"
#include "tolvane/system/FileManagerTolvane.hpp"
#include "tolvane/text/CodePointStrings.hpp"
#include "tolvane/text/StringCaseAndPaths.hpp"

#include <algorithm>

namespace emojis::AssetSourze {

namespace {

const plat::Logger& logger() {
    static const plat::Logger log = emojisLogger("AssetSourze.Dir");
    return log;
}

constexpr std::string_view prefix = "emoji_u";

std::string quoted(std::string_view text) {
    return "\"" + std::string(text) + "\"";
}

// A hexadecimal number of any number of digits that fits in 32 bits.
std::optional<std::uint32_t> hexValue(std::string_view piece) {
    if (piece.empty())
        return std::nullopt;
    std::uint64_t value = 0;
    for (char c : piece) {
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return std::nullopt;
        value = value * 16 + static_cast<std::uint64_t>(digit);
        if (value > 0xFFFFFFFFu)
            return std::nullopt;
    }
    return static_cast<std::uint32_t>(value);
}

std::string asciiLowercased(std::string_view text) {
    std::string result(text);
    for (char& c : result)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return result;
}

} // namespace

// ---- FilenameConstructionRule ----

std::string Dir::FilenameConstructionRule::name() const {
    switch (value_) {
    case regular:
        return "regular";
    case regularPadded:
        return "regularPadded";
    case prefixEmojiUnderscoreSeparated:
        return "prefixEmojiUnderscoreSeparated";
    }
    // Reached by no enumerator; it keeps the function from running off its end without a value.
    return "regular";
}

Dir::FilenameConstructionRule
Dir::FilenameConstructionRule::from(const std::vector<std::string>& sampleFilenames) {
    // Only the first name decides here, so the caller must pass names in a stable order with
    // hidden files already removed.
    if (!sampleFilenames.empty() && sampleFilenames.front().starts_with(prefix))
        return prefixEmojiUnderscoreSeparated;
    for (const auto& name : sampleFilenames)
        if (name == "00AE.png" || name == "002a.png")
            return regularPadded;
    return regular;
}

std::optional<std::vector<std::uint32_t>>
Dir::FilenameConstructionRule::uint32s(std::string_view from) const {
    std::string_view name = from;
    std::string_view separator = "-";
    if (value_ == prefixEmojiUnderscoreSeparated) {
        if (name.starts_with(prefix))
            name.remove_prefix(prefix.size());
        separator = "_";
    }
    std::vector<std::uint32_t> values;
    // Split by hand: every folder of thousands of names passes through here.
    for (std::size_t start = 0;;) {
        const std::size_t end = name.find(separator, start);
        // For the last piece end is npos, and substr cuts the oversized length down to what is
        // left. After a trailing separator start equals the size, which substr allows; the piece
        // is then empty and the name is refused, so "1f600-" spells nothing.
        const auto value = hexValue(name.substr(start, end - start));
        if (!value)
            return std::nullopt;
        // Such a value is skipped without refusing the whole name: "1f600-d83d" gives just 1F600.
        // Two different names can therefore spell the same sequence.
        if (detail::isScalarValue(*value))
            values.push_back(*value);
        if (end == std::string_view::npos)
            break;
        start = end + separator.size();
    }
    // A name of surrogates only spells no emoji.
    if (values.empty())
        return std::nullopt;
    return values;
}

// The way back from values to a name. For the single value 2A the three rules give "2a.png",
// "002a.png" and "emoji_u002a.png"; 1F468 with 200D gives "1f468-200d.png" under the first two and
// "emoji_u1f468_200d.png" under the third.
std::string Dir::FilenameConstructionRule::filename(const std::vector<std::uint32_t>& from) const {
    switch (value_) {
    case regular:
        return tz::fromUint32s(from, false, "", "-") + ".png";
    case regularPadded:
        return tz::fromUint32s(from, false, "", "-", "0000") + ".png";
    case prefixEmojiUnderscoreSeparated:
        return std::string(prefix) + tz::fromUint32s(from, false, "", "_", "0000") + ".png";
    }
    return tz::fromUint32s(from, false, "", "-") + ".png";
}

// ---- FilenameKind, FilenameHandler ----

std::string Dir::FilenameKind::description() const {
    // Each case must read the accessor of its own payload, since std::get throws when the variant
    // holds another type.
    switch (kind_) {
    case Case::ignored:
        return "ignored(" + filename() + ")";
    case Case::excess:
        return "excess(" + filename() + ")";
    case Case::eid:
        return "eid(" + identifier().description() + ")";
    case Case::notNormalizedUint32s:
        return "notNormalizedUint32s(" + uint32sStruct().description() + ")";
    }
    return {};
}

Dir::FilenameKind Dir::FilenameHandler::analyseFilename(std::string_view filename,
                                                        std::string_view) const {
    const tz::ParsedFilename parts = tz::parseFilename(filename);
    if (parts.basename.starts_with("."))
        return FilenameKind::ignored(std::string(filename));
    // The extension is compared without regard to case, so "1f600.PNG" counts as a picture. It is
    // tested before the name is parsed, which keeps "1f600.txt" among the excess files.
    if (asciiLowercased(parts.ext) != "png")
        return FilenameKind::excess(std::string(filename));
    auto values = constructionRule.uint32s(parts.basename);
    if (!values)
        return FilenameKind::excess(std::string(filename));
    // The sequence is kept here as the file spells it; fromParsingDir normalises it to find its
    // identifier. This test must come before the values are moved into either result.
    if (anyBanned(*values))
        return FilenameKind::notNormalizedUint32s(UInt32sStruct(std::move(*values)));
    return FilenameKind::eid(EmojiIdentifier(std::move(*values)));
}

// ---- DirEnumeratorError, ParsingData ----

Dir::DirEnumeratorError::DirEnumeratorError(plat::URL url)
    : url_(std::move(url))
    , what_("emptyAssetsDirectory(" + url_.path() + ")") {}

// Must run after both containers are filled. An identifier can have a plain file and a
// not-normalised one as well; the contains test keeps it from being listed twice. Sorting is
// needed because the hashed containers have no dependable order.
void Dir::ParsingData::updateDerivedPropreties() {
    eids_all.assign(eids.begin(), eids.end());
    for (const auto& [eid, _] : eid2uintStruct)
        if (!eids.contains(eid))
            eids_all.push_back(eid);
    std::sort(eids_all.begin(), eids_all.end());
}

std::string Dir::ParsingData::description() const {
    std::string first;
    if (eid2uintStruct.empty())
        first = std::to_string(eids.size()) + " eids";
    else
        first = std::to_string(eids.size()) + " eids + " + std::to_string(eid2uintStruct.size()) +
                " eid2uintStructs = " + std::to_string(eids_all.size()) + " total";
    std::string result = "DirSourceParsingData(" + first;
    if (!excessFilenames.empty())
        result += ", " + std::to_string(excessFilenames.size()) + " excessFilenames";
    return result + ")";
}

Dir::ParsingData Dir::ParsingData::fromParsingDir(const plat::URL& url,
                                                  std::string_view assetSourceDebugInfo) {
    logger().debug("parsing dir %s", quoted(url.path()));
    std::vector<std::string> names;
    // Dot names go before the rule is chosen. A dot sorts ahead of digits and letters, so a hidden
    // file would otherwise come first and hide the "emoji_u" prefix from the rule.
    for (std::string& name : tz::Fm()->contentsOfDirectory(url.path()))
        if (!name.starts_with("."))
            names.push_back(std::move(name));
    if (names.empty())
        throw DirEnumeratorError::emptyAssetsDirectory(url);

    ParsingData data(FilenameHandler{FilenameConstructionRule::from(names)});
    for (const std::string& name : names) {
        const FilenameKind kind = data.filenameHandler.analyseFilename(name, assetSourceDebugInfo);
        switch (kind.kind()) {
        case FilenameKind::Case::ignored:
            if (name != "." && name != "..")
                logger().debug("Ignoring %s ...", name);
            break;
        case FilenameKind::Case::excess:
            logger().debug("Excess file %s ...", quoted(name));
            data.excessFilenames.push_back(name);
            break;
        case FilenameKind::Case::eid:
            // Different names can spell one identifier, such as "002a.png" and "2a.png". The first
            // in listing order stays and the other is only logged; it does not become an excess
            // file.
            if (data.eids.contains(kind.identifier())) {
                logger().error("☢️ .eid(%s) already found in eids array. Not adding.",
                               kind.identifier().description());
            } else {
                data.eids.insert(kind.identifier());
                // try_emplace leaves a name recorded by a not-normalised file in place, and
                // insert_or_assign in the other case replaces a plain one. Together they let the
                // not-normalised file win whichever of the two is listed first.
                data.eid2filename.try_emplace(kind.identifier(), name);
            }
            break;
        case FilenameKind::Case::notNormalizedUint32s: {
            const UInt32sStruct& sequence = kind.uint32sStruct();
            const EmojiIdentifier eid(normalize(sequence.uint32s()));
            const auto earlier = data.eid2uintStruct.find(eid);
            if (earlier != data.eid2uintStruct.end()) {
                logger().error("☢️ Multiple emojis with same eid in eid2uintStruct: %s / %s",
                               earlier->second.desc(), sequence.desc());
                // The later sequence replaces the earlier one, just as the later name does below,
                // so both maps keep describing the same file.
                earlier->second = sequence;
            } else {
                data.eid2uintStruct.emplace(eid, sequence);
            }
            data.eid2filename.insert_or_assign(eid, name);
            break;
        }
        }
    }
    // Has to precede the description, which reports the size of the derived list.
    data.updateDerivedPropreties();
    logger().debug("parsing dir result: %s", data.description());
    return data;
}

// ---- Dir ----

namespace {

// Builds a short label from the last two path components, leaving out the root: "/a/b/c" gives
// "dir_b_c", "/c" gives "dir_c", and the root alone gives "dir_".
std::string codeOf(const plat::URL& url) {
    std::vector<std::string> components;
    for (std::string& component : url.pathComponents())
        if (component != "/")
            components.push_back(std::move(component));
    const std::size_t first = components.size() < 2 ? 0 : components.size() - 2;
    std::string joined;
    for (std::size_t i = first; i < components.size(); ++i)
        joined += (i > first ? "_" : "") + components[i];
    return "dir_" + joined;
}

} // namespace

// Each initialiser reads members set before it, and members are initialised in the order the class
// declares them, so that order must stay url_, info_, code_, parsingData_. The url parameter is
// moved from at once; use url_ after that.
Dir::Dir(plat::URL url)
    : url_(std::move(url))
    , info_("Dir " + url_.path())
    , code_(codeOf(url_))
    , parsingData_(ParsingData::fromParsingDir(url_, code_)) {
    eids_ = parsingData_.eids_all;
    // Joins the same two groups as eids_all, so the set and the list hold the same identifiers.
    eids_set_ = parsingData_.eids;
    for (const auto& [eid, _] : parsingData_.eid2uintStruct)
        eids_set_.insert(eid);
    excessFilenames_ = parsingData_.excessFilenames;
    std::sort(excessFilenames_.begin(), excessFilenames_.end());
}

// The recorded name comes first because the rule cannot rebuild every name: it writes lower case,
// so "1F600.png" would come back as "1f600.png", and it knows nothing of a not-normalised
// spelling. The file need not exist.
plat::URL Dir::url(const EmojiIdentifier& eid) const {
    const auto recorded = parsingData_.eid2filename.find(eid);
    const std::string name =
        recorded != parsingData_.eid2filename.end()
            ? recorded->second
            : parsingData_.filenameHandler.constructionRule.filename(eid.uint32s());
    // Named as a file: the one-argument form would ask the disk whether it is a folder.
    return url_.appendingPathComponent(name, false);
}

// The answer may differ from eids: a listed file deleted since the parse gives false, and an
// unlisted identifier gives true if a file with the rule's name is there.
bool Dir::hasImage(const EmojiIdentifier& eid) const {
    return tz::fileExists(*tz::Fm(), url(eid));
}

plat::CGImageRef Dir::cgImage(const EmojiIdentifier& eid) const {
    const plat::URL file = url(eid);
    const auto source = plat::CGImageSource::createWithURL(file);
    // A file that cannot be opened and one that cannot be decoded both end as a null image, with
    // the same error line.
    auto image = source ? source->createImageAtIndex(0) : nullptr;
    if (!image)
        logger().error("Could not load %s although marked as existing.", file.path());
    return image;
}

plat::NSImageRef Dir::image(const EmojiIdentifier& eid) const {
    auto image = cgImage(eid);
    return image ? plat::NSImage::withCGImage(image, plat::CGSize::zero) : nullptr;
}

// Hands out the file's bytes without decoding them, so a result does not prove that the picture
// can be drawn.
std::optional<plat::Data> Dir::pngData(const EmojiIdentifier& eid) const {
    const plat::URL file = url(eid);
    plat::Data data;
    try {
        data = plat::readData(file, plat::kImageFileMaximumBytes);
    } catch (const plat::FileError&) {
        logger().fault("☢️ Could not load data from %s for %s", file.path(), eid.description());
        return std::nullopt;
    }
    // An empty file is read without an error but holds no picture, so it is reported as a failed
    // read would be.
    if (data.empty()) {
        logger().fault("☢️ Data is empty from %s for %s!", file.path(), eid.description());
        return std::nullopt;
    }
    return data;
}

} // namespace emojis::AssetSourze
