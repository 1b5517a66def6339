/*
 * Tests free functions on plat::Data: reading numbers at byte offsets, converting to and from
 * arrays, hexadecimal and base64 text, cutting and rewriting bytes, ordering, short hashes and
 * decoding to text. Most use tables of an input and an expected optional, where nullopt means that
 * the input was refused and an empty Data is a valid result. Several tests take their input from a
 * helper whose bytes count upwards, so an expected value can be read off from its offset.
 */
#include "tolvane/values/DataTolvane.hpp"

#include "platform/runtime/Random.hpp"
#include "tolvane/system/EasyError.hpp"

#include <gtest/gtest.h>

#include <numeric>

using plat::Data;

namespace {

// With the default start, the byte at offset i has the value i, as long as count is at most 256;
// after that the values wrap to 0.
Data iota(std::size_t count, std::uint8_t first = 0) {
    std::vector<std::uint8_t> bytes(count);
    std::iota(bytes.begin(), bytes.end(), first);
    return Data(bytes);
}

} // namespace

TEST(DataLoads, BigEndianAtTheLastValidOffsetAndBeyond) {
    const Data sixteen = iota(16);
    // Four bytes fit in sixteen up to offset 16 - 4 = 12, which reads 0C 0D 0E 0F. Offset 13 would
    // need a byte 16, so nothing is read, not even in part.
    EXPECT_EQ(tz::load_unaligned_bigEndian<std::uint32_t>(sixteen, 12), 0x0C0D0E0Fu);
    EXPECT_EQ(tz::load_unaligned_bigEndian<std::uint32_t>(sixteen, 13), std::nullopt);
    const Data fifteen = iota(15);
    EXPECT_EQ(tz::load_unaligned_bigEndian<std::uint32_t>(fifteen, 12), std::nullopt);
    EXPECT_EQ(tz::load_unaligned_bigEndian<std::uint32_t>(fifteen, 11), 0x0B0C0D0Eu);
    EXPECT_EQ(tz::load_unaligned_bigEndian<std::uint64_t>(sixteen, 8), 0x08090A0B0C0D0E0Full);
    EXPECT_EQ(tz::load_unaligned_bigEndian<std::uint64_t>(sixteen, 9), std::nullopt);
    EXPECT_EQ(tz::load_unaligned_bigEndian<std::uint8_t>(sixteen, 15), 15);
    EXPECT_EQ(tz::load_unaligned_bigEndian<std::uint8_t>(sixteen, 16), std::nullopt);
    EXPECT_EQ(tz::load_unaligned_bigEndian<std::int16_t>(Data{}), std::nullopt);
}

TEST(DataLoads, NegativeOrHugeOffsetsFailInsteadOfReading) {
    const Data data = iota(8);
    // Near the maximum, offset + 4 does not fit in 64 bits, so the bounds have to be tested
    // without relying on that sum. The negative offsets must not turn into large unsigned ones or
    // count from the end.
    for (std::int64_t offset :
         {std::int64_t{-1}, std::int64_t{-8}, std::numeric_limits<std::int64_t>::min(),
          std::numeric_limits<std::int64_t>::max(), std::numeric_limits<std::int64_t>::max() - 2}) {
        EXPECT_EQ(tz::load_unaligned<std::uint32_t>(data, offset), std::nullopt) << offset;
        EXPECT_EQ(tz::load_unaligned_bigEndian<std::uint32_t>(data, offset), std::nullopt)
            << offset;
    }
}

TEST(DataLoads, ByteOrders) {
    const Data data{0x12, 0x34};
    EXPECT_EQ(tz::load_unaligned_bigEndian<std::uint16_t>(data), 0x1234);
    // This form reads in the machine's own byte order; the expected value is that of a
    // little-endian machine.
    EXPECT_EQ(tz::load_unaligned<std::uint16_t>(data), 0x3412);
    const Data odd{0x00, 0xFF, 0xFE, 0x00};
    // The bytes at offset 1 are FF FE: 0xFFFE is -2 when read big-endian, and 0xFEFF is -257 when
    // read little-endian.
    EXPECT_EQ(tz::load_unaligned_bigEndian<std::int16_t>(odd, 1), std::int16_t{-2});
    EXPECT_EQ(tz::load_unaligned<std::int16_t>(odd, 1), std::int16_t{-257});
    const float one = 1.0f;
    Data floats(&one, sizeof one);
    // The extra byte moves the float to offset 1, where a plain pointer cast would be misaligned.
    // The five bytes are also too few for a double.
    floats.bytes().insert(floats.bytes().begin(), 0x99); // unaligned
    EXPECT_EQ(tz::load_unaligned<float>(floats, 1), 1.0f);
    EXPECT_EQ(tz::load_unaligned<double>(floats), std::nullopt);
}

