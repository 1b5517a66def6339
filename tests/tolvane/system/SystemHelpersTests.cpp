/*
 * Checks environment switches, bundle entries, console and log markers, file URLs and folder
 * descriptions against real files and variables. The fixtures build a temporary folder first and
 * then point variables such as HOME into it, so paths resolve below that folder for the length of
 * one test. Printed text is captured and compared, often by its beginning alone where the rest
 * depends on the system. Calls that end the process are run as death tests, whose expected text is
 * a regular expression.
 */
#include "tolvane/system/BundleTolvane.hpp"
#include "tolvane/system/ErrorTypes.hpp"
#include "tolvane/system/Pascription.hpp"
#include "tolvane/system/ProcessInfoTolvane.hpp"
#include "tolvane/system/TolvaneCoding.hpp"
#include "tolvane/system/URLTolvane.hpp"

#include "platform/foundation/PropertyList.hpp"
#include "platform/foundation/ScratchFolder.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace {

using namespace tz;
using plat::PropertyListValue;
using plat::URL;
using plat::testing::ScopedEnvironment;
using plat::testing::ScratchFolder;
namespace fs = std::filesystem;

TEST(EnvironmentSwitches, CaseInsensitiveBooleans) {
    struct Case {
        std::optional<std::string> value;
        std::optional<bool> expected;
    };
    // Case does not matter, but the whole word must match: a leading space, an empty value or an
    // unlisted word such as off gives no answer rather than false.
    const std::vector<Case> cases{
        {"Yes", true},         {"TRUE", true},
        {"1", true},           {"Enabled", true},
        {"enable", true},      {"no", false},
        {"0", false},          {"DISABLE", false},
        {"disabled", false},   {"False", false},
        {"off", std::nullopt}, {" yes", std::nullopt},
        {"", std::nullopt},    {std::nullopt, std::nullopt},
    };
    // Taken before the loop sets the variable, so the lookups must see the environment as it is at
    // the time of the call.
    const auto& info = plat::ProcessInfo::processInfo();
    for (const auto& c : cases) {
        // Holds for one round of the loop; the empty optional in the last row stands for an unset
        // variable.
        ScopedEnvironment variable("FLOXWYNENV_DISKCACHE", c.value);
        EXPECT_EQ(environmentCaseInsensitive_bool(info, "floxwynenv_diskcache"), c.expected)
            << c.value.value_or("<unset>");
        EXPECT_EQ(environmentCaseInsensitive(info, "FloxwynEnv_DiskCache"), c.value);
    }
}

TEST(EnvironmentSwitches, DevelopFlagsAreExact) {
    // Here only the exact text true switches the flag on, and the name must match in case too,
    // unlike the lookups of the test above.
    for (const auto& [value, expected] : std::vector<std::pair<std::string, bool>>{
             {"true", true}, {"TRUE", false}, {"1", false}, {"yes", false}}) {
        ScopedEnvironment variable("TZ_TEST_FLAG", value);
        EXPECT_EQ(developFlag("TZ_TEST_FLAG"), expected) << value;
        EXPECT_FALSE(developFlag("tz_test_flag"));
        EXPECT_EQ(developString("TZ_TEST_FLAG"), value);
    }
    // Removed for the length of the test, so that the answer does not depend on the environment
    // the tests were started from.
    ScopedEnvironment sandbox("APP_SANDBOX_CONTAINER_ID", std::nullopt);
    EXPECT_FALSE(isSandboxed(plat::ProcessInfo::processInfo()));
    ScopedEnvironment simulator("SIMULATOR_HOST_HOME", std::nullopt);
    EXPECT_DEATH(develop_SIMULATOR_HOST_HOME(),
                 "You are not allowed to call develop_SIMULATOR_HOST_HOME\\(\\) on a device\\.");
    // The URL form stops with the message of the plain one, so both share one text to keep in
    // step.
    EXPECT_DEATH(develop_SIMULATOR_HOST_HOME_URL(),
                 "You are not allowed to call develop_SIMULATOR_HOST_HOME\\(\\) on a device\\.");
}

