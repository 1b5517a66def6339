#include "platform/foundation/NSNumber.hpp"

namespace plat {

CFTypeID CFBooleanGetTypeID() {
    return 21;
}

CFTypeID CFNumberGetTypeID() {
    return 22;
}

NSNumber::NSNumber(int numberType, const char* objCType, bool isBoolean, bool isFloating,
                   std::int64_t integer, double floating)
    : numberType_(numberType)
    , objCType_(objCType)
    , isBoolean_(isBoolean)
    , isFloating_(isFloating)
    , integer_(integer)
    , floating_(floating) {}

NSNumber NSNumber::numberWithBool(bool value) {
    return NSNumber(static_cast<int>(CFNumberType::charType), "c", true, false, value ? 1 : 0, 0);
}

NSNumber::NSNumber(std::int8_t value)
    : NSNumber(static_cast<int>(CFNumberType::sInt8), "c", false, false, value, 0) {}
NSNumber::NSNumber(std::int16_t value)
    : NSNumber(static_cast<int>(CFNumberType::sInt16), "s", false, false, value, 0) {}
NSNumber::NSNumber(std::int32_t value)
    : NSNumber(static_cast<int>(CFNumberType::sInt32), "i", false, false, value, 0) {}
NSNumber::NSNumber(std::int64_t value)
    : NSNumber(static_cast<int>(CFNumberType::sInt64), "q", false, false, value, 0) {}
NSNumber::NSNumber(float value)
    : NSNumber(static_cast<int>(CFNumberType::float32), "f", false, true, 0, value) {}
NSNumber::NSNumber(double value)
    : NSNumber(static_cast<int>(CFNumberType::float64), "d", false, true, 0, value) {}

std::int64_t NSNumber::int64Value() const {
    return isFloating_ ? static_cast<std::int64_t>(floating_) : integer_;
}

double NSNumber::doubleValue() const {
    return isFloating_ ? floating_ : static_cast<double>(integer_);
}

} // namespace plat
