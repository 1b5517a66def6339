// Frames of GPU saver canvases in a 1920 x 1080 offscreen window, back to back after a warm-up,
// beside a bare canvas that encodes an empty pass (the reference). The clock starts with no frame
// on the GPU and stops when the GPU has finished the last one. Reports the time per frame,
// its ratio to the bare canvas, and the canvas's own CPU (model update plus encoding) and GPU
// averages. A saver joins the table with an entry in savers(): the canvas its view factory
// makes, over the managers this harness builds (the built bundle's Twemoji artwork), and the
// frames of warm-up it needs (one sprite lifetime for the sprite savers). "ducks" is the number
// of sprites alive on a duck canvas. The physics saver, drawn by the scene stand-in, runs its own
// view's frames (scene update, actions, physics step, one pass) with its world filled to the peak
// body count of its densest settings.
//
// Every entry runs twice in a row: canvas-only ("saver/...": frames drawn back to back into a
// plain window) and on the program's path ("host/...", HostPathBench.hpp: the host's display,
// presenter and tick, the canvas's own 60 Hz timer; time per composited frame, and "fps").
// The bare canvas runs first and again last, so the drift of the machine's load shows; the
// table at the end gives every time as a ratio to the first bare frame, and for each saver
// the host's frame rate against what its canvas allows: min(the rate it asks of its view, at
// most 60, 1000 / canvas ms).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "BucketPartyBenchSupport.hpp"
#include "DuckBenchEntries.hpp"
#include "GooseBenchEntries.hpp"
#include "HostPathBench.hpp"
#include "WordsBenchEntries.hpp"
#include "emojis/catalogues/EmojiBagManager.hpp"
#include "emojis/database/BuiltInEmojiDatabase.hpp"
#include "emojis/rendering/BitmapFont.hpp"
#include "emojis/rendering/MetalManager.hpp"
#include "emojis/sources/AssetSourzeDir.hpp"
#include "emojis/sources/EmojiManagersHelper.hpp"
#include "emojis/sources/SacksManager.hpp"
#include "platform/appkit/NSWindow.hpp"
#include "platform/appkit/WindowPresenter.hpp"
#include "platform/dispatch/RunLoop.hpp"
#include "platform/foundation/Bundle.hpp"
#include "platform/gpu/Metal.hpp"
#include "saver/canvas/EaselCanvasView.hpp"
#include "saver/canvas/MatrixAnimatorCanvasView.hpp"
#include "saver/canvas/MetalCanvasView.hpp"
#include "saver/canvas/RenderScriptCanvasView.hpp"
#include "saver/metal/RandomEmojiProvider.hpp"
#include "saver/savers/SpriteSaverHelpers.hpp"
#include "saver/savers/bucketparty/BucketPartyView.hpp"
#include "saver/savers/drama/MatrixAnimator_Drama.hpp"
#include "saver/savers/flyingcubes/FlyingCubesCanvasView.hpp"
#include "saver/savers/grouped/MatrixAnimator_Grouped.hpp"
#include "saver/savers/grouped/MatrixAnimator_UnicodeSubcategories_ScreenSaverDescription.hpp"
#include "saver/savers/rain/MatrixAnimator_PatternsInTheRain.hpp"
#include "saver/savers/slow_flip/MatrixAnimator_SlowFlip.hpp"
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

// The identifiers of the database, for the grid stubs.
const std::vector<emojis::EmojiIdentifier>& allEids() {
    static const std::vector<emojis::EmojiIdentifier> eids = [] {
        std::vector<emojis::EmojiIdentifier> list;
        for (const auto& info : emojis::builtInEmojiInfos())
            list.push_back(info.emoji().eid());
        return list;
    }();
    return eids;
}

