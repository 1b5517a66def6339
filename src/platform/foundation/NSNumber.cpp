/*
 * Keeps a boxed number as 64 raw bits and a storage tag that says how to read them, and derives
 * conversions, ordering and text from that pair. The constructors and factories choose the tag;
 * the number type and encoding travel beside it as labels, though text output reads the encoding
 * to choose between float and double digits. Integer accessors go through one narrowing template,
 * and comparisons of an integer with a floating value go through two helpers that never round the
 * integer to a double.
 */
#include "platform/foundation/NSNumber.hpp"

#include "platform/runtime/TextForms.hpp"

#include <bit>
#include <charconv>
#include <cmath>
#include <limits>

namespace plat {

CFTypeID CFBooleanGetTypeID() {
    return 21;
}

CFTypeID CFNumberGetTypeID() {
    return 22;
}

namespace {

// -1, 0 or 1 for a against b.
template <class A, class B>
int threeWay(A a, B b) {
    return a < b ? -1 : (b < a ? 1 : 0);
}

// An integer against a double that is not NaN, exactly: the double is split into its whole
// part (which fits the integer's type once the range is checked) and its fraction.
int compareSignedWithDouble(std::int64_t i, double d) {
    // The range is checked before the cast below, because converting an out-of-range double to an
    // integer is undefined in C++. 2^63 itself is already one past the largest int64, hence >=,
    // while -2^63 still fits, hence the strict < on the other side.
    if (d >= 0x1p63)
        return -1;
    if (d < -0x1p63)
        return 1;
    const double whole = std::trunc(d);
    if (const int c = threeWay(i, static_cast<std::int64_t>(whole)); c != 0)
        return c;
    // With equal whole parts the sign of the fraction decides: 1 against 1.5 compares 0.0 with 0.5
    // and gives -1; -1 against -1.5 compares 0.0 with -0.5 and gives 1.
    return threeWay(0.0, d - whole);
}

int compareUnsignedWithDouble(std::uint64_t u, double d) {
    if (d >= 0x1p64)
        return -1;
    // A negative double is below every unsigned value and must not reach the cast. -0.0 is not
    // less than 0, so it goes on and compares as 0.
    if (d < 0)
        return 1;
    const double whole = std::trunc(d);
    if (const int c = threeWay(u, static_cast<std::uint64_t>(whole)); c != 0)
        return c;
    return threeWay(0.0, d - whole);
}

// Cuts ".0" only at the end and only when something stands before it: "12.0" becomes "12", while
// "12.5" and "1e-05" pass unchanged.
std::string withoutWholeSuffix(std::string text) {
    if (text.size() > 2 && text.ends_with(".0"))
        text.resize(text.size() - 2);
    return text;
}

} // namespace

NSNumber::NSNumber(CFNumberType numberType, char objCType, bool isBoolean, Storage storage,
                   std::uint64_t bits)
    : bits_(bits)
    , storage_(storage)
    , numberType_(static_cast<std::uint8_t>(numberType))
    , objCType_(objCType)
    , isBoolean_(isBoolean) {}

// Stored as the signed integer 1 or 0, so a Boolean converts and compares like a number:
// numberWithBool(true) equals NSNumber(1).
NSNumber NSNumber::numberWithBool(bool value) {
    return NSNumber(CFNumberType::charType, 'c', true, Storage::signedInteger, value ? 1 : 0);
}

NSNumber NSNumber::signedNumber(CFNumberType type, char objCType, std::int64_t value) {
    return NSNumber(type, objCType, false, Storage::signedInteger,
                    static_cast<std::uint64_t>(value));
}

NSNumber NSNumber::unsignedNumber(std::uint64_t value) {
    // Everything up to 2^63 - 1 goes into signed storage. compare() depends on this: it ranks
    // unsigned storage above signed without looking at the bits, so a small value stored as
    // unsigned would sort wrongly.
    if (value <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
        return NSNumber(CFNumberType::sInt64, 'q', false, Storage::signedInteger, value);
    return NSNumber(CFNumberType::sInt64, 'Q', false, Storage::unsignedInteger, value);
}

// Widening to double is exact, so both floating types share one bit layout. The 'f' encoding is
// what later makes the text use float digits, "0.1" rather than the longer digits of the widened
// double.
NSNumber::NSNumber(float value)
    : NSNumber(CFNumberType::float32, 'f', false, Storage::floating,
               std::bit_cast<std::uint64_t>(static_cast<double>(value))) {}

NSNumber::NSNumber(double value)
    : NSNumber(CFNumberType::float64, 'd', false, Storage::floating,
               std::bit_cast<std::uint64_t>(value)) {}

// Hands out string literals, so the pointer stays valid after the number itself is gone.
const char* NSNumber::objCType() const {
    switch (objCType_) {
    case 'c':
        return "c";
    case 's':
        return "s";
    case 'i':
        return "i";
    case 'Q':
        return "Q";
    case 'f':
        return "f";
    case 'd':
        return "d";
    default:
        return "q";
    }
}

// Integers wrap, floating values clamp: 300 as int8 gives 44, but 300.7 gives 127, and -1.5 as an
// unsigned type gives 0. The template is defined in this file, so the accessors that instantiate
// it have to stay here too.
template <std::integral T>
T NSNumber::narrowed() const {
    switch (storage_) {
    case Storage::signedInteger:
        return static_cast<T>(static_cast<std::int64_t>(bits_));
    case Storage::unsignedInteger:
        return static_cast<T>(bits_);
    case Storage::floating:
        break;
    }
    const double d = std::bit_cast<double>(bits_);
    // NaN has to be caught first: it fails both limit checks below and would reach the final cast,
    // which is undefined for it.
    if (std::isnan(d))
        return 0;
    // The limits of every integer type are exact as doubles, or round up to the next power of
    // two (2^63, 2^64), which lies beyond the type as it should.
    if (d >= static_cast<double>(std::numeric_limits<T>::max()))
        return std::numeric_limits<T>::max();
    if (d <= static_cast<double>(std::numeric_limits<T>::min()))
        return std::numeric_limits<T>::min();
    return static_cast<T>(d);
}

bool NSNumber::boolValue() const {
    if (storage_ == Storage::floating) {
        const double d = std::bit_cast<double>(bits_);
        // The value is tested, not the bits: -0.0 has its sign bit set, yet counts as false.
        return d != 0 && !std::isnan(d);
    }
    return bits_ != 0;
}

std::int8_t NSNumber::charValue() const {
    return narrowed<std::int8_t>();
}
std::uint8_t NSNumber::unsignedCharValue() const {
    return narrowed<std::uint8_t>();
}
std::int16_t NSNumber::shortValue() const {
    return narrowed<std::int16_t>();
}
std::uint16_t NSNumber::unsignedShortValue() const {
    return narrowed<std::uint16_t>();
}
std::int32_t NSNumber::intValue() const {
    return narrowed<std::int32_t>();
}
std::uint32_t NSNumber::unsignedIntValue() const {
    return narrowed<std::uint32_t>();
}
std::int64_t NSNumber::longLongValue() const {
    return narrowed<std::int64_t>();
}
std::uint64_t NSNumber::unsignedLongLongValue() const {
    return narrowed<std::uint64_t>();
}

float NSNumber::floatValue() const {
    const double d = doubleValue();
    // A finite double outside float's range is undefined to convert, so it is replaced by an
    // infinity here. Infinities and NaN skip this branch and convert directly.
    if (std::isfinite(d) && std::abs(d) > static_cast<double>(std::numeric_limits<float>::max()))
        return d > 0 ? std::numeric_limits<float>::infinity()
                     : -std::numeric_limits<float>::infinity();
    return static_cast<float>(d);
}

// Integers beyond 2^53 may round here, which is why compare() uses this only for operands in
// floating storage.
double NSNumber::doubleValue() const {
    switch (storage_) {
    case Storage::signedInteger:
        return static_cast<double>(static_cast<std::int64_t>(bits_));
    case Storage::unsignedInteger:
        return static_cast<double>(bits_);
    case Storage::floating:
        break;
    }
    return std::bit_cast<double>(bits_);
}

ComparisonResult NSNumber::compare(const NSNumber& other) const {
    const auto result = [](int c) {
        return c < 0
                   ? ComparisonResult::orderedAscending
                   : (c > 0 ? ComparisonResult::orderedDescending : ComparisonResult::orderedSame);
    };
    const auto signedOf = [](const NSNumber& n) { return static_cast<std::int64_t>(n.bits_); };
    if (storage_ == Storage::floating || other.storage_ == Storage::floating) {
        const bool nanA = storage_ == Storage::floating && std::isnan(doubleValue());
        const bool nanB = other.storage_ == Storage::floating && std::isnan(other.doubleValue());
        // Ranks NaN as false and any number as true: NaN against 5 gives -1, 5 against NaN gives
        // 1, and two NaNs give 0.
        if (nanA || nanB)
            return result(threeWay(!nanA, !nanB));
        if (storage_ == Storage::floating && other.storage_ == Storage::floating)
            return result(threeWay(doubleValue(), other.doubleValue()));
        // Only the left side is floating, so the operands are swapped and the answer negated; the
        // call recurses just once. This needs ComparisonResult's values to be negative, zero and
        // positive for ascending, same and descending.
        if (storage_ == Storage::floating)
            return result(-static_cast<int>(other.compare(*this)));
        const double d = other.doubleValue();
        return result(storage_ == Storage::signedInteger
                          ? compareSignedWithDouble(signedOf(*this), d)
                          : compareUnsignedWithDouble(bits_, d));
    }
    // Unsigned storage only holds values above the signed range.
    if (storage_ != other.storage_)
        return result(storage_ == Storage::unsignedInteger ? 1 : -1);
    if (storage_ == Storage::unsignedInteger)
        return result(threeWay(bits_, other.bits_));
    return result(threeWay(signedOf(*this), signedOf(other)));
}

void NSNumber::appendStringValue(std::string& out) const {
    // The longest integers, -9223372036854775808 and 18446744073709551615, take 20 characters, so
    // to_chars cannot run out of room and ec is not examined. It writes no terminator; end marks
    // where the text stops.
    char buffer[24];
    switch (storage_) {
    case Storage::signedInteger: {
        const auto [end, ec] =
            std::to_chars(buffer, buffer + sizeof buffer, static_cast<std::int64_t>(bits_));
        out.append(buffer, end);
        return;
    }
    case Storage::unsignedInteger: {
        const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, bits_);
        out.append(buffer, end);
        return;
    }
    case Storage::floating:
        break;
    }
    const double d = std::bit_cast<double>(bits_);
    out += withoutWholeSuffix(objCType_ == 'f' ? describe(static_cast<float>(d)) : describe(d));
}

std::string NSNumber::stringValue() const {
    std::string out;
    appendStringValue(out);
    return out;
}

} // namespace plat
