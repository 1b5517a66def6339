/*
 * Checks the update query from the installed version to the state it ends in, against a small HTTP
 * server on the loopback address. The fixture makes a saver bundle with a chosen version the main
 * bundle, points the site address at the server and lets a manager run its query on another
 * thread, while the test polls the shared state until an answer is there. Bundle, site address and
 * configuration folder are global to the process, so they are set before the query and put back
 * after each test. A manager asks once, so each query needs a new one.
 */
#include "saver/sheet/ScreenSaverUpdateManager.hpp"

#include "platform/foundation/Bundle.hpp"
#include "platform/foundation/URLComponents.hpp"
#include "platform/log/Logger.hpp"
#include "support/LoopbackHttpServer.hpp"
#include "support/TestLocales.hpp"
#include "tolvane/values/Version.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <string>
#include <thread>

namespace floxwyn {

// GoogleTest finds this by argument-dependent lookup in the namespace enclosing the type, so it
// has to stand outside the unnamed namespace below.
void PrintTo(const ScreenSaverUpdateManager::UpdateQueryProgress& progress, std::ostream* out) {
    *out << progress.description();
}

namespace {

namespace fs = std::filesystem;
using testsupport::LoopbackHttpServer;
using Manager = ScreenSaverUpdateManager;
using Progress = ScreenSaverUpdateManager::UpdateQueryProgress;

// Gives the same answer to whatever is requested. Status and body are captured by value, since the
// handler outlives this call and its arguments.
LoopbackHttpServer::Handler answering(int status, std::string body) {
    return [status, body](const LoopbackHttpServer::Request&) {
        return LoopbackHttpServer::Response{status, body, {}};
    };
}

class UpdateCheckTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Named after the test only, so that a death test's child, which runs SetUp again in a
        // process of its own, uses the folder the parent removes.
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // The name of a parameterised test contains a slash, which would make a subfolder:
        // "AnswerOfTheServerGivesTheState/Newer" gets a hyphen instead.
        std::replace(name.begin(), name.end(), '/', '-');
        folder_ = fs::temp_directory_path() / ("floxwyn-update-" + name);
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        // The old value is kept so that TearDown can tell a variable that was set, even to
        // nothing, from one that was not and must be removed again.
        if (const char* old = std::getenv("XDG_CONFIG_HOME"))
            oldConfigHome_ = old;
        ::setenv("XDG_CONFIG_HOME", (folder_ / "config").c_str(), 1);
    }

    // Undoes the process-wide settings, so that a later test does not look up this test's bundle
    // or ask its server, which is gone by then.
    void TearDown() override {
        plat::Bundle::setMain(nullptr);
        setSiteAddressForTesting(std::nullopt);
        if (oldConfigHome_)
            ::setenv("XDG_CONFIG_HOME", oldConfigHome_->c_str(), 1);
        else
            ::unsetenv("XDG_CONFIG_HOME");
        fs::remove_all(folder_);
    }

    // A saver bundle with the given short version becomes the first one the lookup sees.
    void installVersion(const std::string& version,
                        const std::string& identifier = "com.floxwyn.Nimb") {
        // The count gives each installation in a test a folder of its own, so a second version
        // does not overwrite the first.
        const fs::path bundle = folder_ / ("Floxwyn_Nimb" + std::to_string(++bundles_) + ".saver");
        fs::create_directories(bundle / "Contents" / "Resources");
        std::ofstream(bundle / "Contents" / "Info.plist")
            << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<plist version=\"1.0\"><dict>"
               "<key>CFBundleIdentifier</key><string>"
            << identifier
            << "</string>"
               "<key>CFBundleShortVersionString</key><string>"
            << version
            << "</string>"
               "<key>CFBundleVersion</key><string>48</string>"
               "</dict></plist>\n";
        // Making it the main bundle comes last, when its Info.plist is complete on disk and can be
        // read.
        plat::Bundle::setMain(plat::Bundle::forPath(bundle));
    }

