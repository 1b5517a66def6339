/*
 * Converts byte data to text and back and cuts, reorders and compares it, giving new values and
 * leaving its input as it was. The base64url functions wrap a standard base64 codec: encoding
 * swaps two characters and strips the padding afterwards, while decoding a text restores the
 * padding first and then passes the bytes on to have the characters swapped back. Hexadecimal text
 * also serves as the fallback for bytes that do not decode. Failed decoding gives an empty
 * optional, except in the throwing forms.
 */
#include "tolvane/values/DataTolvane.hpp"

#include "platform/runtime/Fatal.hpp"
#include "platform/runtime/Random.hpp"
#include "platform/runtime/TextForms.hpp"
#include "platform/runtime/Unicode.hpp"
#include "tolvane/system/EasyError.hpp"

#include <algorithm>
#include <cstdio>

namespace tz {

std::optional<std::string> makeString(const plat::Data& data, StringEncoding encoding) {
    switch (encoding) {
    case StringEncoding::utf8:
        return plat::unicode::decodeUtf8(data.span());
    case StringEncoding::ascii:
        return plat::unicode::decodeAscii(data.span());
    case StringEncoding::isoLatin1:
        return plat::unicode::decodeLatin1(data.span());
    }
    return std::nullopt;
}

std::string makeString_safe(const plat::Data& data, StringEncoding encoding) {
    // The result does not tell which form was used: the single byte 0xFF gives "ff" under UTF-8,
    // and so do the two bytes of the text "ff".
    if (auto text = makeString(data, encoding))
        return *text;
    return makeHexString(data);
}

std::string makeStringDebug(const plat::Data& data) {
    return makeString_safe(data, StringEncoding::utf8);
}

std::string makeHexString(const plat::Data& data) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string text;
    text.reserve(data.count() * 2);
    for (const std::uint8_t byte : data) {
        // The high half comes first, so 0x3F becomes "3f".
        text.push_back(digits[byte >> 4]);
        text.push_back(digits[byte & 0xF]);
    }
    return text;
}

