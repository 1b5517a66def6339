/*
 * Turns a signed byte count into short text such as "1.5 MB", optionally followed by the exact
 * count. The public string() calls shortString(), which picks a unit from the allowed mask, scales
 * the magnitude as a double and hands it to formatNumber() for rounding and grouping. The sign
 * stays out of that work and is put back at the end, so grouping sees digits alone. Unit indices 0
 * to 8 tie together the name table, the mask bits and the powers of the base.
 */
#include "platform/foundation/ByteCountFormatter.hpp"

#include "platform/runtime/TextForms.hpp"

#include <array>
#include <cmath>

namespace plat {
namespace {

constexpr std::array<const char*, 9> unitNames{"bytes", "KB", "MB", "GB", "TB",
                                               "PB",    "EB", "ZB", "YB"};

// A mask of 0 counts as every unit. Index 8 matches when any bit of the useYBOrHigher group is
// set; the lower indices are bit positions, so unitNames and Units must keep the same order.
bool allowed(unsigned units, int index) {
    if (units == 0)
        units = ByteCountFormatter::useAll;
    if (index == 8)
        return (units & ByteCountFormatter::useYBOrHigher) != 0;
    return (units & (1u << index)) != 0;
}

int fractionDigits(int index) {
    return index <= 1 ? 0 : index == 2 ? 1 : 2;
}

// The integer part grouped by thousands, then the fraction.
std::string formatNumber(double value, int digits, bool zeroPads) {
    std::string text = format("%.*f", digits, value);
    // Trim only behind a decimal point, or "100" would lose its own zeros; "2.0" becomes "2." and
    // then "2".
    if (!zeroPads && text.find('.') != std::string::npos) {
        while (text.back() == '0')
            text.pop_back();
        if (text.back() == '.')
            text.pop_back();
    }
    const auto dot = text.find('.');
    std::string whole = text.substr(0, dot);
    const std::string rest = dot == std::string::npos ? "" : text.substr(dot);
    for (int i = static_cast<int>(whole.size()) - 3; i > 0; i -= 3)
        whole.insert(static_cast<std::size_t>(i), ",");
    return whole + rest;
}

} // namespace

std::string ByteCountFormatter::string(std::int64_t fromByteCount) const {
    std::string text = shortString(fromByteCount);
    if (includesActualByteCount && text.find("byte") == std::string::npos) {
        // Negating in unsigned arithmetic keeps the lowest int64 value from overflowing; it gives
        // 9223372036854775808.
        const std::uint64_t magnitude = fromByteCount < 0
                                            ? 0 - static_cast<std::uint64_t>(fromByteCount)
                                            : static_cast<std::uint64_t>(fromByteCount);
        std::string exact = std::to_string(magnitude);
        for (int i = static_cast<int>(exact.size()) - 3; i > 0; i -= 3)
            exact.insert(static_cast<std::size_t>(i), ",");
        if (fromByteCount < 0)
            exact = "-" + exact;
        text += " (" + exact + (fromByteCount == 1 || fromByteCount == -1 ? " byte)" : " bytes)");
    }
    return text;
}

std::string ByteCountFormatter::shortString(std::int64_t fromByteCount) const {
    const double base =
        countStyle == CountStyle::memory || countStyle == CountStyle::binary ? 1024.0 : 1000.0;
    const bool negative = fromByteCount < 0;
    const double magnitude = std::fabs(static_cast<double>(fromByteCount));
    int smallest = -1;
    for (int i = 0; i < 9 && smallest < 0; ++i)
        if (allowed(allowedUnits, i))
            smallest = i;

    if (fromByteCount == 0 && allowsNonnumericFormatting) {
        // Zero reads in kilobytes where they are allowed, as the platform writes it.
        const int unit = allowed(allowedUnits, 1) ? 1 : smallest;
        return std::string("Zero ") + (unit == 0 ? "bytes" : unitNames[unit]);
    }

    int unit = smallest;
    for (int i = 8; i >= 0; --i) {
        // The smallest allowed unit is taken even when the count is below 1 in it, so the search
        // ends there at the latest.
        if (allowed(allowedUnits, i) && (magnitude / std::pow(base, i) >= 1.0 || i == smallest)) {
            unit = i;
            break;
        }
    }
    // 999,999 bytes round to 1,000 KB, which reads better as 1 MB.
    const double factor = std::pow(10.0, fractionDigits(unit));
    if (unit < 8 && allowed(allowedUnits, unit + 1) &&
        std::round(magnitude / std::pow(base, unit) * factor) / factor >= base)
        ++unit;
    const double scaled = magnitude / std::pow(base, unit);
    std::string number = formatNumber(scaled, fractionDigits(unit), zeroPadsFractionDigits);
    // A count that rounds to zero gets no sign: -400 bytes with KB alone allowed read "0 KB".
    if (negative && number.find_first_not_of("0.,") != std::string::npos)
        number = "-" + number;
    if (unit == 0)
        return number + (magnitude == 1.0 ? " byte" : " bytes");
    return number + " " + unitNames[unit];
}

std::string ByteCountFormatter::string(std::int64_t fromByteCount, CountStyle countStyle) {
    ByteCountFormatter formatter;
    formatter.countStyle = countStyle;
    return formatter.string(fromByteCount);
}

} // namespace plat