    // The state once the answer has arrived (or whatever it is after 20 seconds).
    static Progress answerOf(const Manager& manager) {
        // The state is written on the query's thread, so it is polled every 5 milliseconds. The
        // deadline keeps a lost answer from hanging the run: the caller then compares an
        // unfinished state and fails.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        auto progress = manager.state->queryProgress();
        while ((progress.kase() == Progress::Case::inProgress ||
                progress.kase() == Progress::Case::initial) &&
               std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            progress = manager.state->queryProgress();
        }
        return progress;
    }

    // Runs one query against a server giving the answer, with 1.2.0 installed.
    Progress queryAgainst(LoopbackHttpServer& server) {
        // The address has to be set before the query builds its request. The manager is new on
        // each call, so a test may query several times, and it lives until the answer is in or the
        // wait is over.
        setSiteAddressForTesting(server.baseAddress());
        Manager manager;
        manager.queryForUpdate(0.0);
        return answerOf(manager);
    }

    fs::path folder_;
    std::optional<std::string> oldConfigHome_;
    int bundles_ = 0;
};

// One answer of the server and the state it must lead to. The name becomes part of the test's
// name, so it has to be unique and made of letters, digits or underscores.
struct AnswerCase {
    const char* name;
    int status;
    std::string body;
    Progress expected;
};

// Prints the short name instead of the bytes of the struct when a case fails.
void PrintTo(const AnswerCase& answer, std::ostream* out) {
    *out << answer.name;
}

class UpdateAnswerTest : public UpdateCheckTest,
                         public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(UpdateAnswerTest, AnswerOfTheServerGivesTheState) {
    installVersion("1.2.0");
    LoopbackHttpServer server(answering(GetParam().status, GetParam().body));
    EXPECT_EQ(queryAgainst(server), GetParam().expected);
}

// With 1.2.0 installed, a version counts as an update only if it ranks higher. 1.2.0-beta does
// not, since a pre-release comes before its release, and 1.1.9 loses on the second number whatever
// the third.
INSTANTIATE_TEST_SUITE_P(
    Answers, UpdateAnswerTest,
    ::testing::Values(
        // Numeric comparison: 10 is above 2.
        AnswerCase{"Newer", 200, R"({"version":"1.10.0"})", Progress::updateAvailable("1.10.0")},
        AnswerCase{"Equal", 200, R"({"version":"1.2.0"})", Progress::noUpdateAvailable()},
        AnswerCase{"Older", 200, R"({"version":"1.1.9"})", Progress::noUpdateAvailable()},
        // The server's text is kept as sent, not normalised.
        AnswerCase{"NewerWithBuild", 200, R"({"version":"2.0.0-rc.1+abc"})",
                   Progress::updateAvailable("2.0.0-rc.1+abc")},
        AnswerCase{"PreReleaseOfTheInstalled", 200, R"({"version":"1.2.0-beta"})",
                   Progress::noUpdateAvailable()},
        AnswerCase{"ExtraFieldsIgnored", 200, R"({"version":"1.3.0","notes":"x"})",
                   Progress::updateAvailable("1.3.0")},
        AnswerCase{"Word", 200, R"({"version":"two"})",
                   Progress::failed("Cannot parse version string in json struct: 'two'")},
        // Only 404 fails on its status; any other status goes on to decoding.
        AnswerCase{"ServerErrorWithValidBody", 500, R"({"version":"1.3.0"})",
                   Progress::updateAvailable("1.3.0")}),
    [](const ::testing::TestParamInfo<AnswerCase>& info) { return info.param.name; });