// Changes every cell, or every tenth (a different tenth each frame), on every frame.
class ChangingAnimator final : public MatrixAnimator {
public:
    ChangingAnimator(emojis::EmojiManagers managers, std::int64_t share)
        : MatrixAnimator(std::move(managers), SaverTiming::sixtyFps)
        , share_(share) {}
    void animateStep(EmojiMatrix& matrix, std::int64_t frame) override {
        const auto& eids = allEids();
        const std::int64_t width = matrix.size().width;
        for (std::int64_t y = 0; y < matrix.size().height; ++y)
            for (std::int64_t x = 0; x < width; ++x) {
                const std::int64_t i = y * width + x;
                if ((i + frame) % share_ == 0)
                    matrix.set({x, y}, eids[static_cast<std::size_t>(i * 7 + frame) % eids.size()]);
            }
    }

private:
    std::int64_t share_;
};

// Paints every tile on every step.
class EveryTileScript final : public RenderScriptCanvasView_Script {
public:
    void drawInitial(const plat::CGRect&) override {}
    bool hasNextVuelta() override { return true; }
    void drawVuelta(const plat::CGRect&) override {
        auto renderer = renderer_.lock();
        const auto& eids = allEids();
        const auto size = renderer->emojiRendererContext().tileMatrixDescription.matrixSize;
        for (std::int64_t y = 0; y < size.height; ++y)
            for (std::int64_t x = 0; x < size.width; ++x)
                renderer->drawPixel(
                    emojis::Emoji(eids[static_cast<std::size_t>((y * size.width + x) * 7 + step_) %
                                       eids.size()]),
                    {x, y});
        ++step_;
    }
    void setup(std::weak_ptr<emojis::EmojiRenderer> renderer) override {
        renderer_ = std::move(renderer);
    }
    std::shared_ptr<emojis::EmojiRenderer> emojiRenderer() const override {
        return renderer_.lock();
    }

private:
    std::weak_ptr<emojis::EmojiRenderer> renderer_;
    std::int64_t step_ = 0;
};

// Shows its easel every frame and paints nothing into it: the easel's own share of a frame.
class EmptyEasel final : public EaselCanvasView {
public:
    EmptyEasel(const plat::CGRect& frame, emojis::EmojiManagers managers)
        : EaselCanvasView(frame, CanvasViewType::screenSaverRegular, "Easel", std::move(managers),
                          std::nullopt, SaverTiming::sixtyFps, emojis::Brand("Twemoji"), nullptr) {}
};

using Factory = std::function<std::shared_ptr<MetalCanvasView>(const plat::CGRect&,
                                                               const emojis::EmojiManagers&)>;

struct Entry {
    std::string name;
    Factory factory;
    int warmUpFrames = 30;
};

// A matrix canvas whose animator changes every share-th cell each frame.
Entry matrixEntry(std::string name, float tile, std::int64_t share) {
    return {std::move(name),
            [tile, share](const plat::CGRect& frame, const emojis::EmojiManagers& managers) {
                return CanvasView::make<MatrixAnimatorCanvasView>(
                    frame, 1.0, CanvasViewType::screenSaverRegular, "Matrix", managers,
                    emojis::Brand("Twemoji"), tile,
                    std::make_shared<ChangingAnimator>(managers, share));
            }};
}

// A render-script canvas whose script paints every tile each frame.
Entry scriptEntry(std::string name, double tile) {
    return {std::move(name),
            [tile](const plat::CGRect& frame, const emojis::EmojiManagers& managers) {
                const emojis::EmojiRendererContext context(
                    frame.size, 1.0,
                    tz::TileMatrixDescription::fromFrameSize(
                        frame.size, plat::CGSize{tile, tile},
                        tz::TileMatrixDescription::TilePlacement::centered),
                    emojis::BitmapFont("Plain", 1, 0, 0, false, {}), plat::NSColor::black(),
                    emojis::EmojiRotation::none);
                return CanvasView::make<RenderScriptCanvasView>(
                    frame, CanvasViewType::screenSaverRegular, "Script", managers,
                    SaverSettingsLinesData(), std::make_shared<EveryTileScript>(), context,
                    emojis::Brand("Twemoji"));
            }};
}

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

