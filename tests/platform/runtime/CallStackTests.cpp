/*
 * Splits each line of callStackSymbols() back into its fields and checks them, then checks which
 * binary the first two frames name.
 */
#include "platform/runtime/CallStack.hpp"

#include <gtest/gtest.h>

#include <cctype>
#include <sstream>

namespace {

// An empty text fails, so a missing field is caught too. The characters are taken as unsigned
// because isxdigit and isdigit are undefined for negative values other than EOF.
bool allOf(const std::string& text, int (*test)(int)) {
    if (text.empty())
        return false;
    for (unsigned char c : text)
        if (!test(c))
            return false;
    return true;
}

TEST(CallStackTest, EveryLineHasTheFrameImageAddressSymbolOffsetLayout) {
    const auto lines = plat::callStackSymbols();
    // Stops the test here if there are too few lines, since lines[0] and lines[1] are read below.
    ASSERT_GT(lines.size(), 2u);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::istringstream in(lines[i]);
        std::string frame, image, address, symbol, plus, offset, extra;
        in >> frame >> image >> address >> symbol >> plus >> offset;
        // A seventh word would mean that some field contains a blank.
        EXPECT_FALSE(in >> extra) << lines[i];
        EXPECT_EQ(frame, std::to_string(i)) << lines[i];
        EXPECT_FALSE(image.empty()) << lines[i];
        ASSERT_EQ(address.size(), 18u) << lines[i];
        EXPECT_EQ(address.substr(0, 2), "0x");
        EXPECT_TRUE(allOf(address.substr(2), isxdigit)) << lines[i];
        // The stream skips runs of blanks, so the exact single spaces need a check of their own.
        EXPECT_NE(lines[i].find(address + " " + symbol + " + " + offset), std::string::npos);
        EXPECT_EQ(plus, "+");
        EXPECT_TRUE(allOf(offset, isdigit)) << lines[i];
    }
    // The first frame is the function itself, in the platform's shared library; the caller is
    // this program.
    EXPECT_NE(lines[0].find(" libplat_runtime.so "), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find(" plat_runtime_tests "), std::string::npos) << lines[1];
}

} // namespace
