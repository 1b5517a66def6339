/*
 * Checks string wrappers that differ only in a tag type: the compiler keeps them apart, while at
 * run time they compare, hash and encode like the text they hold.
 */
#include "platform/runtime/JSONCoding.hpp"
#include "platform/runtime/Tagged.hpp"

#include <gtest/gtest.h>

#include <type_traits>
#include <unordered_set>

namespace {

struct AppleTag {};
struct PearTag {};
using AppleCode = plat::Tagged<AppleTag>;
using PearCode = plat::Tagged<PearTag>;

// One tag's code can't become another's, even explicitly, and plain text needs an explicit
// constructor call, so mix-ups fail to compile.
static_assert(!std::is_convertible_v<AppleCode, PearCode>);
static_assert(!std::is_constructible_v<PearCode, AppleCode>);
static_assert(!std::is_convertible_v<std::string, AppleCode>);
static_assert(!std::is_convertible_v<const char*, AppleCode>);
static_assert(std::is_constructible_v<AppleCode, std::string>);

TEST(Tagged, ComparesHashesAndCodesAsItsText) {
    EXPECT_EQ(AppleCode("a"), AppleCode(std::string("a")));
    // Ordering is by byte, so a capital Z comes before a small a.
    EXPECT_LT(AppleCode("Zoo"), AppleCode("apple"));
    EXPECT_EQ(
        std::unordered_set<AppleCode>({AppleCode("a"), AppleCode("a"), AppleCode("b")}).size(), 2u);
    EXPECT_EQ(std::hash<AppleCode>{}(AppleCode("a")), std::hash<std::string>{}("a"));
    EXPECT_EQ(AppleCode("a").description(), "a");

    plat::JSONEncoder encoder;
    // Each code is written as a bare string, with no object around it.
    const plat::Data json = encoder.encode(std::vector<AppleCode>{AppleCode("a"), AppleCode("b")});
    EXPECT_EQ(json.asStringView(), R"(["a","b"])");
    plat::JSONDecoder decoder;
    EXPECT_EQ(decoder.decode<std::vector<AppleCode>>(json),
              (std::vector<AppleCode>{AppleCode("a"), AppleCode("b")}));
    EXPECT_ANY_THROW(decoder.decode<AppleCode>(plat::Data::fromString("3")));
}

} // namespace
