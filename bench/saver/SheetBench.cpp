// The settings sheet in an offscreen window: choosing the largest page in the saver pop-up
// until the window is presented with it, beside presenting the unchanged window (the
// reference), in the same run. The largest page is one line of every kind; the sheet starts on
// the Random page, and each choice alternates between the two so that every one builds a page.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/appkit/NSWindow.hpp"
#include "platform/appkit/WindowPresenter.hpp"
#include "platform/foundation/Bundle.hpp"
#include "platform/gpu/Metal.hpp"
#include "saver/canvas/Repertory.hpp"
#include "saver/canvas/ScreenSaverDescription.hpp"
#include "saver/settings/SaverSettings.hpp"
#include "saver/sheet/SaverSettingsWoller.hpp"
#include "tolvane/system/TolvaneLocalization.hpp"

namespace {

using namespace floxwyn;
using LT = SettingsLineType;

// The page takes nothing from the managers it is handed, so its content is the same at every build
// and in every run.
class LargestPage final : public ScreenSaverDescription {
public:
    // Harness finds the page by comparing a description's code with this same literal, so the two
    // must change together.
    LargestPage()
        : ScreenSaverDescription("Largest") {}
    std::vector<SettingsLine> settingsLines(const emojis::EmojiManagers&) const override {
        std::vector<SettingsLine> lines;
        const std::string p = "Largest";
        lines.emplace_back(p, "ipop", LT::popUpButton_IntBacked, [](SettingsLine& l) {
            l.popUpButton_IntBacked_values = {{1, "One", false}, {2, "Two", false}};
        });
        lines.emplace_back(p, "spop", LT::popUpButton_StringBacked, [](SettingsLine& l) {
            l.popUpButton_StringBacked_values = {{"a", "A", false}, {"b", "B", false}};
        });
        // Entries are e0 to e19. The test i % 3 == 0 holds for 0, 3, 6 and so on up to 18, so
        // seven of the twenty are given true and the page shows both states.
        lines.emplace_back(p, "list", LT::multiSelect, [](SettingsLine& l) {
            for (int i = 0; i < 20; ++i)
                l.multiSelect_entries.emplace_back(
                    "e" + std::to_string(i), i % 3 == 0,
                    plat::NSAttributedString("Entry " + std::to_string(i)), false);
            l.height = 120;
        });
        lines.emplace_back(p, "box", LT::checkboxBool);
        lines.emplace_back(p, "boxes", LT::checkboxBoolPair, [](SettingsLine& l) {
            l.titles = {"Size", "Shape"};
        });
        lines.emplace_back(p, "apair", LT::slider_ArrayIntBackedPair, [](SettingsLine& l) {
            l.intArrayBacked_values = {{5, "five"}, {6, "six"}, {7, "seven"}};
        });
        lines.emplace_back(p, "aint", LT::slider_ArrayIntBacked, [](SettingsLine& l) {
            l.intArrayBacked_values = {{5, "five"}, {6, "six"}};
        });
        lines.emplace_back(p, "afloat", LT::slider_ArrayFloatBacked, [](SettingsLine& l) {
            l.floatArrayBacked_values = {{0.1f, "tenth"}, {0.25f, "quarter"}};
        });
        // From here on, a line given no lambda keeps whatever its SettingsLine constructor sets
        // up; only the suffix and the text view's height are filled in.
        lines.emplace_back(p, "int", LT::slider_Int, [](SettingsLine& l) { l.suffix = " px"; });
        lines.emplace_back(p, "ipair", LT::slider_IntPair);
        lines.emplace_back(p, "itriple", LT::slider_IntTriple);
        lines.emplace_back(p, "double", LT::slider_Double);
        lines.emplace_back(p, "dpair", LT::slider_DoublePair);
        lines.emplace_back(p, "irange", LT::rangeSlider_Int);
        lines.emplace_back(p, "drange", LT::rangeSlider_Double);
        lines.emplace_back(p, "text", LT::textView, [](SettingsLine& l) { l.height = 80; });
        lines.emplace_back(p, "field", LT::textField);
        return lines;
    }
};

struct Harness {
    // Built on the first call, which both benchmarks make before their timed loop, so the setup
    // cost stays out of the figures. They share one window, and whichever runs second finds it as
    // the other left it.
    static Harness& shared() {
        static Harness harness;
        return harness;
    }
    Harness() {
        // A settings store of the benchmark's own.
        const auto config = std::filesystem::temp_directory_path() / "floxwyn-sheet-bench";
        std::filesystem::create_directories(config);
        // Must precede the making of SaverSettings below, so that the store is looked up in this
        // folder. The last argument replaces a value inherited from the shell. The folder is not
        // emptied here, so what one run stores is still there for the next.
        setenv("XDG_CONFIG_HOME", config.c_str(), 1);
        tz::TolvaneLocalization::setMainBundle(plat::Bundle::forPath(FLOXWYN_NIMB_BUNDLE));
        device = plat::MTLCreateSystemDefaultDevice();
        repertory = std::make_shared<Repertory>();
        repertory->registerWithDescription(std::make_shared<LargestPage>());
        repertory->concludeRegistration();
        settings = std::make_shared<SaverSettings>();
        controller = std::make_shared<SettingsVoller>(emojis::EmojiManagers{}, repertory, settings);
        window = plat::NSWindow::withContentViewController(controller);
        // A fixed scale keeps the amount of drawing the same whatever display the machine has.
        window->setBackingScaleFactor(1.0);
        // The result can be null, as when there is no GPU device. The constructor still finishes,
        // and each benchmark tests presenter before using it.
        presenter = plat::WindowPresenter::makeOffscreen(window, device);
        // The first frame is presented here, so its one-time costs fall outside both measurements.
        if (presenter)
            presenter->present();
        // The position in the shown list serves as the item index in the pop-up, so choose()
        // relies on both having the same order. If the page is not shown, largest stays at -1.
        for (std::size_t i = 0; i < controller->shownScreenSaverDescriptions().size(); ++i)
            if (controller->shownScreenSaverDescriptions()[i]->code == "Largest")
                largest = static_cast<std::int64_t>(i);
    }
    // Selects the item and then calls the action by hand with the pop-up as sender, as a user's
    // click would. Presenting in the same call makes one timing cover both the page change and its
    // drawing. The index is not checked here and presenter must not be null; callers see to both.
    void choose(std::int64_t index) {
        controller->screenSaverCodePopUpButton()->selectItem(index);
        controller->repertoryChangedAction(controller->screenSaverCodePopUpButton());
        presenter->present();
    }