// Writes small bundles with a chosen Info.plist into a temporary folder and opens them, so that
// each test decides exactly which entries exist and of what type they are.
class BundleInfoTest : public ::testing::Test {
protected:
    std::shared_ptr<plat::Bundle> bundleWith(const PropertyListValue::Dictionary& info) {
        // The counter gives B0.bundle, B1.bundle and so on, so several bundles of one test can
        // stand side by side without overwriting each other's Info.plist.
        const std::string name = "B" + std::to_string(counter++) + ".bundle";
        scratch.write(name + "/Contents/Info.plist",
                      plat::PropertyListSerialization::data(PropertyListValue(info),
                                                            plat::PropertyListFormat::xml)
                          .asStringView());
        fs::create_directories(scratch.path() / name / "Contents/Resources");
        return plat::Bundle::forPath(scratch.path() / name);
    }
    ScratchFolder scratch;
    int counter = 0;
};

TEST_F(BundleInfoTest, VersionAndBuild) {
    // The text is read as a decimal number with an optional sign: 0052 is 52, not the 42 that
    // octal reading would give.
    const std::vector<std::pair<std::string, std::int64_t>> builds{
        {"0052", 52}, {"+7", 7}, {"61", 61}, {"-3", -3}};
    for (const auto& [text, number] : builds) {
        const auto bundle = bundleWith({{"CFBundleShortVersionString", PropertyListValue("2.0")},
                                        {"CFBundleVersion", PropertyListValue(text)}});
        EXPECT_EQ(cfBundleVersion(*bundle), number) << text;
    }
    const auto bundle = bundleWith({{"CFBundleShortVersionString", PropertyListValue("2.0")},
                                    {"CFBundleVersion", PropertyListValue("61")},
                                    {"TZBuildDate", PropertyListValue("2024-05-01")}});
    EXPECT_EQ(cfBundleShortVersionString(*bundle), "2.0");
    EXPECT_EQ(cfBundleShortVersionStringAndBundleVersionString(*bundle), "2.0 (Build 61)");
    EXPECT_EQ(tzBuildDate(*bundle), "2024-05-01");
    // No x.png was written into the bundle; the URL is formed from the name without asking for the
    // file.
    EXPECT_EQ(urlForResource(*bundle, "x.png")->lastPathComponent(), "x.png");
    // A build date of the wrong type reads as absent, whereas the version entries below end the
    // process in that case.
    EXPECT_EQ(tzBuildDate(*bundleWith({{"TZBuildDate", PropertyListValue(5)}})), std::nullopt);
}

TEST_F(BundleInfoTest, MalformedEntriesStopTheProgram) {
    // The whole text has to be an integer, so a dot, a trailing letter, a leading space or an
    // empty text is refused. The last value is the number 61 itself: it is refused for its type,
    // since the entry must be a string.
    for (const auto& bad : std::vector<PropertyListValue>{
             PropertyListValue("1.2"), PropertyListValue(""), PropertyListValue("12a"),
             PropertyListValue(" 12"), PropertyListValue(61)}) {
        const auto bundle = bundleWith({{"CFBundleVersion", bad}});
        EXPECT_DEATH(cfBundleVersion(*bundle), "CFBundleVersion");
    }
    const auto empty = bundleWith({});
    EXPECT_DEATH(cfBundleVersion(*empty), "has no CFBundleVersion");
    EXPECT_DEATH(cfBundleShortVersionString(*empty), "has no CFBundleShortVersionString");
    // The entry exists but is a number, which gives a message of its own, apart from the one for a
    // missing entry.
    const auto number = bundleWith({{"CFBundleShortVersionString", PropertyListValue(2)}});
    EXPECT_DEATH(cfBundleShortVersionString(*number), "is not a string");
}

TEST(TolvaneCodingTest, PrintsItsMarkers) {
    ::testing::internal::CaptureStdout();
    TolvaneCoding::importantLog("disk full");
    // An absent text is printed as <n/a>, so the marker line appears in either case.
    TolvaneCoding::notYetImplemented(std::nullopt);
    TolvaneCoding::notYetImplemented(std::string("x"));
    TolvaneCoding::logLife(std::string("v"));
    // The switch is shared by the whole process. It has to be set back to true below, or logLife
    // would stay silent for later tests too.
    TolvaneCoding::lifeLoggingIsEnabled = false;
    TolvaneCoding::logLife(std::string("hidden"));
    TolvaneCoding::lifeLoggingIsEnabled = true;
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "📛 IMPORTANT!! 📛 = disk full\n📛👨💻 NOT YET IMPLEMENTED (<n/a>)\n"
              "📛👨💻 NOT YET IMPLEMENTED (x)\n💃🏼 💃🏼 v init\n");
    EXPECT_DEATH(TolvaneCoding::unexpectedCodeReached("bad state"),
                 "Unexpected Code Reached: bad state");
}

