/*
 * Makes random identifiers and converts them to and from text. Both directions take the 16 bytes
 * in order, two digits to a byte, so text written by uuidString reads back through fromString as
 * an equal value.
 */
#include "platform/runtime/UUID.hpp"

#include "platform/runtime/Random.hpp"

#include <cstring>
#include <string_view>

namespace plat {

namespace {

int hexValue(char ch) {
    if (ch >= '0' && ch <= '9')
        return ch - '0';
    if (ch >= 'a' && ch <= 'f')
        return ch - 'a' + 10;
    if (ch >= 'A' && ch <= 'F')
        return ch - 'A' + 10;
    return -1;
}

bool isDashPosition(std::size_t i) {
    return i == 8 || i == 13 || i == 18 || i == 23;
}

} // namespace

UUID::UUID() {
    auto& random = systemRandom();
    for (std::size_t i = 0; i < 16; i += 8) {
        const std::uint64_t word = random.next();
        std::memcpy(bytes_.data() + i, &word, 8);
    }
    // The high half of byte 6 becomes 4, the version, and the top two bits of byte 8 become 10,
    // the variant: 0xFF turns into 0x4F and 0xBF. The other 122 bits stay random.
    bytes_[6] = static_cast<std::uint8_t>((bytes_[6] & 0x0F) | 0x40);
    bytes_[8] = static_cast<std::uint8_t>((bytes_[8] & 0x3F) | 0x80);
}

std::optional<UUID> UUID::fromString(std::string_view text) {
    if (text.size() != 36)
        return std::nullopt;
    Bytes bytes{};
    std::size_t byte = 0;
    int high = -1;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (isDashPosition(i)) {
            if (text[i] != '-')
                return std::nullopt;
            continue;
        }
        const int value = hexValue(text[i]);
        if (value < 0)
            return std::nullopt;
        // Digits pair up across the loop: "7" waits in high, then "F" gives 7 * 16 + 15 = 127. Of
        // 36 characters 4 are dashes, so 32 digits fill exactly 16 bytes.
        if (high < 0) {
            high = value;
        } else {
            bytes[byte++] = static_cast<std::uint8_t>(high * 16 + value);
            high = -1;
        }
    }
    return UUID(bytes);
}

std::string UUID::uuidString() const {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(36);
    for (std::size_t i = 0; i < 16; ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10)
            out += '-';
        out += digits[bytes_[i] >> 4];
        out += digits[bytes_[i] & 0x0F];
    }
    return out;
}

} // namespace plat

std::size_t std::hash<plat::UUID>::operator()(const plat::UUID& uuid) const noexcept {
    const auto& b = uuid.bytes();
    return std::hash<std::string_view>{}(
        std::string_view(reinterpret_cast<const char*>(b.data()), b.size()));
}
