/*
 * Checks UserDefaults, which keeps the settings of each domain in a property list file, by
 * comparing what its readers return with the bytes on disk and with what plistlib or another
 * process makes of them. The fixture points XDG_CONFIG_HOME at a scratch folder, so a test can
 * plant a file, open the domain, change values and then parse the file without going through
 * UserDefaults. Work for a second process sits in disabled tests that a fixture test starts by
 * name, handing over data through environment variables and the common folder. Objects of one
 * domain share their values within a process, so a test that wants a fresh load lets the first
 * object go out of scope or uses a child. Tests that count log lines create their LogCapture
 * before the domain is opened, because loading can log too.
 */
#include "platform/foundation/UserDefaults.hpp"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <thread>

#include "platform/foundation/Bundle.hpp"
#include "platform/foundation/ScratchFolder.hpp"
#include "platform/log/Logger.hpp"
#include "support/DisabledTestChild.hpp"
#include "support/HostileFiles.hpp"
#include "support/PlistlibReader.hpp"

namespace plat {
namespace {

namespace fs = std::filesystem;
using plat::testing::readWholeFile;
using plat::testing::ScopedEnvironment;
using plat::testing::ScratchFolder;
using Value = PropertyListValue;

// What another process does is a disabled test of UserDefaultsProcesses, run in a process of its
// own (this program started again) by the test below it, with the XDG_CONFIG_HOME that test set.
constexpr const char* childSwitch = "FLOXWYN_DEFAULTS_CHILD";

// The same path as the fixture's fileOf, built from the environment because a child test is a
// plain TEST without a scratch folder. XDG_CONFIG_HOME must be set when this is called.
fs::path preferencesFile(std::string_view domain) {
    return fs::path(std::getenv("XDG_CONFIG_HOME")) / "floxwyn" / "preferences" /
           (std::string(domain) + ".plist");
}

// Whether the child ran its test and passed.
bool passed(const floxwyn_test::ChildRun& run) {
    // The order matters: the status means something only for a child that started, and WEXITSTATUS
    // only after WIFEXITED. A child ended by a signal therefore counts as failed, whatever its
    // status bits hold.
    return run.started && WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0;
}

// Each test gets a new instance, hence its own folder and its own settings files. The same domain
// name in two tests refers to two different files.
class UserDefaultsTest : public ::testing::Test {
protected:
    // Starts UserDefaultsProcesses.DISABLED_<name> with `environment`; its output goes to
    // logOf(name).
    pid_t startChild(const std::string& name, floxwyn_test::Environment environment = {}) const {
        // GoogleTest exits with 0 for a skipped test, so a child started without this switch would
        // skip its work and still look passed.
        environment.emplace_back(childSwitch, "1");
        return floxwyn_test::startDisabledTestInChild("UserDefaultsProcesses.DISABLED_" + name,
                                                      logOf(name), environment);
    }
    // Runs it to its end.
    floxwyn_test::ChildRun inChild(const std::string& name,
                                   floxwyn_test::Environment environment = {}) const {
        // The log is found by the child's name in both calls, so two runs of the same child within
        // one test use the same log path.
        return floxwyn_test::finishDisabledTestChild(startChild(name, std::move(environment)),
                                                     logOf(name));
    }
    fs::path logOf(const std::string& child) const { return scratch.path() / (child + ".txt"); }
    // Gives a path whether or not the file exists. Several tests take its parent_path() just to
    // reach the preferences folder.
    fs::path fileOf(std::string_view domain) const {
        return scratch.path() / "floxwyn" / "preferences" / (std::string(domain) + ".plist");
    }
    // Parses the bytes on disk directly, so a check made with it shows what was written and not
    // what UserDefaults holds in memory. The root has to be a dictionary, as the result is
    // dereferenced without a check.
    Value::Dictionary readDomainFile(std::string_view domain) const {
        const Value root = PropertyListSerialization::propertyList(
            Data::fromString(readWholeFile(fileOf(domain))));
        return *root.dictionary();
    }

    ScratchFolder scratch;
    // Must stay declared after scratch: its initializer reads scratch.path(), and members are
    // destroyed in reverse, so the variable is put back before the folder object goes.
    ScopedEnvironment config{"XDG_CONFIG_HOME", scratch.path().string()};
};

// Runs only as a child of the test below, as do the next.
TEST(UserDefaultsProcesses, DISABLED_WriterOfValues) {
    // Without a parent, as in a run that includes disabled tests, XDG_CONFIG_HOME may be the
    // user's own and the writes below would land in real settings.
    if (!std::getenv(childSwitch))
        GTEST_SKIP();
    auto defaults = UserDefaults::suite("org.example.persist");
    defaults->set(std::int64_t{42}, "answer");
    defaults->set(0.1f, "ratio");
    defaults->set("text", "name");
    defaults->set(Value::Array{Value(1), Value("two")}, "list");
}

TEST(UserDefaultsProcesses, DISABLED_ReaderOfTheParentsValue) {
    if (!std::getenv(childSwitch))
        GTEST_SKIP();
    auto again = UserDefaults::suite("org.example.persist");
    EXPECT_TRUE(again->boolForKey("fromParent"));
    // The parent set only fromParent, so finding 42 here shows that its write kept the values the
    // first child had stored.
    EXPECT_EQ(again->integerForKey("answer"), 42);
}

TEST_F(UserDefaultsTest, AValueSurvivesTheProcessAndReopening) {
    const auto writer = inChild("WriterOfValues");
    ASSERT_TRUE(passed(writer)) << writer.status << "\n" << writer.output;

    {
        // The inner scope ends this object before the second child starts, so the child depends on
        // nothing but the file.
        auto reopened = UserDefaults::suite("org.example.persist");
        EXPECT_EQ(reopened->integerForKey("answer"), 42);
        EXPECT_EQ(reopened->object("ratio"), Value(0.1f));
        // 0.1f differs from the double 0.1, so the pair of checks would notice a value that lost
        // or gained digits on its way through the file.
        EXPECT_EQ(reopened->floatForKey("ratio"), 0.1f);
        EXPECT_EQ(reopened->stringForKey("name"), "text");
        EXPECT_EQ(reopened->arrayForKey("list"), (Value::Array{Value(1), Value("two")}));
        reopened->set(true, "fromParent");
    }
    // The parent closed the domain; a new process opens it from the file.
    const auto reader = inChild("ReaderOfTheParentsValue");
    EXPECT_TRUE(passed(reader)) << reader.status << "\n" << reader.output;
}

TEST_F(UserDefaultsTest, ADamagedFileIsKeptAsideAndTheNextWriteIsKept) {
    // Cut off inside the key element, as a half-written file would be. The same bytes are looked
    // for in the copy kept aside.
    const std::string garbage = "<plist><dict><key>half";
    fs::create_directories(fileOf("org.example.damaged").parent_path());
    scratch.write(fileOf("org.example.damaged"), garbage);
    {
        // Loading is what reports the damage, so the capture has to exist before suite() is
        // called.
        LogCapture capture;
        auto defaults = UserDefaults::suite("org.example.damaged");
        EXPECT_TRUE(defaults->dictionaryRepresentation().empty());
        // An assertion rather than an expectation, because front() on an empty list below would be
        // undefined.
        ASSERT_FALSE(capture.entries().empty());
        EXPECT_EQ(capture.entries().front().level, LogLevel::error);
        EXPECT_NE(capture.messages().front().find("damaged"), std::string::npos);
        defaults->set(std::int64_t{7}, "kept");
    }
    int asideCount = 0;
    for (const auto& entry : fs::directory_iterator(fileOf("org.example.damaged").parent_path())) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with("org.example.damaged.plist.damaged-")) {
            ++asideCount;
            EXPECT_EQ(readWholeFile(entry.path()), garbage);
        }
    }
    // Exactly one copy: the write that followed the load must not put a second file aside.
    EXPECT_EQ(asideCount, 1);
    EXPECT_EQ(readDomainFile("org.example.damaged").at("kept"), Value(7));
    // The first object ended with its scope, so this one has to find a readable file at the path
    // again.
    EXPECT_EQ(UserDefaults::suite("org.example.damaged")->integerForKey("kept"), 7);
}

