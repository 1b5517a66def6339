/*
 * Turns an object's identity into short text: last prints its low hexadecimal digits, while
 * emojify and emojify2 use four bits as an index into the table from emojifyStrings. Four bits
 * give 0 to 15, so the index fits the sixteen entries, and different objects can share a tag. The
 * Boolean tests stand apart and ask a platform number for its number type, type id or type
 * encoding.
 */
#include "tolvane/system/DebugTags.hpp"

#include "tolvane/system/Fatal.hpp"

#include "platform/runtime/Unicode.hpp"

#include <cstdio>
#include <string_view>

namespace tz {

const std::array<std::string, 16>& emojifyStrings() {
    static const std::array<std::string, 16> strings = {
        "🤡", "🙈", "💝", "💟", "🐭", "🐥", "🐸", "🐬", "🐌", "🐝", "🌹", "🌻", "🍏", "🌍", "🏦", "🌌",
    };
    return strings;
}

std::uint64_t value(plat::ObjectIdentifier id) {
    return id.value();
}

std::string last(plat::ObjectIdentifier id, std::int64_t digits) {
    if (digits < 1)
        return {};
    if (digits > 16)
        digits = 16;
    std::uint64_t v = id.value();
    // Sixteen digits need no mask, and shifting a 64-bit value by 64 is undefined. Five digits
    // keep the low 20 bits, so 0x12345678 prints as 45678.
    if (digits < 16)
        v &= (std::uint64_t{1} << (4 * digits)) - 1;
    char buffer[17];
    std::snprintf(buffer, sizeof buffer, "%0*llx", static_cast<int>(digits),
                  static_cast<unsigned long long>(v));
    return "📛" + std::string(buffer);
}

std::string emojify(plat::ObjectIdentifier id) {
    return emojifyStrings()[(id.value() >> 4) & 15];
}

std::string detail::emojifyForHash(std::int64_t hash) {
    // The magnitude of the most negative value is 2^63, which only an unsigned number holds.
    const std::uint64_t magnitude = hash < 0 ? std::uint64_t{0} - static_cast<std::uint64_t>(hash)
                                             : static_cast<std::uint64_t>(hash);
    // A hash of -32 has the magnitude 32, and 32 / 16 = 2 picks the third entry.
    return emojifyStrings()[(magnitude / 16) % 16];
}

std::string emojify2(plat::ObjectIdentifier id) {
    return detail::emojifyForHash(id.hashValue());
}

bool tzIsBool(const plat::NSNumber& number) {
    const int type = number.cfNumberType();
    if (type < 1 || type > 16)
        fatal("Unknown CFNumberType " + std::to_string(type));
    return type == static_cast<int>(plat::CFNumberType::charType);
}

bool tzIsBool2(const plat::NSNumber& number) {
    return number.cfTypeID() == plat::CFBooleanGetTypeID();
}

bool tzIsBool3Bool(const plat::NSNumber& number) {
    const std::string_view encoding = number.objCType();
    if (!plat::unicode::isValidUtf8(encoding))
        return false;
    return encoding == "c";
}

} // namespace tz
