/*
 * Converts a six-byte hardware address between its bytes, colon-separated text and coded form.
 * fromString does the reading for the other text readers and for decode, which differ in how they
 * report a failure: an empty result, an exception or a program stop. makeString produces the text
 * that encode stores and description wraps.
 */
#include "tolvane/values/MacAddress.hpp"

#include "platform/runtime/Fatal.hpp"
#include "platform/runtime/TextForms.hpp"
#include "tolvane/system/SimpleError.hpp"

namespace tz {

std::optional<MacAddress> MacAddress::fromString(std::string_view text) {
    // Hexadecimal parts are ASCII, so a text of 17 characters that reads is 17 bytes.
    if (text.size() != 17)
        return std::nullopt;
    std::array<std::uint8_t, 6> parts{};
    std::size_t count = 0;
    while (true) {
        const auto colon = text.find(':');
        // The length test does not limit the parts: "1:2:3:4:5:6:77777" also has 17 characters,
        // and its seventh part must be stopped before it is stored past the array.
        if (count == parts.size())
            return std::nullopt;
        const auto part = plat::parseInteger<std::uint8_t>(text.substr(0, colon), 16);
        if (!part)
            return std::nullopt;
        parts[count++] = *part;
        if (colon == std::string_view::npos)
            break;
        text.remove_prefix(colon + 1);
    }
    // Wide parts can fill the 17 characters too early: "0000000000000000a" is a single part.
    if (count != parts.size())
        return std::nullopt;
    return MacAddress(parts[0], parts[1], parts[2], parts[3], parts[4], parts[5]);
}

std::optional<MacAddress> MacAddress::fromOptionalString(const std::optional<std::string>& text) {
    if (!text)
        return std::nullopt;
    return fromString(std::string_view(*text));
}

MacAddress MacAddress::fromThr(std::string_view text) {
    if (auto address = fromString(text))
        return *address;
    throw Lrror::invalidMacAddress(std::string(text));
}

MacAddress MacAddress::literal(std::string_view text) {
    const auto address = fromString(text);
    if (!address)
        plat::fatalError("Invalid mac address constant: " + std::string(text));
    return *address;
}

std::optional<MacAddress> MacAddress::fromData(const plat::Data& data) {
    // Checked before the six bytes are indexed; shorter and longer data are both refused.
    if (data.count() != 6)
        return std::nullopt;
    return MacAddress(data[0], data[1], data[2], data[3], data[4], data[5]);
}

std::optional<MacAddress> MacAddress::fromBytes(const std::vector<std::uint8_t>& bytes) {
    return fromData(plat::Data(bytes));
}

const MacAddress& MacAddress::invalid() {
    static const MacAddress address = literal("00:00:77:77:29:12");
    return address;
}

plat::Data MacAddress::makeData() const {
    const auto bytes = makeArray();
    return plat::Data(bytes.data(), bytes.size());
}

std::string MacAddress::makeString() const {
    // The zero padding keeps the text at the 17 characters fromString requires, so what encode
    // writes can be decoded; a byte of 10 gives "0a".
    return plat::format("%02x:%02x:%02x:%02x:%02x:%02x", a, b, c, d, e, f);
}

std::string MacAddress::description() const {
    return "Mac(" + makeString() + ")";
}

void MacAddress::encode(plat::Encoder& encoder) const {
    encoder.singleValueContainer().encode(makeString());
}

MacAddress MacAddress::decode(plat::Decoder& decoder) {
    const auto text = decoder.singleValueContainer().decode<std::string>();
    // Calls fromString and not fromThr, so a bad stored text does not surface as an Lrror.
    if (auto address = fromString(text))
        return *address;
    throw SimpleError::error("Invalid mac address: " + text);
}

} // namespace tz
