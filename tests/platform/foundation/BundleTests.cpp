/*
 * Checks how Bundle reads its information list, finds resources, picks localizations, looks up
 * strings and maps a code address back to a bundle folder. The fixture writes a saver bundle into
 * a scratch folder before a BundleTest case runs and fixes the four locale variables, so the
 * answers come from those files rather than from the machine's settings. Cases open the folder
 * through Bundle::forPath and compare with literal values, so a change to the written tree usually
 * needs a matching change in an expectation. The final case does without the fixture and swaps the
 * process-wide main bundle, then puts the default back.
 */
#include "platform/foundation/Bundle.hpp"

#include <dlfcn.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/foundation/ScratchFolder.hpp"
#include "platform/log/Logger.hpp"
#include "support/HostileFiles.hpp"

namespace plat {
namespace {

namespace fs = std::filesystem;
using plat::testing::ScopedEnvironment;
using plat::testing::ScratchFolder;
using Value = PropertyListValue;

// Saver.saver/Contents/{Info.plist, Linux/, Resources/{...}} in a temporary folder.
class BundleTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Six entries, a number that AnswersItsInformationPropertyList checks, so a new key has to
        // change the count there too. Extra holds an array to show that values other than text
        // come through.
        const Value info(Value::Dictionary{
            {"CFBundleIdentifier", Value("org.example.saver")},
            {"CFBundleShortVersionString", Value("2.0")},
            {"CFBundleVersion", Value("61")},
            {"NSPrincipalClass", Value("SaverView")},
            {"CFBundleDevelopmentRegion", Value("en")},
            {"Extra", Value(Value::Array{Value(1)})},
        });
        scratch.write(
            "Saver.saver/Contents/Info.plist",
            PropertyListSerialization::data(info, PropertyListFormat::binary).asStringView());
        // TheBundleOfCodeIsTheFolderAroundItsLibrary copies a library in here, and fs::copy_file
        // does not create missing parent folders.
        fs::create_directories(root() / "Contents" / "Linux");
        scratch.write("Saver.saver/Contents/Resources/default.metallib", "shaders");
        scratch.write("Saver.saver/Contents/Resources/about.html", "<html/>");
        // The two json files exist in the jsons folder alone, so a search without that folder must
        // miss them. The txt file beside them must stay out of a search by extension.
        scratch.write("Saver.saver/Contents/Resources/jsons/bags.json", "{}");
        scratch.write("Saver.saver/Contents/Resources/jsons/dramas.json", "{}");
        scratch.write("Saver.saver/Contents/Resources/jsons/notes.txt", "");
        // SaverSettings_Close is in the English table and not in the German one, which lets
        // LocalizedStrings see the fallback to the development localization.
        scratch.write("Saver.saver/Contents/Resources/en.lproj/Localizable.strings",
                      "/* English */\n\"SaverName_rain\" = \"Emoji Rain\";\n"
                      "\"SaverSettings_Close\" = \"Close\";\n");
        scratch.write("Saver.saver/Contents/Resources/en.lproj/Credits.txt", "en");
        scratch.write("Saver.saver/Contents/Resources/de.lproj/Localizable.strings",
                      "\"SaverName_rain\" = \"Emoji-Regen\";\n");
        scratch.write("Saver.saver/Contents/Resources/de.lproj/Credits.txt", "de");
        // This table exists in German alone, so whether its key is found shows which language
        // folders were searched.
        scratch.write("Saver.saver/Contents/Resources/de.lproj/Other.strings",
                      "\"k\" = \"aus Other\";");
        scratch.write("Saver.saver/Contents/Resources/Localizable.strings",
                      "\"unlocalized\" = \"everywhere\";");
    }

    // The temporary folder may be reached through a symbolic link, so expectations on paths
    // compare with fs::canonical of this and not with the path as it stands.
    fs::path root() const { return scratch.path() / "Saver.saver"; }
    std::shared_ptr<Bundle> bundle() const { return Bundle::forPath(root()); }

    // Members are built before SetUp runs, so the folder and the environment are ready when the
    // files are written. LC_ALL and LC_MESSAGES take precedence over LANG and LANGUAGE over the
    // language it names, so all three are cleared for LANG to decide.
    ScratchFolder scratch;
    ScopedEnvironment language{"LANGUAGE", std::nullopt};
    ScopedEnvironment all{"LC_ALL", std::nullopt};
    ScopedEnvironment messages{"LC_MESSAGES", std::nullopt};
    ScopedEnvironment lang{"LANG", "C.UTF-8"};
};

