/*
 * Converts identifiers to and from bytes and base64, reads and writes their two 64-bit halves, and
 * derives identifiers from text hashes. Both decoding routes end in makeUuidFromFirst16Bytes, so
 * longer input is accepted and its tail ignored. The half accessors share half and setHalf, which
 * keep one byte order for reading and writing; makeHashUuid fills its result through them.
 */
#include "tolvane/values/UUIDTolvane.hpp"

#include "platform/runtime/Fatal.hpp"
#include "tolvane/system/StringHash.hpp"

#include <algorithm>

namespace tz {

plat::UUID uuidFromText(std::string_view text) {
    const auto uuid = plat::UUID::fromString(text);
    if (!uuid)
        plat::fatalError("Invalid uuid string: " + std::string(text));
    return *uuid;
}

std::optional<plat::UUID> makeUuidFromFirst16Bytes(const plat::Data& data) {
    if (data.count() < 16)
        return std::nullopt;
    plat::UUID::Bytes bytes{};
    std::copy_n(data.begin(), 16, bytes.begin());
    return plat::UUID(bytes);
}

std::optional<plat::UUID> uuidFromData(const plat::Data& data) {
    return makeUuidFromFirst16Bytes(data);
}

plat::Data makeData(const plat::UUID& uuid) {
    return plat::Data(uuid.bytes().data(), uuid.bytes().size());
}

std::string makeBase64String(const plat::UUID& uuid) {
    return makeData(uuid).base64EncodedString();
}

std::string makeBase64String_trimmed(const plat::UUID& uuid) {
    std::string text = makeBase64String(uuid);
    while (!text.empty() && text.back() == '=')
        text.pop_back();
    return text;
}

std::optional<plat::UUID> makeUuidFromBase64String(std::string_view text) {
    const auto data = plat::Data::fromBase64(text);
    if (!data)
        return std::nullopt;
    return makeUuidFromFirst16Bytes(*data);
}

namespace {

// Shifts in eight bytes from first on, so the byte at first ends up highest: 0,0,0,0,0,0,1,2 gives
// 258. first must be at most 8 to stay inside the 16 bytes.
std::uint64_t half(const plat::UUID& uuid, std::size_t first) {
    std::uint64_t value = 0;
    for (std::size_t i = first; i < first + 8; ++i)
        value = value << 8 | uuid.bytes()[i];
    return value;
}

void setHalf(plat::UUID& uuid, std::size_t first, std::uint64_t value) {
    plat::UUID::Bytes bytes = uuid.bytes();
    // i is tested before it is decremented, so the body sees first + 7 down to first, and the
    // unsigned index is never used after wrapping, even when first is 0.
    for (std::size_t i = first + 8; i-- > first;) {
        bytes[i] = static_cast<std::uint8_t>(value & 0xFF);
        value >>= 8;
    }
    uuid = plat::UUID(bytes);
}

} // namespace

std::uint64_t upper(const plat::UUID& uuid) {
    return half(uuid, 0);
}

std::uint64_t lower(const plat::UUID& uuid) {
    return half(uuid, 8);
}

void setUpper(plat::UUID& uuid, std::uint64_t value) {
    setHalf(uuid, 0, value);
}

void setLower(plat::UUID& uuid, std::uint64_t value) {
    setHalf(uuid, 8, value);
}

const plat::UUID& uuidZero() {
    static const plat::UUID zero(plat::UUID::Bytes{});
    return zero;
}

plat::UUID makeHashUuid(std::uint64_t type, std::string_view value) {
    // A copy, so the shared zero identifier stays unchanged while both halves are overwritten.
    plat::UUID uuid = uuidZero();
    setUpper(uuid, type);
    setLower(uuid, static_cast<std::uint64_t>(hashValue_tz(value)));
    return uuid;
}

plat::UUID makeHashUuid(std::string_view type, std::string_view value) {
    return makeHashUuid(static_cast<std::uint64_t>(hashValue_tz(type)), value);
}

} // namespace tz
