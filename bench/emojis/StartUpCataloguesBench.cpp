// The saver brain's start-up steps over the shipped catalogues and the laid-out artwork:
//
// - step3_database: decoding the built-in emoji database and building its manager, the
//   reference;
// - step4_sourcesAndCatalogues: the type manager (the font lookup, the asset tree, the sprite
//   maps) and the bag, font, artwork and drama managers;
// - step6_sacksAndBundle: the sacks of every user-facing bag for every brand, and the bundle;
// - steps4and6: both, as the brain runs them.
//
// At the end each figure is printed as a ratio to step3_database of the same run (the medians
// when run with --benchmark_repetitions, which a loaded machine needs).
#include "emoji_data/EmojiData.hpp"
#include "emojis/database/BuiltInEmojiDatabase.hpp"
#include "emojis/sources/EmojiManagers.hpp"
#include "emojis/sources/EmojiTypeProvider.hpp"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

namespace {

plat::URL assetFolder() {
    return plat::URL::fileURLWithPath(std::string(FLOXWYN_EMOJI_ASSETS), true);
}

plat::URL jsonsFolder() {
    return plat::URL::fileURLWithPath(std::string(FLOXWYN_EMOJIS_JSONS_DIR), true);
}

emojis::EmojiManagers step4() {
    emojis::EmojiManagers managers;
    managers.tm = std::make_shared<const emojis::TypeManager>(
        std::vector<emojis::EmojiTypeProvider>{
            emojis::EmojiTypeProvider::appleColorEmoji(std::nullopt),
            emojis::EmojiTypeProvider::emojiAssetsDirectory(assetFolder()),
            emojis::EmojiTypeProvider::spriteMaps(assetFolder())},
        std::vector<emojis::Brand>{emojis::Brand::Apple(), emojis::Brand::OpenMoji(),
                                   emojis::Brand::JoyPixels(), emojis::Brand::Twemoji(),
                                   emojis::Brand::NotoEmoji()},
        emojis::Brand::Apple());
    const auto jsons = jsonsFolder();
    managers.bm =
        std::make_shared<const emojis::EmojiBagManager>(jsons.appendingPathComponent("bags", true));
    managers.fm =
        std::make_shared<emojis::EmojiFontManager>(jsons.appendingPathComponent("fonts", true));
    managers.am = std::make_shared<const emojis::ArtworkManager>(
        jsons.appendingPathComponent("artworks", true));
    managers.dm = std::make_shared<const emojis::EmojiDramaManager>(
        jsons.appendingPathComponent("dramas", true));
    return managers;
}

emojis::EmojiManagers step6(emojis::EmojiManagers managers) {
    managers.sm = std::make_shared<const emojis::SacksManager>(
        managers.bm->all_userFacing(), managers.tm->types_brandRepresentatives());
    return managers;
}

void step3_database(benchmark::State& state) {
    for (auto _ : state) {
        auto infos = emojis::decodeEmojiInfos(EmojiData::base64EmojiProtoBuff);
        emojis::EmojiInfoManager manager(*infos);
        benchmark::DoNotOptimize(manager.all().size());
    }
}
BENCHMARK(step3_database)->Unit(benchmark::kMillisecond);

void step4_sourcesAndCatalogues(benchmark::State& state) {
    for (auto _ : state) {
        auto managers = step4();
        benchmark::DoNotOptimize(managers.tm->types().size());
    }
}
BENCHMARK(step4_sourcesAndCatalogues)->Unit(benchmark::kMillisecond);

void step6_sacksAndBundle(benchmark::State& state) {
    const auto catalogues = step4();
    for (auto _ : state) {
        auto managers = step6(catalogues);
        benchmark::DoNotOptimize(managers.sm->brands2sacks.size());
    }
}
BENCHMARK(step6_sacksAndBundle)->Unit(benchmark::kMillisecond);

void steps4and6(benchmark::State& state) {
    for (auto _ : state) {
        auto managers = step6(step4());
        benchmark::DoNotOptimize(managers.sm->brands2sacks.size());
    }
}
BENCHMARK(steps4and6)->Unit(benchmark::kMillisecond);

// Keeps every benchmark's time per iteration (its median when repeated) for the ratios.
class RatioReporter final : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& run : runs) {
            const std::string name = run.run_name.function_name;
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                medians[name] = run.GetAdjustedRealTime();
            else if (run.run_type == Run::RT_Iteration)
                times[name] = run.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
    // The medians where there are any, else the single runs.
    const std::map<std::string, double>& figures() const {
        return medians.empty() ? times : medians;
    }

private:
    std::map<std::string, double> times;
    std::map<std::string, double> medians;
};

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto& figures = reporter.figures();
    const auto reference = figures.find("step3_database");
    if (reference != figures.end() && reference->second > 0)
        for (const auto& [name, time] : figures)
            std::printf("%-28s %8.2fx step3_database\n", name.c_str(), time / reference->second);
    benchmark::Shutdown();
    return 0;
}