TEST_F(BundleTest, AnswersItsInformationPropertyList) {
    auto b = bundle();
    ASSERT_TRUE(b);
    EXPECT_EQ(b->bundleIdentifier(), "org.example.saver");
    EXPECT_EQ(b->object("CFBundleShortVersionString"), Value("2.0"));
    EXPECT_EQ(b->object("CFBundleVersion"), Value("61"));
    EXPECT_EQ(b->object("NSPrincipalClass"), Value("SaverView"));
    EXPECT_EQ(b->object("Extra"), Value(Value::Array{Value(1)}));
    EXPECT_FALSE(b->object("Missing"));
    EXPECT_EQ(b->infoDictionary().size(), 6u);
    EXPECT_EQ(b->bundlePath(), fs::canonical(root()).string());
    EXPECT_EQ(b->bundleURL().path(), fs::canonical(root()).string());
    EXPECT_TRUE(b->bundleURL().hasDirectoryPath());
    // Comparing shared pointers compares addresses: another spelling of the same folder must give
    // the very same object, not an equal one.
    EXPECT_EQ(Bundle::forPath(root() / "Contents" / ".."), b);
    EXPECT_EQ(Bundle::withIdentifier("org.example.saver"), b);
    EXPECT_EQ(Bundle::withIdentifier("org.example.nobody"), nullptr);
    // A folder that does not exist gives null, while an existing folder with a damaged list still
    // gives a bundle, as DamagedFilesAreLoggedAndGiveNothing shows.
    EXPECT_EQ(Bundle::forPath(scratch.path() / "Missing.saver"), nullptr);
}

TEST_F(BundleTest, FindsResources) {
    auto b = bundle();
    const fs::path resources = fs::canonical(root() / "Contents" / "Resources");
    EXPECT_EQ(b->resourceURL()->path(), resources.string());
    EXPECT_EQ(b->url("default", "metallib")->path(), (resources / "default.metallib").string());
    EXPECT_EQ(b->url("about.html")->path(), (resources / "about.html").string());
    // The extension may be given with its dot: ".json" here and "metallib" above are both
    // accepted.
    EXPECT_EQ(b->url("bags", ".json", "jsons")->path(), (resources / "jsons/bags.json").string());
    EXPECT_EQ(b->url("", "json", "jsons")->path(), (resources / "jsons/bags.json").string());
    // Without a subfolder the search does not descend: bags.json lies in jsons and is not found
    // from the top.
    EXPECT_FALSE(b->url("bags", "json"));
    EXPECT_FALSE(b->url("nothing", "here"));
    // A resource may be a folder as well as a file. LocalizedStrings relies on this to open
    // de.lproj.
    EXPECT_EQ(b->path("en", "lproj"), (resources / "en.lproj").string());
    // Localized resources come from the preferred localization's folder.
    EXPECT_EQ(b->url("Credits", "txt")->path(), (resources / "en.lproj/Credits.txt").string());

    std::vector<std::string> names;
    for (const URL& url : b->urls("json", "jsons"))
        names.push_back(url.lastPathComponent());
    // The comparison includes the order, so the names must come back sorted and without notes.txt.
    EXPECT_EQ(names, (std::vector<std::string>{"bags.json", "dramas.json"}));
    EXPECT_TRUE(b->urls("json").empty());
}

TEST_F(BundleTest, LocalizationsFollowTheUserLanguages) {
    auto b = bundle();
    EXPECT_EQ(b->localizations(), (std::vector<std::string>{"de", "en"}));
    EXPECT_EQ(b->developmentLocalization(), "en");
    // A null languageList means that LANGUAGE is unset for the row.
    struct Case {
        const char* languageList;
        const char* lang;
        std::vector<std::string> preferred;
    };
    // In the third row fr has no folder and is passed over, which leaves de and en in the user's
    // order. In the fourth nothing matches, so the development localization en is the answer.
    const Case cases[] = {
        {nullptr, "C.UTF-8", {"en"}},
        {nullptr, "de_DE.UTF-8", {"de"}},
        {"fr:de:en", "fr_FR.UTF-8", {"de", "en"}},
        {"fr", "fr_FR.UTF-8", {"en"}},
        {"de", "C", {"en"}}, // LANGUAGE is ignored in the C locale
    };
    // The same bundle object serves all rows while the environment changes under it, so a
    // preferred list kept from an earlier row would fail here.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lang);
        ScopedEnvironment list(
            "LANGUAGE", c.languageList ? std::optional<std::string>(c.languageList) : std::nullopt);
        ScopedEnvironment locale("LANG", c.lang);
        EXPECT_EQ(b->preferredLocalizations(), c.preferred);
    }
}

