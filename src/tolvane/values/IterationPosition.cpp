/*
 * Holds a zero-based position with its total and writes it as text in two ways, padded for display
 * and unpadded for storage. Both constructors end in setTotal, which checks the total and
 * refreshes the digit count that description pads with. decode reverses encode, taking one off the
 * item number to get back to i.
 */
#include "tolvane/values/IterationPosition.hpp"

#include "platform/runtime/Fatal.hpp"
#include "platform/runtime/TextForms.hpp"

#include <string_view>

namespace tz {

namespace {

// The count of decimal digits, 1 for 0. Counted exactly rather than through a floating-point
// logarithm, which rounds up just below large powers of ten.
std::int64_t digitCount(std::int64_t total) {
    std::int64_t digits = 1;
    // Each division drops one digit: 120 goes to 12 and then 1, giving 3.
    for (std::int64_t rest = total; rest >= 10; rest /= 10)
        ++digits;
    return digits;
}

} // namespace

IterationPosition::IterationPosition(std::int64_t total)
    : IterationPosition(0, total) {}

IterationPosition::IterationPosition(std::int64_t i, std::int64_t total)
    : i(i) {
    setTotal(total);
}

void IterationPosition::setTotal(std::int64_t total) {
    plat::precondition(total >= 0, "IterationPosition: the total must not be negative");
    total_ = total;
    totalStringFormattedLen_ = digitCount(total);
}

float IterationPosition::percentage() const {
    // i counts from 0, so the last of 4 items gives 0.75, not 1.
    return static_cast<float>(i) / static_cast<float>(total_);
}

std::string IterationPosition::description() const {
    const std::string number = std::to_string(plat::checkedAdd<std::int64_t>(i, 1));
    const auto width = static_cast<std::int64_t>(number.size());
    std::string text;
    // i is not held below the total, so the number can be the wider one: i = 99 of 5 gives
    // "100/5". Without this test the negative difference would turn into a huge unsigned count.
    if (totalStringFormattedLen_ > width)
        text.append(static_cast<std::size_t>(totalStringFormattedLen_ - width), ' ');
    return text + number + "/" + std::to_string(total_);
}

void IterationPosition::encode(plat::Encoder& encoder) const {
    encoder.singleValueContainer().encode(std::to_string(plat::checkedAdd<std::int64_t>(i, 1)) +
                                          "/" + std::to_string(total_));
}

IterationPosition IterationPosition::decode(plat::Decoder& decoder) {
    const auto text = decoder.singleValueContainer().decode<std::string>();
    const auto slash = text.find('/');
    const auto fail = [&text]() { return Lrror::invalidSingleValueContainerValue(text); };
    // Exactly one slash is accepted; "1/2/3" fails.
    if (slash == std::string::npos || text.find('/', slash + 1) != std::string::npos)
        throw fail();
    const auto number = plat::parseInt(std::string_view(text).substr(0, slash));
    const auto total = plat::parseInt(std::string_view(text).substr(slash + 1));
    // An item number below 1 or a negative total names no position.
    if (!number || !total || *number < 1 || *total < 0)
        throw fail();
    return IterationPosition(*number - 1, *total);
}

} // namespace tz