TEST(DataArrays, WholeElementsAndTheFiveRangeForms) {
    const std::vector<std::uint16_t> elements{10, 11, 12, 13};
    Data data = tz::dataFrom(elements);
    ASSERT_EQ(data.count(), 8u);
    EXPECT_EQ(data, tz::dataFrom_alternative(elements));
    data.push_back(0x77); // a trailing byte that fills no element
    EXPECT_EQ(tz::makeArray<std::uint16_t>(data), elements);
    EXPECT_EQ(tz::makeArray_copyBytes<std::uint16_t>(data), elements);
    // Five bytes hold two elements of two bytes; the fifth byte is dropped.
    EXPECT_EQ(tz::makeArray<std::uint16_t>(iota(5)).size(), 2u);

    using R = tz::ElementRange;
    using V = std::vector<std::uint16_t>;
    // Ranges count elements, not bytes, and must fit in the four whole ones; the ninth byte adds
    // none. A range may start right at the end, so from(4) is empty, while from(5) is refused. A
    // reversed or negative range is refused too, not clamped.
    const std::pair<R, std::optional<V>> cases[] = {
        {R::closed(1, 2), V{11, 12}},   {R::halfOpen(1, 3), V{11, 12}},
        {R::from(2), V{12, 13}},        {R::upTo(2), V{10, 11}},
        {R::through(2), V{10, 11, 12}}, {R::from(4), V{}},
        {R::halfOpen(2, 2), V{}},       {R::through(3), elements},
        {R::through(4), std::nullopt},  {R::closed(3, 4), std::nullopt},
        {R::from(5), std::nullopt},     {R::halfOpen(3, 1), std::nullopt},
        {R::upTo(-1), std::nullopt},    {R::from(-1), std::nullopt},
    };
    for (const auto& [range, expected] : cases) {
        // Both functions must agree on each range. The -99 only marks a missing count in the
        // failure message.
        EXPECT_EQ(tz::makeArray<std::uint16_t>(data, range), expected)
            << range.typeOffset << " " << range.count.value_or(-99);
        EXPECT_EQ(tz::makeArray_copyBytes<std::uint16_t>(data, range), expected)
            << range.typeOffset;
    }
    EXPECT_EQ(tz::makeArray<std::uint16_t>(data, std::nullopt, std::nullopt), elements);
    EXPECT_EQ(tz::makeArray<std::uint16_t>(data, 1, std::nullopt), (V{11, 12, 13}));
    // A count this large would overflow when multiplied by the element size of 2, and so would the
    // offset below. Both must be refused.
    EXPECT_EQ(tz::makeArray<std::uint16_t>(data, 0, std::numeric_limits<std::int64_t>::max()),
              std::nullopt);
    EXPECT_EQ(tz::makeArray<std::uint16_t>(data, std::numeric_limits<std::int64_t>::max(), 1),
              std::nullopt);
}

TEST(DataArrays, BytesAndWiderTypes) {
    const std::vector<std::uint8_t> bytes{1, 2, 3};
    EXPECT_EQ(tz::dataFrom(bytes), (Data{1, 2, 3}));
    const std::vector<double> doubles{1.5, -2.25};
    EXPECT_EQ(tz::makeArray<double>(tz::dataFrom(doubles)), doubles);
    const std::vector<std::int64_t> ints{-1, 1};
    // The range skips one element of 8 bytes, here the -1.
    EXPECT_EQ(tz::makeArray<std::int64_t>(tz::dataFrom(ints), tz::ElementRange::from(1)),
              (std::vector<std::int64_t>{1}));
}

