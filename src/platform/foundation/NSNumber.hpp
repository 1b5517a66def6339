#pragma once
// The platform's boxed number. A number remembers the type it was made from and answers the
// three type queries the platform offers: the CoreFoundation number type, the CoreFoundation
// type identifier (Booleans are objects of their own type) and the type encoding.
//
// Booleans report the character number type and the encoding "c", like numbers made from an
// 8-bit integer; only the type identifier tells them apart.

#include <cstdint>
#include <string>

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
    explicit NSNumber(std::int8_t value);
    explicit NSNumber(std::int16_t value);
    explicit NSNumber(std::int32_t value);
    explicit NSNumber(std::int64_t value);
    explicit NSNumber(float value);
    explicit NSNumber(double value);

    // The raw CoreFoundation number type (1 to 16).
    int cfNumberType() const { return numberType_; }
    CFTypeID cfTypeID() const { return isBoolean_ ? CFBooleanGetTypeID() : CFNumberGetTypeID(); }
    // "c" (char and Booleans), "s", "i", "q", "f" or "d".
    const char* objCType() const { return objCType_; }

    bool boolValue() const { return int64Value() != 0; }
    std::int64_t int64Value() const;
    double doubleValue() const;

    friend bool operator==(const NSNumber& a, const NSNumber& b) {
        return a.isFloating_ || b.isFloating_ ? a.doubleValue() == b.doubleValue()
                                              : a.int64Value() == b.int64Value();
    }

private:
    NSNumber(int numberType, const char* objCType, bool isBoolean, bool isFloating,
             std::int64_t integer, double floating);

    int numberType_;
    const char* objCType_;
    bool isBoolean_ = false;
    bool isFloating_ = false;
    std::int64_t integer_ = 0;
    double floating_ = 0;
};

} // namespace plat