// The answer is read on the query's thread in whatever locale the process has; numbers the
// check does not use are read all the same.
TEST_F(UpdateCheckTest, AnAnswerWithRealsReadsAlikeInEveryLocale) {
    installVersion("1.2.0");
    LoopbackHttpServer server(
        answering(200, R"({"version":"1.10.0","released":2024.25,"sizes":[0.5,-1.5e3]})"));
    // In these locales the decimal separator is not a point, so a number parser that follows the
    // locale would stop inside 2024.25 and reject a valid answer. The locale is set before the
    // query starts its thread.
    for (const char* name : plat::testing::decimalSeparatorLocales) {
        SCOPED_TRACE(name);
        plat::testing::ProcessLocale locale(name);
        ASSERT_TRUE(locale.active()) << "localedef could not make " << name;
        EXPECT_EQ(queryAgainst(server), Progress::updateAvailable("1.10.0"));
    }
}

TEST_F(UpdateCheckTest, NotFoundFailsEvenWithAValidBody) {
    installVersion("1.2.0");
    // The body alone would announce 9.0.0 as an update, so a failure here can come only from the
    // status.
    LoopbackHttpServer server(answering(404, R"({"version":"9.0.0"})"));
    EXPECT_EQ(queryAgainst(server), Progress::failed("🦁🦁 404 on " + server.baseAddress() +
                                                     "latestVersion.json?installedVersion=1.2.0"));
}

TEST_F(UpdateCheckTest, BodyThatIsNoJsonFailsWithTheReceivedText) {
    installVersion("1.2.0");
    LoopbackHttpServer server(answering(200, "<html>maintenance</html>"));
    const auto progress = queryAgainst(server);
    ASSERT_EQ(progress.kase(), Progress::Case::failed);
    // The decoder's own reason stands between the fixed beginning and the received text, so just
    // the two ends are compared.
    EXPECT_THAT(progress.text(), ::testing::StartsWith("Error deserializing JSON: "));
    EXPECT_THAT(progress.text(), ::testing::EndsWith(": <html>maintenance</html>"));
}

TEST_F(UpdateCheckTest, JsonWithoutVersionAndBodyThatIsNoTextFail) {
    installVersion("1.2.0");
    {
        // Valid JSON without the expected field fails in the same way as text that is no JSON, and
        // the body is still quoted.
        LoopbackHttpServer server(answering(200, R"({"release":"1.3.0"})"));
        const auto progress = queryAgainst(server);
        ASSERT_EQ(progress.kase(), Progress::Case::failed);
        EXPECT_THAT(progress.text(), ::testing::StartsWith("Error deserializing JSON: "));
        EXPECT_THAT(progress.text(), ::testing::EndsWith(R"(: {"release":"1.3.0"})"));
    }
    {
        // The bytes 0xff and 0xfe never occur in UTF-8, so the body cannot be shown as text and
        // the message ends in nil.
        LoopbackHttpServer server(answering(200, std::string("\xff\xfe{", 3)));
        const auto progress = queryAgainst(server);
        ASSERT_EQ(progress.kase(), Progress::Case::failed);
        EXPECT_THAT(progress.text(), ::testing::StartsWith("Error deserializing JSON: "));
        EXPECT_THAT(progress.text(), ::testing::EndsWith(": nil"));
    }
}

TEST_F(UpdateCheckTest, ALongBodyThatIsNoJsonIsKeptAndLoggedCut) {
    installVersion("1.2.0");
    // The page is 6 + 20000 + 7 = 20013 characters long. Its first 200, "<html>" and 194 times m,
    // are kept and followed by an ellipsis, both in the state and in the log.
    const std::string page = "<html>" + std::string(20000, 'm') + "</html>";
    LoopbackHttpServer server(answering(200, page));
    // Capturing has to begin before the query, or its messages would be missed.
    plat::LogCapture capture;
    const auto progress = queryAgainst(server);
    ASSERT_EQ(progress.kase(), Progress::Case::failed);
    EXPECT_THAT(progress.text(), ::testing::EndsWith(": " + page.substr(0, 200) + "\u2026"));
    std::size_t lines = 0;
    for (const auto& entry : capture.entries()) {
        if (entry.revealedMessage.find("Error deserializing JSON") == std::string::npos)
            continue;
        ++lines;
        EXPECT_THAT(entry.revealedMessage,
                    ::testing::EndsWith("Received: " + page.substr(0, 200) + "\u2026"));
    }
    // One failure is to give one line in the log, however many places it passes through.
    EXPECT_EQ(lines, 1u);
}