TEST(TolvaneCodingTest, TzwarnLogsOnlyEmptyOptionals) {
    plat::LogCapture capture;
    const std::optional<int> some = 3;
    EXPECT_EQ(tzwarn(some, "unused"), some);
    EXPECT_TRUE(capture.entries().empty());
    // The message can be a callable as well as a plain string. The optional is empty, so this call
    // logs, while the one above with a value leaves no entry.
    tzwarn(std::optional<int>(), [] { return std::string("no value"); });
    ASSERT_EQ(capture.entries().size(), 1u);
    EXPECT_EQ(capture.entries()[0].category, "coding");
    // rfind with position 0 tries the very start alone, so this is a prefix test; whatever follows
    // "in " is left open.
    EXPECT_EQ(capture.entries()[0].message.rfind("Optional.forced: no value in ", 0), 0u);
}

// Makes a temporary folder the home folder. The order of the members matters: home is initialised
// from scratch.path(), and on destruction the variable is put back before the folder object goes.
class FileUrlTest : public ::testing::Test {
protected:
    ScratchFolder scratch;
    ScopedEnvironment home{"HOME", scratch.path().string()};
};

TEST_F(FileUrlTest, TildePaths) {
    EXPECT_EQ(urlFromFu("~").path(), scratch.path().string());
    EXPECT_EQ(urlFromFu("~/Pictures").path(), scratch.path().string() + "/Pictures");
    // Without a slash after it the tilde is part of an ordinary name, which is then taken relative
    // to the current folder.
    EXPECT_EQ(urlFromFu("~Pictures").path(), fs::current_path().string() + "/~Pictures");
    // A tilde is replaced at the start of the text alone.
    EXPECT_EQ(urlFromFu("/a/~/b").path(), "/a/~/b");
    EXPECT_TRUE(urlFromFu("~/x", true).hasDirectoryPath());
    EXPECT_EQ(makeFileUrl("/tmp/x").path(), "/tmp/x");
}

TEST_F(FileUrlTest, EditingPaths) {
    const URL folder = URL::fileURLWithPath("/base", true);
    EXPECT_EQ(appendingPathComponents(folder, {"a", "b", "c.txt"}).path(), "/base/a/b/c.txt");
    // With no components the URL comes back equal, its folder mark included.
    EXPECT_EQ(appendingPathComponents(folder, std::vector<std::string>{}), folder);
    EXPECT_EQ(replacingPathExtension(URL::fileURLWithPath("/d/x.jpeg", false), "png").path(),
              "/d/x.png");
    // Without an extension to replace, the new one is added.
    EXPECT_EQ(replacingPathExtension(URL::fileURLWithPath("/d/x", false), "png").path(),
              "/d/x.png");
    EXPECT_EQ(replacingLastPathComponent(URL::fileURLWithPath("/d/x", false), "y").path(), "/d/y");
    // The slash of the root is the whole path, so it must survive.
    EXPECT_EQ(removingEndingSlash(URL::fileURLWithPath("/", true)).path(), "/");
    for (const auto& [name, image] : std::vector<std::pair<std::string, bool>>{
             {"a.JPG", true}, {"a.jpeg", true}, {"a.png", true}, {"a.gif", false}, {"a", false}})
        EXPECT_EQ(isImageUrl(URL::fileURLWithPath("/d/" + name, false)), image) << name;
    EXPECT_DEATH(urlFromStringForced("not a url"), "Cannot create URL from: \"not a url\"");
}