TEST_F(UserDefaultsTest, AFileThatIsNotADictionaryCountsAsDamaged) {
    // The file is a well-formed property list; only its root is wrong. This reaches the check of
    // the root's type rather than a parse error.
    scratch.write(
        fileOf("org.example.array"),
        PropertyListSerialization::data(Value(Value::Array{Value(1)}), PropertyListFormat::binary)
            .asStringView());
    auto defaults = UserDefaults::suite("org.example.array");
    EXPECT_TRUE(defaults->dictionaryRepresentation().empty());
    defaults->set(1, "x");
    // One entry means that the new file holds x alone and nothing carried over from the array.
    EXPECT_EQ(readDomainFile("org.example.array").size(), 1u);
}

// What a user's folders can hold at the settings path: refused at once with one error line, the
// defaults used, and nothing there replaced or removed (a file past the limit is kept aside as a
// damaged one is).
TEST_F(UserDefaultsTest, AHostileSettingsPathIsNamedReadAsEmptyAndLeftAsItIs) {
    using floxwyn::testing::AsUnprivilegedUser;
    using floxwyn::testing::HostileKind;
    const fs::path folder = fileOf("x").parent_path();
    fs::create_directories(folder);
    AsUnprivilegedUser::openFolders(scratch.path(), folder);
    int row = 0;
    for (const auto& hostile : floxwyn::testing::hostileFiles()) {
        // Rows count from 1 in the order of hostileFiles(). The checks after the loop name rows 2,
        // 4 and 6 by number, so a change to that table's order has to be followed there.
        const std::string domain = "org.example.hostile" + std::to_string(++row);
        const fs::path path = fileOf(domain);
        floxwyn::testing::makeHostileFile(hostile.kind, path, UserDefaults::maximumFileSize);
        // symlink_status looks at the link itself; plain status would follow it and report the
        // target's type, hiding a link that had been replaced.
        const auto before = fs::symlink_status(path).type();
        {
            // Permission bits do not stop root, so the unreadable row needs other rights if the
            // tests run as root. The object lives to the end of this scope, and the folder checks
            // below run after it.
            AsUnprivilegedUser unprivileged(hostile.kind == HostileKind::unreadable);
            LogCapture capture;
            auto defaults = UserDefaults::suite(domain);
            EXPECT_TRUE(defaults->dictionaryRepresentation().empty()) << hostile.name;
            const auto messages = capture.messages();
            // Exactly one line: the failed load is reported once, not again by the readers that
            // follow.
            ASSERT_EQ(messages.size(), 1u) << hostile.name;
            EXPECT_EQ(capture.entries().front().level, LogLevel::error) << hostile.name;
            EXPECT_NE(messages.front().find(path.string()), std::string::npos) << messages.front();
            EXPECT_NE(messages.front().find(hostile.reason), std::string::npos) << messages.front();
            // The saver goes on with its values in memory.
            defaults->set(std::int64_t{7}, "x");
            EXPECT_EQ(defaults->integerForKey("x"), 7) << hostile.name;
            // Removing the domain must not delete what stands at the path. The oversized row is
            // left out because an ordinary file has been written there by now, and the check below
            // expects to find it.
            if (hostile.kind != HostileKind::oversized)
                defaults->removePersistentDomain(domain);
        }
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder))
            if (entry.path().filename().string().starts_with(domain + "."))
                names.push_back(entry.path().filename().string());
        if (hostile.kind == HostileKind::oversized) {
            // Kept aside, and the domain's file written again.
            ASSERT_EQ(names.size(), 2u) << hostile.name;
            for (const auto& name : names) {
                if (name != path.filename()) {
                    // One byte past the limit is the size planted at the start, so the copy is
                    // whole and was not cut down to the limit.
                    EXPECT_EQ(fs::file_size(folder / name), UserDefaults::maximumFileSize + 1);
                }
            }
            continue;
        }
        // Comparing the whole list also rules out a temporary or a copy kept aside next to the
        // planted entry.
        EXPECT_EQ(names, std::vector<std::string>{path.filename().string()}) << hostile.name;
        EXPECT_EQ(fs::symlink_status(path).type(), before) << hostile.name;
    }
    EXPECT_TRUE(fs::exists(fileOf("org.example.hostile4") / "inside"));
    EXPECT_EQ(fs::read_symlink(fileOf("org.example.hostile2")), "/dev/zero");
    // The owner's read permission has to be given back first, or the content could not be
    // compared. The text shows that the refused file was not rewritten.
    fs::permissions(fileOf("org.example.hostile6"), fs::perms::owner_read);
    EXPECT_EQ(readWholeFile(fileOf("org.example.hostile6")), "<?xml version=\"1.0\"?>\n");
}

// Values of other programs' keys come back as they were when the file is written again.
TEST_F(UserDefaultsTest, UnrelatedDatesAndNegativeZeroSurviveARewrite) {
    const fs::path path = fileOf("org.example.dates");
    fs::create_directories(path.parent_path());
    scratch.write(path, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n"
                        "<dict><key>first</key><date>0001-01-01T00:00:00Z</date>"
                        "<key>last</key><date>9999-12-31T23:59:59Z</date>"
                        "<key>zero</key><real>-0.0</real></dict></plist>\n");
    // Setting an unrelated key writes the whole dictionary again, which takes the planted values
    // once through parsing and writing.
    UserDefaults::suite("org.example.dates")->set(std::int64_t{1}, "mine");
    const std::string written = readWholeFile(path);
    // Searches the text instead of comparing parsed numbers, since -0.0 == 0.0 holds in floating
    // point and a lost sign would go unnoticed.
    for (const char* element :
         {"<date>0001-01-01T00:00:00Z</date>", "<date>9999-12-31T23:59:59Z</date>",
          "<real>-0.0</real>", "<integer>1</integer>"})
        EXPECT_NE(written.find(element), std::string::npos) << element << "\n" << written;
}

