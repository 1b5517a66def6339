/*
 * Checks how the error manager names and fills its three logs, what happens when they cannot be
 * made, and when fatalError ends the process. Each test prepares a scratch folder and the
 * environment, then runs its statement in a death-test child that normally reports through the
 * exit code of finish. Where files matter, the parent reads them from the shared folder once the
 * child is gone. A child whose log lines are checked must drain the write queues before it exits.
 */
#include "tolvane/system/TolvaneErrorManager.hpp"

#include "platform/foundation/Bundle.hpp"
#include "platform/foundation/ScratchFolder.hpp"
#include "platform/log/Logger.hpp"
#include "tolvane/console/ConsolePrint.hpp"
#include "tolvane/system/LogStamps.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

// The manager is made once per process, so each case runs in a child of its own; the parent
// then looks at the files the child left. A child started anew runs the test from its start, so
// the folder is handed to it in the environment instead of being made again.

namespace {

namespace fs = std::filesystem;
using plat::testing::readWholeFile;
using plat::testing::ScopedEnvironment;
using tz::TolvaneErrorManager;

// A scratch folder shared by a test and its re-run child. The process that finds no path in the
// environment makes the folder, publishes the path and owns it; a process that finds one adopts it
// and never deletes it.
class SharedScratch {
public:
    SharedScratch() {
        if (const char* dir = std::getenv(variable)) {
            path_ = dir;
            return;
        }
        // mkdtemp replaces the six X characters in place, so it needs this writable string, which
        // afterwards holds the real folder name.
        std::string pattern = (fs::temp_directory_path() / "floxwyn-test-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            ADD_FAILURE() << "mkdtemp failed";
        path_ = pattern;
        owner_ = true;
        ::setenv(variable, pattern.c_str(), 1);
    }
    // Clearing the variable matters as much as removing the folder: otherwise the next test in
    // this process would adopt a path that is gone.
    ~SharedScratch() {
        if (!owner_)
            return;
        ::unsetenv(variable);
        // With an error code, remove_all reports file system errors there instead of throwing out
        // of the destructor.
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    // A copy would carry owner_ along, and the folder would be removed while the other object
    // still used it.
    SharedScratch(const SharedScratch&) = delete;
    SharedScratch& operator=(const SharedScratch&) = delete;

    const fs::path& path() const { return path_; }
    fs::path write(const fs::path& relative, std::string_view bytes) const {
        const auto file = path_ / relative;
        fs::create_directories(file.parent_path());
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before the caller gets the path. The re-run child repeats the write with the same bytes.
        std::ofstream(file, std::ios::binary) << bytes;
        return file;
    }

private:
    static constexpr const char* variable = "FLOXWYN_ERROR_MANAGER_TEST_FOLDER";
    fs::path path_;
    bool owner_ = false;
};

// Waits for pending log lines by running an empty task synchronously on each log's write queue,
// behind the work already there. Logs that could not be made are null and are skipped.
void drainAll() {
    auto& manager = TolvaneErrorManager::si();
    for (const auto& log : {manager.logFatal, manager.logInfo, manager.logWarn})
        if (log)
            log->writeQueue()->sync([] {});
}

// Ends the child with code 0 or 1, so control never runs off the end of a death-test statement.
// The reason goes to stderr, which GoogleTest collects from the child. std::exit does not destroy
// the test's local objects, so the scratch folder stays for the parent.
[[noreturn]] void finish(bool ok, const std::string& why) {
    if (!ok)
        std::fprintf(stderr, "child failed: %s\n", why.c_str());
    std::exit(ok ? 0 : 1);
}

// A closing newline adds no empty entry, so the size of the result equals the number of lines
// written.
std::vector<std::string> linesOf(const fs::path& file) {
    std::vector<std::string> lines;
    std::istringstream in(readWholeFile(file));
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

using floxwyn_test::afterStamp;

TEST(TolvaneErrorManagerDeathTest, RecordsInThreeLogsNamedAfterTheBundle) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    SharedScratch scratch;
    ScopedEnvironment data("XDG_DATA_HOME", (scratch.path() / "data").string());
    // Taken out of the environment so that fatalError returns even when the tests themselves are
    // started from Xcode; the last test here shows the opposite case.
    ScopedEnvironment xcode("__XCODE_BUILT_PRODUCTS_DIR_PATHS", std::nullopt);
    scratch.write("Errors.app/Contents/Info.plist",
                  R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict><key>CFBundleIdentifier</key><string>org.example.errors</string></dict></plist>
)");
    // The bundle must be set before anything touches the manager, which is made once and puts the
    // identifier into its file names. The output is flushed before the capture is read. The
    // expected text holds just the warn and info lines, so neither fatalError call may print to
    // stdout, whichever flag it gets.
    EXPECT_EXIT(
        {
            plat::Bundle::setMain(plat::Bundle::forPath(scratch.path() / "Errors.app"));
            testing::internal::CaptureStdout();
            tz::TzWarnLog("w");
            tz::TzInfoLog("i");
            TolvaneErrorManager::si().fatalError("x", true);
            TolvaneErrorManager::si().fatalError("y", false);
            drainAll();
            tz::flushStandardOutput();
            const std::string out = testing::internal::GetCapturedStdout();
            finish(out == "🌳🌳🌳 w\n🌿🌿🌿 i\n" && !TolvaneErrorManager::si().runningStartedFromXcode,
                   out);
        },
        testing::ExitedWithCode(0), "");
    // Reached by the parent alone, after the child has exited, since the child leaves through
    // finish.
    const fs::path logs = scratch.path() / "data" / "PrivateDocuments" / "logs";
    // Directory order is unspecified, hence a set. Comparing whole sets also catches an unexpected
    // extra file.
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(logs))
        names.insert(entry.path().filename().string());
    EXPECT_EQ(names, (std::set<std::string>{"ErrorManager_org.example.errors_fatal.log",
                                            "ErrorManager_org.example.errors_info.log",
                                            "ErrorManager_org.example.errors_warn.log"}));
    const auto fatal = linesOf(logs / "ErrorManager_org.example.errors_fatal.log");
    // The size is asserted first because the elements are indexed next. The two entries must stand
    // in call order, x before y.
    ASSERT_EQ(fatal.size(), 2u);
    EXPECT_EQ(afterStamp(fatal[0]), "FatalError: x") << fatal[0];
    EXPECT_EQ(afterStamp(fatal[1]), "FatalError: y") << fatal[1];
    const auto warn = linesOf(logs / "ErrorManager_org.example.errors_warn.log");
    ASSERT_EQ(warn.size(), 1u);
    EXPECT_EQ(afterStamp(warn[0]), "w") << warn[0];
    const auto info = linesOf(logs / "ErrorManager_org.example.errors_info.log");
    ASSERT_EQ(info.size(), 1u);
    EXPECT_EQ(afterStamp(info[0]), "i") << info[0];
}

TEST(TolvaneErrorManagerDeathTest, WithoutABundleIdentifierTheNamesCarryOneRandomNumber) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    SharedScratch scratch;
    ScopedEnvironment data("XDG_DATA_HOME", (scratch.path() / "data").string());
    // Making the manager is enough here: the child logs nothing, yet the parent expects all three
    // files.
    EXPECT_EXIT(
        {
            plat::Bundle::setMain(nullptr); // the test program's folder, which has no identifier
            TolvaneErrorManager::si();
            finish(true, "");
        },
        testing::ExitedWithCode(0), "");
    const std::string prefix = "ErrorManager_no_bundle_identifier_";
    std::set<std::string> numbers, kinds;
    for (const auto& entry :
         fs::directory_iterator(scratch.path() / "data" / "PrivateDocuments" / "logs")) {
        const std::string file = entry.path().filename().string();
        ASSERT_TRUE(file.starts_with(prefix) && file.ends_with(".log")) << file;
        // The 4 is the length of ".log". For example,
        // ErrorManager_no_bundle_identifier_4711_fatal.log leaves "4711_fatal", which the
        // underscore splits into the number 4711 and the kind fatal.
        const std::string rest = file.substr(prefix.size(), file.size() - prefix.size() - 4);
        const auto underscore = rest.find('_');
        ASSERT_NE(underscore, std::string::npos) << file;
        const std::string number = rest.substr(0, underscore);
        ASSERT_FALSE(number.empty()) << file;
        ASSERT_EQ(number.find_first_not_of("0123456789"), std::string::npos) << file;
        // std::stol throws on text without digits, so the checks above must come first. The test
        // on the first digit rules out zero padding such as 0042.
        const long value = std::stol(number);
        EXPECT_TRUE(value >= 1 && value <= 999999 && number[0] != '0') << file;
        numbers.insert(number);
        kinds.insert(rest.substr(underscore + 1));
    }
    // One element after the loop means that the files share a single number; an empty folder would
    // fail here too.
    EXPECT_EQ(numbers.size(), 1u);
    EXPECT_EQ(kinds, (std::set<std::string>{"fatal", "info", "warn"}));
}

TEST(TolvaneErrorManagerDeathTest, LogsThatCannotBeMadeAreReportedAndNothingBreaks) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    SharedScratch scratch;
    // The data folder is a file: no logs folder can be made below it.
    ScopedEnvironment data("XDG_DATA_HOME", scratch.write("data", "a file").string());
    // The log capture has to exist before the manager is first used, because the errors are
    // reported while it is being made. Exactly three are expected, one for each log, and the
    // pointers must then be null. The warning must still reach stdout, and fatalError must return
    // although it has nowhere to record.
    EXPECT_EXIT(
        {
            plat::LogCapture capture;
            testing::internal::CaptureStdout();
            tz::TzWarnLog("still printed");
            TolvaneErrorManager::si().fatalError("not recorded", false);
            tz::flushStandardOutput();
            const std::string out = testing::internal::GetCapturedStdout();
            int reported = 0;
            for (const auto& entry : capture.entries())
                if (entry.level == plat::LogLevel::error &&
                    entry.message.find("Could not make the log ErrorManager_") == 0)
                    ++reported;
            const auto& manager = TolvaneErrorManager::si();
            finish(reported == 3 && !manager.logFatal && !manager.logInfo && !manager.logWarn &&
                       out.find("🌳🌳🌳 still printed\n") != std::string::npos,
                   out);
        },
        testing::ExitedWithCode(0), "");
}

TEST(TolvaneErrorManagerDeathTest, FatalErrorStopsOnlyInTheDevelopmentEnvironment) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    SharedScratch scratch;
    ScopedEnvironment data("XDG_DATA_HOME", (scratch.path() / "data").string());
    // With this variable present the same kind of call that returned in the first test must end
    // the process. EXPECT_DEATH also matches the message against what the child wrote to stderr.
    ScopedEnvironment xcode("__XCODE_BUILT_PRODUCTS_DIR_PATHS", "");
    EXPECT_DEATH(TolvaneErrorManager::si().fatalError("stop here", false), "stop here");
}

} // namespace
