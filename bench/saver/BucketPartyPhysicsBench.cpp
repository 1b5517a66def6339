// The physics saver's physics step alone, at 1920 x 1080 with the densest settings (the floor,
// one emoji every 0.1 s, a renewal after 100 evictions): first the peak body count of ten
// simulated minutes stepped without drawing, then one 1/60 s step of a world filled by the
// scene's own rain to that peak and to 1,000 bodies. Each step is printed as a ratio to a
// quarter of a 60 Hz frame, the budget the step should stay under.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <string>

#include "BucketPartyBenchSupport.hpp"

namespace {

using namespace floxwyn;

emojis::EmojiManagers& managers() {
    static emojis::EmojiManagers shared = bench::bucketPartyManagers({});
    return shared;
}

bench::Peak& peak() {
    static bench::Peak found = [] {
        const auto start = std::chrono::steady_clock::now();
        const auto result = bench::peakBodyCount(managers());
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::printf("peak: %zu bodies at %.1f s of 600 simulated, %d scenes; found in %.1f s\n",
                    result.bodies, result.atSecond, result.scenes, seconds);
        return result;
    }();
    return found;
}

void step(benchmark::State& state, std::size_t bodies) {
    auto scene = bench::filledScene(managers(), bodies);
    auto& world = scene->physicsWorld();
    for (auto _ : state) {
        world.simulate(1.0 / 60);
    }
    state.counters["bodies"] = static_cast<double>(world.bodyCount());
}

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
    const std::size_t atPeak = peak().bodies;
    benchmark::RegisterBenchmark("physics_step/peak", [atPeak](benchmark::State& s) {
        step(s, atPeak);
    })->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("physics_step/1000_bodies", [](benchmark::State& s) {
        step(s, 1000);
    })->Unit(benchmark::kMillisecond);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double budget = 1000.0 / 60 / 4;
    std::printf("\n%-32s %10s %12s\n", "step", "ms", "x budget");
    for (const auto& [name, time] : reporter.times)
        std::printf("%-32s %10.3f %12.2f\n", name.c_str(), time, time / budget);
    std::printf("(budget: a quarter of a 60 Hz frame, %.3f ms)\n", budget);
    benchmark::Shutdown();
    return 0;
}
