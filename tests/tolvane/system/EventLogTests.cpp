/*
 * Drives two append-only text logs through real files: EventCenter, which keeps a date, a category
 * and a payload, and TzEventLogger, which splits the text after the category into fields. The
 * usual path is to open a log in a fresh scratch folder, log a fixed event, then compare the raw
 * bytes on disk and what events() parses back from them. Delegates differ between the two:
 * EventCenter tells them later through the main run loop, TzEventLogger inside log itself. The
 * last tests put both logs behind one interface, OpenedLog, and run the same cut-line and
 * full-disk cases on each.
 */
#include "tolvane/system/EventCenter.hpp"
#include "tolvane/system/EventLogLines.hpp"
#include "tolvane/system/TzEventLogger.hpp"

#include "tolvane/console/ConsolePrint.hpp"

#include "platform/dispatch/MainThread.hpp"
#include "platform/dispatch/RunLoop.hpp"
#include "platform/foundation/ScratchFolder.hpp"
#include "platform/foundation/TimeZone.hpp"
#include "platform/log/Logger.hpp"
#include "platform/runtime/JSONCoding.hpp"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <iomanip>
#include <set>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using plat::testing::readWholeFile;
using plat::testing::ScopedEnvironment;
using plat::testing::ScratchFolder;
using tz::EventCenter;
using tz::TzEventLogger;
using tz::TzEventLoggerEvent;
using Event = EventCenter::Event;

plat::URL dirUrl(const fs::path& p) {
    return plat::URL::fileURLWithPath(p.string(), true);
}
plat::URL fileUrl(const fs::path& p) {
    return plat::URL::fileURLWithPath(p.string(), false);
}

// 2024-03-05 14:07:09.123 UTC.
const plat::Date march5 = plat::Date::fromTimeIntervalSince1970(1709647629.123);

Event event(std::string category, std::string_view payload, plat::Date date = march5) {
    return Event{date, std::move(category), plat::Data::fromString(payload)};
}

// A zone far from UTC, with a half-hour part, for the length of a test.
class FarTimeZone {
public:
    // Sets both the TZ variable and the platform's default zone, so local time would show
    // whichever of the two the formatting consults. Kathmandu is 5 h 45 min ahead of UTC: march5
    // would read 19:52:09 instead of 14:07:09.
    FarTimeZone()
        : tz_("TZ", "Asia/Kathmandu") {
        plat::TimeZone::setDefault(plat::TimeZone::fromIdentifier("Asia/Kathmandu"));
    }
    ~FarTimeZone() { plat::TimeZone::setDefault(std::nullopt); }

private:
    ScopedEnvironment tz_;
};

// Returns what work prints. The flush comes before the capture ends, so that text still held in a
// buffer lands in this result and not in a later one. GoogleTest allows one stdout capture at a
// time, so work must neither start its own nor throw, which would leave this one open.
std::string capturedStdout(const std::function<void()>& work) {
    testing::internal::CaptureStdout();
    work();
    tz::flushStandardOutput();
    return testing::internal::GetCapturedStdout();
}

TEST(EventCenter, LinesAreWrittenByteForByteInUtcAndAppendedOnReopening) {
    FarTimeZone zone;
    ScratchFolder scratch;
    // Neither level exists yet, so make has to create both before it can create the file.
    const fs::path folder = scratch.path() / "new" / "deeper";
    const fs::path file = folder / "PimlarkServer.plevents";
    {
        auto center = EventCenter::make(dirUrl(folder));
        EXPECT_TRUE(fs::is_regular_file(file));
        EXPECT_EQ(readWholeFile(file), "");
        center->log(event("abc", "{}"));
        // Written before log returns.
        EXPECT_EQ(readWholeFile(file), "2024-03-05T14:07:09.123Z,abc,{}\n");
    }
    // Opens a file that already holds a line and must add to it, not truncate it. Half a second
    // after march5 turns .123 into .623 in the new line.
    auto again = EventCenter::make(dirUrl(folder));
    again->log(event("b", R"({"a":1,"b":[1,2]})", march5.addingTimeInterval(0.5)));
    EXPECT_EQ(readWholeFile(file), "2024-03-05T14:07:09.123Z,abc,{}\n"
                                   "2024-03-05T14:07:09.623Z,b,{\"a\":1,\"b\":[1,2]}\n");
    const auto all = again->events();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0], event("abc", "{}"));
    EXPECT_EQ(all[1].payloadAsJsonString(), R"({"a":1,"b":[1,2]})");
    EXPECT_EQ(again->events("b").size(), 1u);
    // Categories are matched whole: "a" is the start of "abc" and still finds nothing.
    EXPECT_TRUE(again->events("a").empty());
}

