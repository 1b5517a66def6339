#pragma once
// The platform's boxed number. A number remembers the type it was made from and answers the
// three type queries the platform offers: the CoreFoundation number type, the CoreFoundation
// type identifier (Booleans are objects of their own type) and the type encoding.
//
// Booleans report the character number type and the encoding "c", like numbers made from an
// 8-bit integer; only the type identifier tells them apart.
//
// Unsigned integers are kept in the next wider signed type, as the platform does: an 8-bit one
// as "s", a 16-bit one as "i", a 32-bit one as "q"; a 64-bit one as "q" when it fits in the
// signed range, else as "Q".
//
// Conversions (the twelve accessors): integers narrow by wrapping (as C++ casts do); a floating
// value is truncated toward zero and saturates at the target's limits, NaN gives 0; a double
// beyond the range of float gives the infinity of its sign.
//
// compare() orders by numeric value across integer and floating forms, exactly also for
// integers beyond 2^53 (1 equals 1.0, 2^63 - 1 is less than 2^63 as a double); NaN equals NaN
// and is less than every other number. Equality is compare() saying orderedSame.
//
// stringValue / description: integers exactly; floating values in their shortest round-trip
// digits without ".0" for whole values ("1", "12.5", "1e-05", "1e+17", "nan", "inf"); Booleans
// "1" and "0". The JSON encoder writes numbers the same way.

#include "platform/runtime/ComparisonResult.hpp"

#include <concepts>
#include <cstdint>
#include <string>
#include <type_traits>

namespace plat {

// The CoreFoundation numbering of number types.
enum class CFNumberType : int {
    sInt8 = 1,
    sInt16 = 2,
    sInt32 = 3,
    sInt64 = 4,
    float32 = 5,
    float64 = 6,
    charType = 7,
    shortType = 8,
    intType = 9,
    longType = 10,
    longLongType = 11,
    floatType = 12,
    doubleType = 13,
    cfIndex = 14,
    nsInteger = 15,
    cgFloat = 16,
};

using CFTypeID = unsigned long;
CFTypeID CFBooleanGetTypeID();
CFTypeID CFNumberGetTypeID();

class NSNumber final {
public:
    static NSNumber numberWithBool(bool value);
    // A Boolean has its own constructor above; an implicit conversion would hide it.
    explicit NSNumber(bool) = delete;
    template <std::integral T>
    requires(!std::same_as<T, bool>) explicit NSNumber(T value)
        : NSNumber(fromIntegral(value)) {}
    explicit NSNumber(float value);
    explicit NSNumber(double value);
    // The number 0 (a signed 64-bit integer).
    NSNumber()
        : NSNumber(std::int64_t{0}) {}

    // The raw CoreFoundation number type (1 to 16).
    int cfNumberType() const { return numberType_; }
    CFTypeID cfTypeID() const { return isBoolean_ ? CFBooleanGetTypeID() : CFNumberGetTypeID(); }
    // "c" (char and Booleans), "s", "i", "q", "Q", "f" or "d".
    const char* objCType() const;
    bool isFloating() const { return storage_ == Storage::floating; }
    // Made by numberWithBool.
    bool isBoolean() const { return isBoolean_; }

    // True for every value but zero and NaN.
    bool boolValue() const;
    std::int8_t charValue() const;
    std::uint8_t unsignedCharValue() const;
    std::int16_t shortValue() const;
    std::uint16_t unsignedShortValue() const;
    std::int32_t intValue() const;
    std::uint32_t unsignedIntValue() const;
    std::int64_t integerValue() const { return longLongValue(); }
    std::uint64_t unsignedIntegerValue() const { return unsignedLongLongValue(); }
    std::int64_t longLongValue() const;
    std::uint64_t unsignedLongLongValue() const;
    std::int64_t int64Value() const { return longLongValue(); }
    float floatValue() const;
    double doubleValue() const;

    ComparisonResult compare(const NSNumber& other) const;
    bool isEqualToNumber(const NSNumber& other) const {
        return compare(other) == ComparisonResult::orderedSame;
    }

    std::string stringValue() const;
    std::string description() const { return stringValue(); }
    // Appends stringValue() without a temporary text.
    void appendStringValue(std::string& out) const;

    friend bool operator==(const NSNumber& a, const NSNumber& b) { return a.isEqualToNumber(b); }

private:
    enum class Storage : std::uint8_t { signedInteger, unsignedInteger, floating };

    NSNumber(CFNumberType numberType, char objCType, bool isBoolean, Storage storage,
             std::uint64_t bits);

    template <std::integral T>
    static NSNumber fromIntegral(T value) {
        if constexpr (std::is_signed_v<T>) {
            const auto v = static_cast<std::int64_t>(value);
            if constexpr (sizeof(T) == 1)
                return signedNumber(CFNumberType::sInt8, 'c', v);
            else if constexpr (sizeof(T) == 2)
                return signedNumber(CFNumberType::sInt16, 's', v);
            else if constexpr (sizeof(T) == 4)
                return signedNumber(CFNumberType::sInt32, 'i', v);
            else
                return signedNumber(CFNumberType::sInt64, 'q', v);
        } else {
            const auto v = static_cast<std::uint64_t>(value);
            if constexpr (sizeof(T) == 1)
                return signedNumber(CFNumberType::sInt16, 's', static_cast<std::int64_t>(v));
            else if constexpr (sizeof(T) == 2)
                return signedNumber(CFNumberType::sInt32, 'i', static_cast<std::int64_t>(v));
            else
                return unsignedNumber(v);
        }
    }
    static NSNumber signedNumber(CFNumberType type, char objCType, std::int64_t value);
    static NSNumber unsignedNumber(std::uint64_t value);

    template <std::integral T>
    T narrowed() const;

    std::uint64_t bits_ = 0; // the int64, uint64 or double, by storage_
    Storage storage_ = Storage::signedInteger;
    std::uint8_t numberType_ = static_cast<std::uint8_t>(CFNumberType::sInt64);
    char objCType_ = 'q';
    bool isBoolean_ = false;
};

} // namespace plat
