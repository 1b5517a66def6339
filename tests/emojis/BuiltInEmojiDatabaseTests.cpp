/*
 * Checks the built-in emoji table at three levels: the base64 text itself, the protobuf rows
 * inside it, and the EmojiInfo3 values converted from those rows. The tests that look at whole
 * rows share rows(), which converts the table on first use. The wire format tests build small
 * rows, usually from sampleRow(), and follow them through serializing, parsing and conversion in
 * both directions. An invalid row has two possible outcomes: emojiInfo ends the process, while
 * decodeEmojiInfos returns no value.
 */
#include "emoji_data/EmojiData.hpp"
#include "emojis/database/BuiltInEmojiDatabase.hpp"
#include "platform/runtime/Data.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <unordered_set>

using emojis::EmojiInfo3;
using emojis::SkinTone;
using V = std::vector<std::uint32_t>;

namespace {

// The static local is filled on the first call, so the conversion runs once per process and the
// returned reference stays valid for later tests.
const std::vector<EmojiInfo3>& rows() {
    static const std::vector<EmojiInfo3> all = emojis::builtInEmojiInfos();
    return all;
}

// A path that can't be opened gives an empty string and no error; the generator test relies on
// this to skip when its input is missing. Binary mode keeps the bytes unchanged for the exact
// comparison there.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// 150 is not a multiple of 4, so base64 groups run across the line breaks and a line can't be
// decoded by itself. The last line may be shorter but not empty, which also rules out a line feed
// at the end of the text.
TEST(BuiltInEmojiDatabase, TextIsBase64InLinesOf150) {
    std::string_view text = EmojiData::base64EmojiProtoBuff;
    std::size_t start = 0;
    while (true) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) {
            EXPECT_GT(text.size() - start, 0u);
            EXPECT_LE(text.size() - start, 150u);
            break;
        }
        ASSERT_EQ(end - start, 150u) << "line at " << start;
        start = end + 1;
    }
    // Line feeds must be skipped: a strict decoder fails.
    EXPECT_FALSE(plat::Data::fromBase64(text).has_value());
    auto bytes = plat::Data::fromBase64IgnoringUnknownCharacters(text);
    ASSERT_TRUE(bytes.has_value());
    // The first row: key 0x0A and its length.
    EXPECT_EQ(bytes->bytes()[0], 0x0A);
    std::printf("built-in database: %zu rows, %zu bytes, %zu characters\n", rows().size(),
                bytes->size(), text.size());
}

TEST(BuiltInEmojiDatabase, FirstRowIsGrinningFaceWithoutSortIndexOnTheWire) {
    // Stops at the protobuf array, because once a row is converted, a field that was left out
    // can't be told from one written with its default.
    auto array = emojis::decodeQuibEmojiInfos3Array(EmojiData::base64EmojiProtoBuff);
    ASSERT_TRUE(array.has_value());
    const QuibEmojiInfo3& first = array->emojiinfos3(0);
    EXPECT_EQ(first.uint32s_size(), 1);
    EXPECT_EQ(first.uint32s(0), 0x1F600u);
    std::string wire = first.SerializeAsString();
    // Keys of fields 1, 3, 5, 6 only: no status (2), no sort index (4), no tones (8).
    std::vector<int> keys;
    // One key byte and one length byte per step are enough while field numbers stay below 16 and
    // lengths below 128. The low three bits are checked first, since a length follows only for
    // wire type 2. For 0x1A, the low bits give 2 and 0x1A >> 3 gives field 3.
    for (std::size_t i = 0; i < wire.size();) {
        int key = static_cast<unsigned char>(wire[i]);
        keys.push_back(key);
        ASSERT_EQ(key & 7, 2);
        std::size_t length = static_cast<unsigned char>(wire[i + 1]);
        i += 2 + length;
    }
    EXPECT_EQ(keys, (std::vector<int>{0x0A, 0x1A, 0x2A, 0x32}));
    // Index 0 is the protobuf default, so it is absent from the bytes and still reads back as 0.
    EXPECT_EQ(rows().front().sortIndex(), 0);
    EXPECT_EQ(rows().front().unicodeName(), "Grinning Face");
    EXPECT_EQ(rows().front().group(), "Smileys & Emotion");
    EXPECT_EQ(rows().front().subgroup(), "face-smiling");
}

