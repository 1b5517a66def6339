#include "platform/foundation/ByteCountFormatter.hpp"
#include "platform/foundation/NumberFormatter.hpp"

#include <gtest/gtest.h>

namespace {

// The library formats through the platform formatters as they are; these pin the forms its
// diagnostics rely on.
TEST(TzFormatters, ByteCountsAndNumbers) {
    plat::ByteCountFormatter kb(plat::ByteCountFormatter::useKB, false);
    EXPECT_EQ(kb.string(std::int64_t{2000}), "2 KB");
    plat::ByteCountFormatter padded(plat::ByteCountFormatter::useMB,
                                    plat::ByteCountFormatter::CountStyle::binary, true);
    EXPECT_EQ(padded.string(std::int64_t{1024 * 1024}), "1.0 MB");
    plat::NumberFormatter decimal(plat::NumberFormatter::Style::decimal);
    decimal.setLocale(plat::Locale("en_US"));
    EXPECT_EQ(decimal.string(std::int64_t{1000}), "1,000");
}

} // namespace
