// Frames of GPU saver canvases in a 1920 x 1080 offscreen window, back to back after a warm-up,
// beside a bare canvas that encodes an empty pass (the reference). Reports the time per frame,
// its ratio to the bare canvas, and the canvas's own CPU (model update plus encoding) and GPU
// averages. A saver joins the table with an entry in savers(): the canvas its view factory
// makes, over the managers this harness builds (the built bundle's Twemoji and Noto artwork and
// its bag catalogue).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "emojis/database/BuiltInEmojiDatabase.hpp"
#include "emojis/rendering/MetalManager.hpp"
#include "emojis/sources/AssetSourzeDir.hpp"
#include "emojis/sources/EmojiManagersHelper.hpp"
#include "platform/appkit/NSWindow.hpp"
#include "platform/appkit/WindowPresenter.hpp"
#include "platform/foundation/Bundle.hpp"
#include "platform/gpu/Metal.hpp"
#include "saver/canvas/MetalCanvasView.hpp"
#include "saver/savers/SpriteSaverHelpers.hpp"
#include "saver/savers/flyingcubes/FlyingCubesCanvasView.hpp"
#include "saver/savers/speckle/SpeckleCanvasView.hpp"
#include "saver/sheet/ScreenSaverUpdateManager.hpp"
#include "tolvane/system/TolvaneLocalization.hpp"

namespace {

using namespace floxwyn;

// Draws nothing: the frame loop, an empty pass and the present.
class BareCanvas final : public MetalCanvasView {
public:
    BareCanvas(const plat::CGRect& frame, emojis::EmojiManagers managers)
        : MetalCanvasView(frame, CanvasViewType::screenSaverRegular, "Bare", std::move(managers),
                          std::nullopt, MetalCanvasViewSettings{emojis::Brand("Twemoji"), {}},
                          nullptr, std::nullopt) {}
    void mcv_doEncoding(const std::shared_ptr<plat::MTLCommandBuffer>& commandBuffer,
                        const std::shared_ptr<plat::MTLRenderPassDescriptor>& pass,
                        const std::shared_ptr<plat::MTLBuffer>&, std::int64_t) override {
        commandBuffer->makeRenderCommandEncoder(pass)->endEncoding();
    }
};

using Factory = std::function<std::shared_ptr<MetalCanvasView>(const plat::CGRect&,
                                                               const emojis::EmojiManagers&)>;

const emojis::Brand twemoji("Twemoji");

// The cubes with the stored defaults but for the factors and the fill.
Factory cubes(float heidthFactor, float distanceFactor, float fill) {
    return [=](const plat::CGRect& frame, const emojis::EmojiManagers& managers) {
        FlyingCubesCanvasViewSettings settings;
        settings.brand = twemoji;
        settings.transmitterSettings = TransmitterSettings{3600, EmojiProgressInterval::second};
        settings.cubeHeidthFactor = heidthFactor;
        settings.cubesDistanceFactor = distanceFactor;
        settings.fillPercentage = fill;
        return CanvasView::make<FlyingCubesCanvasView>(frame, CanvasViewType::screenSaverRegular,
                                                       "FlyingCubes", managers, settings);
    };
}

Factory randomCubes(std::size_t entry) {
    return [=](const plat::CGRect& frame, const emojis::EmojiManagers& managers) {
        auto settings = FlyingCubesCanvasViewSettings::goodSettings()[entry];
        settings.brand = twemoji;
        return CanvasView::make<FlyingCubesCanvasView>(frame, CanvasViewType::screenSaverRegular,
                                                       "FlyingCubes", managers, settings);
    };
}

// The speckle with its stored defaults but for the rate.
Factory speckle(std::int64_t rate) {
    return [=](const plat::CGRect& frame, const emojis::EmojiManagers& managers) {
        SpeckleCanvasView::Settings settings;
        settings.brand = twemoji;
        settings.emojisPerSecond = EmojisPerSecond{rate};
        return CanvasView::make<SpeckleCanvasView>(frame, CanvasViewType::screenSaverRegular,
                                                   "Speckle", managers, settings,
                                                   shuffledSacksProvider(managers, {}, twemoji, 1));
    };
}

std::vector<std::pair<std::string, Factory>> savers() {
    return {
        {"bare",
         [](const plat::CGRect& frame, const emojis::EmojiManagers& managers) {
             return CanvasView::make<BareCanvas>(frame, managers);
         }},
        {"cubes_defaults_35", cubes(1.0f, 2.0f, 70)},
        {"cubes_random0_60", randomCubes(0)},
        {"cubes_densest_2100", cubes(0.1f, 1.7320508f, 100)},
        {"speckle_defaults_12", speckle(12)},
        {"speckle_2400", speckle(2400)},
        {"speckle_180000", speckle(180000)},
    };
}

struct Harness {
    static Harness& shared() {
        static Harness harness;
        return harness;
    }