// A grid saver's animator on 40-pixel tiles, in the saver's most demanding settings.
Entry gridSaverEntry(
    std::string name,
    std::function<std::shared_ptr<MatrixAnimator>(const emojis::EmojiManagers&)> make) {
    return {std::move(name),
            [make](const plat::CGRect& frame, const emojis::EmojiManagers& managers) {
                return CanvasView::make<MatrixAnimatorCanvasView>(
                    frame, 1.0, CanvasViewType::screenSaverRegular, "Grid", managers,
                    emojis::Brand("Twemoji"), 40.0f, make(managers));
            }};
}

std::vector<Entry> gridSavers() {
    using Rain = MatrixAnimator_PatternsInTheRain;
    return {
        // 180,000 emojis a second: 3,000 cells a step at 60 frames a second; 50 drops.
        gridSaverEntry("rain/180000eps/40px",
                       [](const emojis::EmojiManagers& managers) {
                           return std::make_shared<Rain>(
                               managers,
                               Rain::Settings{3000,
                                              Rain::Pattern::allPatterns(),
                                              {50, 1.0, 40, {1, 2}, false}},
                               SaverTiming::sixtyFps,
                               std::make_shared<RandomEmojiProvider>(managers.eim));
                       }),
        gridSaverEntry("drama/250/40px",
                       [](const emojis::EmojiManagers& managers) {
                           static const emojis::EmojiDramaManager dramas(plat::URL::fileURLWithPath(
                               std::string(FLOXWYN_NIMB_BUNDLE) +
                                   "/Contents/Resources/Emojis_Emojis.bundle/jsons/dramas",
                               true));
                           return std::make_shared<MatrixAnimator_Drama>(
                               managers, dramas.all(),
                               MatrixAnimator_Drama::Settings{250, 1, false});
                       }),
        gridSaverEntry("slowflip/500/40px",
                       [](const emojis::EmojiManagers& managers) {
                           return std::make_shared<MatrixAnimator_SlowFlip>(
                               managers, MatrixAnimator_SlowFlip::Settings{500, true, 300},
                               SaverTiming::sixtyFps,
                               std::make_shared<RandomEmojiProvider>(managers.eim));
                       }),
        // The sprinkle preset: 100 emoji a step, each subgroup's emoji 100 times over, through
        // whole cycles (title, sprinkle, erasing, clearing).
        gridSaverEntry(
            "unicodesubcategories/sprinkle100/40px",
            [](const emojis::EmojiManagers& managers) {
                SaverSettingsLinesData data("UnicodeSubcategories_");
                data.int_values["Global_timerIntervalInTicks"] = 1;
                data.bool_values["UnicodeSubcategories_groupsInAToZOrder"] = true;
                return std::make_shared<MatrixAnimator_Grouped>(
                    managers, data,
                    MatrixAnimator_UnicodeSubcategories_ScreenSaverDescription::groups(
                        *managers.eim),
                    MatrixAnimator_GroupedSettings::SkinToneFilter::oneEachRandomSkinTone, 0);
            }),
    };
}