// A file another tool wrote at the format's edges (an editor's byte-order mark, a leading zero,
// a CR, the widest integers, the first and last dates) is read as that tool's readers read it,
// and a rewrite keeps every value for them.
TEST_F(UserDefaultsTest, OtherToolsValuesAtTheFormatsEdgesSurviveARewrite) {
    const fs::path path = fileOf("org.example.edges");
    const std::string foreign =
        "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<!DOCTYPE plist PUBLIC "
        "\"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\r\n"
        "<plist version=\"1.0\">\r\n<dict>\r\n"
        "\t<key>leadingZero</key>\r\n\t<integer>010</integer>\r\n"
        "\t<key>hex</key>\r\n\t<integer>0x1F</integer>\r\n"
        "\t<key>widest</key>\r\n\t<integer>18446744073709551615</integer>\r\n"
        "\t<key>lowest</key>\r\n\t<integer>-9223372036854775808</integer>\r\n"
        "\t<key>ratio</key>\r\n\t<real>2.75</real>\r\n"
        "\t<key>zero</key>\r\n\t<real>-0.0</real>\r\n"
        "\t<key>lines</key>\r\n\t<string>one&#13;\r\ntwo <![CDATA[<&>]]></string>\r\n"
        "\t<key>first</key>\r\n\t<date>0001-01-01T00:00:00Z</date>\r\n"
        "\t<key>last</key>\r\n\t<date>9999-12-31T23:59:59Z</date>\r\n"
        "\t<key>blob</key>\r\n\t<data>\r\n\tAAEC/w==\r\n\t</data>\r\n"
        "\t<key>nested</key>\r\n\t<dict><key>list</key><array><true/><false/></array></dict>\r\n"
        "</dict>\r\n</plist>\r\n";
    scratch.write(path, foreign);
    // What the text above must mean. 010 is decimal 10, not octal 8, and 0x1F is 31. XML turns a
    // literal CR LF into LF but keeps the CR written as &#13;, so lines reads "one\r\ntwo " and
    // then the CDATA text. AAEC/w== decodes to the bytes 0, 1, 2, 255.
    Value::Dictionary expected{
        {"leadingZero", Value(10)},
        {"hex", Value(31)},
        {"widest", Value(std::numeric_limits<std::uint64_t>::max())},
        {"lowest", Value(std::numeric_limits<std::int64_t>::min())},
        {"ratio", Value(2.75)},
        {"zero", Value(-0.0)},
        {"lines", Value("one\r\ntwo <&>")},
        {"first", Value(Date{-63113904000.0})},
        {"last", Value(Date{252423993599.0})},
        {"blob", Value(Data{0, 1, 2, 255})},
        {"nested",
         Value(Value::Dictionary{{"list", Value(Value::Array{Value(true), Value(false)})}})},
    };
    const std::string original = path.string();
    // Read by plistlib before UserDefaults touches the file, which ties the expected values to an
    // independent reader and not just to this parser.
    const auto before = floxwyn_test::readWithPlistlib(FLOXWYN_PLIST_READER, {original});
    ASSERT_EQ(before.size(), 1u) << "plistlib did not run";
    EXPECT_EQ(before[0], floxwyn_test::plistlibForm(Value(expected)));
    {
        LogCapture capture;
        auto defaults = UserDefaults::suite("org.example.edges");
        EXPECT_EQ(defaults->dictionaryRepresentation(), expected);
        defaults->set(std::int64_t{1}, "mine");
        // GoogleTest evaluates the streamed part only when the check fails, so front() is not
        // reached on an empty list.
        EXPECT_TRUE(capture.messages().empty()) << capture.messages().front();
    }
    expected.insert({"mine", Value(1)});
    // Comparing the whole dictionary finds added and dropped keys as well as changed values.
    EXPECT_EQ(readDomainFile("org.example.edges"), expected);
    const auto after = floxwyn_test::readWithPlistlib(FLOXWYN_PLIST_READER, {original});
    ASSERT_EQ(after.size(), 1u);
    EXPECT_EQ(after[0], floxwyn_test::plistlibForm(Value(expected))) << readWholeFile(path);
    EXPECT_TRUE(readWholeFile(path).starts_with("<?xml"));
    // A copy kept aside would mean that the file had been taken for damaged at some point, even if
    // the values came out right.
    for (const auto& entry : fs::directory_iterator(path.parent_path()))
        EXPECT_FALSE(entry.path().filename().string().find(".damaged-") != std::string::npos)
            << entry.path();
}

// Runs only as a child of the test below.
TEST(UserDefaultsProcesses, DISABLED_ReaderOfControlCharacters) {
    if (!std::getenv(childSwitch))
        GTEST_SKIP();
    auto again = UserDefaults::suite("org.example.control");
    // The last three bytes are U+FFFF in UTF-8: valid UTF-8, but a character XML 1.0 does not
    // allow.
    EXPECT_EQ(again->stringForKey("pasted"), "bell\x07 escape\x1b[0m \xEF\xBF\xBF");
    EXPECT_EQ(again->integerForKey("ke\x01y"), 2);
}

// A text the XML form cannot hold (a pasted control character) makes the file a binary property
// list, which other tools read as well, with one line; once no such text is left the file is
// XML again.
TEST_F(UserDefaultsTest, ARewriteHoldingControlCharactersIsAFileOtherToolsRead) {
    const fs::path path = fileOf("org.example.control");
    // Turns a reader that did not run into a text that matches no expected form, so the comparison
    // fails with a readable message instead of indexing an empty vector.
    const auto plistlibReads = [&] {
        const auto read = floxwyn_test::readWithPlistlib(FLOXWYN_PLIST_READER, {path.string()});
        return read.size() == 1 ? read[0] : std::string("plistlib did not run");
    };
    // One capture spans the whole test, because the count of one line has to hold over all the
    // writes below, including the return to XML.
    LogCapture capture;
    auto defaults = UserDefaults::suite("org.example.control");
    // A carriage return is a control character that XML can hold, though only as a reference:
    // written raw, it would be read back as a line feed. This text must therefore not cause the
    // change to binary.
    defaults->set("carriage\rreturn", "text");
    EXPECT_TRUE(readWholeFile(path).starts_with("<?xml"));
    EXPECT_NE(readWholeFile(path).find("carriage&#13;return"), std::string::npos);
    EXPECT_EQ(plistlibReads(),
              floxwyn_test::plistlibForm(Value(readDomainFile("org.example.control"))));

    // The space after \x07 ends the escape. Without it the e of escape would be read as a further
    // hex digit.
    defaults->set("bell\x07 escape\x1b[0m \xEF\xBF\xBF", "pasted");
    // Here the key, not the value, holds the control character; keys have to be checked as well as
    // texts.
    defaults->set(std::int64_t{2}, "ke\x01y");
    defaults->set(0.5, "ratio");
    const Value::Dictionary expected{{"text", Value("carriage\rreturn")},
                                     {"pasted", Value("bell\x07 escape\x1b[0m \xEF\xBF\xBF")},
                                     {"ke\x01y", Value(2)},
                                     {"ratio", Value(0.5)}};
    // bplist00 is the signature at the start of a binary property list.
    EXPECT_TRUE(readWholeFile(path).starts_with("bplist00"));
    EXPECT_EQ(readDomainFile("org.example.control"), expected);
    EXPECT_EQ(plistlibReads(), floxwyn_test::plistlibForm(Value(expected)));
    std::vector<std::string> lines;
    for (const auto& entry : capture.entries())
        lines.push_back(entry.message);
    // Three writes happened while the domain held such a text. Only the first may report it.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(capture.entries()[0].level, LogLevel::notice);
    EXPECT_EQ(lines[0], "The defaults of org.example.control hold a text with a character that "
                        "an XML property list cannot hold (a control character, U+FFFE or "
                        "U+FFFF); " +
                            path.string() + " is written as a binary property list.");
    const auto reader = inChild("ReaderOfControlCharacters");
    EXPECT_TRUE(passed(reader)) << reader.status << "\n" << reader.output;

    // Both entries have to go: after the first removal the key ke\x01y still forces the binary
    // form.
    defaults->removeObject("pasted");
    defaults->removeObject("ke\x01y");
    EXPECT_TRUE(readWholeFile(path).starts_with("<?xml"));
    EXPECT_EQ(plistlibReads(), floxwyn_test::plistlibForm(Value(Value::Dictionary{
                                   {"text", Value("carriage\rreturn")}, {"ratio", Value(0.5)}})));
    // Still the one line from before, so going back to XML is not reported.
    EXPECT_EQ(capture.entries().size(), 1u);
}

