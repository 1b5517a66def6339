/*
 * Converts an IPv4 address between one stored number and its dotted text, four bytes and coded
 * form. Text is read by fromString and bytes by fromData, both answering nothing for bad input;
 * fromThr and literal turn that empty answer into an exception or a program stop. On the way out,
 * makeArray splits the number, and makeData and makeString build on its parts. A number that
 * arrives whole, through setValue or decode, is checked against maxValue before it is kept.
 */
#include "tolvane/values/IpFourAddress.hpp"

#include "platform/runtime/Fatal.hpp"
#include "platform/runtime/TextForms.hpp"

namespace tz {

IpFourAddress::IpFourAddress(std::uint8_t first, std::uint8_t second, std::uint8_t third,
                             std::uint8_t fourth)
    : value_(std::uint64_t{first} << 24 | std::uint64_t{second} << 16 | std::uint64_t{third} << 8 |
             fourth) {}

std::optional<IpFourAddress> IpFourAddress::fromString(std::string_view text) {
    std::array<std::uint8_t, 4> parts{};
    std::size_t count = 0;
    while (true) {
        const auto dot = text.find('.');
        // Checked before the part is stored, so a fifth part, as in "1.2.3.4.5", ends the read
        // instead of writing past the array.
        if (count == parts.size())
            return std::nullopt;
        const auto part = plat::parseInteger<std::uint8_t>(text.substr(0, dot));
        if (!part)
            return std::nullopt;
        parts[count++] = *part;
        if (dot == std::string_view::npos)
            break;
        text.remove_prefix(dot + 1);
    }
    // Too few parts end the loop normally: "10.1" arrives here with a count of 2.
    if (count != parts.size())
        return std::nullopt;
    return IpFourAddress(parts[0], parts[1], parts[2], parts[3]);
}

std::optional<IpFourAddress>
IpFourAddress::fromOptionalString(const std::optional<std::string>& text) {
    if (!text)
        return std::nullopt;
    return fromString(std::string_view(*text));
}

IpFourAddress IpFourAddress::fromThr(std::string_view text) {
    if (auto address = fromString(text))
        return *address;
    throw Lrror::invalidIpFourAddress(std::string(text));
}

IpFourAddress IpFourAddress::literal(std::string_view text) {
    const auto address = fromString(text);
    if (!address)
        plat::fatalError("Invalid IPv4 address constant: " + std::string(text));
    return *address;
}

std::optional<IpFourAddress> IpFourAddress::fromData(const plat::Data& data) {
    if (data.count() != 4)
        return std::nullopt;
    return IpFourAddress(data[0], data[1], data[2], data[3]);
}

std::optional<IpFourAddress> IpFourAddress::fromBytes(const std::vector<std::uint8_t>& bytes) {
    return fromData(plat::Data(bytes));
}

const IpFourAddress& IpFourAddress::invalid() {
    static const IpFourAddress address = literal("2.9.1.2");
    return address;
}

void IpFourAddress::setValue(std::uint64_t value) {
    // makeArray keeps only the low 32 bits, so a larger number would compare as one address and
    // print as another.
    plat::precondition(value <= maxValue,
                       "IpFourAddress value above 4294967295: " + std::to_string(value));
    value_ = value;
}

std::array<std::uint8_t, 4> IpFourAddress::makeArray() const {
    return {static_cast<std::uint8_t>(value_ >> 24), static_cast<std::uint8_t>(value_ >> 16),
            static_cast<std::uint8_t>(value_ >> 8), static_cast<std::uint8_t>(value_)};
}

plat::Data IpFourAddress::makeData() const {
    const auto parts = makeArray();
    return plat::Data(parts.data(), parts.size());
}

std::string IpFourAddress::makeString() const {
    const auto parts = makeArray();
    return std::to_string(parts[0]) + "." + std::to_string(parts[1]) + "." +
           std::to_string(parts[2]) + "." + std::to_string(parts[3]);
}

std::string IpFourAddress::makeString_zero() const {
    return isAllZero() ? "-" : makeString();
}

std::string IpFourAddress::description() const {
    return "IpFourAddress(" + makeString() + ")";
}

void IpFourAddress::encode(plat::Encoder& encoder) const {
    auto container = encoder.container();
    container.encode(value_, "value");
}

IpFourAddress IpFourAddress::decode(plat::Decoder& decoder) {
    const auto container = decoder.container();
    const auto value = container.decode<std::uint64_t>("value");
    // Tested here rather than through setValue, so bad stored data raises an error the caller can
    // catch instead of stopping the program.
    if (value > maxValue) {
        auto path = container.codingPath();
        // The key is added so that the error points at the number itself and not at the object
        // around it.
        path.push_back(plat::CodingKey::named("value"));
        throw plat::DecodingError(plat::DecodingError::Kind::dataCorrupted, std::move(path),
                                  "IPv4 address value " + std::to_string(value) +
                                      " is above 4294967295.");
    }
    IpFourAddress address;
    address.value_ = value;
    return address;
}

} // namespace tz
