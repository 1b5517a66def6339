// The saver-frame benchmark's canvas timing: a frame counts until the GPU has finished it.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "host/SaverTestSupport.hpp"
#include "platform/foundation/JSONSerialization.hpp"
#include "platform/foundation/ScratchFolder.hpp"

namespace floxwyn {
namespace {

using plat::testing::ScopedEnvironment;
using plat::testing::ScratchFolder;

double numberIn(const plat::NSDictionary& run, const char* key) {
    const auto* value = run.find(key);
    return value && *value && (*value)->number() ? (*value)->number()->doubleValue() : -1;
}

// The clock of a canvas entry stops only when the GPU has finished every frame drawn in it; a
// clock that stops as the last draw returns leaves up to three frames in flight, and the
// speckle's frames are GPU-bound (its CPU side is a fraction of its fill of the easel).
TEST(SaverBench, TheGpuHasFinishedEveryTimedFrameWhenTheClockStops) {
    ScratchFolder scratch;
    ScopedEnvironment cache{"XDG_CACHE_HOME", (scratch.path() / "cache").string()};
    const auto out = scratch.path() / "bench.json";
    // A minimum time this short makes the run a single batch of frames.
    const auto outcome = host::testing::runProgram(
        FLOXWYN_SAVER_BENCH, "--benchmark_filter='^saver/speckle_2400/' "
                             "--benchmark_min_time=0.001 --benchmark_out_format=json "
                             "--benchmark_out=" +
                                 host::testing::quoted(out));
    ASSERT_EQ(outcome.status, 0) << outcome.output;
    std::ifstream in(out, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    const auto tree = plat::JSONSerialization::jsonObject(plat::Data::fromString(text.str()));
    ASSERT_NE(tree.dictionary(), nullptr) << text.str();
    const auto* benchmarks = tree.dictionary()->find("benchmarks");
    ASSERT_TRUE(benchmarks && *benchmarks && (*benchmarks)->array()) << text.str();
    ASSERT_EQ((*benchmarks)->array()->count(), 1u) << text.str();
    const auto& entry = (*(*benchmarks)->array())[0];
    ASSERT_TRUE(entry && entry->dictionary()) << text.str();
    const auto& run = *entry->dictionary();
    // At least ten times the three frames in flight, all finished when the clock stopped.
    EXPECT_GE(numberIn(run, "iterations"), 30) << text.str();
    EXPECT_EQ(numberIn(run, "in_flight"), 0) << text.str();
}

} // namespace
} // namespace floxwyn