// Another program's text holding U+0000, in a binary file plistlib wrote: every rewrite keeps
// it, in the binary form with one line, and the file is XML again once the text is gone.
TEST_F(UserDefaultsTest, AnotherProgramsTextHoldingNulIsKeptInTheBinaryForm) {
    using namespace std::string_literals;
    const fs::path path = fileOf("org.example.nul");
    fs::create_directories(path.parent_path());
    // The raw string keeps the backslash, so the helper receives the characters \x00 and not a
    // zero byte that could end a C string early.
    ASSERT_TRUE(
        floxwyn_test::writeWithPlistlib({R"({'other': 'a\x00b', 'count': 3})"}, {path.string()}))
        << "plistlib did not run";
    const auto plistlibReads = [&] {
        const auto read = floxwyn_test::readWithPlistlib(FLOXWYN_PLIST_READER, {path.string()});
        return read.size() == 1 ? read[0] : std::string("plistlib did not run");
    };
    LogCapture capture;
    auto defaults = UserDefaults::suite("org.example.nul");
    // The s suffix makes a std::string that carries its length; as a plain literal the text would
    // end at the zero byte and read "a".
    EXPECT_EQ(defaults->object("other"), Value("a\0b"s));
    // The change concerns another key, yet it writes the complete dictionary, so the text with
    // U+0000 has to be written as well.
    defaults->set(std::int64_t{1}, "mine");
    Value::Dictionary expected{{"other", Value("a\0b"s)}, {"count", Value(3)}, {"mine", Value(1)}};
    EXPECT_TRUE(readWholeFile(path).starts_with("bplist00"));
    EXPECT_EQ(readDomainFile("org.example.nul"), expected);
    EXPECT_EQ(plistlibReads(), floxwyn_test::plistlibForm(Value(expected)));
    // Loading the binary file reports nothing; the single line comes from the write.
    EXPECT_EQ(capture.messages(),
              std::vector<std::string>{
                  "The defaults of org.example.nul hold a text with a character that an XML "
                  "property list cannot hold (a control character, U+FFFE or U+FFFF); " +
                  path.string() + " is written as a binary property list."});

    defaults->removeObject("other");
    expected.erase("other");
    EXPECT_TRUE(readWholeFile(path).starts_with("<?xml"));
    EXPECT_EQ(plistlibReads(), floxwyn_test::plistlibForm(Value(expected)));
    EXPECT_EQ(capture.messages().size(), 1u);
}

// A settings file is read only at a depth its writer takes, however its innermost container
// is spelled: at the limit every change is written, one past it the file is damaged, kept
// aside, and the next change is written.
TEST_F(UserDefaultsTest, ASettingsFileIsReadOnlyAtADepthItsWriterTakes) {
    const int limit = PropertyListSerialization::maximumDepth;
    // An empty container can be spelled in two ways, and a parser may count depth at a different
    // point for each. All four spellings must give the same limit.
    for (const std::string innermost :
         {"<array/>", "<array></array>", "<dict/>", "<dict></dict>"}) {
        for (const int depth : {limit, limit + 1}) {
            SCOPED_TRACE(innermost + " at " + std::to_string(depth));
            // The four spellings have the lengths 8, 15, 7 and 13, so the length is enough to give
            // each case a domain of its own.
            const std::string name =
                "org.example.deep" + std::to_string(depth) + std::to_string(innermost.size());
            // The settings dictionary, arrays around the innermost container.
            std::string xml = "<plist><dict><key>deep</key>";
            // The settings dictionary is level 1 and the innermost container the last level, which
            // leaves depth - 2 arrays. For a depth of 5 the loop adds i = 2, 3, 4: one dictionary,
            // three arrays and the innermost make five.
            for (int i = 2; i < depth; ++i)
                xml += "<array>";
            xml += innermost;
            for (int i = 2; i < depth; ++i)
                xml += "</array>";
            xml += "</dict></plist>";
            fs::create_directories(fileOf(name).parent_path());
            scratch.write(fileOf(name), xml);
            LogCapture capture;
            auto defaults = UserDefaults::suite(name);
            defaults->set(std::int64_t{1}, "mine");
            const auto written = readDomainFile(name);
            EXPECT_EQ(written.at("mine"), Value(1));
            // Holds for both depths: whatever was accepted when reading must be writable, and a
            // refused file must not block the next write.
            for (const auto& line : capture.messages())
                EXPECT_EQ(line.find("Could not write"), std::string::npos) << line;
            if (depth == limit) {
                EXPECT_TRUE(capture.messages().empty()) << capture.messages().front();
                EXPECT_TRUE(written.contains("deep"));
            } else {
                ASSERT_FALSE(capture.messages().empty());
                EXPECT_NE(capture.messages().front().find("nested too deeply"), std::string::npos)
                    << capture.messages().front();
                // The new file starts without the refused content, which remains in the copy kept
                // aside.
                EXPECT_FALSE(written.contains("deep"));
            }
        }
    }
}