// Rows of one tone family are adjacent: the neutral row has a sort index divisible by 100 and the
// five tones follow at +1 to +5, so a neutral row at 300 is followed by 301 to 305. Rows without
// tones sit on multiples of 100 too.
TEST(BuiltInEmojiDatabase, InvariantsOfTheRows) {
    const auto& all = rows();
    std::unordered_set<emojis::EmojiIdentifier> eids;
    // Starts below zero because the first row's index is 0 and each index must be strictly greater
    // than the one before.
    std::int64_t previous = -1;
    std::size_t toned = 0;
    std::map<SkinTone, std::size_t> perTone;
    for (std::size_t i = 0; i < all.size(); ++i) {
        const EmojiInfo3& r = all[i];
        SCOPED_TRACE(r.description());
        // insert reports false for a repeated identifier, so two rows that differ only in
        // selectors or joiners fail here.
        EXPECT_TRUE(eids.insert(r.emoji().eid()).second);
        EXPECT_GT(r.sortIndex(), previous);
        previous = r.sortIndex();
        EXPECT_EQ(r.status(), EmojiInfo3::Status::fullyQualified);
        EXPECT_LE(r.skinTones().size(), 1u);
        // Identifiers of 1 to 7 values; the stored sequences keep their joiners and selectors.
        EXPECT_GE(r.emoji().eid().uint32s().size(), 1u);
        EXPECT_LE(r.emoji().eid().uint32s().size(), 7u);
        EXPECT_LE(r.emoji().uint32s().size(), 8u);
        EXPECT_FALSE(r.emoji().uint32sSet_filterCacheField().contains(0xFE0E));
        EXPECT_LE(r.emoji().skinTones().size(), 1u);
        if (r.supportsSkinTones())
            ++perTone[*r.skinTone()], ++toned;
        if (!r.supportsSkinTones() || r.skinTone() == SkinTone::neutral) {
            EXPECT_EQ(r.sortIndex() % 100, 0);
        }
        if (r.skinTone() == SkinTone::neutral) {
            // Keeps all[i + k] inside the table for k up to 5. It has to end the test on failure,
            // since the loop below indexes without a check.
            ASSERT_LE(i + 5, all.size() - 1);
            const std::string name = r.unicodeName();
            // The suffix has 10 characters. With a shorter name, size() - 10 would wrap around and
            // substr would throw.
            ASSERT_GT(name.size(), 10u);
            ASSERT_EQ(name.substr(name.size() - 10), " - Neutral");
            const std::string base = name.substr(0, name.size() - 10);
            for (std::size_t k = 1; k <= 5; ++k) {
                const EmojiInfo3& t = all[i + k];
                // Position 0 is neutral, so k from 1 to 5 gives the five modifiers in the order of
                // their rows.
                const SkinTone tone = emojis::SkinToneInfo::allCases()[k];
                EXPECT_EQ(t.skinTone(), tone);
                EXPECT_EQ(t.sortIndex(), r.sortIndex() + std::int64_t(k));
                EXPECT_EQ(t.unicodeName(),
                          base + " - " + emojis::SkinToneInfo::unicodeNameShort(tone));
                // The modifier is the identifier's second value.
                V expected = r.emoji().eid().uint32s();
                // For the neutral identifier 1F44D and the medium tone this gives 1F44D 1F3FD. In
                // a longer sequence the remaining values move back by one place.
                expected.insert(expected.begin() + 1, *emojis::SkinToneInfo::uint32(tone));
                EXPECT_EQ(t.emoji().eid().uint32s(), expected);
            }
        }
        // The neutral branch looks forward and this one looks back, so a tone row at the start of
        // the table or right after an untoned row fails as well.
        if (r.supportsSkinTones() && r.skinTone() != SkinTone::neutral) {
            ASSERT_GT(i, 0u);
            EXPECT_TRUE(all[i - 1].supportsSkinTones());
        } else {
            EXPECT_FALSE(r.emoji().containsSkinToneScalar());
        }
    }
    // operator[] yields 0 for a tone that did not occur, so a missing tone fails. The integer
    // division can't hide a remainder: with 13 toned rows each count would have to be 2, which
    // adds up to 12.
    for (SkinTone tone : emojis::SkinToneInfo::allCases())
        EXPECT_EQ(perTone[tone], toned / 6);
    std::printf("rows %zu, toned %zu (%zu per tone), untoned %zu, last sort index %lld\n",
                all.size(), toned, toned / 6, all.size() - toned,
                static_cast<long long>(all.back().sortIndex()));
}