TEST(DataHex, FromHexString) {
    // The text is read in pairs of characters, and a single one left at the end is dropped: "abc"
    // gives AB. A pair may hold a sign, so "+f" is 0F and "-0" is 00, but -1 fits no byte.
    // Characters are counted, not bytes: one é is a lone leftover and gives empty data, while two
    // of them form a pair that is no number.
    const std::pair<const char*, std::optional<Data>> cases[] = {
        {"", Data{}},
        {"a", Data{}},
        {"abc", Data{0xAB}},
        {"0G", std::nullopt},
        {"+f", Data{0x0F}},
        {"-0", Data{0x00}},
        {"-1", std::nullopt},
        {"00ff10", Data{0x00, 0xFF, 0x10}},
        {"FFfe", Data{0xFF, 0xFE}},
        {" 1", std::nullopt},
        {"\xC3\xA9", Data{}},
        {"\xC3\xA9\xC3\xA9", std::nullopt},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(tz::dataFromHexString(text), expected) << text;
    EXPECT_EQ(tz::makeHexString(Data{0x00, 0xAB, 0x0F}), "00ab0f");
    EXPECT_EQ(tz::makeHexString(Data{}), "");
}

TEST(DataBase64url, EncodeAndDecodeTable) {
    // The bits of FB FF split into the values 62, 63 and 60, which are "+/8=" in plain base64.
    // Here + becomes -, / becomes _ and the padding is dropped.
    EXPECT_EQ(tz::base64urlEncodedString(Data{0xFB, 0xFF}), "-_8");
    EXPECT_EQ(tz::base64EncodedString_url(Data{0xFB, 0xFF}), "-_8");
    EXPECT_EQ(tz::base64urlEncodedData(Data{0xFB, 0xFF}), Data::fromString("-_8"));
    EXPECT_EQ(tz::base64urlEncodedString(Data{}), "");
    EXPECT_EQ(tz::base64urlEncodedString(Data{0x61}), "YQ");
    EXPECT_EQ(tz::base64urlEncodedString(Data{0x61, 0x62, 0x63}), "YWJj");

    // Decoding takes either alphabet, with or without padding. A lone "A" carries 6 bits, too few
    // for a byte, and line breaks or spaces are refused, not skipped.
    const std::pair<const char*, std::optional<Data>> cases[] = {
        {"-_8", Data{0xFB, 0xFF}},
        {"-_8=", Data{0xFB, 0xFF}},
        {"+/8", Data{0xFB, 0xFF}},
        {"A", std::nullopt},
        {"", Data{}},
        {"YQ", Data{0x61}},
        {"YQ==", Data{0x61}},
        {"YWJj", Data{'a', 'b', 'c'}},
        {"YW\nJj", std::nullopt},
        {"YW J", std::nullopt},
        {"\xC3\xA9xy", std::nullopt},
        {"Y*Q", std::nullopt},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(tz::dataFromBase64urlEncodedString(text), expected) << text;
        EXPECT_EQ(tz::dataFromBase64urlEncodedSubstring(text), expected) << text;
    }
    // The data form adds no padding of its own.
    EXPECT_EQ(tz::dataFromBase64urlEncodedData(Data::fromString("-_8=")), (Data{0xFB, 0xFF}));
    EXPECT_EQ(tz::dataFromBase64urlEncodedData(Data::fromString("-_8")), std::nullopt);
}

TEST(DataBase64url, RoundTripsRandomBytes) {
    plat::SeededRandomNumberGenerator generator(7);
    plat::ScopedRandomOverride scoped(generator);
    // The lengths cover all three remainders modulo 3, so groups with no, one and two missing
    // bytes all occur.
    for (std::int64_t length = 0; length < 40; ++length) {
        const Data data = tz::randomData(length);
        ASSERT_EQ(data.count(), static_cast<std::size_t>(length));
        const std::string text = tz::base64urlEncodedString(data);
        EXPECT_EQ(text.find_first_of("+/="), std::string::npos) << text;
        EXPECT_EQ(tz::dataFromBase64urlEncodedString(text), data) << text;
    }
}

TEST(DataBase64url, ThrowingFormsCarryTheInput) {
    EXPECT_EQ(tz::dataFrom_throwingBase64urlEncodedString("YQ"), Data{0x61});
    for (const char* text : {"A", "Y*Q="}) {
        try {
            tz::dataFrom_throwingBase64urlEncodedSubstring(text);
            // Reached only if nothing was thrown; without it, such a call would pass unnoticed.
            ADD_FAILURE() << text;
        } catch (const tz::EasyError& error) {
            EXPECT_EQ(error.kind(), tz::EasyError::Case::message);
            // The input has to appear in the message exactly as given, without added padding or
            // replaced characters.
            EXPECT_EQ(error.text(), std::string("Cannot parse baes64 string: ") + text);
        }
    }
}

TEST(DataBase64, FillPadding) {
    // The function adds = up to a multiple of four: "YQ" gets two, "YWI" one and "YWJj" none.
    EXPECT_EQ(tz::dataFromBase64Encoded_fill("YQ"), Data{0x61});
    EXPECT_EQ(tz::dataFromBase64Encoded_fill("YWI"), (Data{0x61, 0x62}));
    EXPECT_EQ(tz::dataFromBase64Encoded_fill("YWJj"), (Data{0x61, 0x62, 0x63}));
    // Only padding is added; the URL alphabet is not translated here.
    EXPECT_EQ(tz::dataFromBase64Encoded_fill("-_8"), std::nullopt);
    EXPECT_EQ(tz::dataFromBase64Encoded_fill("Y"), std::nullopt);
    EXPECT_EQ(tz::dataFromBase64Encoded_fill("YW\nJj", tz::Base64DecodingOptions::none),
              std::nullopt);
    // The padding is counted before unknown characters are skipped.
    EXPECT_EQ(
        tz::dataFromBase64Encoded_fill("YW\nJ", tz::Base64DecodingOptions::ignoreUnknownCharacters),
        std::nullopt);
    // Skipping the line breaks, the tab and the space leaves "YWJj", a full group of four that
    // needs no padding.
    EXPECT_EQ(tz::dataFromBase64Encoded_fill("YW\nJj\r\n\t ",
                                             tz::Base64DecodingOptions::ignoreUnknownCharacters),
              (Data{0x61, 0x62, 0x63}));
}

TEST(DataPieces, Chunks) {
    // Five bytes in pieces of two give 2 + 2 + 1: the last piece is shorter, not filled up.
    const auto pieces = tz::chunk(iota(5), 2);
    ASSERT_EQ(pieces.size(), 3u);
    EXPECT_EQ(pieces[0], (Data{0, 1}));
    EXPECT_EQ(pieces[1], (Data{2, 3}));
    EXPECT_EQ(pieces[2], (Data{4}));
    EXPECT_TRUE(tz::chunk(Data{}, 3).empty());
    // A negative size gives no pieces, while 0 stops the process. The largest size must give one
    // piece, without overflow when the end of that piece is worked out.
    EXPECT_TRUE(tz::chunk(iota(5), -1).empty());
    EXPECT_EQ(tz::chunk(iota(5), std::numeric_limits<std::int64_t>::max()).size(), 1u);
    EXPECT_DEATH(tz::chunk(iota(5), 0), "chunk size must not be 0");
    EXPECT_DEATH(tz::randomData(-1), "length must not be negative");
}

TEST(DataPieces, RemoveTrailingFFBeforeNewline) {
    // A run of FF bytes is removed only when it stands between some other byte and a final 0A.
    // With nothing but FF before the newline, or with no newline at the end, the data stays as it
    // is. An FF earlier in the data is kept, as the seventh case shows.
    const std::pair<Data, Data> cases[] = {
        {Data{0x41, 0xFF, 0xFF, 0x0A}, Data{0x41, 0x0A}},
        {Data{0x41, 0xFF, 0x0A}, Data{0x41, 0x0A}},
        {Data{0xFF, 0xFF, 0x0A}, Data{0xFF, 0xFF, 0x0A}},
        {Data{0x41, 0x42, 0x0A}, Data{0x41, 0x42, 0x0A}},
        {Data{0xFF, 0x0A}, Data{0xFF, 0x0A}},
        {Data{0x41, 0xFF, 0xFF}, Data{0x41, 0xFF, 0xFF}},
        {Data{0xFF, 0x41, 0xFF, 0x0A}, Data{0xFF, 0x41, 0x0A}},
        {Data{}, Data{}},
    };
    for (const auto& [input, expected] : cases)
        EXPECT_EQ(tz::removeTrailingHexFFBeforeNl(input), expected) << tz::makeHexString(input);
}

TEST(DataPieces, SwapPairs) {
    EXPECT_EQ(tz::swapUInt16Data(Data{1, 2, 3, 4}), (Data{2, 1, 4, 3}));
    EXPECT_EQ(tz::swapUInt16Data(Data{}), Data{});
    // An odd count cannot be paired, so the bytes come back unchanged and a warning goes to
    // standard output. The capture also keeps that line out of the test log.
    testing::internal::CaptureStdout();
    EXPECT_EQ(tz::swapUInt16Data(Data{1, 2, 3}), (Data{1, 2, 3}));
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "WARNING! tried to swap an uneven number of bytes: 3 bytes\n");
}

