#include "emojis/database/EmojisResources.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

class EmojisResourcesTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = ::testing::TempDir() + "emojisres-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        std::filesystem::create_directories(dir_ / "main" / emojis::emojisResourceBundleName);
        std::filesystem::create_directories(dir_ / "code" / emojis::emojisResourceBundleName);
        std::filesystem::create_directories(dir_ / "empty");
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    std::string folder(const char* name) const { return (dir_ / name).string(); }
    std::filesystem::path dir_;
};

TEST_F(EmojisResourcesTest, FirstCandidateHoldingTheBundleWins) {
    auto both = emojis::findEmojisResourceBundle({folder("main"), folder("code")});
    ASSERT_NE(both, nullptr);
    EXPECT_EQ(std::filesystem::path(both->bundlePath()),
              std::filesystem::path(folder("main")) / emojis::emojisResourceBundleName);
    auto codeOnly = emojis::findEmojisResourceBundle({folder("empty"), folder("code")});
    ASSERT_NE(codeOnly, nullptr);
    EXPECT_EQ(std::filesystem::path(codeOnly->bundlePath()),
              std::filesystem::path(folder("code")) / emojis::emojisResourceBundleName);
    EXPECT_EQ(emojis::findEmojisResourceBundle({folder("empty"), folder("missing")}), nullptr);
}

TEST(EmojisResourcesDeathTest, MissingBundleStops) {
    // The test executable carries no resource bundle.
    EXPECT_DEATH((void)emojis::emojisModuleBundle(), "unable to find bundle named Emojis_Emojis");
}

} // namespace