// A write that keeps failing is tried again at every change and synchronisation: each cause is
// named once, until a write succeeds; a failure after that is named again, and nothing set in
// between is lost.
TEST_F(UserDefaultsTest, AWriteThatKeepsFailingIsNamedOncePerCause) {
    using floxwyn::testing::AsUnprivilegedUser;
    // Keeps the current limits, so the file-size case can lower the soft limit and afterwards
    // restore exactly these.
    struct rlimit unlimited {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &unlimited), 0);
    struct Case {
        // Each broken function has to undo its cause before it returns, because the test writes
        // successfully between two calls of it and again at the end.
        const char* what;
        // Runs the writes with the cause in place.
        std::function<void(const fs::path& folder, const std::function<void()>& writes)> broken;
        std::string reason;
    };
    const Case cases[] = {
        {"a read-only folder",
         [&](const fs::path& folder, const std::function<void()>& writes) {
             AsUnprivilegedUser::openFolders(scratch.path(), folder);
             // Clearing all the owner's bits and adding read and execute leaves the folder open to
             // listing and entering, but no file can be created or renamed in it.
             fs::permissions(folder, fs::perms::owner_all, fs::perm_options::remove);
             fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec,
                             fs::perm_options::add);
             {
                 // Root would write despite the missing permission. The scope ends before the
                 // permissions are restored, as changing them takes the owner's or root's rights.
                 AsUnprivilegedUser unprivileged;
                 writes();
             }
             fs::permissions(folder, fs::perms::owner_write, fs::perm_options::add);
         },
         std::strerror(EACCES)},
        {"the folder's place taken by a file",
         [&](const fs::path& folder, const std::function<void()>& writes) {
             // The folder is moved away, not deleted, so the settings file inside is still there
             // when the cause is gone.
             const fs::path aside = folder.string() + ".aside";
             fs::rename(folder, aside);
             scratch.write(folder, "in the way");
             writes();
             fs::remove(folder);
             fs::rename(aside, folder);
         },
         "Could not create the preferences folder"},
        {"the file-size limit",
         [&](const fs::path&, const std::function<void()>& writes) {
             struct sigaction ignore {};
             struct sigaction before {};
             // Passing the limit raises SIGXFSZ, which ends the process by default. Ignored, it
             // lets the write fail with EFBIG instead. The old handler comes back after the limit
             // has been lifted.
             ignore.sa_handler = SIG_IGN;
             ::sigaction(SIGXFSZ, &ignore, &before);
             struct rlimit small = unlimited;
             // Only the soft limit drops, since a process without privileges may raise that again
             // up to the hard limit. 64 bytes is less than the settings file needs.
             small.rlim_cur = 64;
             ::setrlimit(RLIMIT_FSIZE, &small);
             writes();
             ::setrlimit(RLIMIT_FSIZE, &unlimited);
             ::sigaction(SIGXFSZ, &before, nullptr);
         },
         std::strerror(EFBIG)},
    };
    int row = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string domain = "org.example.failing" + std::to_string(++row);
        auto defaults = UserDefaults::suite(domain);
        // A first write that works creates the folder and the file, so each cause below meets a
        // domain that was healthy before.
        defaults->set(std::int64_t{0}, "start");
        const fs::path folder = fileOf(domain).parent_path();
        std::int64_t n = 0;
        const auto writes = [&] {
            // Five rounds of a change and a synchronisation give ten failing tries, all with the
            // same cause, for which one line is expected.
            for (int i = 0; i < 5; ++i) {
                defaults->set(++n, "n");
                EXPECT_FALSE(defaults->synchronize());
            }
        };
        LogCapture capture;
        c.broken(folder, writes);
        defaults->set(++n, "n"); // succeeds
        c.broken(folder, writes);
        // The five changes of the second broken run exist only in memory at this point; this call
        // has to bring them to the file.
        EXPECT_TRUE(defaults->synchronize());
        const auto lines = capture.messages();
        // One line for each of the two broken runs. The write between them succeeded, which is why
        // the second run is reported again.
        ASSERT_EQ(lines.size(), 2u);
        for (const auto& line : lines)
            EXPECT_NE(line.find(c.reason), std::string::npos) << line;
        // n ends at 11: five changes in the first run, one between, five in the second. Reading 6
        // here would mean that the second run's changes were lost.
        EXPECT_EQ(readDomainFile(domain).at("n"), Value(n));
    }
}

TEST_F(UserDefaultsTest, ASettingsPathMendedWhileUnreadableIsReadAgain) {
    const fs::path path = fileOf("org.example.mended");
    // A folder at the file's place can be neither read as settings nor replaced by a file, so the
    // load and the writes both fail until it is removed.
    floxwyn::testing::makeHostileFile(floxwyn::testing::HostileKind::folder, path);
    auto defaults = UserDefaults::suite("org.example.mended");
    defaults->set(std::int64_t{1}, "unsaved");
    EXPECT_FALSE(defaults->synchronize());
    fs::remove_all(path);
    scratch.write(path, PropertyListSerialization::data(
                            Value(Value::Dictionary{{"mended", Value(std::int64_t{3})}}),
                            PropertyListFormat::xml)
                            .asStringView());
    // A change is still pending here, but the file has never been read. The call has to take in
    // its values, and not simply write the memory over them.
    EXPECT_TRUE(defaults->synchronize());
    EXPECT_EQ(defaults->integerForKey("mended"), 3);
    defaults->set(std::int64_t{4}, "written");
    EXPECT_EQ(readDomainFile("org.example.mended").at("written"), Value(std::int64_t{4}));
}

TEST_F(UserDefaultsTest, AFileKeptAsideBeforeAResetReadsAsItWas) {
    auto defaults = UserDefaults::suite("org.example.aside");
    // Without a file there is nothing to keep, which is answered with an empty result and not with
    // an error.
    EXPECT_EQ(defaults->keepFileAside(), std::nullopt); // no file yet
    defaults->set(std::int64_t{5}, "kept");
    // Taken before the first move, and compared in both rounds: the file written again from memory
    // must have the same bytes.
    const std::string bytes = readWholeFile(fileOf("org.example.aside"));
    std::vector<std::string> kept;
    for (int i = 0; i < 2; ++i) {
        const auto aside = defaults->keepFileAside();
        ASSERT_TRUE(aside);
        EXPECT_TRUE(aside->starts_with(fileOf("org.example.aside").string() + ".damaged-"))
            << *aside;
        EXPECT_EQ(readWholeFile(*aside), bytes);
        EXPECT_FALSE(fs::exists(fileOf("org.example.aside")));
        kept.push_back(*aside);
        // The values stay in memory; the next write makes the file again.
        EXPECT_EQ(defaults->integerForKey("kept"), 5);
        // Sets the value it already has. This must still write, or the second round would find no
        // file to keep.
        defaults->set(std::int64_t{5}, "kept");
    }
    // Two copies made in quick succession need different names, or the second would take the place
    // of the first.
    EXPECT_NE(kept[0], kept[1]);
}

constexpr const char* killedDomain = "org.example.killed";
// Large enough that a write takes a noticeable time, which gives a kill the chance to land in the
// middle of one.
constexpr std::size_t killedPayloadSize = 300000;
// The file the writer below makes as it starts; and the last state the parent read.
constexpr const char* startedVariable = "FLOXWYN_DEFAULTS_CHILD_STARTED";
constexpr const char* lastStateVariable = "FLOXWYN_DEFAULTS_CHILD_LAST_STATE";

// Yields -1 for a value that is not an integer. The writer's numbers start at 1, so -1 fails the
// parent's check against the last number seen.
std::int64_t stateNumber(const Value& value) {
    const auto integer = value.integer();
    return integer ? static_cast<std::int64_t>(integer->bits) : std::int64_t{-1};
}

// Runs only as a child of the test below, as do the next two: writes state after state until it
// is killed.
TEST(UserDefaultsProcesses, DISABLED_EndlessWriter) {
    if (!std::getenv(childSwitch) || !std::getenv(startedVariable))
        GTEST_SKIP();
    // Tells the parent that the program has loaded and the test runs, so it must come before the
    // domain is opened.
    std::ofstream(std::getenv(startedVariable)).put('\n');
    auto d = UserDefaults::suite(killedDomain);
    d->set(std::int64_t{7}, "other");
    std::int64_t n = 0;
    // Carries on from the number in the file. Starting again at 1 each round would make the
    // parent's check for a number that does not go back fail.
    if (const auto state = d->dictionaryForKey("state"))
        n = stateNumber(state->at("n"));
    for (;;) {
        ++n;
        // The payload's letter follows from n, for example n = 27 gives 27 % 26 = 1 and the letter
        // b. A file mixing two states would show a letter that does not fit its number.
        const Value::Dictionary state{
            {"n", Value(n)},
            {"payload", Value(std::string(killedPayloadSize, static_cast<char>('a' + n % 26)))}};
        d->set(Value(state), "state");
    }
}