// Logged as the other failures are, at error level, the version cut as a body is.
TEST_F(UpdateCheckTest, AVersionThatDoesNotParseIsLogged) {
    installVersion("1.2.0");
    struct Case {
        std::string version;
        std::string logged;
    };
    // The 5000 nines tell the two outputs apart: the state keeps the version whole, while the log
    // line is cut to 200 characters and an ellipsis. "1.0" fails because it lacks the third
    // number.
    const Case cases[] = {
        {"two", "🦁🦁 Cannot parse version string in json struct: 'two'"},
        {"1.0", "🦁🦁 Cannot parse version string in json struct: '1.0'"},
        {std::string(5000, '9'), "🦁🦁 Cannot parse version string in json struct: '" +
                                     std::string(200, '9') + "\u2026'"},
    };
    for (const auto& c : cases) {
        LoopbackHttpServer server(answering(200, R"({"version":")" + c.version + "\"}"));
        plat::LogCapture capture;
        const auto progress = queryAgainst(server);
        EXPECT_EQ(progress, Progress::failed("Cannot parse version string in json struct: '" +
                                             c.version + "'"));
        std::vector<std::string> lines;
        // Only lines at error level are gathered, so comparing the whole list checks the level,
        // the text and that there is a single line.
        for (const auto& entry : capture.entries())
            if (entry.level == plat::LogLevel::error)
                lines.push_back(entry.revealedMessage);
        EXPECT_EQ(lines, std::vector<std::string>{c.logged}) << c.version.substr(0, 20);
    }
}

TEST_F(UpdateCheckTest, AnAnswerOfAMebibyteFails) {
    installVersion("1.2.0");
    // The padding alone is 1048576 bytes, 16 times the limit of 65536. The version in front is
    // valid and higher, so the answer would count as an update if the length were not checked.
    LoopbackHttpServer server(
        answering(200, R"({"version":"9.0.0","padding":")" + std::string(1 << 20, 'p') + "\"}"));
    const auto progress = queryAgainst(server);
    ASSERT_EQ(progress.kase(), Progress::Case::failed);
    EXPECT_THAT(progress.text(), ::testing::HasSubstr("longer than 65536 bytes"));
}

TEST_F(UpdateCheckTest, NetworkErrorFailsWithItsDescription) {
    installVersion("1.2.0");
    // The server lives only inside the block. Afterwards its address is well formed but nobody
    // listens there, so the connection itself fails.
    std::string base;
    {
        LoopbackHttpServer server(answering(200, "{}"));
        base = server.baseAddress();
    }
    setSiteAddressForTesting(base);
    plat::LogCapture capture;
    Manager manager;
    manager.queryForUpdate(0.0);
    const auto progress = answerOf(manager);
    ASSERT_EQ(progress.kase(), Progress::Case::failed);
    // The wording of a network error comes from the system, so it is only required to exist.
    EXPECT_FALSE(progress.text().empty());
    EXPECT_THAT(capture.messages(),
                ::testing::Contains(::testing::HasSubstr("Error requesting update info from")));
}

