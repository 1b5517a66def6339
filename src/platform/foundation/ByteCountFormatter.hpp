#pragma once
// Byte counts as short English text: "Zero KB", "1 byte", "532 bytes", "2 KB", "1.5 MB",
// "3.25 GB". Kilobytes show no fraction digits, megabytes one, larger units two; trailing zero
// digits are dropped unless zeroPadsFractionDigits. The file and decimal styles count 1000
// bytes to the kilobyte, the memory and binary styles 1024. The largest allowed unit in which
// the count is at least 1 is used (after rounding), else the smallest allowed one.

#include <cstdint>
#include <string>

namespace plat {

class ByteCountFormatter {
public:
    enum Units : unsigned {
        useBytes = 1u << 0,
        useKB = 1u << 1,
        useMB = 1u << 2,
        useGB = 1u << 3,
        useTB = 1u << 4,
        usePB = 1u << 5,
        useEB = 1u << 6,
        useZB = 1u << 7,
        useYBOrHigher = 0xFF00u,
        useAll = 0xFFFFu,
    };
    enum class CountStyle { file = 0, memory = 1, decimal = 2, binary = 3 };

    ByteCountFormatter() = default;
    ByteCountFormatter(unsigned allowedUnits, CountStyle countStyle, bool zeroPadsFractionDigits)
        : allowedUnits(allowedUnits)
        , countStyle(countStyle)
        , zeroPadsFractionDigits(zeroPadsFractionDigits) {}
    ByteCountFormatter(unsigned allowedUnits, bool zeroPadsFractionDigits)
        : allowedUnits(allowedUnits)
        , zeroPadsFractionDigits(zeroPadsFractionDigits) {}

    std::string string(std::int64_t fromByteCount) const;
    static std::string string(std::int64_t fromByteCount, CountStyle countStyle);

    unsigned allowedUnits = useAll;
    CountStyle countStyle = CountStyle::file;
    bool zeroPadsFractionDigits = false;
    bool allowsNonnumericFormatting = true; // "Zero KB" rather than "0 KB"
    bool includesActualByteCount = false;

private:
    std::string shortString(std::int64_t fromByteCount) const;
};

} // namespace plat