std::vector<Entry> savers() {
    std::vector<Entry> entries{
        {"bare",
         [](const plat::CGRect& frame, const emojis::EmojiManagers& managers) {
             return CanvasView::make<BareCanvas>(frame, managers);
         }},
        {"easel",
         [](const plat::CGRect& frame, const emojis::EmojiManagers& managers) {
             return CanvasView::make<EmptyEasel>(frame, managers);
         }},
        matrixEntry("matrix/all/40px", 40, 1),
        matrixEntry("matrix/tenth/40px", 40, 10),
        matrixEntry("matrix/all/20px", 20, 1),
        matrixEntry("matrix/tenth/20px", 20, 10),
        scriptEntry("script/all/40px", 40),
        scriptEntry("script/all/20px", 20),
        {"cubes_defaults_35", cubes(1.0f, 2.0f, 70)},
        {"cubes_random0_60", randomCubes(0)},
        {"cubes_densest_2100", cubes(0.1f, 1.7320508f, 100)},
        {"speckle_defaults_12", speckle(12)},
        {"speckle_2400", speckle(2400)},
        {"speckle_180000", speckle(180000)},
    };
    for (auto& duck : duckBenchEntries(emojis::Brand("Twemoji")))
        entries.push_back({duck.name, std::move(duck.factory), duck.warmUpFrames});
    for (auto& goose : gooseBenchEntries(emojis::Brand("Twemoji")))
        entries.push_back({goose.name, std::move(goose.factory), goose.warmUpFrames});
    for (auto& grid : gridSavers())
        entries.push_back(std::move(grid));
    {
        auto words = wordsFirstFramesEntry(std::string(FLOXWYN_NIMB_BUNDLE) +
                                               "/Contents/Resources/Emojis_Emojis.bundle/jsons",
                                           emojis::Brand("Twemoji"));
        entries.push_back({words.name, std::move(words.factory), words.warmUpFrames});
    }
    return entries;
}

// Canvases whose frames their scene view runs.
using SceneFactory = std::function<std::shared_ptr<BucketPartyView>(const plat::CGRect&,
                                                                    const emojis::EmojiManagers&)>;