TEST_F(FileUrlTest, RelativePathsCompareWholeComponents) {
    struct Case {
        std::string path, base;
        std::optional<std::string> expected;
    };
    // A base matches by whole components: /a/bc/d begins with the text /a/b, yet bc is another
    // folder, so there is no relative path. Equal paths give an empty string, which is not the
    // same as no result. The root as base has to work although its path already ends in a slash.
    const std::vector<Case> cases{
        {"/a/b/c", "/a/b", "c"},           {"/a/b", "/a/b", ""},        {"/x", "/a", std::nullopt},
        {"/a/bc/d", "/a/b", std::nullopt}, {"/a/b/c/d", "/a", "b/c/d"}, {"/a", "/", "a"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(
            pathRelativeTo(URL::fileURLWithPath(c.path, false), URL::fileURLWithPath(c.base, true)),
            c.expected)
            << c.path << " below " << c.base;
}

TEST_F(FileUrlTest, FoldersMadeOnDemandAndCanonicalPaths) {
    const URL nested = URL::fileURLWithPath(scratch.path().string() + "/a/b/c", true);
    EXPECT_EQ(ensureExistence(nested), nested);
    EXPECT_TRUE(fs::is_directory(nested.path()));
    // Here the last component is a file name: its folder p/q is made, the file itself is not.
    const URL file = URL::fileURLWithPath(scratch.path().string() + "/p/q/file.txt", false);
    EXPECT_EQ(ensureExistenceOfDir(file), file);
    EXPECT_TRUE(fs::is_directory(scratch.path() / "p/q"));
    EXPECT_FALSE(fs::exists(scratch.path() / "p/q/file.txt"));

    // link/b must come back as a/b, with the symbolic link resolved. The folder b exists because
    // ensureExistence made a/b/c above.
    fs::create_symlink(scratch.path() / "a", scratch.path() / "link");
    EXPECT_EQ(
        caseCorrectedAndAbsolute(URL::fileURLWithPath((scratch.path() / "link/b").string())).path(),
        (scratch.path() / "a/b").string());
    try {
        caseCorrectedAndAbsolute(URL::fileURLWithPath((scratch.path() / "none").string(), false));
        // Without this line a call that returns normally would pass unnoticed.
        ADD_FAILURE() << "no error";
    } catch (const SimpleError& error) {
        // Compares the beginning alone; the error's own description after "FileError." is left
        // open.
        EXPECT_EQ(error.message().rfind(
                      "Cannot access \"" + (scratch.path() / "none").string() + "\" FileError.", 0),
                  0u)
            << error.message();
    }

    ::testing::internal::CaptureStdout();
    // Both calls fall into one capture. The existing folder prints nothing, so the whole output
    // must be the single line about the missing path.
    EXPECT_EQ(addIsExcludedFromBackupResourceValue(nested), nested);
    EXPECT_EQ(addIsExcludedFromBackupResourceValue(
                  URL::fileURLWithPath((scratch.path() / "none").string(), false)),
              std::nullopt);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "📮📮📮 Error " + (scratch.path() / "none").string() +
                  " cannot be excluded, because it does not exist.\n");

    // A file where a folder should be: reported, and the URL comes back.
    scratch.write("blocker", "x");
    ::testing::internal::CaptureStdout();
    // The parent of sub is a regular file, so the folder cannot be made on any system.
    const URL blocked = URL::fileURLWithPath((scratch.path() / "blocker/sub").string(), true);
    EXPECT_EQ(ensureExistence(blocked), blocked);
    EXPECT_EQ(::testing::internal::GetCapturedStdout().rfind(
                  "📛 IMPORTANT!! 📛 = Couldn't create dir " + blocked.path() + ": ", 0),
              0u);
}

TEST_F(FileUrlTest, SortingAndBrowserAddresses) {
    std::vector<URL> urls{URL::fileURLWithPath("/z/b", false), URL::fileURLWithPath("/y/A", false),
                          URL::fileURLWithPath("/x/a", false)};
    // Case is not compared by character code, which would put A (65) before a (97): the expected
    // order is a, A, b.
    std::sort(urls.begin(), urls.end(), URLSort::byLastPathComponent);
    EXPECT_EQ(urls[0].path(), "/x/a");
    EXPECT_EQ(urls[1].path(), "/y/A");
    EXPECT_EQ(urls[2].path(), "/z/b");
    std::sort(urls.begin(), urls.end(), URLSort::byPath_desc);
    EXPECT_EQ(urls[0].path(), "/z/b");
    std::sort(urls.begin(), urls.end(), URLSort::byPath);
    EXPECT_EQ(urls[0].path(), "/x/a");

    EXPECT_EQ(fromSafariUrlString("https://example.com/a/b?q=1")->absoluteString(),
              "https://example.com/a/b?q=1");
    // A space in the path is repaired to %20, so an address copied in readable form still works.
    EXPECT_EQ(fromSafariUrlString("https://example.com/a/my file.png")->absoluteString(),
              "https://example.com/a/my%20file.png");
    EXPECT_EQ(fromSafariUrlString("not a url"), std::nullopt);
    // A space in the host cannot be repaired that way, and the result is empty although the path
    // alone could have been escaped.
    EXPECT_EQ(fromSafariUrlString("https://exa mple.com/a b"), std::nullopt);
}

// Moves the home, cache, data, documents, desktop and temporary folders into one scratch folder,
// so that each base has a known path and created folders stay inside it.
class PascriptionTest : public ::testing::Test {
protected:
    ScratchFolder scratch;
    // The initialisers below call this while the fixture is still being built. That works because
    // scratch is declared first and therefore already exists.
    std::string at(const std::string& sub) const { return (scratch.path() / sub).string(); }
    // Deep enough that its first three parts are a real shortening, which the check of
    // systemCurrentUserHome needs.
    ScopedEnvironment home{"HOME", at("home/user/Library/Containers/x/Data")};
    ScopedEnvironment cache{"XDG_CACHE_HOME", at("cache")};
    ScopedEnvironment data{"XDG_DATA_HOME", at("data")};
    ScopedEnvironment documents{"XDG_DOCUMENTS_DIR", at("docs")};
    ScopedEnvironment desktop{"XDG_DESKTOP_DIR", at("desk")};
    // Death tests keep their capture files in the temporary folder: it must exist.
    bool tempMade = fs::create_directories(scratch.path() / "tmp");
    ScopedEnvironment temp{"TMPDIR", at("tmp")};
};

TEST_F(PascriptionTest, TextFormsAndComponents) {
    using K = Pascription::Base::Kind;
    // The text is split at its slashes: the first part names the base, a and b become components,
    // and the further argument c is added after them.
    const auto p = Pascription::fromText("$CACHES$/a/b", "c");
    EXPECT_EQ(p.base, Pascription::Base(K::caches));
    EXPECT_EQ(p.components, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(Pascription(K::caches, "", "a", "").components, std::vector<std::string>{"a"});
    // Unlike fromText, the constructor does not split at slashes, so a/b stays one component. It
    // does drop empty strings, as the line above shows.
    EXPECT_EQ(Pascription(K::caches, "a/b").components, std::vector<std::string>{"a/b"});
    // Doubled and trailing slashes leave no empty components behind.
    const auto mbi = Pascription::fromText("$CACHESMBI$//x/");
    EXPECT_EQ(mbi.base, Pascription::Base(K::caches_MainBundleIdentifier));
    EXPECT_EQ(mbi.components, std::vector<std::string>{"x"});
    EXPECT_EQ(Pascription::fromText("$GROUP$abc$").base, Pascription::Base::appGroup("abc"));
    // Between the closing marks the group name may be empty, and the description can still be
    // built; vendUrl is what stops for it, as the last test shows.
    EXPECT_EQ(Pascription::fromText("$GROUP$$").base, Pascription::Base::appGroup(""));
    EXPECT_EQ(Pascription::group("g.x"), Pascription(Pascription::Base::appGroup("g.x")));
    // Appending splits d/e and drops the empty string, giving six components from three.
    EXPECT_EQ(p.pascriptionByAppending("d/e", "", "f").components,
              (std::vector<std::string>{"a", "b", "c", "d", "e", "f"}));
    EXPECT_EQ(p.append2("z").components.back(), "z");
    EXPECT_EQ(Pascription(K::caches, "a", "b").description(),
              "TzPathDescription(caches 2 components: a,b)");
    EXPECT_EQ(Pascription(K::home).description(), "TzPathDescription(home 0 components: )");
    EXPECT_EQ(Pascription::group("g").description(),
              "TzPathDescription(appGroup(\"g\") 0 components: )");
    EXPECT_EQ(withoutEmptyStrings(std::vector<std::string>{"", "a", "", "b"}),
              (std::vector<std::string>{"a", "b"}));
}

TEST_F(PascriptionTest, UnknownTokensStop) {
    // Tokens are matched exactly: lower case, a missing $ on either side and a group without its
    // second part are all refused.
    for (const std::string& token :
         std::vector<std::string>{"$home$", "$GROUP$", "CACHES", "$CACHES"})
        EXPECT_DEATH(Pascription::fromText(token + "/a"), "Unkonw RootDirDescription: ");
    // Splitting leaves nothing but empty parts, so there is no first part to read a base from.
    EXPECT_DEATH(Pascription::fromText("//"), "base token");
}

TEST_F(PascriptionTest, EveryBaseResolvesUnderTheTemporaryHome) {
    using K = Pascription::Base::Kind;
    // $HOME$ and $HD$ name the same folder, as do $AS$ and $APPLICATION_SUPPORT$.
    const std::vector<std::pair<std::string, std::string>> cases{
        {"$HOME$", at("home/user/Library/Containers/x/Data")},
        {"$HD$", at("home/user/Library/Containers/x/Data")},
        {"$DESKTOP$", at("desk")},
        {"$DOCUMENTS$", at("docs")},
        {"$AS$", at("data")},
        {"$APPLICATION_SUPPORT$", at("data")},
        {"$CACHES$", at("cache/floxwyn")},
        {"$TEMP$", at("tmp")},
        {"$GROUP$g.shared$", at("data/GroupContainers/g.shared")},
    };
    for (const auto& [token, path] : cases)
        EXPECT_EQ(Pascription::fromText(token).vendUrl(false).path(), path) << token;
    EXPECT_EQ(Pascription(K::essentialLogFiles).vendUrl(false).path(), at("data/essentialLogs"));
    EXPECT_EQ(Pascription(K::privateDocuments).vendUrl(false).path(), at("data/PrivateDocuments"));
    // The first three parts of the home path.
    const auto real = Pascription(K::systemCurrentUserHome).vendUrl(false).path();
    // True when real is the beginning of the home path set by the fixture.
    EXPECT_EQ(at("home/user/Library/Containers/x/Data").rfind(real, 0), 0u) << real;
    // vendUrl(false) works out paths without making folders: the cache folder was named above and
    // is still not there.
    EXPECT_FALSE(fs::exists(at("cache")));
}

TEST_F(PascriptionTest, VendingCreatesNestedFoldersQuietly) {
    const auto p = Pascription::fromText("$CACHES$/textures/v2");
    ::testing::internal::CaptureStdout();
    const URL first = p.vendUrl(true);
    // The second call meets the folder made by the first; an existing folder is neither an error
    // nor worth a message.
    const URL second = p.vendUrl(true);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(first, second);
    EXPECT_EQ(first.path(), at("cache/floxwyn/textures/v2"));
    EXPECT_TRUE(fs::is_directory(first.path()));

    // A file in the way: reported, and the URL comes back all the same.
    scratch.write("cache/floxwyn/blocked", "x");
    ::testing::internal::CaptureStdout();
    // blocked is a file, so sub cannot be made below it. The caller still gets the path and has to
    // check for the folder itself if it matters.
    const URL blocked = Pascription::fromText("$CACHES$/blocked/sub").vendUrl(true);
    EXPECT_EQ(blocked.path(), at("cache/floxwyn/blocked/sub"));
    EXPECT_EQ(::testing::internal::GetCapturedStdout().rfind(
                  "📛 IMPORTANT!! 📛 = Couldn't create dir " + blocked.path() + ": ", 0),
              0u);

    EXPECT_EQ(p.vendUrl(nullptr, true, true), first);
}

TEST_F(PascriptionTest, UnresolvableBasesStop) {
    EXPECT_DEATH(Pascription(Pascription::Base::bundle("no.such.bundle")).vendUrl(false),
                 "NSBundle\\(identifier: \"no.such.bundle\"\\)");
    // The brackets are escaped because an unescaped pair would be a group in the regular
    // expression and match no bracket in the message.
    EXPECT_DEATH(Pascription::group("").vendUrl(false),
                 "Can't get containerURLForSecurityApplicationGroupIdentifier\\(\"\"\\)");
    EXPECT_DEATH(Pascription(Pascription::Base::Kind::testBundle_Resources).vendUrl(false),
                 "Cannot find testBundle! \\[");
}

} // namespace