    Harness() {
        // The canvases only log the update check instead of asking the network.
        ScreenSaverUpdateManager::si()->state->setQueryProgress(
            ScreenSaverUpdateManager::UpdateQueryProgress::noUpdateAvailable());
        auto bundle = plat::Bundle::forPath(FLOXWYN_NIMB_BUNDLE);
        tz::TolvaneLocalization::setMainBundle(bundle);
        device = plat::MTLCreateSystemDefaultDevice();
        std::vector<emojis::EmojiIdentifier> eids;
        for (const auto& info : emojis::builtInEmojiInfos())
            eids.push_back(info.emoji().eid());
        const std::string resources = std::string(FLOXWYN_NIMB_BUNDLE) + "/Contents/Resources";
        const std::string assets = resources + "/EmojiAssets/Twemoji/160";
        managers.eim =
            std::make_shared<const emojis::EmojiInfoManager>(emojis::builtInEmojiInfos());
        // The sprite savers walk the sacks of the bags.
        auto tm = std::make_shared<const emojis::TypeManager>(
            std::vector<emojis::EmojiTypeProvider>{emojis::EmojiTypeProvider::emojiAssetsDirectory(
                plat::URL::fileURLWithPath(resources + "/EmojiAssets", true))},
            emojis::TestWorldBrands(), twemoji);
        managers.tm = tm;
        managers.bm = emojis::EmojiManagersHelper::createEmojiBagManager(
            plat::URL::fileURLWithPath(resources + "/Emojis_Emojis.bundle/jsons/bags", true));
        managers.sm = std::make_shared<const emojis::SacksManager>(
            managers.bm->all_userFacing(), tm->types_brandRepresentatives());
        managers.metalManager = std::make_shared<emojis::MetalManager>(
            device, device->makeDefaultLibrary(*bundle),
            emojis::MetalManager::EmojisConfiguration{82, "NOAPPLE", eids},
            std::unordered_map<emojis::Brand, emojis::AnyAssetSource>{
                {emojis::Brand("Twemoji"), emojis::AnyAssetSource(emojis::AssetSourze::Dir(
                                               plat::URL::fileURLWithPath(assets, true)))}},
            true, "com.floxwyn.SaverBench");
        window = std::make_shared<plat::NSWindow>(plat::CGRect(0, 0, 1920, 1080));
        window->setBackingScaleFactor(1.0);
        presenter = plat::WindowPresenter::makeOffscreen(window, device);
    }

    void run(benchmark::State& state, const Factory& factory) {
        auto canvas = factory(plat::CGRect(0, 0, 1920, 1080), managers);
        window->contentView()->addSubview(canvas);
        for (int i = 0; i < 30; ++i)
            canvas->mtkView->draw();
        finish(*canvas);
        canvas->cv_canvasKeyPressed(CanvasKey::key_R);
        for (auto _ : state)
            canvas->mtkView->draw();
        finish(*canvas);
        state.counters["cpu_ms"] = canvas->fpsMeasure_runningAverageCpu_updating().value +
                                   canvas->fpsMeasure_runningAverageCpu_encoding().value;
        state.counters["gpu_ms"] = canvas->fpsMeasure_runningAverageGpu().value;
        canvas->removeFromSuperview();
    }

    static void finish(MetalCanvasView& canvas) {
        auto last = canvas.commandQueue->makeCommandBuffer();
        last->commit();
        last->waitUntilCompleted();
    }

    std::shared_ptr<plat::MTLDevice> device;
    emojis::EmojiManagers managers;
    std::shared_ptr<plat::NSWindow> window;
    std::shared_ptr<plat::WindowPresenter> presenter;
};

class RatioReporter final : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration)
                times[run.benchmark_name()] = run.GetAdjustedRealTime();
    }
    std::map<std::string, double> times;
};

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    for (const auto& [name, factory] : savers()) {
        benchmark::RegisterBenchmark(
            ("saver/" + name).c_str(),
            [factory = factory](benchmark::State& state) { Harness::shared().run(state, factory); })
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double bare = reporter.times["saver/bare/real_time"];
    std::printf("\n%-24s %10s %9s\n", "saver", "ms/frame", "x bare");
    for (const auto& [name, time] : reporter.times)
        std::printf("%-24s %10.3f %9.2f\n", name.c_str(), time, bare > 0 ? time / bare : 0.0);
    benchmark::Shutdown();
    return 0;
}