// A new entry starts when the group name differs from the row before. A group split into two runs
// would appear twice and break the count of 9. Subgroups go into a set, so for them just the
// number of distinct names is checked.
TEST(BuiltInEmojiDatabase, TheNineGroupsInOrderWithTheirCounts) {
    std::vector<std::pair<std::string, std::size_t>> groups;
    std::set<std::string> subgroups;
    for (const EmojiInfo3& r : rows()) {
        if (groups.empty() || groups.back().first != r.group())
            groups.push_back({r.group(), 0});
        ++groups.back().second;
        subgroups.insert(r.subgroup());
    }
    // Has to end the test on failure, as the loop below reads groups[0] to groups[8].
    ASSERT_EQ(groups.size(), 9u);
    // Unicode 15.0's counts; people and body depends on the two-tone rule.
    const std::pair<const char*, std::size_t> expected[] = {
        {"Smileys & Emotion", 166}, {"People & Body", 0},     {"Animals & Nature", 152},
        {"Food & Drink", 133},      {"Travel & Places", 218}, {"Activities", 85},
        {"Objects", 261},           {"Symbols", 223},         {"Flags", 269},
    };
    for (std::size_t i = 0; i < 9; ++i) {
        EXPECT_EQ(groups[i].first, expected[i].first);
        // An expected count of 0 means unchecked: the size of that group is only printed.
        if (expected[i].second != 0) {
            EXPECT_EQ(groups[i].second, expected[i].second) << groups[i].first;
        }
        std::printf("group %-18s %zu\n", groups[i].first.c_str(), groups[i].second);
    }
    EXPECT_EQ(subgroups.size(), 99u);
}

TEST(BuiltInEmojiDatabase, GeneratorReproducesTheCommittedText) {
    const std::string input = "/usr/share/unicode/emoji/emoji-test.txt";
    const std::string header = readFile(input).substr(0, 2000);
    if (header.find("# Version: 15.0") == std::string::npos)
        GTEST_SKIP() << input << " is missing or not Unicode 15.0: the committed text is 15.0's";
    const std::string out = ::testing::TempDir() + "emojidb_generated.cpp";
    const std::string command =
        std::string("/usr/bin/python3 ") + FLOXWYN_EMOJI_GENERATOR + " " + input + " " + out;
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    // Compared with == inside EXPECT_TRUE so that a mismatch prints the message below and not two
    // complete source files.
    EXPECT_TRUE(readFile(out) == readFile(FLOXWYN_EMOJI_DATA_SOURCE))
        << "tools/gen_emoji_data.py no longer reproduces src/emoji_data/EmojiDataText.cpp";
    std::remove(out.c_str());
}

// Wire format.

QuibEmojiInfo3 sampleRow() {
    // Status stays unset here; tests that need one, or an invalid field, change their own copy.
    // The sort index 300 doesn't fit in seven bits, so it also exercises a varint of two bytes.
    QuibEmojiInfo3 row;
    row.add_uint32s(0x1F44D);
    row.add_uint32s(0x1F3FD);
    row.set_unicodename("Thumbs Up - Medium");
    row.set_sortindex(300);
    row.set_group("People & Body");
    row.set_subgroup("hand-fingers-closed");
    row.add_skintones(QuibSkinTone::type4);
    return row;
}

// Varints hold seven bits per byte, lowest first, with the high bit set on every byte but the
// last: 300 is 2 * 128 + 44, hence AC 02, and 0x1F44D becomes CD E8 07. Both uint32s share one key
// and a length of 6, which is the packed form. Status is set to 1 because 0 would not be written.
TEST(EmojiWireFormat, FieldsInNumberOrderDefaultsLeftOutPacked) {
    QuibEmojiInfo3 row = sampleRow();
    row.set_status(1);
    const std::string wire = row.SerializeAsString();
    const std::string expected = std::string("\x0A\x06\xCD\xE8\x07\xFD\xE7\x07", 8) + "\x10\x01" +
                                 "\x1A\x12" + "Thumbs Up - Medium" +
                                 std::string("\x20\xAC\x02", 3) + "\x2A\x0D" + "People & Body" +
                                 "\x32\x13" + "hand-fingers-closed" + "\x42\x01\x04";
    EXPECT_EQ(wire, expected);
    EXPECT_EQ(QuibEmojiInfo3().SerializeAsString(), "");
}