// Takes the formatter as the reference for appendLineDate, first on chosen edge values, then on
// 2000 pseudo-random ones. Any difference in rounding or calendar would change the bytes of the
// log lines.
TEST(EventLogLines, TheDirectDateTextIsTheFormattersText) {
    const auto formatter = tz::eventlog::makeLineDateFormatter();
    // Edges of rounding and of the calendar: fractions below a millisecond, the first and last
    // moment of 29 February 2000, the last millisecond of year 9999 and the first of year 10000,
    // and times before 1970, where rounding toward zero and rounding down part ways.
    std::vector<double> since1970 = {0,
                                     0.0005,
                                     0.0009999,
                                     59.9999995,
                                     951782400,
                                     951868799.999,
                                     1709647629.123,
                                     4102444800,
                                     253402300799.999,
                                     253402300800,
                                     -0.001,
                                     -86400.5,
                                     -62135596800};
    // A xorshift generator with a fixed seed, so each run tests the same dates and a failure can
    // be repeated.
    std::uint64_t x = 88172645463325252ull;
    for (int i = 0; i < 2000; ++i) {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        // The first term is a whole number of milliseconds before year 10000, the second adds less
        // than one millisecond. With x = 1500 they give 1.5 + 0.0005 = 1.5005 seconds.
        since1970.push_back(static_cast<double>(x % 253402300800000ull) / 1000.0 +
                            static_cast<double>(x % 1000) / 1e6);
    }
    for (const double t : since1970) {
        const auto date = plat::Date::fromTimeIntervalSince1970(t);
        std::string direct;
        tz::eventlog::appendLineDate(direct, *formatter, date);
        // Seventeen digits are enough to restore the exact double from the failure message.
        ASSERT_EQ(direct, formatter->string(date)) << std::setprecision(17) << t;
    }
}

TEST(EventCenter, ReadsBackWhatIsWellFormedAndReportsTheRest) {
    ScratchFolder scratch;
    auto center = EventCenter::make(dirUrl(scratch.path()));
    const fs::path file = scratch.path() / "PimlarkServer.plevents";
    // For each file content, the categories that events() must return and the exact text it must
    // print about lines it rejects.
    struct Case {
        const char* name;
        std::string content;
        std::vector<std::string> categories;
        std::string printed;
    };
    const std::string d = "2024-03-05T14:07:09.123Z";
    // A line needs a readable date and two commas, and counts only once a line feed ends it. An
    // unended last line is passed over without a word, as a write that was cut or is not yet
    // complete; the same bytes followed by a line feed are reported, with the broken byte printed
    // as U+FFFD.
    const Case cases[] = {
        {"empty", "", {}, ""},
        {"only line breaks", "\n\r\n\n", {}, ""},
        {"CR LF", d + ",a,1\r\n" + d + ",b,2\r\n", {"a", "b"}, ""},
        {"empty lines", "\n" + d + ",a,1\n\n\n" + d + ",b,2\n", {"a", "b"}, ""},
        {"bad date",
         "yesterday,a,1\n" + d + ",b,2\n",
         {"b"},
         "Invalid log line: \"yesterday,a,1\"\n"},
        {"one comma", d + ",a\n" + d + ",b,2\n", {"b"}, "Invalid log line: \"" + d + ",a\"\n"},
        {"last line without line feed", d + ",a,1\n" + d + ",b,2", {"a"}, ""},
        // What a full disk leaves: the last write cut inside a character.
        {"last line cut inside a character", d + ",a,1\n" + d + ",b,\"\xC3", {"a"}, ""},
        {"a cut line ended by a later append",
         d + ",a,1\n" + d + ",b,\"\xC3\n" + d + ",c,3\n",
         {"a", "c"},
         "Invalid log line: \"" + d + ",b,\"\uFFFD\"\n"},
        // Last: read again below.
        {"payload with commas", d + ",a,1,2,3\n", {"a"}, ""},
    };
    // One center serves all cases while the file changes under it, so events() has to read the
    // file anew on each call.
    for (const Case& c : cases) {
        scratch.write("PimlarkServer.plevents", c.content);
        std::vector<Event> events;
        EXPECT_EQ(capturedStdout([&] { events = center->events(); }), c.printed) << c.name;
        std::vector<std::string> categories;
        for (const auto& e : events)
            categories.push_back(e.category);
        EXPECT_EQ(categories, c.categories) << c.name;
    }
    // Only the first two commas separate; the later ones belong to the payload.
    EXPECT_EQ(center->events().at(0).payloadAsJsonString(), "1,2,3");

    fs::remove(file);
    plat::LogCapture capture;
    EXPECT_TRUE(center->events().empty());
    ASSERT_EQ(capture.entries().size(), 1u);
    // rfind with position 0 can match only at the start, so a result of 0 means the message begins
    // with this text.
    EXPECT_EQ(capture.entries()[0].revealedMessage.rfind("Can't open log file: ", 0), 0u);
}

