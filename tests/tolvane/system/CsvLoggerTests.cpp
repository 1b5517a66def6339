/*
 * Checks how cells are quoted for CSV and how the logger puts them into files. Results are read
 * back by Python's csv module, so writer and reader do not share one mistake. The logger writes on
 * a queue of its own, so a test that reads a log first waits for that queue with drain or a direct
 * sync. Files live in scratch folders, and environment variables are set for a scope, before the
 * logger that depends on them is made.
 */
#include "tolvane/system/CsvLogger.hpp"
#include "tolvane/system/CsvMapper.hpp"

#include "platform/foundation/ScratchFolder.hpp"
#include "platform/log/Logger.hpp"
#include "tolvane/system/LogStamps.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <filesystem>
#include <set>
#include <sstream>
#include <thread>

namespace {

namespace fs = std::filesystem;
using plat::testing::readWholeFile;
using plat::testing::ScopedEnvironment;
using plat::testing::ScratchFolder;
using tz::CsvLogger;
using tz::CsvMapper;
using Rows = std::vector<std::vector<std::string>>;

plat::URL fileUrl(const fs::path& p) {
    return plat::URL::fileURLWithPath(p.string(), false);
}

// The records of a CSV file as Python's csv module reads them.
Rows readWithPython(const fs::path& file, const std::string& delimiter) {
    // The reader's path is a macro joined to its neighbours as a string literal. Single quotes
    // hand a semicolon or tab to Python unchanged, so the parts themselves must not contain one.
    const std::string command =
        "/usr/bin/python3 '" FLOXWYN_CSV_READER "' '" + file.string() + "' '" + delimiter + "'";
    std::FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) {
        ADD_FAILURE() << "cannot run " << command;
        return {};
    }
    std::string output;
    char buffer[4096];
    // Appends exactly the bytes read, and a count of 0 ends the loop.
    while (const std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
        output.append(buffer, n);
    // pclose waits for Python and gives its exit status, so a failed reader shows here before its
    // output is parsed.
    EXPECT_EQ(pclose(pipe), 0) << command;
    // The records arrive as JSON, which keeps line feeds inside cells apart from the ends of
    // records.
    return nlohmann::json::parse(output).get<Rows>();
}

// Waits for an empty block on the write queue; lines logged before it are written by then, since
// the queue works in order.
void drain(const std::shared_ptr<CsvLogger>& logger) {
    logger->writeQueue()->sync([] {});
}

// Also splits at line feeds inside quoted cells, so it suits logs whose values have none.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// True when the text is a stamp with nothing behind it.
bool isStamp(std::string_view text) {
    return floxwyn_test::afterStamp(text) == std::string_view();
}

TEST(CsvMapper, QuotesOnlyWhatNeedsIt) {
    struct Case {
        std::string cell, delimiter, quoted;
    };
    // Quoting depends on the delimiter in use: b;c is quoted for a semicolon and left bare for a
    // comma. Inner quotes are doubled, so "hi" gets three at either end. A delimiter of two
    // characters counts only as a whole, so a:b stays bare for "::".
    for (const Case& c : std::vector<Case>{{"a", ";", "a"},
                                           {"b;c", ";", "\"b;c\""},
                                           {"\"hi\"", ";", "\"\"\"hi\"\"\""},
                                           {"b;c", ",", "b;c"},
                                           {"x,y", ",", "\"x,y\""},
                                           {"line\nfeed", ";", "\"line\nfeed\""},
                                           {"carriage\rreturn", ";", "\"carriage\rreturn\""},
                                           {"   ", ";", "   "},
                                           {"", ";", ""},
                                           {"a::b", "::", "\"a::b\""},
                                           {"a:b", "::", "a:b"}}) {
        const CsvMapper mapper(c.delimiter);
        EXPECT_EQ(mapper.mapCsvMatrix({{c.cell}}), (Rows{{c.quoted}})) << c.cell;
    }
    const CsvMapper mapper(";");
    EXPECT_EQ(mapper.stringFrom({{"a", "b;c", "\"hi\""}}), "a;\"b;c\";\"\"\"hi\"\"\"");
    // Rows may differ in length, and the last one gets no line feed.
    EXPECT_EQ(mapper.stringFrom({{"1", "2"}, {"3"}}), "1;2\n3");
    EXPECT_EQ(mapper.stringFrom({}), "");
    // A row of one empty cell is kept as a row.
    EXPECT_EQ(mapper.stringFrom({{"a"}, {""}, {"b"}}), "a\n\"\"\nb");
}

TEST(CsvMapper, PythonReadsBackTheSameCells) {
    // The cells hold all three delimiters used below, so each round has some that need quotes and
    // some that do not. Quotes, both kinds of line end and blank cells are the other places where
    // a reader could split or trim wrongly.
    const Rows cells = {
        {"plain", "with,comma", "with;semicolon", "with\ttab"},
        {"say \"hi\"", "\"", "\"\"", "line\nfeed"},
        {"carriage\rreturn", "crlf\r\nin cell", "", "   "},
        {"emoji 🦆🏳️‍🌈", "ü", "trailing\n", "\nleading"},
        {""},
        {"last"},
    };
    ScratchFolder scratch;
    for (const std::string delimiter : {",", ";", "\t"}) {
        const fs::path file = scratch.write("cells.csv", CsvMapper(delimiter).stringFrom(cells));
        EXPECT_EQ(readWithPython(file, delimiter), cells)
            << "delimiter " << (delimiter == "\t" ? "tab" : delimiter);
    }
}

TEST(CsvLogger, LinesCarryAStampAndValuesStayOneFieldEach) {
    ScratchFolder scratch;
    // A locale with its own digits changes nothing in the stamps.
    ScopedEnvironment locale("LC_ALL", "ar_EG.UTF-8");
    const fs::path file = scratch.path() / "values.log";
    auto logger = CsvLogger::make("values", fileUrl(file));
    logger->log({"a", "b,c", "say \"x\"", "two\nlines"});
    // An empty list still makes a record: the stamp and one empty field.
    logger->log({});
    // Here stamp and text share the first field, whereas log puts its values in fields after the
    // stamp.
    logger->logLine("x", true);
    logger->logLine("bare", false);
    drain(logger);
    const auto rows = readWithPython(file, ",");
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_TRUE(isStamp(rows[0][0])) << rows[0][0];
    // The expected row borrows the actual stamp, as the time cannot be predicted; its form was
    // checked just before.
    EXPECT_EQ(rows[0],
              (std::vector<std::string>{rows[0][0], "a", "b,c", "say \"x\"", "two\nlines"}));
    EXPECT_TRUE(isStamp(rows[1][0])) << rows[1][0];
    EXPECT_EQ(rows[1], (std::vector<std::string>{rows[1][0], ""}));
    EXPECT_EQ(floxwyn_test::afterStamp(rows[2][0]), "x") << rows[2][0];
    EXPECT_EQ(rows[3], (std::vector<std::string>{"bare"}));
    const std::string text = readWholeFile(file);
    EXPECT_TRUE(text.ends_with("x\nbare\n")) << text;
}

TEST(CsvLogger, ManyThreadsGiveOneRecordPerLineInCallOrderPerThread) {
    ScratchFolder scratch;
    const fs::path file = scratch.path() / "threads.log";
    auto logger = CsvLogger::make("threads", fileUrl(file));
    constexpr int threads = 8, perThread = 200;
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([&logger, t] {
            // Order is promised within a thread only, so each record carries its thread and its
            // running number.
            for (int i = 0; i < perThread; ++i)
                logger->log({std::to_string(t), std::to_string(i), "comma, inside"});
        });
    for (auto& w : workers)
        w.join();
    drain(logger);
    const auto lines = linesOf(readWholeFile(file));
    // 8 threads with 200 records make 1600, both as raw lines and as parsed records. Mixed or torn
    // writes would upset one of the two.
    EXPECT_EQ(lines.size(), std::size_t(threads * perThread));
    const auto rows = readWithPython(file, ",");
    ASSERT_EQ(rows.size(), std::size_t(threads * perThread));
    std::vector<int> next(threads, 0);
    for (const auto& row : rows) {
        ASSERT_EQ(row.size(), 4u);
        EXPECT_TRUE(isStamp(row[0])) << row[0];
        EXPECT_EQ(row[3], "comma, inside");
        const int t = std::stoi(row[1]);
        // The counter of a thread moves on with each of its records, so a lost, doubled or swapped
        // one fails at the first number out of step.
        EXPECT_EQ(std::stoi(row[2]), next[t]++) << "thread " << t;
    }
}

TEST(CsvLogger, AppendsToExistingFilesAndKeepsLinesOfLoggersLetGo) {
    ScratchFolder scratch;
    const fs::path file = scratch.write("old.log", "old line\n");
    std::shared_ptr<plat::DispatchQueue> queue;
    {
        // Two loggers share one file, each with its own calls, so neither may overwrite what the
        // other appended.
        auto first = CsvLogger::make("old", fileUrl(file));
        auto second = CsvLogger::make("old", fileUrl(file));
        for (int i = 0; i < 100; ++i) {
            first->logLine("first " + std::to_string(i), false);
            second->logLine("second " + std::to_string(i), false);
        }
        drain(second);
        // Keeps the queue beyond the logger. The first logger is let go here while lines may still
        // be waiting, and draining the second says nothing about them.
        queue = first->writeQueue();
    }
    queue->sync([] {});
    const auto lines = linesOf(readWholeFile(file));
    // One old line and two times 100 new ones. Together with the lookups below, this also rules
    // out doubled lines.
    ASSERT_EQ(lines.size(), 201u);
    EXPECT_EQ(lines[0], "old line");
    // A set, because the order between the two loggers is open.
    std::set<std::string> seen(lines.begin(), lines.end());
    for (int i = 0; i < 100; ++i) {
        EXPECT_TRUE(seen.contains("first " + std::to_string(i))) << i;
        EXPECT_TRUE(seen.contains("second " + std::to_string(i))) << i;
    }
}

TEST(CsvLogger, FilesThatCannotBeMadeOrOpened) {
    ScratchFolder scratch;
    const fs::path blocker = scratch.write("blocker", "a file where a folder should be");
    fs::create_directory(scratch.path() / "folder.log");
    struct Case {
        fs::path file;
        CsvLogger::Lrror expected;
    };
    // A file in place of the parent folder and a missing parent both stop the creation, so make
    // with a full URL does not create folders. In the third case the path exists already, but a
    // folder cannot be opened for writing.
    for (const Case& c :
         {Case{blocker / "x.log", CsvLogger::Lrror::cannotCreateFile()},
          Case{scratch.path() / "missing" / "x.log", CsvLogger::Lrror::cannotCreateFile()},
          Case{scratch.path() / "folder.log", CsvLogger::Lrror::cannotOpenHandle()}}) {
        try {
            CsvLogger::make("x", fileUrl(c.file));
            ADD_FAILURE() << c.file << " made a logger";
        } catch (const CsvLogger::Lrror& error) {
            // Caught by hand because the value matters and not just the type.
            EXPECT_EQ(error, c.expected) << c.file;
        }
    }
    EXPECT_EQ(tz::properDescription(CsvLogger::Lrror::cannotCreateFile()),
              "Lrror.cannotCreateFile");
}

TEST(CsvLogger, NamedLogsLiveInThePrivateDocumentsLogsFolder) {
    ScratchFolder scratch;
    ScopedEnvironment data("XDG_DATA_HOME", (scratch.path() / "data").string());
    // Neither the data folder nor those below it exist yet, so making a logger by name has to
    // create them, as does making one with a base URL.
    auto named = CsvLogger::make("Named");
    EXPECT_EQ(named->logFileUrl().path(),
              (scratch.path() / "data" / "PrivateDocuments" / "logs" / "Named.log").string());
    auto based = CsvLogger::makeWithBaseUrl(
        "Based", plat::URL::fileURLWithPath((scratch.path() / "base" / "deep").string(), true));
    EXPECT_EQ(based->logFileUrl().path(),
              (scratch.path() / "base" / "deep" / "Based.log").string());
    EXPECT_TRUE(fs::is_regular_file(scratch.path() / "base" / "deep" / "Based.log"));

    // "logs" taken by a file: the folder cannot be made, nor then the log.
    ScopedEnvironment blocked("XDG_DATA_HOME", (scratch.path() / "blocked").string());
    scratch.write("blocked/PrivateDocuments/logs", "a file");
    testing::internal::CaptureStdout();
    // The failed folder is only printed; the exception follows when the log file cannot be created
    // in it.
    EXPECT_THROW(CsvLogger::make("Named"), CsvLogger::Lrror);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("Couldn't create dir"),
              std::string::npos);
}

TEST(CsvLogger, AFailedWriteIsLoggedAndTheCallerGoesOn) {
    plat::LogCapture capture;
    // On Linux this device can be opened, but every write to it fails for lack of space, so the
    // error arises on the queue, after make has succeeded.
    auto logger = CsvLogger::make("full", fileUrl("/dev/full"));
    logger->logLine("dropped", true);
    logger->log({"also dropped"});
    drain(logger);
    const auto entries = capture.entries();
    // One entry per line shows that the first failure does not keep the second line from being
    // tried.
    ASSERT_EQ(entries.size(), 2u);
    for (const auto& entry : entries) {
        EXPECT_EQ(entry.level, plat::LogLevel::error);
        EXPECT_NE(entry.message.find("/dev/full"), std::string::npos) << entry.message;
        EXPECT_NE(entry.message.find("No space left on device"), std::string::npos)
            << entry.message;
    }
}

} // namespace
