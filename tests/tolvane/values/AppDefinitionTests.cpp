/*
 * Checks how an app's name, version, build number and date are taken from an information
 * dictionary and joined into its welcome and title strings. The first tests pass dictionaries
 * built in memory; the fixture tests write a real Info.plist to disk, install that bundle as the
 * main one and go through fromBundle. The main bundle is state shared by the whole process, so the
 * fixture sets it in install and clears it in TearDown. Version and build are required and stop
 * the process when malformed, while the date is optional.
 */
#include "tolvane/values/AppDefinition.hpp"

#include "platform/foundation/Bundle.hpp"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

plat::PropertyListValue::Dictionary
info(std::initializer_list<std::pair<const std::string, plat::PropertyListValue>> entries) {
    return plat::PropertyListValue::Dictionary(entries);
}

TEST(AppDefinition, FromAnInformationDictionary) {
    const auto demo = tz::AppDefinition::fromInfoDictionary(
        "Demo", std::nullopt,
        info({{"CFBundleShortVersionString", "1.2"}, {"CFBundleVersion", "34"}}));
    EXPECT_EQ(demo.welcomeString(), "Demo V1.2 (Build 34 @ <no date>)");
    EXPECT_EQ(demo.titleString(), "Demo V1.2 (Build 34)");

    // The date is chosen in order: the argument, then a TZBuildDate string, then "<no date>". A
    // stored date of another type, like the integer 5 below, is passed over and does not stop the
    // process.
    const auto dated = info({{"CFBundleShortVersionString", "2.0"},
                             {"CFBundleVersion", "7"},
                             {"TZBuildDate", "2024-05-01"}});
    EXPECT_EQ(tz::AppDefinition::fromInfoDictionary("X", std::nullopt, dated).date, "2024-05-01");
    EXPECT_EQ(tz::AppDefinition::fromInfoDictionary("X", "today", dated).date, "today");
    const auto oddDate = info({{"CFBundleShortVersionString", "2.0"},
                               {"CFBundleVersion", "7"},
                               {"TZBuildDate", std::int64_t{5}}});
    EXPECT_EQ(tz::AppDefinition::fromInfoDictionary("X", std::nullopt, oddDate).date, "<no date>");
}

TEST(AppDefinition, MalformedVersionsStop) {
    using Dict = plat::PropertyListValue::Dictionary;
    // Each dictionary is paired with a piece of the message that must appear when the process
    // stops. Both entries must be strings, even where an integer would hold the same number, and
    // the build must consist of decimal digits alone: "3.1", " 3" and "" each fail.
    const std::vector<std::pair<Dict, const char*>> cases{
        {info({{"CFBundleVersion", "3"}}), "CFBundleShortVersionString"},
        {info({{"CFBundleShortVersionString", std::int64_t{1}}, {"CFBundleVersion", "3"}}),
         "CFBundleShortVersionString"},
        {info({{"CFBundleShortVersionString", "1.0"}}), "CFBundleVersion"},
        {info({{"CFBundleShortVersionString", "1.0"}, {"CFBundleVersion", ""}}), "empty"},
        {info({{"CFBundleShortVersionString", "1.0"}, {"CFBundleVersion", std::int64_t{3}}}),
         "CFBundleVersion"},
        {info({{"CFBundleShortVersionString", "1.0"}, {"CFBundleVersion", "3.1"}}),
         "not a decimal integer"},
        {info({{"CFBundleShortVersionString", "1.0"}, {"CFBundleVersion", " 3"}}),
         "not a decimal integer"},
    };
    for (const auto& [dictionary, message] : cases)
        EXPECT_DEATH(tz::AppDefinition::fromInfoDictionary("Demo", std::nullopt, dictionary),
                     message);
}

// A bundle folder Name.app/Contents/Info.plist in a temporary directory, installed as the
// main bundle for the test.
class TestBundle : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the chosen name over the X characters, so the pattern has to be a
        // writable array and root_ is set after the call.
        char pattern[] = "/tmp/floxwyn-appdefinition-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        root_ = pattern;
    }
    // The main bundle is cleared before its folder is deleted, so no later test finds one whose
    // files are gone.
    void TearDown() override {
        plat::Bundle::setMain(nullptr);
        std::filesystem::remove_all(root_);
    }

    // Writes a property list whose dictionary holds the given entries, then makes the bundle at
    // that path the main one. It must run before fromBundle is called.
    void install(const std::string& name, const std::string& entries) {
        const auto contents = root_ / name / "Contents";
        std::filesystem::create_directories(contents);
        // The stream is a temporary, so it is flushed and closed at the end of this statement. The
        // file is therefore complete before forPath looks at the folder below.
        std::ofstream(contents / "Info.plist")
            << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
               "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
               "<plist version=\"1.0\"><dict>"
            << entries << "</dict></plist>\n";
        auto bundle = plat::Bundle::forPath(root_ / name);
        ASSERT_NE(bundle, nullptr);
        plat::Bundle::setMain(bundle);
    }

    // Temporary folder that belongs to one test: created in SetUp, removed with its contents in
    // TearDown.
    std::filesystem::path root_;
};

TEST_F(TestBundle, ReadsTheMainBundlesVersions) {
    install("Demo.app", "<key>CFBundleShortVersionString</key><string>1.2</string>"
                        "<key>CFBundleVersion</key><string>34</string>");
    const auto demo = tz::AppDefinition::fromBundle("Demo");
    EXPECT_EQ(demo.welcomeString(), "Demo V1.2 (Build 34 @ <no date>)");
    EXPECT_EQ(demo.titleString(), "Demo V1.2 (Build 34)");
}

TEST_F(TestBundle, AGivenDateWinsOverTheStoredOne) {
    install("Dated.app", "<key>CFBundleShortVersionString</key><string>3.0</string>"
                         "<key>CFBundleVersion</key><string>5</string>"
                         "<key>TZBuildDate</key><string>2024-01-02</string>");
    EXPECT_EQ(tz::AppDefinition::fromBundle("D").date, "2024-01-02");
    // The same bundle is read twice: without an argument the stored date is used, and with "now"
    // the argument takes its place.
    EXPECT_EQ(tz::AppDefinition::fromBundle("D", "now").welcomeString(), "D V3.0 (Build 5 @ now)");
}

TEST_F(TestBundle, AMissingBuildStops) {
    install("Broken.app", "<key>CFBundleShortVersionString</key><string>3.0</string>");
    // The stop happens in a child process, so this test carries on and TearDown still removes the
    // folder.
    EXPECT_DEATH(tz::AppDefinition::fromBundle("B"), "CFBundleVersion");
}

} // namespace
