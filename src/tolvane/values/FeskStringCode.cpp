/*
 * Stores a code as a single plain text value and runs equality, order and hash through the same
 * canonical treatment of that text. The three must stay in step: a bytewise hash, for instance,
 * could give two equal codes different hashes and break lookups in hashed containers.
 */
#include "tolvane/values/FeskStringCode.hpp"

#include "platform/runtime/Unicode.hpp"

namespace tz {

void FeskStringCode::encode(plat::Encoder& encoder) const {
    encoder.singleValueContainer().encode(rawValue);
}

FeskStringCode FeskStringCode::decode(plat::Decoder& decoder) {
    return FeskStringCode(decoder.singleValueContainer().decode<std::string>());
}

bool operator==(const FeskStringCode& a, const FeskStringCode& b) {
    return plat::unicode::canonicalEquals(a.rawValue, b.rawValue);
}

std::strong_ordering operator<=>(const FeskStringCode& a, const FeskStringCode& b) {
    return plat::unicode::canonicalCompare(a.rawValue, b.rawValue);
}

FeskStringCode makeFeskStringCode(std::string_view text) {
    return FeskStringCode(std::string(text));
}

} // namespace tz

std::size_t
std::hash<tz::FeskStringCode>::operator()(const tz::FeskStringCode& code) const noexcept {
    return plat::unicode::canonicalHash(code.rawValue);
}