// A refused event must leave no trace but its error entry: no bytes in the file and no call to a
// delegate.
TEST(EventCenter, RefusesEventsWhoseLineWouldNotReadBack) {
    ScratchFolder scratch;
    auto center = EventCenter::make(dirUrl(scratch.path()));
    struct Listener final : tz::EventCenterDelegate {
        int calls = 0;
        void eventCenter(EventCenter&, const Event&) override { ++calls; }
    };
    auto listener = std::make_shared<Listener>();
    center->delegates()->addDelegate(listener);
    plat::LogCapture capture;
    // Each event breaks the one-line form in its own way: a comma or line feed in the category,
    // then a line feed, a trailing carriage return or the line separator U+2028 in the payload.
    for (const Event& e : {event("a,b", "{}"), event("a\nb", "{}"), event("a", "{}\n{}"),
                           event("a", "{}\r"), event("a", "x\u2028y")})
        center->log(e);
    // Delegates are told through the main run loop, so without this the count of 0 would prove
    // nothing.
    plat::RunLoop::main()->runUntilIdle();
    EXPECT_EQ(readWholeFile(scratch.path() / "PimlarkServer.plevents"), "");
    EXPECT_EQ(listener->calls, 0);
    ASSERT_EQ(capture.entries().size(), 5u);
    EXPECT_EQ(capture.entries()[0].level, plat::LogLevel::error);
}

// The threadsafe style starts the test program again for each EXPECT_DEATH and runs this test up
// to that statement, so the process that stops is a child. The bytes 0xff and 0xfe occur in no
// UTF-8 text, and the message gives the payload's length, 2.
TEST(EventCenterDeathTest, APayloadThatIsNotUtf8Stops) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ScratchFolder scratch;
    auto center = EventCenter::make(dirUrl(scratch.path()));
    const Event bad{march5, "a", plat::Data{0xff, 0xfe}};
    EXPECT_DEATH(center->log(bad), "PayloadData invalid 2 bytes");
    EXPECT_DEATH((void)bad.validate(), "PayloadData invalid 2 bytes");
}

TEST(EventCenter, DelegatesAreToldLaterOnTheMainThreadInRegistrationOrder) {
    ASSERT_TRUE(plat::isMainThread());
    ScratchFolder scratch;
    auto center = EventCenter::make(dirUrl(scratch.path()));
    std::vector<std::string> heard;
    struct Listener final : tz::EventCenterDelegate {
        std::string name;
        std::vector<std::string>* heard = nullptr;
        void eventCenter(EventCenter&, const Event& e) override {
            heard->push_back(name + (plat::isMainThread() ? ":main:" : ":other:") + e.category);
        }
    };
    auto a = std::make_shared<Listener>();
    a->name = "a";
    a->heard = &heard;
    auto b = std::make_shared<Listener>();
    b->name = "b";
    b->heard = &heard;
    // Its heard pointer stays null, so a call to it would crash instead of passing unnoticed.
    auto gone = std::make_shared<Listener>();
    center->delegates()->addDelegate(a);
    center->delegates()->addDelegate(gone);
    center->delegates()->addDelegate(b);
    // Registering a second time is kept as a second entry: "a" hears the event twice, at its first
    // place and again at the end.
    center->delegates()->addDelegate(a);
    gone.reset();
    std::thread([&] { center->log(event("t", "1")); }).join();
    // The logging thread has ended, but the main run loop has not run since, so nobody can have
    // been told yet.
    EXPECT_TRUE(heard.empty());
    plat::RunLoop::main()->runUntil([&] { return heard.size() == 3; }, 5);
    EXPECT_EQ(heard, (std::vector<std::string>{"a:main:t", "b:main:t", "a:main:t"}));
}

