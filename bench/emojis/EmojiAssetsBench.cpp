// The laid-out Twemoji folder: building its image-directory source, and decoding every image
// through cgImage on one thread and on all cores (the figure to compare is the ratio of the
// two, taken in one run: the machine's load moves both alike).
#include "emojis/sources/AssetSourzeDir.hpp"

#include <benchmark/benchmark.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

plat::URL twemojiFolder() {
    return plat::URL::fileURLWithPath(std::string(FLOXWYN_EMOJI_ASSETS) + "/Twemoji/160", true);
}

void buildSource(benchmark::State& state) {
    for (auto _ : state) {
        emojis::AssetSourze::Dir dir(twemojiFolder());
        benchmark::DoNotOptimize(dir.count());
    }
}
BENCHMARK(buildSource)->Unit(benchmark::kMillisecond);

// Every image decoded once per iteration, spread over state.range(0) threads.
void decodeEveryImage(benchmark::State& state) {
    const emojis::AssetSourze::Dir dir(twemojiFolder());
    const auto& eids = dir.eids();
    const auto threads = static_cast<unsigned>(state.range(0));
    for (auto _ : state) {
        std::atomic<std::size_t> next{0}, decoded{0};
        std::vector<std::thread> pool;
        for (unsigned t = 0; t < threads; ++t)
            pool.emplace_back([&] {
                for (std::size_t i = next++; i < eids.size(); i = next++)
                    if (dir.cgImage(eids[i]))
                        ++decoded;
            });
        for (auto& thread : pool)
            thread.join();
        if (decoded != eids.size())
            state.SkipWithError("an image did not decode");
    }
    state.counters["images"] = static_cast<double>(eids.size());
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * eids.size()));
}
BENCHMARK(decodeEveryImage)
    ->Arg(1)
    ->Arg(static_cast<std::int64_t>(std::max(1u, std::thread::hardware_concurrency())))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

BENCHMARK_MAIN();