// Temporaries are never taken for the file.
TEST(UserDefaultsProcesses, DISABLED_ReaderOfTheLastState) {
    if (!std::getenv(childSwitch) || !std::getenv(lastStateVariable))
        GTEST_SKIP();
    auto d = UserDefaults::suite(killedDomain);
    const auto state = d->dictionaryForKey("state");
    // An assertion, because state is dereferenced next.
    ASSERT_TRUE(state);
    EXPECT_EQ(state->at("n"),
              Value(static_cast<std::int64_t>(std::stoll(std::getenv(lastStateVariable)))));
    EXPECT_EQ(d->integerForKey("other"), 7);
}

TEST(UserDefaultsProcesses, DISABLED_WriterAfterTheKills) {
    if (!std::getenv(childSwitch))
        GTEST_SKIP();
    // An ordinary write is enough: the clean-up of leftover temporaries happens as part of it, and
    // the parent looks for its effect.
    UserDefaults::suite(killedDomain)->set(std::int64_t{8}, "other");
}

// A process killed at any moment of its writes leaves a file that reads as one complete state
// (the last one written or the one before it), and the other values as they were.
TEST_F(UserDefaultsTest, AWriterKilledAtAnyMomentLeavesACompleteFile) {
    const fs::path started = scratch.path() / "writer-started";
    std::int64_t lastSeen = 0;
    int temporariesLeft = 0;
    // Fifteen rounds at least, more until a kill has come in the middle of a write: under load a
    // child can spend its short life reading the file before it writes.
    for (int round = 0; round < 15 || (temporariesLeft == 0 && round < 200); ++round) {
        // The marker of the previous round has to go first, or the wait below would end before the
        // new child had started.
        fs::remove(started);
        // startChild and not inChild, because the writer does not end by itself and its pid is
        // needed for the kill.
        const pid_t child = startChild("EndlessWriter", {{startedVariable, started.string()}});
        ASSERT_GT(child, 0);
        // The moments below count from the writer's start, not from that of the program.
        for (int i = 0; i < 60000 && !fs::exists(started); ++i)
            ::usleep(1000);
        // Until the child has written, then a different moment of its writes each round.
        for (int i = 0; i < 2000 && !fs::exists(fileOf(killedDomain)); ++i)
            ::usleep(1000);
        ::usleep(static_cast<useconds_t>(2000 + round * 3571 % 25000));
        // The delay before this is 2000 + round * 3571 % 25000 microseconds: 2000 in round 0, 5571
        // in round 1, 5568 in round 8. 3571 and 25000 share no factor, so no two of the up to 200
        // rounds wait equally long.
        ASSERT_EQ(::kill(child, SIGKILL), 0);
        const auto status = floxwyn_test::waitForChild(child);
        ASSERT_TRUE(status);
        // A writer that ended by itself, say through a failed check, would prove nothing about
        // kills; its log is printed then.
        ASSERT_TRUE(WIFSIGNALED(*status)) << readWholeFile(logOf("EndlessWriter"));

        // Adds 1 for each temporary in the folder, summed over the rounds. One that outlives a
        // round is counted again in the next.
        for (const auto& entry : fs::directory_iterator(fileOf(killedDomain).parent_path()))
            temporariesLeft += entry.path().filename().string().find(".tmp-") != std::string::npos;
        const auto values = readDomainFile(killedDomain);
        EXPECT_EQ(values.at("other"), Value(7)) << "round " << round;
        // Before the first state only the other value stands.
        if (!values.contains("state")) {
            // Once a state has been seen it must not disappear, so a file without one is accepted
            // only while none has been seen.
            EXPECT_EQ(lastSeen, 0) << "round " << round;
            continue;
        }
        const auto& state = *values.at("state").dictionary();
        const std::int64_t n = stateNumber(state.at("n"));
        // Equal is allowed: a child may be killed before it completes a new state, leaving the one
        // from the round before.
        EXPECT_GE(n, lastSeen) << "round " << round;
        lastSeen = n;
        // Together with the number this shows one complete state: all 300000 characters present,
        // and the letter the one that belongs to n.
        EXPECT_EQ(*state.at("payload").string(),
                  std::string(killedPayloadSize, static_cast<char>('a' + n % 26)))
            << "round " << round;
    }
    EXPECT_GT(lastSeen, 0);
    // Some kills came in the middle of a write.
    EXPECT_GT(temporariesLeft, 0);
    // A new process reads the same state; temporaries are never taken for the file.
    const auto reader =
        inChild("ReaderOfTheLastState", {{lastStateVariable, std::to_string(lastSeen)}});
    EXPECT_TRUE(passed(reader)) << reader.status << "\n" << reader.output;
    std::printf("kills: %d temporaries left behind, %lld states written\n", temporariesLeft,
                static_cast<long long>(lastSeen));
    // The next writer removes what the killed ones left.
    const auto writer = inChild("WriterAfterTheKills");
    ASSERT_TRUE(passed(writer)) << writer.status << "\n" << writer.output;
    for (const auto& entry : fs::directory_iterator(fileOf(killedDomain).parent_path()))
        EXPECT_EQ(entry.path().filename().string().find(".tmp-"), std::string::npos)
            << entry.path();
}

// Only the temporaries of this domain whose writer has ended go; a live writer may still rename
// its own.
TEST_F(UserDefaultsTest, AWriteRemovesOnlyTheTemporariesOfEndedWriters) {
    // A pid that has ended: a child that has been waited for.
    const pid_t ended = floxwyn_test::spawnChild({"true"});
    ASSERT_GT(ended, 0);
    ASSERT_TRUE(floxwyn_test::waitForChild(ended));
    const std::string dead = std::to_string(ended);
    // The parent process is alive while this test runs and is not the process doing the write, so
    // its pid stands for another live writer.
    const std::string live = std::to_string(::getppid());
    const std::string domain = "org.example.leftovers";
    // The flag says whether the file must outlast the write. Any counter after an ended pid goes
    // (-0, -17). A live pid, another domain, a missing counter, one that is not a number and a
    // copy of a damaged file stay.
    const std::pair<std::string, bool> files[] = {
        {domain + ".plist.tmp-" + dead + "-0", false},
        {domain + ".plist.tmp-" + dead + "-17", false},
        {domain + ".plist.tmp-" + live + "-0", true},
        {"org.example.other.plist.tmp-" + dead + "-0", true},
        {domain + ".plist.tmp-" + dead, true},
        {domain + ".plist.tmp-" + dead + "-x", true},
        {domain + ".plist.damaged-20261227T000000Z", true},
    };
    for (const auto& [name, kept] : files)
        scratch.write(fileOf(domain).parent_path() / name, "partial");
    UserDefaults::suite(domain)->set(std::int64_t{1}, "n");
    for (const auto& [name, kept] : files)
        EXPECT_EQ(fs::exists(fileOf(domain).parent_path() / name), kept) << name;
    EXPECT_EQ(readDomainFile(domain).at("n"), Value(1));
}