// The centers share nothing here but the path. Lines mixed together or overwritten would show as a
// wrong count or as a payload that differs from the one written.
TEST(EventCenter, TwoCentersOnOneFileFromTwoThreadsKeepEveryLineWhole) {
    ScratchFolder scratch;
    auto first = EventCenter::make(dirUrl(scratch.path()));
    auto second = EventCenter::make(dirUrl(scratch.path()));
    // 311 bytes, the same for both writers, so one comparison serves for all 2000 events.
    const std::string payload = R"({"text":")" + std::string(300, 'x') + R"("})";
    auto writer = [&](const std::shared_ptr<EventCenter>& center, const std::string& category) {
        for (int i = 0; i < 1000; ++i)
            center->log(event(category, payload));
    };
    std::thread one(writer, first, "one");
    std::thread two(writer, second, "two");
    one.join();
    two.join();
    const auto events = first->events();
    ASSERT_EQ(events.size(), 2000u);
    for (const auto& e : events)
        ASSERT_EQ(e.payloadAsJsonString(), payload);
    EXPECT_EQ(first->events("one").size(), 1000u);
    plat::RunLoop::main()->runUntilIdle();
}

// SIGKILL runs no destructors and flushes no buffers, so the lines survive only if each log call
// has already handed its bytes to the system. The parent then opens both logs again and counts
// them.
TEST(EventLogDeathTest, AProcessKilledRightAfterItsLastLogKeepsEveryLine) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child runs the test anew, so it finds the folder by its parent's process number.
    auto folderOf = [](pid_t parent) {
        return fs::temp_directory_path() / ("floxwyn-killed-" + std::to_string(parent));
    };
    const fs::path folder = folderOf(::getpid());
    fs::create_directories(folder);
    // Only the child runs this block, and its getppid() is the process whose getpid() named the
    // folder above.
    EXPECT_EXIT(
        {
            auto center = EventCenter::make(dirUrl(folderOf(::getppid())));
            auto logger = TzEventLogger::make("killed", dirUrl(folderOf(::getppid())));
            for (int i = 0; i < 100; ++i) {
                center->log(event("c", std::to_string(i)));
                logger->log("c", std::to_string(i));
            }
            std::raise(SIGKILL);
        },
        testing::KilledBySignal(SIGKILL), "");
    std::vector<Event> events;
    std::vector<TzEventLoggerEvent> lines;
    {
        auto center = EventCenter::make(dirUrl(folder));
        auto logger = TzEventLogger::make("killed", dirUrl(folder));
        events = center->events();
        lines = logger->events("c");
    }
    // Both logs are closed and their contents copied out by now. Removing the folder before the
    // assertions keeps a failing one from leaving it behind.
    fs::remove_all(folder);
    ASSERT_EQ(events.size(), 100u);
    EXPECT_EQ(events.back().payloadAsJsonString(), "99");
    ASSERT_EQ(lines.size(), 100u);
    EXPECT_EQ(lines.back().fields, std::vector<std::string>{"99"});
}

