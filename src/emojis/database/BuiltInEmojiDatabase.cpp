/*
 * Converts emoji records to and from their protobuf rows and loads the database built into the
 * program. Loading runs from base64 text to bytes, to a parsed array, to checked rows and finally
 * to EmojiInfo3 records. The decode functions log a failure and return nothing, whereas the
 * single-row conversions and builtInEmojiInfos stop the program. That is why decodeEmojiInfos
 * checks the rows before it converts them.
 */
#include "emojis/database/BuiltInEmojiDatabase.hpp"

#include "emoji_data/EmojiData.hpp"
#include "emojis/database/EmojisLog.hpp"
#include "platform/runtime/Data.hpp"
#include "platform/runtime/Fatal.hpp"

#include <algorithm>
#include <limits>

namespace emojis {

namespace {

const plat::Logger& logger() {
    static const plat::Logger logger = emojisLogger("BuiltInEmojiDatabase");
    return logger;
}

} // namespace

SkinTone toSkinTone(QuibSkinTone tone) {
    // Stored tone numbers lie one above the positions in allCases(), because 0 is taken by nuul: 1
    // gives position 0 and 6 gives position 5.
    const int number = static_cast<int>(tone);
    if (number == 0)
        plat::fatalError(".nuul for skin tone");
    if (number < 1 || number > 6)
        plat::fatalError("");
    return SkinToneInfo::allCases()[static_cast<std::size_t>(number - 1)];
}

QuibSkinTone fromSkinTone(SkinTone skinTone) {
    // The reverse shift: a tone numbered 0 is stored as 1, so no tone is ever written as nuul.
    return static_cast<QuibSkinTone>(static_cast<int>(skinTone) + 1);
}

const std::vector<QuibSkinTone>& quibSkinToneAllCases() {
    static const std::vector<QuibSkinTone> all{
        QuibSkinTone::nuul,  QuibSkinTone::neutral, QuibSkinTone::type12, QuibSkinTone::type3,
        QuibSkinTone::type4, QuibSkinTone::type5,   QuibSkinTone::type6};
    return all;
}

EmojiInfo3 emojiInfo(const QuibEmojiInfo3& row) {
    Emoji emoji(std::vector<std::uint32_t>(row.uint32s().begin(), row.uint32s().end()));
    // The raw status may match no case, so the result has to be tested before it is dereferenced
    // below.
    auto status = EmojiInfo3::statusFromRawValue(row.status());
    if (!status)
        plat::fatalError("");
    std::vector<SkinTone> tones;
    tones.reserve(static_cast<std::size_t>(row.skintones_size()));
    for (int tone : row.skintones())
        tones.push_back(toSkinTone(static_cast<QuibSkinTone>(tone)));
    return EmojiInfo3(std::move(emoji), *status, row.unicodename(), std::int64_t(row.sortindex()),
                      std::move(tones), row.group(), row.subgroup());
}

QuibEmojiInfo3 makeQuibEmojiInfo3(const EmojiInfo3& info) {
    QuibEmojiInfo3 row;
    for (std::uint32_t v : info.emoji().uint32s())
        row.add_uint32s(v);
    row.set_status(static_cast<int>(info.status()));
    row.set_unicodename(info.unicodeName());
    // The row's field has 32 bits and the record's index 64; the range is tested first because the
    // cast below would silently change a larger value.
    if (info.sortIndex() < std::numeric_limits<std::int32_t>::min() ||
        info.sortIndex() > std::numeric_limits<std::int32_t>::max())
        plat::fatalError("arithmetic overflow in conversion");
    row.set_sortindex(static_cast<std::int32_t>(info.sortIndex()));
    row.set_group(info.group());
    row.set_subgroup(info.subgroup());
    for (SkinTone tone : info.skinTones())
        row.add_skintones(fromSkinTone(tone));
    return row;
}

QuibEmojiInfos3Array makeQuibEmojiInfos3Array(const std::vector<EmojiInfo3>& emojiInfos) {
    QuibEmojiInfos3Array array;
    for (const EmojiInfo3& info : emojiInfos)
        *array.add_emojiinfos3() = makeQuibEmojiInfo3(info);
    return array;
}

std::optional<QuibEmojiInfos3Array> decodeQuibEmojiInfos3Array(std::string_view base64Text) {
    auto data = plat::Data::fromBase64IgnoringUnknownCharacters(base64Text);
    if (!data) {
        logger().error("The emoji database text is not base64");
        return std::nullopt;
    }
    QuibEmojiInfos3Array array;
    const auto& bytes = data->bytes();
    // Bytes can be valid base64 and still not form a message, hence a second failure path with its
    // own log entry.
    if (!array.ParseFromArray(bytes.data(), static_cast<int>(bytes.size()))) {
        logger().error("The emoji database bytes do not parse (%d bytes)",
                       static_cast<int>(bytes.size()));
        return std::nullopt;
    }
    return array;
}

std::optional<std::vector<EmojiInfo3>> decodeEmojiInfos(std::string_view base64Text) {
    auto array = decodeQuibEmojiInfos3Array(base64Text);
    if (!array)
        return std::nullopt;
    // emojiInfo stops on a status or tone outside the stored cases: rows that parse but hold one
    // make the text undecodable instead.
    for (int i = 0; i < array->emojiinfos3_size(); ++i) {
        const QuibEmojiInfo3& row = array->emojiinfos3(i);
        // all_of is true for an empty list, so a row without tones passes.
        const bool tonesKnown = std::all_of(row.skintones().begin(), row.skintones().end(),
                                            [](int tone) { return tone >= 1 && tone <= 6; });
        // One bad row rejects the whole text; the caller never gets a partial list.
        if (!EmojiInfo3::statusFromRawValue(row.status()) || !tonesKnown) {
            logger().error("The emoji database row %d has an unknown status or skin tone", i);
            return std::nullopt;
        }
    }
    std::vector<EmojiInfo3> infos;
    infos.reserve(static_cast<std::size_t>(array->emojiinfos3_size()));
    // Every row has passed the checks above, so emojiInfo does not reach its fatal branches for
    // status or tone here.
    for (const QuibEmojiInfo3& row : array->emojiinfos3())
        infos.push_back(emojiInfo(row));
    return infos;
}

std::vector<EmojiInfo3> builtInEmojiInfos() {
    auto infos = decodeEmojiInfos(EmojiData::base64EmojiProtoBuff);
    if (!infos)
        plat::fatalError("Cannot decode the built-in emoji database");
    // Without the move the whole vector would be copied, since *infos is not itself a local
    // variable.
    return std::move(*infos);
}

} // namespace emojis