// Key 0x38 is 7 << 3 with wire type 0. The field is appended last because protobuf writes unknown
// fields after the known ones; placed before field 8, the reserialized bytes would differ from the
// input.
TEST(EmojiWireFormat, UnknownFieldSevenIsKeptAndIgnored) {
    const std::string plain = sampleRow().SerializeAsString();
    // Field 7, varint 5.
    const std::string withSeven = plain + std::string("\x38\x05", 2);
    QuibEmojiInfo3 parsed;
    ASSERT_TRUE(parsed.ParseFromString(withSeven));
    EXPECT_EQ(parsed.SerializeAsString(), withSeven);
    QuibEmojiInfo3 clean;
    ASSERT_TRUE(clean.ParseFromString(plain));
    EXPECT_TRUE(emojis::emojiInfo(parsed).tzIsEqualTo(emojis::emojiInfo(clean)));
    EXPECT_EQ(emojis::emojiInfo(parsed).group(), "People & Body");
}

// A parser must also accept the values of a packed field one by one, each with its own key 0x08.
// The bytes 80 A0 07 are 0 + 32 * 128 + 7 * 16384 = 0x1D000. Tone number 9 survives parsing as a
// plain number; it is the conversion in emojiInfo that refuses it.
TEST(EmojiWireFormat, UnpackedRepeatedValuesAndLaterSingularFieldsAreRead) {
    // uint32s unpacked twice, sort index twice (the later wins), an unknown tone number.
    const std::string wire =
        std::string("\x08\x80\xA0\x07\x08\x8F\x7C", 7) + "\x20\x05" + "\x20\x07" + "\x42\x01\x09";
    QuibEmojiInfo3 row;
    ASSERT_TRUE(row.ParseFromString(wire));
    ASSERT_EQ(row.uint32s_size(), 2);
    EXPECT_EQ(row.uint32s(0), 0x1D000u);
    EXPECT_EQ(row.uint32s(1), 0x3E0Fu);
    EXPECT_EQ(row.sortindex(), 7);
    ASSERT_EQ(row.skintones_size(), 1);
    EXPECT_EQ(static_cast<int>(row.skintones(0)), 9);
}

TEST(EmojiWireFormat, ConversionBothWays) {
    EmojiInfo3 info = emojis::emojiInfo(sampleRow());
    EXPECT_EQ(info.emoji().eid().uint32s(), (V{0x1F44D, 0x1F3FD}));
    EXPECT_EQ(info.skinTones(), std::vector<SkinTone>{SkinTone::type4});
    EXPECT_EQ(info.sortIndex(), 300);
    EXPECT_EQ(info.unicodeName_cachedInLowercase(), "thumbs up - medium");
    // Equal bytes cover the status too: sampleRow() leaves it out, so the converted row must come
    // back with the default.
    EXPECT_EQ(emojis::makeQuibEmojiInfo3(info).SerializeAsString(),
              sampleRow().SerializeAsString());

    QuibEmojiInfo3 heart;
    heart.add_uint32s(0x2764);
    heart.add_uint32s(0xFE0F);
    EmojiInfo3 h = emojis::emojiInfo(heart);
    EXPECT_EQ(h.emoji().uint32s(), (V{0x2764, 0xFE0F}));
    EXPECT_EQ(h.emoji().eid().uint32s(), V{0x2764});
    // The row is written from the stored values, so FE0F survives. Written from the identifier it
    // would have one value.
    EXPECT_EQ(emojis::makeQuibEmojiInfo3(h).uint32s_size(), 2);

    auto array = emojis::makeQuibEmojiInfos3Array({info, h});
    ASSERT_EQ(array.emojiinfos3_size(), 2);
    EXPECT_EQ(array.emojiinfos3(1).uint32s(1), 0xFE0Fu);
}

