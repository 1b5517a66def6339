// The laid-out Twemoji folder: building its image-directory source, and decoding every image
// through cgImage on one thread and on several. Scaling is read as a ratio to the one-thread
// figure of the same run. Two references run beside it in the same thread pool: the same PNG
// bytes decoded from memory (no file reads), and arithmetic alone, which shows how many cores
// the machine can give at the moment (a loaded machine caps every figure alike).
#include "emojis/sources/AssetSourzeDir.hpp"
#include "platform/graphics/ImageIO.hpp"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

namespace {

plat::URL twemojiFolder() {
    return plat::URL::fileURLWithPath(std::string(FLOXWYN_EMOJI_ASSETS) + "/Twemoji/160", true);
}

const emojis::AssetSourze::Dir& twemoji() {
    static const emojis::AssetSourze::Dir dir(twemojiFolder());
    return dir;
}

void buildSource(benchmark::State& state) {
    for (auto _ : state) {
        emojis::AssetSourze::Dir dir(twemojiFolder());
        benchmark::DoNotOptimize(dir.count());
    }
}
BENCHMARK(buildSource)->Unit(benchmark::kMillisecond);

// Runs work(i) for every index once per iteration on state.range(0) threads; work answers
// whether it succeeded.
template <class Work>
void onThreads(benchmark::State& state, std::size_t count, Work work) {
    const auto threads = static_cast<unsigned>(state.range(0));
    for (auto _ : state) {
        std::atomic<std::size_t> next{0}, done{0};
        std::vector<std::thread> pool;
        for (unsigned t = 0; t < threads; ++t)
            pool.emplace_back([&] {
                for (std::size_t i = next++; i < count; i = next++)
                    if (work(i))
                        ++done;
            });
        for (auto& thread : pool)
            thread.join();
        if (done != count)
            state.SkipWithError("an item failed");
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * count));
}

void decodeEveryImage(benchmark::State& state) {
    const auto& eids = twemoji().eids();
    onThreads(state, eids.size(),
              [&](std::size_t i) { return twemoji().cgImage(eids[i]) != nullptr; });
}

void decodeEveryImageFromMemory(benchmark::State& state) {
    const auto& eids = twemoji().eids();
    std::vector<plat::Data> files;
    for (const auto& eid : eids)
        files.push_back(*twemoji().pngData(eid));
    onThreads(state, files.size(), [&](std::size_t i) {
        const auto source = plat::CGImageSource::createWithData(files[i]);
        return source && source->createImageAtIndex(0) != nullptr;
    });
}

// About as long per item as a decode, touching no shared state.
void arithmeticOnly(benchmark::State& state) {
    onThreads(state, twemoji().eids().size(), [](std::size_t i) {
        std::uint64_t h = 0xcbf29ce484222325ULL ^ i;
        for (int k = 0; k < 400000; ++k)
            h = (h ^ static_cast<std::uint64_t>(k)) * 0x100000001b3ULL;
        benchmark::DoNotOptimize(h);
        return true;
    });
}

void threadCounts(benchmark::internal::Benchmark* b) {
    const auto all = static_cast<std::int64_t>(std::max(1u, std::thread::hardware_concurrency()));
    for (std::int64_t n : {std::int64_t{1}, std::int64_t{2}, std::int64_t{4}, std::int64_t{8}})
        if (n < all)
            b->Arg(n);
    b->Arg(all)->Unit(benchmark::kMillisecond)->UseRealTime();
}
BENCHMARK(decodeEveryImage)->Apply(threadCounts);
BENCHMARK(decodeEveryImageFromMemory)->Apply(threadCounts);
BENCHMARK(arithmeticOnly)->Apply(threadCounts);

} // namespace

BENCHMARK_MAIN();