TEST(DataOrder, ShorterFirstThenFirstDifference) {
    EXPECT_TRUE(tz::dataLess(Data{}, Data{0x00}));
    // Length decides before content, so {02} comes before {01, 00} although its first byte is
    // larger.
    EXPECT_TRUE(tz::dataLess(Data{0x02}, (Data{0x01, 0x00})));
    EXPECT_FALSE(tz::dataLess((Data{0x01, 0x00}), Data{0x02}));
    EXPECT_TRUE(tz::dataLess((Data{0x01, 0x02}), (Data{0x01, 0x03})));
    EXPECT_TRUE(tz::dataLess(Data{0x7F}, Data{0x80})); // bytes compare unsigned
    // Equal data must not be less than itself, in either form; ordered containers rely on that.
    EXPECT_FALSE(tz::dataLess((Data{0x01, 0x02}), (Data{0x01, 0x02})));
    EXPECT_FALSE(tz::DataLess{}(Data{}, Data{}));
}

TEST(DataShortHash, FirstTwelveBytes) {
    EXPECT_EQ(tz::makeShortHashData(iota(20)), iota(12));
    // Shorter input is kept whole and not padded to twelve bytes.
    EXPECT_EQ(tz::makeShortHashData(iota(3)), iota(3));
    EXPECT_EQ(tz::makeShortHashBase64(iota(3)).size(), 4u);
    // Twelve bytes fill exactly 12 / 3 * 4 = 16 characters, so this length has no padding to drop.
    EXPECT_EQ(tz::makeShortHashBase64(iota(20)).size(), 16u);
    EXPECT_EQ(tz::makeShortHashBase64(iota(20)), tz::base64urlEncodedString(iota(12)));
}