TEST(EventCenterEvent, ValidatesDescribesAndCodes) {
    struct Case {
        std::string category;
        std::string payload;
        bool valid;
    };
    // Letters beyond ASCII and digits pass in a category, a hyphen or space does not, and an empty
    // category is accepted though an empty payload is not. A line break passes at the payload's
    // end but not inside it.
    const Case cases[] = {
        {"abc", "{}", true},      {"a-b", "{}", false}, {"abc", "", false},
        {"", "{}", true},         {"äß9", "{}", true},  {"abc", "{}\r\n", true},
        {"abc", "{}\n{}", false}, {"a b", "{}", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(event(c.category, c.payload).validate(), c.valid) << c.category << c.payload;
    EXPECT_EQ(event("abc", "{\"a\":1}").debugDescription(),
              "Event(date: 2024-03-05 14:07:09 +0000, category: abc, payload:{\"a\":1}");
    const Event e = event("abc", "{}");
    const plat::Data json = plat::JSONEncoder().encode(e);
    const std::string text(json.bytes().begin(), json.bytes().end());
    // Looks for the key names alone, so the order of the keys and the form of the date stay open;
    // the round trip below checks the values.
    EXPECT_NE(text.find("\"category\""), std::string::npos) << text;
    EXPECT_NE(text.find("\"payload\""), std::string::npos) << text;
    EXPECT_EQ(plat::JSONDecoder().decode<Event>(json), e);
}

// Hands back whatever event the test has put in it, so the test decides the date that the logger
// is given.
struct Convertible final : tz::TzEventLoggerEventConvertible {
    TzEventLoggerEvent event;
    TzEventLoggerEvent eventLoggerEvent() const override { return event; }
};

// Text is written as it comes, so a comma in it becomes a field border on reading: "a,b" returns
// as two fields. An empty text after the second comma is one empty field.
TEST(TzEventLogger, LinesAreWrittenByteForByteAndReadBackByCategory) {
    FarTimeZone zone;
    ScratchFolder scratch;
    const fs::path file = scratch.path() / "base" / "web.log";
    auto logger = TzEventLogger::make("web", dirUrl(scratch.path() / "base"));
    logger->log("c", "a,b", march5);
    logger->log("c", "", march5);
    logger->log("d", "x", march5);
    EXPECT_EQ(readWholeFile(file), "2024-03-05T14:07:09.123Z,c,a,b\n"
                                   "2024-03-05T14:07:09.123Z,c,\n"
                                   "2024-03-05T14:07:09.123Z,d,x\n");
    const auto events = logger->events("c");
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0], (TzEventLoggerEvent{march5, "c", {"a", "b"}}));
    EXPECT_EQ(events[1].fields, std::vector<std::string>{""});
    EXPECT_TRUE(logger->events("none").empty());
    EXPECT_EQ(events[0].description(), "<TzEventLoggerEvent: category=c, fields=[\"a\", \"b\"]");

    // Only two lines of category "c" count: the first, without its carriage return, and the one
    // with no second comma, which has no fields at all. The line with "3" lacks a line feed and is
    // left out.
    scratch.write("base/web.log", "2024-03-05T14:07:09.123Z,c,1\r\n\nnodate,c,2\nnocomma\n"
                                  "2024-03-05T14:07:09.123Z,c\n2024-03-05T14:07:09.123Z,c,3");
    const auto read = logger->events("c");
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0].fields, std::vector<std::string>{"1"});
    EXPECT_TRUE(read[1].fields.empty());
}

