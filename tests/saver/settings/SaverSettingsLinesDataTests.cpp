/*
 * Exercises a set of typed dictionaries that hold setting values under string keys, filled
 * directly or through setters and read back through two families of readers. The forced readers
 * put the object's prefix before the key, and on a miss return a neutral value and log an error.
 * The common-value readers use fixed Global_ keys whatever the prefix is, and a missing value
 * shows as an empty optional or an empty list. Log checks work through a LogCapture that must
 * exist before the reader under test runs.
 */
#include "saver/settings/SaverSettingsLinesData.hpp"

#include "platform/log/Logger.hpp"

#include <gtest/gtest.h>

namespace floxwyn {
namespace {

// Matches the level as well as the whole text, so the same message logged as a warning does not
// count.
bool loggedError(const plat::LogCapture& capture, const std::string& message) {
    for (const auto& entry : capture.entries())
        if (entry.level == plat::LogLevel::error && entry.message == message)
            return true;
    return false;
}

TEST(SaverSettingsLinesData, ForcedReadersAddThePrefixAndLogMissingFullKeys) {
    SaverSettingsLinesData data(std::string("Drama_"));
    data.int_values["Drama_addRate"] = 3;
    plat::LogCapture capture;
    EXPECT_EQ(data.fint("addRate"), 3);
    EXPECT_TRUE(capture.entries().empty());
    // The prefix is added even when the key already carries it, so the lookup is for
    // Drama_Drama_addRate, which misses and gives 0.
    EXPECT_EQ(data.fint("Drama_addRate"), 0);
    EXPECT_TRUE(loggedError(capture, "No value for Drama_Drama_addRate in int_values"));
}

TEST(SaverSettingsLinesData, MissingValuesAreNeutralAndLoggedPerDictionary) {
    const SaverSettingsLinesData data(std::string("Saver_"));
    plat::LogCapture capture;
    EXPECT_EQ(data.fdouble("x"), 0.0);
    EXPECT_FALSE(data.fbool("x"));
    // The string reader's neutral value is not empty: it is a visible text naming the full key, so
    // a missing string shows up wherever it is displayed.
    EXPECT_EQ(data.fstring("x"), "no value for Saver_x");
    EXPECT_TRUE(data.fstringArray("x").empty());
    EXPECT_TRUE(data.fintArray("x").empty());
    EXPECT_TRUE(data.fboolArray("x").empty());
    EXPECT_TRUE(data.ffloatArray("x").empty());
    // One miss per reader above, each message naming its own dictionary; the streamed name tells
    // which one failed.
    for (const char* dictionary :
         {"double_values", "bool_values", "string_values", "stringArray_values", "intArray_values",
          "boolArray_values", "floatArray_values"})
        EXPECT_TRUE(loggedError(capture, std::string("No value for Saver_x in ") + dictionary))
            << dictionary;
}

TEST(SaverSettingsLinesData, WithoutPrefixTheKeyIsUsedAsGiven) {
    SaverSettingsLinesData data;
    data.bool_values["Global_flag"] = true;
    data.string_values["Global_text"] = "hello";
    EXPECT_TRUE(data.fbool("Global_flag"));
    EXPECT_EQ(data.fstring("Global_text"), "hello");
}

// The values are stored as doubles in doubleArray_values and converted one by one on reading.
TEST(SaverSettingsLinesData, FloatArrayNarrowsEachDoubleToTheNearestFloat) {
    SaverSettingsLinesData data;
    data.doubleArray_values["k"] = {0.1, 2.0};
    const auto floats = data.ffloatArray("k");
    ASSERT_EQ(floats.size(), 2u);
    EXPECT_EQ(floats[0], 0.1f);
    // 0.1 has no exact binary form, so the float widened back to double is about 0.1000000015 and
    // differs from the stored value; 2.0 survives exactly.
    EXPECT_NE(static_cast<double>(floats[0]), 0.1);
    EXPECT_EQ(floats[1], 2.0f);
}

TEST(SaverSettingsLinesData, CommonValuesIgnoreThePrefix) {
    SaverSettingsLinesData data(std::string("Drama_"));
    // With nothing stored, single values and randomSaverCodes are empty optionals, while the bag
    // codes and brands are plain empty lists.
    EXPECT_FALSE(data.brandName());
    EXPECT_TRUE(data.emojiBagCodes().empty());
    EXPECT_TRUE(data.random_brands().empty());
    EXPECT_FALSE(data.randomSaverCodes());
    data.string_values["Global_brandName"] = "Pixel";
    data.string_values["Global_emojiHeidth"] = "160";
    data.string_values["Global_font"] = "mono";
    data.stringArray_values["Global_emojiBags"] = {"fruit", "animals"};
    data.stringArray_values["Global_emojiActors"] = {"cast"};
    // A stored empty list differs from a missing one: randomSaverCodes then returns an optional
    // that holds an empty vector.
    data.stringArray_values["Global_randomSaverCodes"] = {};
    data.int_values["Global_emojiBagsThickness"] = 4;
    data.int_values["Global_timerIntervalInTicks"] = 600;
    data.int_values["Global_setProgressInterval"] = 60;
    data.int_values["Global_presentationHaltTuration"] = 120;
    data.int_values["Global_movingSpeed"] = 30;
    data.int_values["Global_multipleDisplayMode"] = 2;
    data.int_values["Global_effectChangeInterval"] = 3600;
    EXPECT_EQ(data.brandName(), "Pixel");
    EXPECT_EQ(data.emojiHeidth(), "160");
    EXPECT_EQ(data.fontCode(), "mono");
    EXPECT_EQ(data.emojiBagCodes(), (std::vector<std::string>{"fruit", "animals"}));
    EXPECT_EQ(data.emojiDramaCodes(), (std::vector<std::string>{"cast"}));
    EXPECT_EQ(data.randomSaverCodes(), std::vector<std::string>{});
    EXPECT_EQ(data.emojiBagsThickness(), 4);
    EXPECT_EQ(data.timerIntervalInTicks(), 600);
    EXPECT_EQ(data.setProgressInterval(), 60);
    EXPECT_EQ(data.presentationHaltTuration(), 120);
    EXPECT_EQ(data.movingSpeed(), 30);
    EXPECT_EQ(data.multipleDisplayMode(), 2);
    EXPECT_EQ(data.effectChangeInterval(), 3600);
}

// Zeta before Alpha shows that the brands are not sorted on the way in or out.
TEST(SaverSettingsLinesData, RandomBrandsInStoredOrderAndRemovedByAnAbsentSetting) {
    SaverSettingsLinesData data;
    data.setStringArray("Random_brands", std::vector<std::string>{"Zeta", "Alpha"});
    EXPECT_EQ(data.random_brands(),
              (std::vector<emojis::Brand>{emojis::Brand("Zeta"), emojis::Brand("Alpha")}));
    // Passing no value erases the key itself, which is why the dictionary ends up empty rather
    // than holding an empty list.
    data.setStringArray("Random_brands", std::nullopt);
    EXPECT_TRUE(data.random_brands().empty());
    EXPECT_TRUE(data.stringArray_values.empty());
}

// The setter takes the full key: with prefix P_ the value must still land under Global_brandName
// for brandName to find it.
TEST(SaverSettingsLinesData, SetStringStoresAndAbsentRemoves) {
    SaverSettingsLinesData data(std::string("P_"));
    data.setString("Global_brandName", std::string("A"));
    EXPECT_EQ(data.brandName(), "A");
    data.setString("Global_brandName", std::nullopt);
    EXPECT_FALSE(data.brandName());
}

// The double goes in first but is listed last, so the order of the groups is fixed by the
// description and not by insertion. Groups are separated by a comma and a line break, and empty
// dictionaries are left out.
TEST(SaverSettingsLinesData, DescriptionNamesTheKeysOfNonEmptyDictionariesInOrder) {
    SaverSettingsLinesData data;
    EXPECT_EQ(data.description(), "SaverSettingsLinesData(keys:)");
    data.double_values["d"] = 1;
    data.string_values["s1"] = "a";
    data.string_values["s2"] = "b";
    data.int_values["i"] = 1;
    EXPECT_EQ(data.description(), "SaverSettingsLinesData(keys:string:s1,s2,\nint:i,\ndouble:d)");
}

} // namespace
} // namespace floxwyn