std::vector<std::pair<std::string, SceneFactory>> sceneSavers() {
    return {
        {"BucketParty",
         [](const plat::CGRect& frame, const emojis::EmojiManagers& managers) {
             auto view = BucketPartyView::build(frame, CanvasViewType::screenSaverRegular,
                                                "BucketParty", managers, emojis::Brand::Twemoji(),
                                                bench::densestSettings(managers));
             plat::RunLoop::main()->runUntilIdle();
             static const std::size_t peak = [&] {
                 const auto found = bench::peakBodyCount(managers);
                 std::printf("BucketParty peak: %zu bodies at %.1f s of 600 simulated\n",
                             found.bodies, found.atSecond);
                 return found.bodies;
             }();
             bench::filledScene(managers, peak, view->skView());
             return view;
         }},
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
        managers.metalManager = std::make_shared<emojis::MetalManager>(
            device, device->makeDefaultLibrary(*bundle),
            emojis::MetalManager::EmojisConfiguration{82, "NOAPPLE", eids},
            std::unordered_map<emojis::Brand, emojis::AnyAssetSource>{
                {emojis::Brand("Twemoji"), emojis::AnyAssetSource(emojis::AssetSourze::Dir(
                                               plat::URL::fileURLWithPath(assets, true)))}},
            true, "com.floxwyn.SaverBench");
        // The sprite savers draw from the sacks of the bundle's artwork.
        managers.tm = emojis::EmojiManagersHelper::createTypeManager({plat::URL::fileURLWithPath(
            std::string(FLOXWYN_NIMB_BUNDLE) + "/Contents/Resources/EmojiAssets", true)});
        managers.bm = std::make_shared<const emojis::EmojiBagManager>(
            plat::URL::fileURLWithPath(std::string(FLOXWYN_NIMB_BUNDLE) +
                                           "/Contents/Resources/Emojis_Emojis.bundle/jsons/bags",
                                       true));
        managers.sm = std::make_shared<const emojis::SacksManager>(
            managers.bm->all_userFacing(), managers.tm->types_brandRepresentatives());
        window = std::make_shared<plat::NSWindow>(plat::CGRect(0, 0, 1920, 1080));
        window->setBackingScaleFactor(1.0);
        presenter = plat::WindowPresenter::makeOffscreen(window, device);
    }

    void run(benchmark::State& state, const Entry& entry) {
        auto canvas = entry.factory(plat::CGRect(0, 0, 1920, 1080), managers);
        window->contentView()->addSubview(canvas);
        for (int i = 0; i < entry.warmUpFrames; ++i)
            canvas->mtkView->draw();
        finish(*canvas);
        canvas->cv_canvasKeyPressed(CanvasKey::key_R);
        // Up to framesInFlight frames are still on the GPU when the last draw returns, so the
        // clock stops only after the GPU is done; and as it starts with none in flight, the
        // first frame's whole latency is in the time: at least ten times the frames in flight
        // keep that a small share for a slow entry.
        constexpr auto batch =
            static_cast<benchmark::IterationCount>(10 * MetalCanvasView::framesInFlight);
        benchmark::IterationCount drawn = 0;
        while (state.KeepRunningBatch(batch)) {
            for (benchmark::IterationCount i = 0; i < batch; ++i)
                canvas->mtkView->draw();
            drawn += batch;
            if (drawn >= state.max_iterations)
                finish(*canvas);
        }
        // None, when the clock stopped after the GPU was done.
        state.counters["in_flight"] = static_cast<double>(framesOnTheGpu(*canvas));
        state.counters["cpu_ms"] = canvas->fpsMeasure_runningAverageCpu_updating().value +
                                   canvas->fpsMeasure_runningAverageCpu_encoding().value;
        state.counters["gpu_ms"] = canvas->fpsMeasure_runningAverageGpu().value;
        // The frame rate the saver asks of its view: what the program can show at most.
        state.counters["asks"] = static_cast<double>(canvas->mtkView->preferredFramesPerSecond());
        if (const auto ducks = duckCount(*canvas))
            state.counters["ducks"] = static_cast<double>(*ducks);
        if (const auto geese = placedGeeseCount(*canvas))
            state.counters["geese"] = static_cast<double>(*geese);
        canvas->removeFromSuperview();
    }

    void runScene(benchmark::State& state, const SceneFactory& factory) {
        if (!sceneManagers.tm)
            sceneManagers = bench::bucketPartyManagers(managers);
        auto canvas = factory(plat::CGRect(0, 0, 1920, 1080), sceneManagers);
        window->contentView()->addSubview(canvas);
        auto view = canvas->skView();
        for (int i = 0; i < 30; ++i)
            view->draw();
        for (auto _ : state)
            view->draw();
        state.counters["bodies"] = static_cast<double>(view->scene()->physicsWorld().bodyCount());
        canvas->removeFromSuperview();
    }

    void runHost(benchmark::State& state, const Entry& entry) {
        bench::runHostPath(
            state, device,
            [&](const plat::CGRect& frame) {
                return std::static_pointer_cast<CanvasView>(entry.factory(frame, managers));
            },
            [&](CanvasView& view) {
                auto& canvas = dynamic_cast<MetalCanvasView&>(view);
                for (int i = 0; i < entry.warmUpFrames; ++i)
                    canvas.mtkView->draw();
                finish(canvas);
                canvas.cv_canvasKeyPressed(CanvasKey::key_R);
            });
    }

    void runSceneHost(benchmark::State& state, const SceneFactory& factory) {
        if (!sceneManagers.tm)
            sceneManagers = bench::bucketPartyManagers(managers);
        bench::runHostPath(
            state, device,
            [&](const plat::CGRect& frame) {
                return std::static_pointer_cast<CanvasView>(factory(frame, sceneManagers));
            },
            [](CanvasView& view) {
                auto sk = dynamic_cast<BucketPartyView&>(view).skView();
                for (int i = 0; i < 30; ++i)
                    sk->draw();
            });
    }

    // The canvas's frames whose slots are still taken: not yet finished by the GPU.
    static std::size_t framesOnTheGpu(MetalCanvasView& canvas) {
        std::size_t free = 0;
        while (free < MetalCanvasView::framesInFlight && canvas.semaphore12->tryWait())
            ++free;
        for (std::size_t i = 0; i < free; ++i)
            canvas.semaphore12->signal();
        return MetalCanvasView::framesInFlight - free;
    }

    static void finish(MetalCanvasView& canvas) {
        auto last = canvas.commandQueue->makeCommandBuffer();
        last->commit();
        last->waitUntilCompleted();
    }

    std::shared_ptr<plat::MTLDevice> device;
    emojis::EmojiManagers managers;
    // With a type manager over the same artwork, for the scene canvases.
    emojis::EmojiManagers sceneManagers;
    std::shared_ptr<plat::NSWindow> window;
    std::shared_ptr<plat::WindowPresenter> presenter;
};