// The event's own date goes to the delegates and back to the caller, while the line on disk
// carries the time of the call.
TEST(TzEventLogger, LoggingAnEventWritesTheTimeOfTheCallAndTellsTheDelegatesAtOnce) {
    ScratchFolder scratch;
    auto logger = TzEventLogger::make("ev", dirUrl(scratch.path()));
    struct Listener final : tz::TzEventLoggerDelegate {
        std::vector<TzEventLoggerEvent> heard;
        std::thread::id thread;
        void eventLogger(TzEventLogger&, const TzEventLoggerEvent& e) override {
            heard.push_back(e);
            thread = std::this_thread::get_id();
        }
    };
    auto listener = std::make_shared<Listener>();
    logger->delegates()->addDelegate(listener);
    Convertible c;
    // A day in the past, so that writing this date by mistake would fail the comparison with
    // before.
    c.event = {plat::Date::now().addingTimeInterval(-86400), "c", {"a", "b"}};
    const plat::Date before = plat::Date::now();
    std::thread::id caller;
    std::thread([&] {
        caller = std::this_thread::get_id();
        EXPECT_EQ(logger->log(c), c.event);
        // Checked on the logging thread before it ends, which shows that the delegate was called
        // inside log.
        EXPECT_EQ(listener->heard.size(), 1u);
    }).join();
    EXPECT_EQ(listener->thread, caller);
    ASSERT_EQ(listener->heard.size(), 1u);
    EXPECT_EQ(listener->heard[0].date, c.event.date);
    const auto read = logger->events("c");
    ASSERT_EQ(read.size(), 1u);
    // The file keeps whole milliseconds, so the date read back can lie slightly before the moment
    // taken: .1239 would return as .123. Two milliseconds of slack cover that.
    EXPECT_GE(read[0].date.timeIntervalSinceReferenceDate,
              before.timeIntervalSinceReferenceDate - 0.002);
    EXPECT_EQ(read[0].fields, (std::vector<std::string>{"a", "b"}));

    // Refused: nothing written, nobody told.
    plat::LogCapture capture;
    c.event = {march5, "c", {"a\nb"}};
    logger->log(c);
    logger->log("c,d", "x");
    logger->log("c", "x\ry");
    EXPECT_EQ(listener->heard.size(), 1u);
    EXPECT_EQ(logger->events("c").size(), 1u);
    EXPECT_EQ(capture.entries().size(), 3u);
}

TEST(TzEventLogger, FilesAndFolders) {
    ScratchFolder scratch;
    ScopedEnvironment data("XDG_DATA_HOME", (scratch.path() / "data").string());
    auto named = TzEventLogger::make("web");
    EXPECT_TRUE(
        fs::is_regular_file(scratch.path() / "data" / "PrivateDocuments" / "logs" / "web.log"));
    // Given a file URL, the logger does not make the missing folder "no", unlike make, which
    // creates the folder it is given.
    EXPECT_THROW(TzEventLogger::makeWithLogFileUrl("x", fileUrl(scratch.path() / "no" / "x.log")),
                 TzEventLogger::Lrror);
    try {
        TzEventLogger::makeWithLogFileUrl("x", fileUrl(scratch.path() / "no" / "x.log"));
    } catch (const TzEventLogger::Lrror& error) {
        EXPECT_EQ(error, TzEventLogger::Lrror::cannotCreateFile());
    }
    try {
        // Folders cannot be created in /proc even by root, so this fails under any account.
        EventCenter::make(dirUrl("/proc/no-such-folder"));
        ADD_FAILURE() << "made a center in /proc";
    } catch (const EventCenter::Lrror& error) {
        EXPECT_EQ(error, EventCenter::Lrror::cannotCreateFile());
    }
}

// Both logs driven alike: lines of category "c", read back as their texts.
struct OpenedLog {
    virtual ~OpenedLog() = default;
    virtual void log(const std::string& text) = 0;
    virtual std::vector<std::string> read() = 0;
};

struct CenterLog final : OpenedLog {
    std::shared_ptr<EventCenter> center;
    explicit CenterLog(const fs::path& folder)
        : center(EventCenter::make(dirUrl(folder))) {}
    void log(const std::string& text) override { center->log(event("c", text)); }
    std::vector<std::string> read() override {
        std::vector<std::string> texts;
        for (const auto& e : center->events("c"))
            texts.push_back(e.payloadAsJsonString());
        return texts;
    }
};

// The name PimlarkServer becomes the file name PimlarkServer.log. Only the first field is read
// back, so the texts used with this log must hold no comma.
struct LoggerLog final : OpenedLog {
    std::shared_ptr<TzEventLogger> logger;
    explicit LoggerLog(const fs::path& folder)
        : logger(TzEventLogger::make("PimlarkServer", dirUrl(folder))) {}
    void log(const std::string& text) override { logger->log("c", text, march5); }
    std::vector<std::string> read() override {
        std::vector<std::string> texts;
        for (const auto& e : logger->events("c"))
            texts.push_back(e.fields.empty() ? "" : e.fields[0]);
        return texts;
    }
};

struct LogKind {
    const char* name;
    const char* file;
    std::function<std::unique_ptr<OpenedLog>(const fs::path&)> open;
};