TEST_F(UpdateCheckTest, TenCanvasesStartOneQueryAndLaterCallsOnlyLog) {
    installVersion("1.2.0");
    LoopbackHttpServer server(answering(200, R"({"version":"1.10.0"})"));
    setSiteAddressForTesting(server.baseAddress());
    plat::LogCapture capture;
    Manager manager;
    // The first call starts the query and the other nine find it started, whether or not the short
    // delay has passed by then.
    for (int canvas = 0; canvas < 10; ++canvas)
        manager.queryForUpdate(0.05);
    EXPECT_EQ(answerOf(manager), Progress::updateAvailable("1.10.0"));
    // No retry and no second query, whatever the state.
    manager.queryForUpdate(0.0);
    // A second request, if one had been started, would need a moment to arrive; counting at once
    // could miss it.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(server.requestCount(), 1u);

    int started = 0;
    int logged = 0;
    for (const auto& entry : capture.entries()) {
        if (entry.category != "ScreenSaverUpdateManager")
            continue;
        // Each comparison adds 0 or 1. Eleven calls were made: one announces the check, and the
        // ten others log the state they were given.
        started += entry.message.find("Update check in") != std::string::npos;
        logged += entry.message.find("takeUpdateStep returns: ") != std::string::npos;
    }
    EXPECT_EQ(started, 1);
    EXPECT_EQ(logged, 10);
}

TEST_F(UpdateCheckTest, QueryWaitsForItsDelay) {
    installVersion("1.2.0");
    LoopbackHttpServer server(answering(200, R"({"version":"1.2.0"})"));
    setSiteAddressForTesting(server.baseAddress());
    Manager manager;
    manager.queryForUpdate(0.5);
    // The look at 150 milliseconds falls well inside the delay of 500. Nothing has been asked yet,
    // but the state is already inProgress, which keeps other callers from starting a query during
    // the wait.
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    EXPECT_EQ(server.requestCount(), 0u);
    EXPECT_EQ(manager.state->queryProgress(), Progress::inProgress());
    EXPECT_EQ(answerOf(manager), Progress::noUpdateAvailable());
}

TEST_F(UpdateCheckTest, RequestIsAFreshGetWithTheNormalisedInstalledVersion) {
    // The stray dot makes an empty part that normalising changes. The assertion below makes sure
    // that the two forms differ, as otherwise sending the raw text would pass too.
    const std::string raw = "1.2.0-beta..x+build";
    const std::string normalised = tz::Version::fromString(raw).value().description();
    ASSERT_NE(raw, normalised);
    installVersion(raw);
    LoopbackHttpServer server(answering(200, R"({"version":"1.0.0"})"));
    EXPECT_EQ(queryAgainst(server), Progress::noUpdateAvailable());

    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].headers.at("cache-control"), "no-cache");
    // The request holds just the path and query, so a host is put in front to make an address that
    // can be parsed. The host itself is not checked.
    const auto components =
        plat::URLComponents::fromString("http://127.0.0.1" + requests[0].target);
    ASSERT_TRUE(components);
    EXPECT_EQ(components->path(), "/latestVersion.json");
    const auto items = components->queryItems();
    ASSERT_TRUE(items);
    // The installed version is the one thing sent to the site; a further query item would fail
    // here.
    ASSERT_EQ(items->size(), 1u);
    EXPECT_EQ((*items)[0].name, "installedVersion");
    EXPECT_EQ((*items)[0].value, normalised);
}

// The bundle is installed inside the statement, so the change and the stop both happen in the
// child process. The query is triggered directly, without a delay or another thread started by
// queryForUpdate.
TEST_F(UpdateCheckTest, UnparsableInstalledVersionStops) {
    EXPECT_DEATH(
        {
            installVersion("two");
            Manager manager;
            manager._unsafe_triggerUpdateQuery();
        },
        "Unable to parse two");
}

