/*
 * Keeps a text beside its lower-case form, which equality, ordering and hashing read in place of
 * the text. The constructor and setString both finish with relower, so the two forms stay in step.
 */
#include "tolvane/values/LowercasedStringWrapper.hpp"

#include "platform/runtime/Unicode.hpp"

namespace tz {

LowercasedStringWrapper::LowercasedStringWrapper(std::string string)
    : string_(std::move(string)) {
    relower();
}

void LowercasedStringWrapper::setString(std::string string) {
    string_ = std::move(string);
    relower();
}

void LowercasedStringWrapper::relower() {
    lowercased_ = plat::unicode::lowercased(string_);
}

bool operator==(const LowercasedStringWrapper& a, const LowercasedStringWrapper& b) {
    return plat::unicode::canonicalEquals(a.lowercased_, b.lowercased_);
}

std::strong_ordering operator<=>(const LowercasedStringWrapper& a,
                                 const LowercasedStringWrapper& b) {
    return plat::unicode::canonicalCompare(a.lowercased_, b.lowercased_);
}

} // namespace tz

std::size_t std::hash<tz::LowercasedStringWrapper>::operator()(
    const tz::LowercasedStringWrapper& wrapper) const noexcept {
    // Hashing must use the form that equality compares: "ABC" and "abc" are equal and so need the
    // same hash.
    return plat::unicode::canonicalHash(wrapper.lowercased());
}