const LogKind logKinds[] = {
    {"event center", "PimlarkServer.plevents",
     [](const fs::path& folder) { return std::make_unique<CenterLog>(folder); }},
    {"event logger", "PimlarkServer.log",
     [](const fs::path& folder) { return std::make_unique<LoggerLog>(folder); }},
};

// The text of march5, which both logs write; the two constants have to change together.
const std::string lineDate = "2024-03-05T14:07:09.123Z";

// The cut bytes stay as they are and a line feed is put before the next line. Without it, "second"
// would run on from the remains and be lost with them.
TEST(EventLogs, AnAppendAfterACutLineStartsALineOfItsOwn) {
    struct Case {
        const char* name;
        std::string cut;                // what is left of the last line
        std::vector<std::string> texts; // read back afterwards
    };
    // What the remains become once ended depends on the cut: half a character or half a date is
    // dropped, while "x with its opening quote is a full line to the parser, which does not ask
    // for valid JSON.
    const Case cases[] = {
        {"cut inside a character", lineDate + ",c,\"\xC3", {"first", "second"}},
        {"cut between characters", lineDate + ",c,\"x", {"first", "\"x", "second"}},
        {"cut inside the date", "2024-03", {"first", "second"}},
    };
    for (const LogKind& kind : logKinds) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(kind.name) + ", " + c.name);
            ScratchFolder scratch;
            const std::string before = lineDate + ",c,first\n" + c.cut;
            scratch.write(kind.file, before);
            // Keeps reports about rejected lines out of the test output; their text is checked in
            // another test.
            testing::internal::CaptureStdout();
            {
                auto log = kind.open(scratch.path());
                log->log("second");
                EXPECT_EQ(log->read(), c.texts);
            }
            (void)testing::internal::GetCapturedStdout();
            EXPECT_EQ(readWholeFile(scratch.path() / kind.file),
                      before + "\n" + lineDate + ",c,second\n");
        }
    }
}

// While it lives, files written by this process cannot grow past the limit, as on a full disk:
// the write that crosses it is cut there.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        // Crossing the limit raises SIGXFSZ, which ends the process by default. Ignored, it lets
        // the write come back short or fail, as the test needs.
        previous_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved_;
        // Only the soft limit is lowered. The hard one stays, so the destructor can raise the soft
        // limit again without special rights.
        limit.rlim_cur = bytes;
        EXPECT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
    }
    // The limit is lifted before the signal handler returns, so no write in between can end the
    // process.
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previous_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit saved_{};
    void (*previous_)(int) = nullptr;
};

TEST(EventLogs, AWriteTheDiskCutShortLosesOnlyItsOwnLine) {
    for (const LogKind& kind : logKinds) {
        SCOPED_TRACE(kind.name);
        ScratchFolder scratch;
        const fs::path file = scratch.path() / kind.file;
        auto log = kind.open(scratch.path());
        log->log("first");
        // 33 bytes: 24 for the date, 3 for ",c,", 5 for "first" and the line feed. The limit below
        // is then 33 + 24 + 5 = 62, and é is the two bytes C3 A9, so the cut falls between them.
        const std::string first = readWholeFile(file);
        {
            // Room for the date, the category and the first byte of the é.
            FileSizeLimit full(first.size() + lineDate.size() + 5);
            plat::LogCapture capture;
            log->log("\"\u00e9\"");
            ASSERT_EQ(capture.entries().size(), 1u);
            EXPECT_EQ(capture.entries()[0].revealedMessage.rfind("Could not write to ", 0), 0u);
        }
        EXPECT_EQ(readWholeFile(file), first + lineDate + ",c,\"\xC3");
        // The cut line has no line feed yet and is passed over.
        EXPECT_EQ(log->read(), std::vector<std::string>{"first"});
        log->log("third");
        // The log has stayed open since the failed write, so the line feed before "third" cannot
        // depend on opening the file again.
        EXPECT_EQ(readWholeFile(file), first + lineDate + ",c,\"\xC3\n" + lineDate + ",c,third\n");
        testing::internal::CaptureStdout();
        EXPECT_EQ(log->read(), (std::vector<std::string>{"first", "third"}));
        EXPECT_EQ(kind.open(scratch.path())->read(), (std::vector<std::string>{"first", "third"}));
        (void)testing::internal::GetCapturedStdout();
    }
}

} // namespace