class RatioReporter final : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration)
                continue;
            times[run.run_name.function_name] = run.GetAdjustedRealTime();
            if (auto fps = run.counters.find("fps"); fps != run.counters.end())
                rates[run.run_name.function_name] = fps->second.value;
            if (auto asks = run.counters.find("asks"); asks != run.counters.end())
                asked[run.run_name.function_name] = asks->second.value;
        }
    }
    std::map<std::string, double> times;
    std::map<std::string, double> rates;
    std::map<std::string, double> asked;
};

void registerCanvas(const std::string& name, const Entry& entry) {
    benchmark::RegisterBenchmark(
        ("saver/" + name).c_str(),
        [entry = entry](benchmark::State& state) { Harness::shared().run(state, entry); })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
}

void registerHost(const std::string& name, const Entry& entry) {
    benchmark::RegisterBenchmark(
        ("host/" + name).c_str(),
        [entry = entry](benchmark::State& state) { Harness::shared().runHost(state, entry); })
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(3);
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    const auto entries = savers();
    for (const auto& entry : entries) {
        registerCanvas(entry.name, entry);
        registerHost(entry.name, entry);
    }
    for (const auto& [name, factory] : sceneSavers()) {
        benchmark::RegisterBenchmark(("saver/" + name).c_str(),
                                     [factory = factory](benchmark::State& state) {
                                         Harness::shared().runScene(state, factory);
                                     })
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark(("host/" + name).c_str(),
                                     [factory = factory](benchmark::State& state) {
                                         Harness::shared().runSceneHost(state, factory);
                                     })
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime()
            ->Iterations(3);
    }
    // The reference again, after everything: how far the machine's load moved meanwhile.
    registerCanvas("bare-again", entries.front());
    registerHost("bare-again", entries.front());
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto timeOf = [&](const std::string& name) {
        auto it = reporter.times.find(name);
        return it == reporter.times.end() ? 0.0 : it->second;
    };
    const double bare = timeOf("saver/bare");
    std::printf("\nbare canvas %.3f ms a frame first, %.3f ms last (x %.2f)\n", bare,
                timeOf("saver/bare-again"), bare > 0 ? timeOf("saver/bare-again") / bare : 0.0);
    std::printf("\n%-40s %9s %7s %9s %9s %9s\n", "saver", "canvas ms", "x bare", "allows",
                "host fps", "x allows");
    for (const auto& [name, time] : reporter.times) {
        if (name.rfind("saver/", 0) != 0)
            continue;
        const std::string saver = name.substr(6);
        const auto asks = reporter.asked.find(name);
        const double asksRate = asks != reporter.asked.end() ? asks->second : 60.0;
        const double allows = time > 0 ? std::min(asksRate, 1000.0 / time) : 0.0;
        auto rate = reporter.rates.find("host/" + saver);
        if (rate == reporter.rates.end()) {
            std::printf("%-40s %9.3f %7.2f\n", saver.c_str(), time, bare > 0 ? time / bare : 0.0);
            continue;
        }
        std::printf("%-40s %9.3f %7.2f %9.1f %9.1f %9.2f\n", saver.c_str(), time,
                    bare > 0 ? time / bare : 0.0, allows, rate->second,
                    allows > 0 ? rate->second / allows : 0.0);
    }
    benchmark::Shutdown();
    return 0;
}