TEST_F(BundleTest, LocalizedStrings) {
    auto b = bundle();
    EXPECT_EQ(b->localizedString("SaverName_rain"), "Emoji Rain");
    EXPECT_EQ(b->localizedString("unlocalized"), "everywhere");
    // A key found in no table gives the supplied fallback, or the key itself when no fallback is
    // passed.
    EXPECT_EQ(b->localizedString("missing", "fallback"), "fallback");
    EXPECT_EQ(b->localizedString("missing"), "missing");
    {
        ScopedEnvironment locale("LANG", "de_DE.UTF-8");
        EXPECT_EQ(b->localizedString("SaverName_rain"), "Emoji-Regen");
        // Missing in German, found in the development localization.
        EXPECT_EQ(b->localizedString("SaverSettings_Close"), "Close");
        EXPECT_EQ(b->localizedString("k", "", "Other"), "aus Other");
    }
    // The inner scope has ended and LANG is C.UTF-8 again. English has no Other table, and the
    // German one must not be used in its place.
    EXPECT_EQ(b->localizedString("k", "", "Other"), "k");

    // A language folder opened as a bundle of its own.
    auto german = Bundle::forPath(*b->path("de", "lproj"));
    ASSERT_TRUE(german);
    // This folder has no Contents or Resources inside, so the table is read straight from the top
    // of the bundle.
    EXPECT_EQ(german->localizedString("SaverName_rain", "x", ""), "Emoji-Regen");
    // Opened by itself the folder has no information list and no English neighbour to fall back
    // on, so the key that gave "Close" above now gives the fallback.
    EXPECT_EQ(german->localizedString("SaverSettings_Close", "$$$"), "$$$");
    EXPECT_FALSE(german->bundleIdentifier());
}

TEST_F(BundleTest, DamagedFilesAreLoggedAndGiveNothing) {
    // Three kinds of damage: an XML list that is cut off, a strings entry without its closing
    // semicolon, and an XML strings table that never ends.
    scratch.write("Broken.bundle/Contents/Info.plist", "<plist><dict>");
    scratch.write("Broken.bundle/Contents/Resources/Localizable.strings", "\"a\" = \"b\"");
    scratch.write("Broken.bundle/Contents/Resources/Table.strings",
                  "<?xml version=\"1.0\"?><plist><dict><key>a</key>");
    // The capture has to start before the bundle is opened, or an error logged while opening would
    // escape the count.
    LogCapture capture;
    auto broken = Bundle::forPath(scratch.path() / "Broken.bundle");
    ASSERT_TRUE(broken);
    EXPECT_TRUE(broken->infoDictionary().empty());
    EXPECT_EQ(broken->localizedString("a"), "a");
    EXPECT_EQ(broken->localizedString("a", "", "Table"), "a");
    // One error for each of the three damaged files; neither lookup may add a second line for a
    // file already reported.
    EXPECT_EQ(capture.entries().size(), 3u);
    for (const auto& entry : capture.entries())
        EXPECT_EQ(entry.level, LogLevel::error);
}

// An information list and a strings table that are no small regular files: each refused at
// once with one error line naming it and the reason, the bundle read as without them.
TEST_F(BundleTest, HostileInformationAndStringsFilesAreNamedAndGiveNothing) {
    using floxwyn::testing::AsUnprivilegedUser;
    using floxwyn::testing::HostileKind;
    // The number gives each kind a folder of its own. forPath answers the same folder with the
    // same object, so a shared name could bring back the bundle of an earlier row.
    int row = 0;
    for (const auto& hostile : floxwyn::testing::hostileFiles()) {
        const fs::path folder = scratch.path() / ("Hostile" + std::to_string(++row) + ".bundle");
        const fs::path info = folder / "Contents" / "Info.plist";
        const fs::path strings = folder / "Contents" / "Resources" / "Localizable.strings";
        // The limits come from Bundle's own constants, one for each reader, so the rows follow if
        // either limit changes.
        floxwyn::testing::makeHostileFile(hostile.kind, info, Bundle::maximumInfoFileSize);
        floxwyn::testing::makeHostileFile(hostile.kind, strings, Bundle::maximumStringsFileSize);
        AsUnprivilegedUser::openFolders(scratch.path(), info.parent_path());
        AsUnprivilegedUser::openFolders(scratch.path(), strings.parent_path());
        LogCapture capture;
        {
            // Permission bits do not stop root from reading a file, so the unreadable kind needs
            // the rights dropped to fail at all. The scope ends before the messages are examined.
            AsUnprivilegedUser unprivileged(hostile.kind == HostileKind::unreadable);
            auto bundle = Bundle::forPath(folder);
            ASSERT_TRUE(bundle) << hostile.name;
            EXPECT_TRUE(bundle->infoDictionary().empty()) << hostile.name;
            EXPECT_EQ(bundle->localizedString("a", "fallback"), "fallback") << hostile.name;
            // The lookup is repeated on purpose: the refused table must not be reported again, and
            // the count of two messages below would show it.
            EXPECT_EQ(bundle->localizedString("a", "fallback"), "fallback") << hostile.name;
        }
        const auto messages = capture.messages();
        // An assertion, not an expectation, because the loop below indexes both messages. Their
        // order is fixed too: the information list comes before the strings table.
        ASSERT_EQ(messages.size(), 2u)
            << hostile.name << ": " << ::testing::PrintToString(messages);
        for (const auto& [message, file] : {std::pair{messages[0], info}, {messages[1], strings}}) {
            EXPECT_NE(message.find(file.string()), std::string::npos) << message;
            EXPECT_NE(message.find(hostile.reason), std::string::npos) << message;
        }
    }
}

