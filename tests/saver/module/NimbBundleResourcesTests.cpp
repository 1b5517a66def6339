// The laid-out Floxwyn_Nimb bundle carries the emoji library's catalogues where the library
// looks for them.

#include <gtest/gtest.h>

#include <filesystem>

#include "emojis/catalogues/EmojiBagManager.hpp"
#include "emojis/catalogues/EmojiDramaManager.hpp"
#include "emojis/database/EmojisResources.hpp"
#include "platform/foundation/Bundle.hpp"
#include "platform/log/Logger.hpp"

namespace floxwyn {
namespace {

namespace fs = std::filesystem;

// Follows the lookup from the bundle's Resources folder to the library's jsons folder, loads both
// catalogues from there and picks out sample entries. The display names are then read through the
// saver bundle itself.
TEST(NimbBundle, CarriesTheBagAndDramaCataloguesAndTheirNames) {
    const fs::path resources = fs::path(FLOXWYN_NIMB_BUNDLE) / "Contents" / "Resources";
    auto library = emojis::findEmojisResourceBundle({resources.string()});
    // Asserted, not expected, because the pointer is dereferenced next.
    ASSERT_NE(library, nullptr);
    auto jsons = library->url("jsons");
    ASSERT_TRUE(jsons.has_value());

    // Has to exist before the managers are constructed, so that anything logged while they load is
    // caught and fails the test.
    plat::LogCapture capture;
    emojis::EmojiBagManager bm(jsons->appendingPathComponent("bags", true));
    emojis::EmojiDramaManager dm(jsons->appendingPathComponent("dramas", true));
    EXPECT_TRUE(capture.entries().empty()) << ::testing::PrintToString(capture.messages());
    EXPECT_EQ(bm.alwaysBags().colored_red().code(), emojis::EmojiBagCode("colored_red"));
    EXPECT_TRUE(bm[emojis::EmojiBagCode("animal_mammal")].has_value());
    EXPECT_TRUE(dm[emojis::EmojiDramaCode("spock")].has_value());

    // The localized names are looked up by a prefix plus the code, such as Bag_ and animal_mammal.
    auto saver = plat::Bundle::forPath(FLOXWYN_NIMB_BUNDLE);
    ASSERT_NE(saver, nullptr);
    EXPECT_EQ(saver->localizedString("Bag_animal_mammal"), "Mammals");
    EXPECT_EQ(saver->localizedString("Drama_moon_phases"), "Moon phases");
}

} // namespace
} // namespace floxwyn