    // Members are destroyed in reverse order, so the presenter lets go of the window and the
    // device before the harness releases its own hold on them.
    std::shared_ptr<plat::MTLDevice> device;
    std::shared_ptr<Repertory> repertory;
    std::shared_ptr<SaverSettings> settings;
    std::shared_ptr<SettingsVoller> controller;
    std::shared_ptr<plat::NSWindow> window;
    std::shared_ptr<plat::WindowPresenter> presenter;
    std::int64_t largest = -1;
};

void BM_PresentUnchanged(benchmark::State& state) {
    auto& h = Harness::shared();
    if (!h.presenter) {
        state.SkipWithError("no GPU device");
        return;
    }
    for (auto _ : state) {
        // Marks the window anew in each pass, so that present() has a frame to make although
        // nothing in the sheet changed.
        h.window->setNeedsPresent();
        h.presenter->present();
    }
}
BENCHMARK(BM_PresentUnchanged)->Unit(benchmark::kMillisecond)->MinTime(2);

void BM_ChooseLargestPage(benchmark::State& state) {
    auto& h = Harness::shared();
    // A largest of -1 would otherwise reach selectItem() as an index.
    if (!h.presenter || h.largest < 0) {
        state.SkipWithError("no GPU device or no page");
        return;
    }
    for (auto _ : state) {
        h.choose(h.largest);
        // Only the step to the largest page is timed. The way back to item 0, with its own
        // present, falls inside the pause.
        state.PauseTiming();
        h.choose(0);
        state.ResumeTiming();
    }
    const auto size = h.window->frame().size;
    state.counters["windowWidth"] = size.width;
    state.counters["windowHeight"] = size.height;
}
// The two seconds count timed work only, so with the paused returns this benchmark takes longer
// than that on the clock.
BENCHMARK(BM_ChooseLargestPage)->Unit(benchmark::kMillisecond)->MinTime(2);

} // namespace

// Stands outside the unnamed namespace because it defines main, which must be global.
BENCHMARK_MAIN();