TEST_F(BundleTest, StringsTablesMayBePropertyLists) {
    scratch.write("Saver.saver/Contents/Resources/en.lproj/Compiled.strings",
                  PropertyListSerialization::data(
                      Value(Value::Dictionary{{"key", Value("from plist")}, {"n", Value(1)}}),
                      PropertyListFormat::binary)
                      .asStringView());
    EXPECT_EQ(bundle()->localizedString("key", "", "Compiled"), "from plist");
    // The value of n is a number, so it does not count as a string and the key comes back as if it
    // were missing.
    EXPECT_EQ(bundle()->localizedString("n", "", "Compiled"), "n");
}

TEST_F(BundleTest, TheBundleOfCodeIsTheFolderAroundItsLibrary) {
    // A copy of a shared library placed in the bundle and loaded from there: libxxhash, which
    // the foundation library links and which needs nothing but the C library.
    void* loaded = ::dlsym(RTLD_DEFAULT, "XXH3_64bits");
    ASSERT_TRUE(loaded);
    Dl_info info{};
    // Unlike many C calls, dladdr returns zero on failure.
    ASSERT_NE(::dladdr(loaded, &info), 0);
    const fs::path library = root() / "Contents" / "Linux" / "libsaver.so";
    fs::copy_file(info.dli_fname, library);
    // The copy is a different file from the library already loaded, so the loader maps it
    // separately. RTLD_LOCAL keeps its symbols from serving other libraries.
    void* handle = ::dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_TRUE(handle) << ::dlerror();
    // Looking the name up through the handle gives the address inside the copy; RTLD_DEFAULT above
    // gave the one in the original, which lies outside the bundle.
    void* code = ::dlsym(handle, "XXH3_64bits");
    ASSERT_TRUE(code);
    // The search has to climb from Contents/Linux to Saver.saver, not stop at the folder that
    // holds the library.
    EXPECT_EQ(Bundle::forCode(code), bundle());
    EXPECT_NE(Bundle::withIdentifier("org.example.saver"), nullptr);
    ::dlclose(handle);

    // Code of the test program itself belongs to the main bundle.
    static int marker = 0;
    // The variable is static so that its address lies in the program's image; a local one would be
    // on the stack and belong to no loaded file.
    EXPECT_EQ(Bundle::forCode(&marker), Bundle::main());
}

TEST(MainBundle, IsTheProgramFolderUnlessTheHostSetsOne) {
    // The main bundle is shared by the whole process, so the test first drops whatever an earlier
    // one may have set.
    Bundle::setMain(nullptr);
    auto main = Bundle::main();
    ASSERT_TRUE(main);
    // On Linux this link names the running program's file with its full path.
    const fs::path executable = fs::read_symlink("/proc/self/exe");
    EXPECT_EQ(main->bundlePath(), executable.parent_path().string());
    // The folder of the test program needs no Info.plist to count as the main bundle; placing one
    // there would break these two checks.
    EXPECT_TRUE(main->infoDictionary().empty());
    EXPECT_FALSE(main->bundleIdentifier());
    EXPECT_EQ(Bundle::main(), main);

    ScratchFolder scratch;
    scratch.write("Host.app/Contents/Info.plist",
                  PropertyListSerialization::data(
                      Value(Value::Dictionary{{"CFBundleIdentifier", Value("org.example.host")}}),
                      PropertyListFormat::xml)
                      .asStringView());
    auto host = Bundle::forPath(scratch.path() / "Host.app");
    Bundle::setMain(host);
    EXPECT_EQ(Bundle::main(), host);
    EXPECT_EQ(Bundle::withIdentifier("org.example.host"), host);
    // Null brings back the program folder, as the same object as before, and leaves later tests
    // with the default.
    Bundle::setMain(nullptr);
    EXPECT_EQ(Bundle::main(), main);
}

} // namespace
} // namespace plat
