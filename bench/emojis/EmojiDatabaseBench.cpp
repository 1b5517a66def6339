// Decoding the built-in emoji database and building its manager, as start-up does.
#include "emoji_data/EmojiData.hpp"
#include "emojis/database/BuiltInEmojiDatabase.hpp"
#include "emojis/database/EmojiInfoManager.hpp"

#include <benchmark/benchmark.h>

namespace {

// Decodes afresh in each iteration, so the time covers the decode, the manager's construction and
// the destruction of both.
void decodeAndBuildManager(benchmark::State& state) {
    for (auto _ : state) {
        auto infos = emojis::decodeEmojiInfos(EmojiData::base64EmojiProtoBuff);
        emojis::EmojiInfoManager manager(*infos);
        // Using the size keeps the optimizer from discarding the work as unused.
        benchmark::DoNotOptimize(manager.all().size());
    }
}
BENCHMARK(decodeAndBuildManager)->Unit(benchmark::kMillisecond);

// The same decode without the manager; subtracting its time from decodeAndBuildManager's leaves
// roughly the manager's share.
void decodeOnly(benchmark::State& state) {
    for (auto _ : state) {
        auto infos = emojis::decodeEmojiInfos(EmojiData::base64EmojiProtoBuff);
        benchmark::DoNotOptimize(infos->size());
    }
}
BENCHMARK(decodeOnly)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
