// Timings of the constraint layout against setting the same frames directly, in one run:
// - a two-column form of fifteen rows whose controls hold three or four subviews: re-solving
//   and writing frames after a window-width change, and building it from no constraints;
// - the information label of a canvas: a text change with its pass, against the direct frame
//   setting the canvas did before.
// Release flavour: cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release
// -DFLOXWYN_TESTS=ON && cmake --build build/bench --target layout_bench.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/appkit/NSTextField.hpp"
#include "platform/appkit/NSView.hpp"
#include "platform/appkit/NSWindow.hpp"
#include "platform/runtime/TextForms.hpp"
#include "tolvane/layout/TolvaneAutolayout.hpp"
#include "tolvane/layout/ViewTolvane.hpp"

namespace {

using plat::CGRect;
using plat::CGSize;
using plat::NSView;
using plat::NSViewRef;
using A = tz::LayoutAttribute;

// A stand-in control part: a fixed intrinsic size and a first baseline.
class Part final : public NSView {
public:
    Part(CGSize size, plat::CGFloat baseline)
        : size_(size)
        , baseline_(baseline) {}
    CGSize intrinsicContentSize() const override { return size_; }
    plat::CGFloat firstBaselineOffsetFromTop() const override { return baseline_; }

private:
    CGSize size_;
    plat::CGFloat baseline_;
};

constexpr int rows = 15;
constexpr double narrow = 600;
constexpr double wide = 700;

struct Form {
    std::shared_ptr<plat::NSWindow> window;
    std::vector<NSViewRef> views; // every view but the content view, parents first
    std::vector<std::shared_ptr<plat::NSTextField>> labels;
    std::vector<NSViewRef> controls;
    std::vector<std::vector<NSViewRef>> parts;
    NSViewRef stack, labelColumn, controlColumn;
};

template <class V, class... Args>
std::shared_ptr<V> view(Form& form, const NSViewRef& parent, bool constrained, Args&&... args) {
    auto v = std::make_shared<V>(std::forward<Args>(args)...);
    v->setTranslatesAutoresizingMaskIntoConstraints(!constrained);
    parent->addSubview(v);
    form.views.push_back(v);
    return v;
}

// The views of the form; with constrained, translation off (the constraints come later).
Form makeViews(bool constrained) {
    Form form;
    form.window = std::make_shared<plat::NSWindow>(CGRect(0, 0, narrow, 800));
    auto content = form.window->contentView();
    form.stack = view<NSView>(form, content, constrained);
    form.labelColumn = view<NSView>(form, form.stack, constrained);
    form.controlColumn = view<NSView>(form, form.stack, constrained);
    for (int r = 0; r < rows; ++r) {
        auto label = view<plat::NSTextField>(form, form.labelColumn, constrained);
        label->setStringValue(plat::format("Setting number %d", r + 1));
        label->setFont(plat::NSFont::systemFont(12));
        label->setContentHuggingPriority(200, plat::NSLayoutConstraint::Orientation::horizontal);
        form.labels.push_back(label);
        auto control = view<NSView>(form, form.controlColumn, constrained);
        form.controls.push_back(control);
        // A slider row: one or two sliders, a value label and a unit.
        std::vector<NSViewRef> parts;
        const int sliders = r % 2 == 0 ? 1 : 2;
        for (int s = 0; s < sliders; ++s) {
            parts.push_back(view<Part>(form, control, constrained, CGSize{120, 21}, 14.0));
        }
        parts.push_back(view<Part>(form, control, constrained, CGSize{35, 16}, 12.0));
        parts.push_back(view<Part>(form, control, constrained, CGSize{20 + 2.0 * r, 16}, 12.0));
        form.parts.push_back(parts);
    }
    return form;
}

tz::LayoutConstraints layOut(Form& form) {
    using namespace tz;
    LayoutConstraints all;
    auto add = [&](const LayoutConstraints& list) {
        all.insert(all.end(), list.begin(), list.end());
    };
    NSView& content = *form.window->contentView();
    add(tzbPlace(content, form.stack, PlaceInsets{20, 20, std::nullopt, 20}));
    add(tzbPlace(*form.stack, form.labelColumn, PlaceInsets{0, 0, 0, std::nullopt}));
    add(tzbAdjacentHorizontally(*form.stack, {form.labelColumn, form.controlColumn}, 5));
    add(tzbPlace(*form.stack, form.controlColumn, PlaceInsets{0, std::nullopt, 0, 0}));
    add(tzbSpreadVertically(*form.controlColumn, form.controls, 0, 11, true, 0, std::nullopt));
    for (int r = 0; r < rows; ++r) {
        NSView& control = *form.controls[r];
        const auto& parts = form.parts[r];
        add(tzbPlaceHorizontal(*form.labelColumn, form.labels[r], {0, 0}));
        add(tzbPlaceHorizontal(*form.controlColumn, form.controls[r], {0, 0}));
        add(tzbSame(*form.labelColumn, A::firstBaseline, Views{form.labels[r], parts.front()}));
        // Sliders share the width that is left; the labels keep theirs.
        add(tzbSpreadHorizontally(control, parts, 0, 5, true, 0, A::centerY));
        if (parts.size() == 4) {
            add({tzbSame(*parts[0], A::width, parts[1])});
        }
        for (const auto& part : parts) {
            add(tzbPlaceVertical(control, part, {0, std::nullopt}));
            add({tzbRelation(control, A::bottom,
                             plat::NSLayoutConstraint::Relation::greaterThanOrEqual, {part},
                             A::bottom, 1, 0)});
            add({tzbRequireMinWidth(*part, 10)});
        }
        add({tzbRequireMinHeight(control, 20)});
    }
    return all;
}

// The solved frames at both widths, for the direct reference.
std::vector<std::vector<CGRect>> solvedFrames(std::size_t* constraintCount) {
    Form form = makeViews(true);
    *constraintCount = layOut(form).size();
    std::vector<std::vector<CGRect>> frames(2);
    for (int i = 0; i < 2; ++i) {
        form.window->setFrame(CGRect(0, 0, i == 0 ? narrow : wide, 800));
        form.window->layoutIfNeeded();
        for (const auto& v : form.views) {
            frames[i].push_back(v->frame());
        }
    }
    return frames;
}

void BM_FormFramesSetDirectly(benchmark::State& state) {
    std::size_t constraints = 0;
    const auto frames = solvedFrames(&constraints);
    Form form = makeViews(false);
    std::size_t changed = 0;
    for (std::size_t k = 0; k < frames[0].size(); ++k) {
        changed += frames[0][k] == frames[1][k] ? 0 : 1;
    }
    std::size_t i = 0;
    for (auto _ : state) {
        const auto& set = frames[i++ % 2];
        for (std::size_t k = 0; k < form.views.size(); ++k) {
            form.views[k]->setFrame(set[k]);
        }
        benchmark::ClobberMemory();
    }
    state.counters["views"] = static_cast<double>(form.views.size());
    state.counters["changed"] = static_cast<double>(changed);
    state.counters["constraints"] = static_cast<double>(constraints);
}
BENCHMARK(BM_FormFramesSetDirectly)->Unit(benchmark::kMicrosecond);

void BM_FormWidthChangeResolved(benchmark::State& state) {
    Form form = makeViews(true);
    layOut(form);
    form.window->layoutIfNeeded();
    std::size_t i = 0;
    for (auto _ : state) {
        form.window->setFrame(CGRect(0, 0, i++ % 2 == 0 ? wide : narrow, 800));
        form.window->layoutIfNeeded();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_FormWidthChangeResolved)->Unit(benchmark::kMicrosecond);

void BM_FormBuiltFromNoConstraints(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        Form form = makeViews(true);
        state.ResumeTiming();
        layOut(form);
        form.window->layoutIfNeeded();
        benchmark::DoNotOptimize(form.views.back()->frame());
        state.PauseTiming();
        form = Form{};
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FormBuiltFromNoConstraints)->Unit(benchmark::kMicrosecond);

// The breakdown of the build: making and activating the constraints, without the pass.
void BM_FormConstraintsActivated(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        Form form = makeViews(true);
        state.ResumeTiming();
        benchmark::DoNotOptimize(layOut(form).size());
        state.PauseTiming();
        form = Form{};
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FormConstraintsActivated)->Unit(benchmark::kMicrosecond);

// The build's own reference: fresh views (all at zero) given their frames directly.
void BM_FormFramesSetOnFreshViews(benchmark::State& state) {
    std::size_t constraints = 0;
    const auto frames = solvedFrames(&constraints);
    for (auto _ : state) {
        state.PauseTiming();
        Form form = makeViews(false);
        state.ResumeTiming();
        for (std::size_t k = 0; k < form.views.size(); ++k) {
            form.views[k]->setFrame(frames[0][k]);
        }
        benchmark::ClobberMemory();
        state.PauseTiming();
        form = Form{};
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FormFramesSetOnFreshViews)->Unit(benchmark::kMicrosecond);

// The canvas's information label: the figures change every frame.
std::shared_ptr<plat::NSTextField> makeInfoLabel() {
    auto label = std::make_shared<plat::NSTextField>();
    label->setTranslatesAutoresizingMaskIntoConstraints(false);
    label->setFont(plat::NSFont::monospacedDigitSystemFont(20, plat::NSFont::Weight::regular));
    label->setStringValue("Probe|0.0 secs|#0");
    return label;
}

std::string labelText(std::size_t frame) {
    return plat::format("Probe|%.1f secs|#%zu", static_cast<double>(frame) / 60, frame);
}

void BM_LabelTextChangeDirectFrame(benchmark::State& state) {
    auto canvas = std::make_shared<NSView>(CGRect(0, 0, 1280, 720));
    auto label = makeInfoLabel();
    canvas->addSubview(label);
    std::size_t frame = 0;
    for (auto _ : state) {
        label->setStringValue(labelText(++frame));
        // What the canvas did before: size to the text, keep the lower right corner.
        const CGSize size = label->intrinsicContentSize();
        label->setFrame(
            CGRect(canvas->bounds().size.width - size.width, 0, size.width, size.height));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_LabelTextChangeDirectFrame)->Unit(benchmark::kMicrosecond);

void BM_LabelTextChangeWithPass(benchmark::State& state) {
    auto canvas = std::make_shared<NSView>(CGRect(0, 0, 1280, 720));
    auto label = makeInfoLabel();
    canvas->addSubview(label);
    tz::tzbPlace(*canvas, label, tz::PlaceInsets{std::nullopt, std::nullopt, 0, 0});
    canvas->layoutSubtreeIfNeeded();
    std::size_t frame = 0;
    for (auto _ : state) {
        label->setStringValue(labelText(++frame));
        canvas->layoutSubtreeIfNeeded();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_LabelTextChangeWithPass)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