// The child reports through its exit code: 0 only if no saver bundle was known, 3.1.0 was offered
// as an update to 3.0.0, and the one request named 3.0.0. _Exit leaves at once, without running
// destructors or the fixture's TearDown in the child.
TEST_F(UpdateCheckTest, WithoutTheSaverBundleTheMainBundleGivesTheVersion) {
    // In a process of its own, so that no saver bundle opened by another test is known.
    EXPECT_EXIT(
        {
            installVersion("3.0.0", "com.example.host");
            LoopbackHttpServer server(answering(200, R"({"version":"3.1.0"})"));
            const bool found = !plat::Bundle::withIdentifier("com.floxwyn.Nimb");
            const bool answered = queryAgainst(server) == Progress::updateAvailable("3.1.0");
            const auto requests = server.requests();
            const bool asked =
                requests.size() == 1 && requests[0].target.ends_with("installedVersion=3.0.0");
            std::_Exit(found && answered && asked ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(UpdateQueryProgress, EqualityComparesCaseAndText) {
    EXPECT_EQ(Progress::failed("a"), Progress::failed("a"));
    EXPECT_NE(Progress::failed("a"), Progress::failed("b"));
    // The same text under two cases must differ, or a failure that mentions a version could pass
    // for an update.
    EXPECT_NE(Progress::failed("1.0.0"), Progress::updateAvailable("1.0.0"));
    EXPECT_NE(Progress::initial(), Progress::inProgress());
    EXPECT_EQ(Progress::updateAvailable("1.10.0").description(), "updateAvailable(\"1.10.0\")");
    EXPECT_EQ(Progress::noUpdateAvailable().description(), "noUpdateAvailable");
}

TEST(StateLocktor, OnlyTheFirstCallerMovesFromInitialToInProgress) {
    const auto state = std::make_shared<Manager::StateLocktor>();
    EXPECT_EQ(state->queryProgress(), Progress::initial());
    // An empty result tells the caller that it has to start the query, and the state moves to
    // inProgress in the same step. Later callers get the current state and start nothing.
    EXPECT_EQ(state->progressToQuery(), std::nullopt);
    EXPECT_EQ(state->progressToQuery(), Progress::inProgress());
    state->setQueryProgress(Progress::failed("gone"));
    // A read after a write sees it.
    EXPECT_EQ(state->queryProgress(), Progress::failed("gone"));
    // A failure does not return to initial, so asking again gives the failure and no second
    // attempt.
    EXPECT_EQ(state->progressToQuery(), Progress::failed("gone"));
}

// Reading the state and moving it on must be one step under the lock. If they were separate, two
// threads could both find initial and both start a query.
TEST(StateLocktor, ConcurrentCallersSeeNothingExactlyOnce) {
    const auto state = std::make_shared<Manager::StateLocktor>();
    std::atomic<int> starters = 0;
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&] {
            if (!state->progressToQuery())
                ++starters;
        });
    // The count is final only after the threads have ended, so they are joined before it is
    // compared.
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(starters, 1);
}

TEST(ScreenSaverUpdateManager, SharedManagerIsOneInstance) {
    // Two calls must give the same object, because a query is limited to one per manager, not to
    // one per process.
    EXPECT_EQ(Manager::si(), Manager::si());
    ASSERT_NE(Manager::si(), nullptr);
}

TEST(SitePages, DownloadIsTheSiteAndDonateLiesBesideIt) {
    const auto& download = WombrelSaver_DownloadUrl();
    EXPECT_EQ(download.scheme(), "https");
    // The other addresses are made by appending to this text, so without the slash at the end
    // "donate.html" would run into the last part of the site's address.
    EXPECT_TRUE(download.absoluteString().ends_with("/"));
    EXPECT_EQ(WombrelSaver_DonateUrl().absoluteString(), download.absoluteString() + "donate.html");
    EXPECT_EQ(updateSiteAddress(), download.absoluteString());
    // The override changes the address used for the query. Passing nothing takes it away again,
    // and the address falls back to the download site.
    setSiteAddressForTesting("http://127.0.0.1:1/");
    EXPECT_EQ(updateSiteAddress(), "http://127.0.0.1:1/");
    setSiteAddressForTesting(std::nullopt);
    EXPECT_EQ(updateSiteAddress(), download.absoluteString());
}

} // namespace
} // namespace floxwyn
