// Start-up and painting costs of the emoji types, over the bundle's laid-out asset folder.
//
// - factorFolders: the asset-tree and sprite-map scans of the folder, beside listFolders, the
//   same folders listed with the platform's file manager, in the same run.
// - fontLookupFirst and fontLookup: the font provider without a descriptor, that is a
//   fontconfig lookup of the installed emoji font, the first time in the process and again.
// - imageCold/<type>/<threads>: image(for:type:) of every image of the type through a new
//   cacher, on one thread and several; imageWarm/<type>: the same once every image is cached,
//   on one thread. arithmeticOnly shows how many cores the machine gives at the moment.
#include "emojis/rendering/EmojiImageCacher.hpp"
#include "emojis/sources/EmojiTypeProvider.hpp"
#include "platform/foundation/FileManager.hpp"
#include "tolvane/system/FileManagerTolvane.hpp"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

namespace {

plat::URL assetFolder() {
    return plat::URL::fileURLWithPath(std::string(FLOXWYN_EMOJI_ASSETS), true);
}

emojis::EmojiTypeProviderContainer folderProviders() {
    return emojis::EmojiTypeProviderContainer({
        emojis::EmojiTypeProvider::emojiAssetsDirectory(assetFolder()),
        emojis::EmojiTypeProvider::spriteMaps(assetFolder()),
    });
}

// Registered first, so it is the process's first font lookup.
void fontLookupFirst(benchmark::State& state) {
    for (auto _ : state) {
        const auto factored = emojis::EmojiTypeProviderContainer(
                                  {emojis::EmojiTypeProvider::appleColorEmoji(std::nullopt)})
                                  .factor();
        benchmark::DoNotOptimize(factored.types.size());
    }
}
BENCHMARK(fontLookupFirst)->Iterations(1)->Unit(benchmark::kMillisecond);

void fontLookup(benchmark::State& state) {
    for (auto _ : state) {
        const auto factored = emojis::EmojiTypeProviderContainer(
                                  {emojis::EmojiTypeProvider::appleColorEmoji(std::nullopt)})
                                  .factor();
        benchmark::DoNotOptimize(factored.types.size());
    }
}
BENCHMARK(fontLookup)->Unit(benchmark::kMillisecond);

void factorFolders(benchmark::State& state) {
    std::size_t images = 0;
    for (auto _ : state) {
        const auto factored = folderProviders().factor();
        images = 0;
        for (const auto& type : factored.types)
            images += type.source().eids().size();
        benchmark::DoNotOptimize(images);
    }
    state.counters["images"] = static_cast<double>(images);
}
BENCHMARK(factorFolders)->Unit(benchmark::kMillisecond);

// The same folders listed: the root, its brand folders and their height folders.
void listFolders(benchmark::State& state) {
    const auto fm = tz::Fm();
    std::size_t files = 0;
    for (auto _ : state) {
        files = 0;
        for (const auto& brand : fm->contentsOfDirectory(assetFolder())) {
            if (!brand.hasDirectoryPath())
                continue;
            for (const auto& height : fm->contentsOfDirectory(brand))
                if (height.hasDirectoryPath())
                    files += fm->contentsOfDirectory(height.path()).size();
        }
        benchmark::DoNotOptimize(files);
    }
    state.counters["files"] = static_cast<double>(files);
}
BENCHMARK(listFolders)->Unit(benchmark::kMillisecond);

const std::vector<emojis::EmojiType>& bundleTypes() {
    static const auto types = folderProviders().factor().types;
    return types;
}

const emojis::EmojiType& typeNamed(const std::string& code) {
    for (const auto& type : bundleTypes())
        if (type.code().value() == code)
            return type;
    std::fprintf(stderr, "The asset folder has no type %s\n", code.c_str());
    std::abort();
}

// Runs work(i) for every index once per iteration on `threads` threads; work answers whether
// it succeeded.
template <class Before, class Work>
void onThreads(benchmark::State& state, unsigned threads, std::size_t count, Before before,
               Work work) {
    for (auto _ : state) {
        state.PauseTiming();
        before();
        state.ResumeTiming();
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
            state.SkipWithError("an image failed");
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * count));
}

void imageCold(benchmark::State& state, const std::string& code) {
    const auto& type = typeNamed(code);
    const auto& eids = type.source().eids();
    std::shared_ptr<emojis::EmojiImageCacher> cacher;
    onThreads(
        state, static_cast<unsigned>(state.range(0)), eids.size(),
        [&] { cacher = emojis::EmojiImageCacher::make(); },
        [&](std::size_t i) { return cacher->image(eids[i], type) != nullptr; });
}

void imageWarm(benchmark::State& state, const std::string& code) {
    const auto& type = typeNamed(code);
    const auto& eids = type.source().eids();
    const auto cacher = emojis::EmojiImageCacher::make();
    for (const auto& eid : eids)
        cacher->image(eid, type);
    onThreads(
        state, 1, eids.size(), [] {},
        [&](std::size_t i) { return cacher->image(eids[i], type) != nullptr; });
}

// About as long per item as a decode of a small PNG, touching no shared state.
void arithmeticOnly(benchmark::State& state) {
    onThreads(
        state, static_cast<unsigned>(state.range(0)), 3360, [] {},
        [](std::size_t i) {
            std::uint64_t h = 0xcbf29ce484222325ULL ^ i;
            for (int k = 0; k < 100000; ++k)
                h = (h ^ static_cast<std::uint64_t>(k)) * 0x100000001b3ULL;
            benchmark::DoNotOptimize(h);
            return true;
        });
}

void oneAndAllThreads(benchmark::internal::Benchmark* b) {
    const auto all = static_cast<std::int64_t>(std::max(1u, std::thread::hardware_concurrency()));
    b->Arg(1)->Arg(all)->Unit(benchmark::kMillisecond)->UseRealTime();
}
BENCHMARK_CAPTURE(imageCold, Twemoji_160, std::string("Twemoji_160"))->Apply(oneAndAllThreads);
BENCHMARK_CAPTURE(imageCold, NotoEmoji_64, std::string("NotoEmoji_64"))->Apply(oneAndAllThreads);
BENCHMARK_CAPTURE(imageWarm, Twemoji_160, std::string("Twemoji_160"))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(imageWarm, NotoEmoji_64, std::string("NotoEmoji_64"))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(arithmeticOnly)->Apply(oneAndAllThreads);

} // namespace

BENCHMARK_MAIN();