TEST(DataTexts, DecodingWithHexadecimalFallback) {
    // FF never occurs in UTF-8, so the bytes are shown as hexadecimal digits instead.
    EXPECT_EQ(tz::makeStringDebug(Data{0xFF, 0x00}), "ff00");
    EXPECT_EQ(tz::makeStringDebug(Data{}), "");
    EXPECT_EQ(tz::makeStringDebug(Data::fromString("h\xC3\xA9")), "h\xC3\xA9");
    // The é is stored as C3 A9, both above 0x7F and so outside ASCII. Plain decoding gives
    // nothing; the form below falls back to the digits of all three bytes.
    EXPECT_EQ(tz::makeString(Data::fromString("h\xC3\xA9"), tz::StringEncoding::ascii),
              std::nullopt);
    EXPECT_EQ(tz::makeString_safe(Data::fromString("h\xC3\xA9"), tz::StringEncoding::ascii),
              "68c3a9");
    // In Latin-1 the single byte E9 is é, which takes two bytes in the UTF-8 result.
    EXPECT_EQ(tz::makeString(Data{0xE9}, tz::StringEncoding::isoLatin1), "\xC3\xA9");
    EXPECT_EQ(tz::makeString(Data::fromString("ok"), tz::StringEncoding::utf8), "ok");
    EXPECT_EQ(tz::makeData("h\xC3\xA9"), (Data{'h', 0xC3, 0xA9}));
}