TEST_F(UserDefaultsTest, TypedReadersConvertAsThePlatformDoes) {
    auto d = UserDefaults::suite("org.example.convert");
    d->set(true, "bool");
    d->set(2.7, "real");
    d->set(-2.7, "negativeReal");
    d->set(0.1f, "float");
    d->set(std::int64_t{5}, "int");
    d->set("YES", "yes");
    d->set("true", "trueText");
    d->set("1", "one");
    d->set("NO", "no");
    d->set(" 12 ", "twelve");
    d->set("3.5", "threeAndAHalf");
    d->set("word", "word");
    d->set(Date{10}, "date");

    // What the four readers must return for one stored value; an empty text stands for no string
    // at all.
    struct Case {
        const char* key;
        bool boolean;
        std::int64_t integer;
        double real;
        std::optional<std::string> text;
    };
    // Integers are cut toward zero: 2.7 gives 2 and -2.7 gives -2, not -3. A text can be true and
    // still have no number, as YES gives 0. " 12 " is read as 12 but returned with its blanks. The
    // float row compares with the widened 0.1f, though its text is the short "0.1".
    const Case cases[] = {
        {"bool", true, 1, 1.0, "1"},
        {"real", true, 2, 2.7, "2.7"},
        {"negativeReal", true, -2, -2.7, "-2.7"},
        {"float", true, 0, static_cast<double>(0.1f), "0.1"},
        {"int", true, 5, 5.0, "5"},
        {"yes", true, 0, 0.0, "YES"},
        {"trueText", true, 0, 0.0, "true"},
        {"one", true, 1, 1.0, "1"},
        {"no", false, 0, 0.0, "NO"},
        {"twelve", true, 12, 12.0, " 12 "},
        {"threeAndAHalf", true, 3, 3.5, "3.5"},
        {"word", false, 0, 0.0, "word"},
        {"date", false, 0, 0.0, std::nullopt},
        {"missing", false, 0, 0.0, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(d->boolForKey(c.key), c.boolean);
        EXPECT_EQ(d->integerForKey(c.key), c.integer);
        EXPECT_EQ(d->doubleForKey(c.key), c.real);
        EXPECT_EQ(d->stringForKey(c.key), c.text);
    }
    // The table reads this value as a double; here the float has to come back exactly, without a
    // rounding step.
    EXPECT_EQ(d->floatForKey("float"), 0.1f);
    EXPECT_FALSE(d->object("missing"));
}

TEST_F(UserDefaultsTest, CollectionReaders) {
    auto d = UserDefaults::suite("org.example.collections");
    d->set(std::vector<std::string>{"a", "b"}, "texts");
    d->set(Value::Array{Value("a"), Value(1)}, "mixed");
    d->set(Value::Dictionary{{"k", Value("v")}}, "dict");
    d->set(Data{1, 2}, "data");
    EXPECT_EQ(d->stringArrayForKey("texts"), (std::vector<std::string>{"a", "b"}));
    // One element that is not a text makes the whole result empty; the reader does not return the
    // texts it could find.
    EXPECT_FALSE(d->stringArrayForKey("mixed"));
    EXPECT_EQ(d->arrayForKey("mixed")->size(), 2u);
    EXPECT_FALSE(d->arrayForKey("dict"));
    EXPECT_EQ(d->dictionaryForKey("dict")->at("k"), Value("v"));
    EXPECT_EQ(d->dataForKey("data"), (Data{1, 2}));
    EXPECT_FALSE(d->dataForKey("texts"));
}

TEST_F(UserDefaultsTest, Urls) {
    // Gives ~ a known meaning for the tilde case, independent of who runs the tests.
    ScopedEnvironment home("HOME", "/home/someone");
    auto d = UserDefaults::suite("org.example.urls");
    d->set(*URL::fromString("https://example.org/a?b=c"), "web");
    d->set(URL::fileURLWithPath("/tmp/x", false), "file");
    // This and the next are stored as plain texts, not URLs. urlForKey has to treat them as file
    // paths, expanding the tilde in the first.
    d->set("~/Pictures", "tilde");
    d->set("/var/tmp", "path");
    EXPECT_EQ(d->urlForKey("web")->absoluteString(), "https://example.org/a?b=c");
    EXPECT_EQ(d->urlForKey("file")->path(), "/tmp/x");
    EXPECT_EQ(d->urlForKey("tilde")->path(), "/home/someone/Pictures");
    EXPECT_EQ(d->urlForKey("path")->path(), "/var/tmp");
    EXPECT_FALSE(d->urlForKey("missing"));
}

TEST_F(UserDefaultsTest, ObjectsOfOneDomainShareTheirValues) {
    auto first = UserDefaults::suite("org.example.shared");
    auto second = UserDefaults::suite("org.example.shared");
    first->set("one", "key");
    EXPECT_EQ(second->stringForKey("key"), "one");
    second->removeObject("key");
    EXPECT_FALSE(first->object("key"));
    // The overload for an optional: with a value it sets the key, and below, empty, it removes it.
    first->set(std::optional<Value>(Value(3)), "n");
    EXPECT_EQ(second->integerForKey("n"), 3);
    first->set(std::optional<Value>(), "n");
    EXPECT_FALSE(second->object("n"));
}

TEST_F(UserDefaultsTest, RegisteredValuesAreFallbacksAndNeverWritten) {
    auto d = UserDefaults::suite("org.example.registered");
    d->registerDefaults({{"test.registered.interval", Value(60.0)}});
    EXPECT_EQ(d->doubleForKey("test.registered.interval"), 60.0);
    d->set(30.0, "test.registered.interval");
    EXPECT_EQ(d->doubleForKey("test.registered.interval"), 30.0);
    // Removing the stored value uncovers the registered one, so the key reads 60.0 again and not
    // zero.
    d->removeObject("test.registered.interval");
    EXPECT_EQ(d->doubleForKey("test.registered.interval"), 60.0);
    // Causes one more write while the key has only its registered value, so the file checked next
    // would show it if it were written.
    d->set(1, "other");
    EXPECT_FALSE(readDomainFile("org.example.registered").contains("test.registered.interval"));
    EXPECT_FALSE(d->dictionaryRepresentation().contains("test.registered.interval"));
    EXPECT_TRUE(UserDefaults::registrationDomain().contains("test.registered.interval"));
}

TEST_F(UserDefaultsTest, PersistentDomains) {
    auto d = UserDefaults::suite("org.example.own");
    // A domain that has no values yet is answered with an empty result, not with an empty
    // dictionary.
    EXPECT_FALSE(d->persistentDomain("org.example.elsewhere"));
    d->setPersistentDomain({{"a", Value(1)}}, "org.example.elsewhere");
    EXPECT_EQ(readDomainFile("org.example.elsewhere").at("a"), Value(1));
    EXPECT_EQ(d->persistentDomain("org.example.elsewhere")->at("a"), Value(1));

    d->set(1, "mine");
    // The value set for the other domain does not appear in this object's own dictionary.
    EXPECT_EQ(d->dictionaryRepresentation(), (Value::Dictionary{{"mine", Value(1)}}));
    d->removePersistentDomain("org.example.own");
    EXPECT_TRUE(d->dictionaryRepresentation().empty());
    // Removing a domain deletes its file as well; an empty dictionary left on disk would fail
    // here.
    EXPECT_FALSE(fs::exists(fileOf("org.example.own")));
}

TEST_F(UserDefaultsTest, TheGlobalDomainIsSearchedAfterTheOwn) {
    auto d = UserDefaults::suite("org.example.search");
    d->setPersistentDomain({{"AppleInterfaceStyle", Value("Dark")}}, NSGlobalDomain);
    EXPECT_EQ(d->stringForKey("AppleInterfaceStyle"), "Dark");
    d->set("Light", "AppleInterfaceStyle");
    EXPECT_EQ(d->stringForKey("AppleInterfaceStyle"), "Light");
    // Setting the key in the own domain hides the global value without changing it.
    EXPECT_EQ(d->persistentDomain(NSGlobalDomain)->at("AppleInterfaceStyle"), Value("Dark"));
    // Other domains search the global one too, so its value is taken out again before the next
    // test.
    d->removePersistentDomain(NSGlobalDomain);
}

// Runs only as a child of the test below: another process writing the file directly.
TEST(UserDefaultsProcesses, DISABLED_WriterOfTheFile) {
    if (!std::getenv(childSwitch))
        GTEST_SKIP();
    // Built without UserDefaults, so the parent has to notice a change that did not pass through
    // its own kind of writer.
    const Data bytes = PropertyListSerialization::data(
        Value(Value::Dictionary{{"value", Value(2)}}), PropertyListFormat::xml);
    {
        std::ofstream out(preferencesFile("org.example.sync.new"), std::ios::binary);
        out.write(bytes.asStringView().data(),
                  static_cast<std::streamsize>(bytes.asStringView().size()));
        // The bytes must have been written in full before the rename makes them visible; the end
        // of this scope then closes the file.
        ASSERT_TRUE(out.flush());
    }
    // A rename within one folder replaces the target in one step, so a reader finds the old file
    // or the new one, not a part of it.
    fs::rename(preferencesFile("org.example.sync.new"), preferencesFile("org.example.sync"));
}

TEST_F(UserDefaultsTest, SynchronizeSeesChangesOfOtherProcesses) {
    auto d = UserDefaults::suite("org.example.sync");
    d->set(1, "value");
    const auto writer = inChild("WriterOfTheFile");
    ASSERT_TRUE(passed(writer)) << writer.status << "\n" << writer.output;
    // The file already holds 2, but readers answer from memory until a synchronisation.
    EXPECT_EQ(d->integerForKey("value"), 1);
    EXPECT_TRUE(d->synchronize());
    EXPECT_EQ(d->integerForKey("value"), 2);
}

TEST_F(UserDefaultsTest, NamesThatAreNoFileNamesAreRefused) {
    // Names become file names, so the ones that are empty, mean a folder or contain a separator
    // are refused. NSGlobalDomain is refused as a suite too, although the persistent domain calls
    // accept the global domain.
    for (const char* name : {"", ".", "..", "../escape", "a/b", "NSGlobalDomain"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(UserDefaults::suite(name), nullptr);
    }
    auto d = UserDefaults::suite("org.example.names");
    d->setPersistentDomain({{"a", Value(1)}}, "../escape");
    // Where the name would have led: preferences/../escape.plist is floxwyn/escape.plist.
    EXPECT_FALSE(fs::exists(scratch.path() / "floxwyn" / "escape.plist"));
    EXPECT_FALSE(d->persistentDomain("../escape"));
    // The constructor has no way to return null as suite() does, so it ends the process.
    // EXPECT_DEATH runs it in a child and looks for the message in its error output.
    EXPECT_DEATH(UserDefaults("../escape"), "Invalid defaults domain name");
}

TEST_F(UserDefaultsTest, TheConfigFolderFollowsTheEnvironment) {
    {
        ScopedEnvironment home("HOME", "/home/someone");
        // Hides the fixture's value, so that the path has to be formed from HOME.
        ScopedEnvironment unset("XDG_CONFIG_HOME", std::nullopt);
        EXPECT_EQ(UserDefaults::preferencesDirectory(),
                  "/home/someone/.config/floxwyn/preferences");
        // The XDG base directory rules accept only absolute paths, so a relative value is ignored
        // as if the variable were not set.
        ScopedEnvironment relative("XDG_CONFIG_HOME", "relative/config");
        EXPECT_EQ(UserDefaults::preferencesDirectory(),
                  "/home/someone/.config/floxwyn/preferences");
    }
    // The scoped values have been undone in reverse order, which brings back the fixture's folder.
    EXPECT_EQ(UserDefaults::preferencesDirectory(),
              (scratch.path() / "floxwyn" / "preferences").string());
}

TEST_F(UserDefaultsTest, WritesFromManyThreadsAllArrive) {
    {
        // Held until the threads are done, so the domain stays open while they create and drop
        // their own objects for it.
        auto d = UserDefaults::suite("org.example.threads");
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t) {
            threads.emplace_back([t] {
                auto own = UserDefaults::suite("org.example.threads");
                for (int i = 0; i < 25; ++i) {
                    // Thread number and index make every key unique, for example t2-17, so 4
                    // threads with 25 keys each must give 100 entries. A lost update would show as
                    // a smaller count.
                    own->set(std::int64_t{i}, "t" + std::to_string(t) + "-" + std::to_string(i));
                    (void)own->integerForKey("t0-0");
                }
            });
        }
        for (auto& thread : threads)
            thread.join();
        EXPECT_EQ(d->dictionaryRepresentation().size(), 100u);
    }
    // Read after the last object is gone, so the count covers what reached the disk and not just
    // the shared memory.
    EXPECT_EQ(readDomainFile("org.example.threads").size(), 100u);
}

TEST_F(UserDefaultsTest, TheStandardDomainIsNamedAfterTheMainBundle) {
    // The standard object is kept between calls, and one made earlier in this process would still
    // carry its old name.
    UserDefaults::resetStandardForTesting();
    Bundle::setMain(nullptr);
    // Without a main bundle the domain takes the program's name without its folder.
    EXPECT_EQ(UserDefaults::standard()->domainName(), std::string(program_invocation_short_name));

    scratch.write("Host.app/Contents/Info.plist",
                  PropertyListSerialization::data(
                      Value(Value::Dictionary{{"CFBundleIdentifier", Value("org.example.host")}}),
                      PropertyListFormat::xml)
                      .asStringView());
    Bundle::setMain(Bundle::forPath(scratch.path() / "Host.app"));
    // Changing the main bundle does not rename an existing standard object; it has to be dropped
    // so that the next call reads the identifier.
    UserDefaults::resetStandardForTesting();
    EXPECT_EQ(UserDefaults::standard()->domainName(), "org.example.host");
    // Both calls must give the same object, not two equal ones.
    EXPECT_EQ(UserDefaults::standard(), UserDefaults::standard());
    UserDefaults::standard()->set(1, "x");
    EXPECT_TRUE(fs::exists(fileOf("org.example.host")));

    // The bundle lies in this test's scratch folder, so neither it nor a standard object named
    // after it may remain for later tests.
    Bundle::setMain(nullptr);
    UserDefaults::resetStandardForTesting();
}

} // namespace
} // namespace plat