std::optional<plat::Data> dataFromHexString(std::string_view hexString) {
    // Pairs of characters; for ASCII text (every valid text) characters are bytes.
    std::vector<std::string> characters;
    // Text outside ASCII is split into characters so that pairs and the ignored odd one are
    // counted in characters. "0Fé" has three, so the last is dropped and 0x0F results; counted in
    // bytes it would have a second, invalid pair.
    const bool ascii = std::all_of(hexString.begin(), hexString.end(),
                                   [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (!ascii)
        characters = plat::unicode::characters(hexString);
    const std::size_t count = ascii ? hexString.size() : characters.size();
    plat::Data data;
    if (count < 2)
        return data;
    data.bytes().reserve(count / 2);
    for (std::size_t i = 0; i + 1 < count; i += 2) {
        const std::string pair =
            ascii ? std::string(hexString.substr(i, 2)) : characters[i] + characters[i + 1];
        const auto byte = plat::parseInteger<std::uint8_t>(pair, 16);
        if (!byte)
            return std::nullopt;
        data.push_back(*byte);
    }
    return data;
}

plat::Data makeData(std::string_view text) {
    return plat::Data::fromString(text);
}

std::string base64urlEncodedString(const plat::Data& data) {
    std::string text = data.base64EncodedString();
    // Empty text must leave here, because back() below needs at least one character.
    if (text.empty())
        return text;
    std::replace(text.begin(), text.end(), '+', '-');
    std::replace(text.begin(), text.end(), '/', '_');
    // One leftover byte is padded with two "=" and two leftover bytes with one. The byte 0xFB
    // encodes as "+w==" and ends up as "-w".
    if (text.back() == '=')
        text.erase(text.size() - (text.size() >= 2 && text[text.size() - 2] == '=' ? 2 : 1));
    return text;
}

plat::Data base64urlEncodedData(const plat::Data& data) {
    return plat::Data::fromString(base64urlEncodedString(data));
}

std::string base64EncodedString_url(const plat::Data& data) {
    return base64urlEncodedString(data);
}

std::optional<plat::Data> dataFromBase64urlEncodedString(std::string_view text) {
    if (std::any_of(text.begin(), text.end(),
                    [](char c) { return static_cast<unsigned char>(c) >= 0x80; }))
        return std::nullopt;
    std::string padded(text);
    // Two characters left over get two "=" and three get one. A single one carries 6 bits, too few
    // for a byte. Text that already has its padding has a remainder of 0 and goes on unchanged.
    switch (padded.size() % 4) {
    case 1:
        return std::nullopt;
    case 2:
        padded += "==";
        break;
    case 3:
        padded += "=";
        break;
    default:
        break;
    }
    return dataFromBase64urlEncodedData(plat::Data::fromString(padded));
}

std::optional<plat::Data> dataFromBase64urlEncodedSubstring(std::string_view text) {
    return dataFromBase64urlEncodedString(text);
}

std::optional<plat::Data> dataFromBase64urlEncodedData(const plat::Data& encoded) {
    std::string text(encoded.asStringView());
    // Standard base64 contains neither "-" nor "_", so it passes through untouched and both
    // alphabets can be decoded here.
    std::replace(text.begin(), text.end(), '-', '+');
    std::replace(text.begin(), text.end(), '_', '/');
    return plat::Data::fromBase64(text);
}

plat::Data dataFrom_throwingBase64urlEncodedString(std::string_view text) {
    if (auto data = dataFromBase64urlEncodedString(text))
        return *data;
    // The message holds the complete input, so whoever logs or shows the error also reveals that
    // text.
    throw EasyError::message("Cannot parse baes64 string: " + std::string(text));
}

plat::Data dataFrom_throwingBase64urlEncodedSubstring(std::string_view text) {
    return dataFrom_throwingBase64urlEncodedString(text);
}

std::optional<plat::Data> dataFromBase64Encoded_fill(std::string_view text,
                                                     Base64DecodingOptions options) {
    std::string padded(text);
    // Counts characters, not bytes. A remainder of 1 gets three "=" and is left for the decoder to
    // judge.
    const std::size_t remainder = plat::unicode::characterCount(text) % 4;
    if (remainder != 0)
        padded.append(4 - remainder, '=');
    if (options == Base64DecodingOptions::ignoreUnknownCharacters)
        return plat::Data::fromBase64IgnoringUnknownCharacters(padded);
    return plat::Data::fromBase64(padded);
}

std::vector<plat::Data> chunk(const plat::Data& data, std::int64_t chunkSize) {
    plat::precondition(chunkSize != 0, "Data.chunk: the chunk size must not be 0");
    std::vector<plat::Data> pieces;
    if (chunkSize < 0)
        return pieces;
    const auto size = static_cast<std::uint64_t>(chunkSize);
    for (std::uint64_t start = 0; start < data.count(); start += size) {
        // Limiting the size to the data's length before adding keeps the sum from overflowing with
        // a huge chunk size. Ten bytes in chunks of 4 give 0 to 4, 4 to 8 and 8 to 10; empty data
        // gives no pieces.
        const std::uint64_t end =
            std::min<std::uint64_t>(start + std::min(size, data.count()), data.count());
        pieces.push_back(data.subdata(start, end));
    }
    return pieces;
}

plat::Data randomData(std::int64_t length) {
    // Must come before the cast below, which would turn a negative length into an enormous size.
    plat::precondition(length >= 0, "Data.randomData: the length must not be negative");
    plat::Data data;
    data.bytes().reserve(static_cast<std::size_t>(length));
    auto& random = plat::systemRandom();
    for (std::int64_t i = 0; i < length; ++i)
        data.push_back(plat::nextWord<std::uint8_t>(random));
    return data;
}

plat::Data removeTrailingHexFFBeforeNl(const plat::Data& data) {
    const std::size_t n = data.count();
    if (n < 3 || data[n - 1] != 0x0A || data[n - 2] != 0xFF)
        return data;
    // p moves back to the first 0xFF of the run. For 41 FF FF 0A it goes from 2 to 1, and the
    // result is 41 0A.
    std::size_t p = n - 2;
    while (p > 0 && data[p - 1] == 0xFF)
        --p;
    // Data made up of nothing but the run and the line feed is returned unchanged.
    if (p == 0)
        return data;
    plat::Data result = data.subdata(0, p);
    result.push_back(0x0A);
    return result;
}

plat::Data swapUInt16Data(const plat::Data& data) {
    if (data.count() % 2 != 0) {
        std::printf("WARNING! tried to swap an uneven number of bytes: %zu bytes\n", data.count());
        std::fflush(stdout);
        return data;
    }
    plat::Data result = data;
    // The even count keeps i + 1 within the data. 01 02 03 04 becomes 02 01 04 03, and a second
    // swap restores it.
    for (std::size_t i = 0; i < result.count(); i += 2)
        std::swap(result[i], result[i + 1]);
    return result;
}

bool dataLess(const plat::Data& a, const plat::Data& b) {
    if (a.count() != b.count())
        return a.count() < b.count();
    // Equal data compares as false both ways, which ordered containers and sorting require of
    // DataLess.
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end());
}

// Computes no hash itself but only shortens what it is given.
plat::Data makeShortHashData(const plat::Data& data) {
    return data.subdata(0, std::min<std::size_t>(12, data.count()));
}

// Twelve bytes are four full groups of three, so the text has 16 characters and no padding to
// strip.
std::string makeShortHashBase64(const plat::Data& data) {
    return base64urlEncodedString(makeShortHashData(data));
}

} // namespace tz