TEST(EmojiWireFormat, SkinToneNumbers) {
    const auto& all = emojis::quibSkinToneAllCases();
    ASSERT_EQ(all.size(), 7u);
    // A tone's wire number is its position in allCases() plus one: type4 is at position 3 and is
    // written as 4. Position 0 of the wire cases has no SkinTone and is left out of the loop.
    for (std::size_t p = 0; p < 6; ++p) {
        SkinTone tone = emojis::SkinToneInfo::allCases()[p];
        EXPECT_EQ(static_cast<int>(emojis::fromSkinTone(tone)), int(p) + 1);
        EXPECT_EQ(emojis::toSkinTone(emojis::fromSkinTone(tone)), tone);
        EXPECT_EQ(all[p + 1], emojis::fromSkinTone(tone));
    }
    EXPECT_EQ(emojis::fromSkinTone(SkinTone::neutral), QuibSkinTone::neutral);
    EXPECT_EQ(emojis::fromSkinTone(SkinTone::type6), QuibSkinTone::type6);
}

// GoogleTest runs each death statement in a child process, so the test itself goes on. An empty
// pattern matches any output, so those cases check the death and not its message.
TEST(EmojiWireFormatDeathTest, InvalidRowsStop) {
    QuibEmojiInfo3 nuul = sampleRow();
    nuul.set_skintones(0, QuibSkinTone::nuul);
    EXPECT_DEATH((void)emojis::emojiInfo(nuul), ".nuul for skin tone");
    QuibEmojiInfo3 badStatus = sampleRow();
    badStatus.set_status(2);
    EXPECT_DEATH((void)emojis::emojiInfo(badStatus), "");
    QuibEmojiInfo3 badTone;
    ASSERT_TRUE(badTone.ParseFromString(std::string("\x42\x01\x09", 3)));
    EXPECT_DEATH((void)emojis::emojiInfo(badTone), "");
    // EmojiInfo3 accepts a 64-bit sort index, but the wire field is a signed 32-bit one. 1 << 31
    // is 2147483648, one more than the largest value that fits.
    EmojiInfo3 big(emojis::Emoji(V{0x1F600}), EmojiInfo3::Status::fullyQualified, "x",
                   std::int64_t(1) << 31, {}, "", "");
    EXPECT_DEATH((void)emojis::makeQuibEmojiInfo3(big), "overflow");
}

TEST(EmojiWireFormat, ARowWithAnUnknownStatusOrToneMakesTheTextUndecodable) {
    // emojiInfo stops on these rows; decoding outside text gives nothing instead.
    QuibEmojiInfo3 badStatus = sampleRow();
    badStatus.set_status(2);
    QuibEmojiInfo3 nuulTone = sampleRow();
    nuulTone.set_skintones(0, QuibSkinTone::nuul);
    QuibEmojiInfo3 toneNine = sampleRow();
    // Added behind the valid type4, so the check has to look past the first tone.
    toneNine.add_skintones(static_cast<QuibSkinTone>(9));
    for (const QuibEmojiInfo3& bad : {badStatus, nuulTone, toneNine}) {
        // The valid row in front shows that one bad row rejects the whole text and that no partial
        // list is returned.
        QuibEmojiInfos3Array array;
        *array.add_emojiinfos3() = sampleRow();
        *array.add_emojiinfos3() = bad;
        const std::string bytes = array.SerializeAsString();
        const std::string text = plat::Data(bytes.data(), bytes.size()).base64EncodedString();
        SCOPED_TRACE(bad.ShortDebugString());
        EXPECT_FALSE(emojis::decodeEmojiInfos(text).has_value());
    }
    // The same steps without a bad row succeed, so the failures above come from the row and not
    // from the encoding.
    QuibEmojiInfos3Array good;
    *good.add_emojiinfos3() = sampleRow();
    const std::string bytes = good.SerializeAsString();
    EXPECT_EQ(emojis::decodeEmojiInfos(plat::Data(bytes.data(), bytes.size()).base64EncodedString())
                  .value()
                  .size(),
              1u);
}

// Cgo= decodes to 0A 0A, which is field 1 with a length of 10 and nothing after it. Zero bytes, by
// contrast, are a valid protobuf message without rows, hence an empty list and not a missing
// value.
TEST(EmojiWireFormat, UndecodableTextGivesNothing) {
    // Nothing but unknown characters decodes to no bytes: the empty database.
    EXPECT_TRUE(emojis::decodeEmojiInfos("!!!\n").value().empty());
    // Valid base64 of bytes that are no message: a truncated length-delimited field.
    EXPECT_FALSE(emojis::decodeEmojiInfos("Cgo=").has_value());
    auto empty = emojis::decodeEmojiInfos("");
    ASSERT_TRUE(empty.has_value());
    EXPECT_TRUE(empty->empty());
}

} // namespace
