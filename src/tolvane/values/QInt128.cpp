/*
 * Moves a pair of 64-bit halves into and out of hexadecimal text, UUIDs, raw bytes and coded
 * objects. Byte input passes through readBigEndian() and byte output through makeUuid_t(), so the
 * byte order is settled in those two functions and must change in both together. Text of 32 digits
 * goes through parse(), which serves an optional-returning and a stopping caller, while UUID text
 * is first turned into a platform UUID and then converted.
 */
#include "tolvane/values/QInt128.hpp"

#include "platform/runtime/Fatal.hpp"
#include "platform/runtime/Random.hpp"
#include "platform/runtime/TextForms.hpp"

namespace tz {

namespace {

// The caller must supply at least eight readable bytes. Each step moves the earlier bytes up by
// eight bits, so six zero bytes followed by 01 02 give 258.
std::uint64_t readBigEndian(const std::uint8_t* bytes) {
    std::uint64_t value = 0;
    for (int i = 0; i < 8; ++i)
        value = value << 8 | bytes[i];
    return value;
}

std::string hex16(std::uint64_t value, bool upper) {
    return plat::format(upper ? "%016llX" : "%016llx", static_cast<unsigned long long>(value));
}

enum class Failure { none, length, halves };

// The length test comes first, so both halves have exactly 16 characters. out is written only
// after both have parsed, never with one half alone.
Failure parse(std::string_view text, QInt128& out) {
    if (text.size() != 32)
        return Failure::length;
    const auto high = plat::parseUInt(text.substr(0, 16), 16);
    const auto low = plat::parseUInt(text.substr(16), 16);
    if (!high || !low)
        return Failure::halves;
    out = QInt128(*high, *low);
    return Failure::none;
}

} // namespace

QInt128::QInt128(const plat::UUID& uuid)
    : low(readBigEndian(uuid.bytes().data() + 8))
    , high(readBigEndian(uuid.bytes().data())) {}

QInt128 QInt128::random() {
    auto& generator = plat::systemRandom();
    // Each draw has its own statement because the evaluation order of two calls used as arguments
    // is unspecified; written inline, the halves could come out swapped.
    const std::uint64_t first = generator.next();
    const std::uint64_t second = generator.next();
    return QInt128(first, second);
}

QInt128 QInt128::factory() {
    return QInt128(plat::UUID());
}

std::optional<QInt128> QInt128::fromString(std::string_view text) {
    QInt128 value;
    if (parse(text, value) != Failure::none)
        return std::nullopt;
    return value;
}

QInt128 QInt128::fromString_forced(std::string_view text) {
    QInt128 value;
    // The failing cases have no break, so they rely on fatalError() not returning.
    switch (parse(text, value)) {
    case Failure::none:
        return value;
    case Failure::length:
        plat::fatalError(std::string(text) + " is not a uuid! Length is not 32.");
    case Failure::halves:
        plat::fatalError(std::string(text) + " is not a uuid! Could not UInt64(" +
                         std::string(text.substr(0, 16)) + ") or UInt64(" +
                         std::string(text.substr(16)) + ")");
    }
    plat::fatalError("unreachable");
}

std::optional<QInt128> QInt128::fromUuidString(std::string_view text) {
    const auto uuid = plat::UUID::fromString(text);
    if (!uuid)
        return std::nullopt;
    return QInt128(*uuid);
}

QInt128 QInt128::fromUuidStringForced(std::string_view text) {
    const auto value = fromUuidString(text);
    if (!value)
        plat::fatalError("Invalid uuid string: " + std::string(text));
    return *value;
}

std::optional<QInt128> QInt128::fromData(const plat::Data& data) {
    if (data.count() != 16)
        return std::nullopt;
    return QInt128(readBigEndian(data.data()), readBigEndian(data.data() + 8));
}

std::optional<QInt128> QInt128::fromBytes(const std::vector<std::uint8_t>& bytes) {
    return fromData(plat::Data(bytes));
}

std::string QInt128::makeString() const {
    return hex16(high, false) + hex16(low, false);
}

std::string QInt128::makeUuidString() const {
    const std::string digits = hex16(high, true) + hex16(low, true);
    // The cuts at 8, 12, 16 and 20 leave 12 digits for the last group; hex16() pads with zeros, so
    // the positions hold for small values too.
    return digits.substr(0, 8) + "-" + digits.substr(8, 4) + "-" + digits.substr(12, 4) + "-" +
           digits.substr(16, 4) + "-" + digits.substr(20);
}

std::string QInt128::makeUuidShortstring() const {
    return makeUuidString().substr(0, 8);
}

std::string QInt128::makeUuidShortstring_end() const {
    // Of 36 characters, 28 are skipped, which leaves the lower 32 bits of low.
    return makeUuidString().substr(28);
}

plat::UUID::Bytes QInt128::makeUuid_t() const {
    plat::UUID::Bytes bytes{};
    for (int i = 0; i < 8; ++i) {
        // Shifts run from 56 for i = 0 down to 0 for i = 7, which puts the most significant byte
        // of each half first.
        bytes[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(high >> (56 - 8 * i));
        bytes[static_cast<std::size_t>(i + 8)] = static_cast<std::uint8_t>(low >> (56 - 8 * i));
    }
    return bytes;
}

plat::Data QInt128::makeData() const {
    const auto bytes = makeUuid_t();
    return plat::Data(bytes.data(), bytes.size());
}

std::vector<std::uint8_t> QInt128::makeBytes() const {
    const auto bytes = makeUuid_t();
    return {bytes.begin(), bytes.end()};
}

std::vector<std::uint8_t> QInt128::makeBytes2() const {
    return makeBytes();
}

plat::UUID QInt128::makeUuid() const {
    return plat::UUID(makeUuid_t());
}

void QInt128::encode(plat::Encoder& encoder) const {
    auto container = encoder.container();
    container.encode(low, "low");
    container.encode(high, "high");
}

QInt128 QInt128::decode(plat::Decoder& decoder) {
    const auto container = decoder.container();
    QInt128 value;
    value.low = container.decode<std::uint64_t>("low");
    value.high = container.decode<std::uint64_t>("high");
    return value;
}

namespace {

template <class Text>
std::string joined(const std::vector<QInt128>& values, Text text) {
    std::string result;
    for (std::size_t i = 0; i < values.size(); ++i) {
        // The separator goes before each item but the first, so an empty list gives an empty
        // string and one item has no comma.
        if (i > 0)
            result += ",";
        result += text(values[i]);
    }
    return result;
}

} // namespace

std::string joinedUuidStrings(const std::vector<QInt128>& values) {
    return joined(values, [](const QInt128& v) { return v.makeUuidString(); });
}

std::string joinedUuidSubstrings(const std::vector<QInt128>& values) {
    return joined(values, [](const QInt128& v) { return v.makeUuidShortstring(); });
}

} // namespace tz
