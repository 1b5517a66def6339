// What a caller of CsvLogger::log pays, beside the reference the logger stands on: queuing an
// empty block on a serial queue. Formatting and writing happen on the logger's queue; both
// queues are drained outside the timing.
#include "tolvane/system/CsvLogger.hpp"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

constexpr int batch = 10000;

void emptyBlockOnASerialQueue(benchmark::State& state) {
    auto queue = plat::DispatchQueue::make("bench.reference");
    for (auto _ : state) {
        for (int i = 0; i < batch; ++i)
            queue->async([] {});
        state.PauseTiming();
        queue->sync([] {});
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * batch);
}
BENCHMARK(emptyBlockOnASerialQueue)->Unit(benchmark::kMillisecond);

void csvLoggerLog(benchmark::State& state) {
    std::string folder = (std::filesystem::temp_directory_path() / "floxwyn-bench-XXXXXX").string();
    if (!::mkdtemp(folder.data())) {
        state.SkipWithError("no scratch folder");
        return;
    }
    {
        const std::string file = folder + "/bench.log";
        auto logger = tz::CsvLogger::make("bench", plat::URL::fileURLWithPath(file, false));
        const std::vector<std::string> values = {"category", "an event with, a comma", "42"};
        for (auto _ : state) {
            for (int i = 0; i < batch; ++i)
                logger->log(values);
            state.PauseTiming();
            logger->writeQueue()->sync([] {});
            // Lines are appended, so the file may start over: a long run fills no disk.
            std::filesystem::resize_file(file, 0);
            state.ResumeTiming();
        }
        state.SetItemsProcessed(state.iterations() * batch);
    }
    std::filesystem::remove_all(folder);
}
BENCHMARK(csvLoggerLog)->Unit(benchmark::kMillisecond);

} // namespace
