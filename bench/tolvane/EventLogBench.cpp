// What writing each event before log returns costs: 100,000 EventCenter::log calls against
// 100,000 plain writes of the same lines to one descriptor opened for appending. The delegates'
// main-queue blocks are drained outside the timing.
#include "tolvane/system/EventCenter.hpp"

#include "platform/dispatch/RunLoop.hpp"
#include "platform/foundation/DateFormatter.hpp"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int eventsPerRun = 100000;
const std::string payload = R"({"saver":"starfield","frames":1234,"ok":true})";

// mkdtemp replaces the six X characters in place, so the pattern must be a writable string. The
// caller owns the new folder and removes it after its loop.
std::filesystem::path scratchFolder() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "floxwyn-bench-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        std::abort();
    return pattern;
}

void plainWritesOfTheSameLines(benchmark::State& state) {
    const auto folder = scratchFolder();
    // 31 bytes of date and name, 45 of payload and a newline make 77 bytes per write.
    const std::string line = "2024-03-05T14:07:09.123Z,bench," + payload + "\n";
    for (auto _ : state) {
        const int fd =
            ::open((folder / "plain.log").c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
        for (int i = 0; i < eventsPerRun; ++i) {
            // A failed write returns -1 and a short one returns fewer bytes. Both differ from the
            // size, which is cast to a signed type so that -1 compares as itself.
            if (::write(fd, line.data(), line.size()) != static_cast<ssize_t>(line.size()))
                std::abort();
        }
        ::close(fd);
        // Opening and closing are timed, deleting is not. Without the deletion the next iteration
        // would append to a file already 100,000 lines long.
        state.PauseTiming();
        std::filesystem::remove(folder / "plain.log");
        state.ResumeTiming();
    }
    std::filesystem::remove_all(folder);
}
BENCHMARK(plainWritesOfTheSameLines)->Unit(benchmark::kMillisecond);

void eventCenterLog(benchmark::State& state) {
    const auto folder = scratchFolder();
    const auto base = plat::URL::fileURLWithPath(folder.string(), true);
    const tz::EventCenter::Event event{plat::Date::now(), "bench", plat::Data::fromString(payload)};
    for (auto _ : state) {
        auto center = tz::EventCenter::make(base);
        for (int i = 0; i < eventsPerRun; ++i)
            center->log(event);
        state.PauseTiming();
        plat::RunLoop::main()->runUntilIdle();
        // The center is released before its file is deleted, and the next iteration then makes a
        // new center in an empty folder.
        center.reset();
        std::filesystem::remove(folder / "PimlarkServer.plevents");
        state.ResumeTiming();
    }
    std::filesystem::remove_all(folder);
}
BENCHMARK(eventCenterLog)->Unit(benchmark::kMillisecond);

} // namespace
