// The font machinery started ahead of text, and GLib's ends for want of a thread or memory. Each
// case runs in a process of its own (death tests run in fresh processes), where no text was
// measured before.

#include "platform/graphics/FontMachinery.hpp"

#include <glib.h>
#include <sys/resource.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstddef>
#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/foundation/ScratchFolder.hpp"
#include "platform/graphics/NSFont.hpp"
#include "platform/graphics/NSText.hpp"
#include "support/NoNewThreads.hpp"

namespace {

using floxwyn::testing::forbidNewThreads;
using plat::NSFont;
using plat::testing::ScopedEnvironment;

// The address space the process holds now.
rlim_t addressSpaceInUse() {
    std::ifstream statm("/proc/self/statm");
    rlim_t pages = 0;
    statm >> pages;
    return pages * static_cast<rlim_t>(::sysconf(_SC_PAGESIZE));
}

// A line measured as a label measures it: the text's size and its font's line height.
double measuredHeight(const std::string& text, const plat::NSFontRef& font) {
    plat::NSTextAttributes attributes;
    attributes.font = font;
    const auto metrics = plat::NSAttributedString(text, attributes).lineMetrics();
    return metrics.size.height + font->lineHeight();
}

// Measures, once no thread can be made, text in the system font, in a font prepared before and
// empty text (which pango measures in a font of its own); status 0 when all measure.
[[noreturn]] void measureThePreparedFontsWithNoNewThread() {
    plat::stopCleanlyWhenGLibRunsOut();
    plat::startFontMachinery();
    const auto digits = NSFont::monospacedDigitSystemFont(20);
    plat::prepareFont(*digits);
    forbidNewThreads();
    const double heights[] = {
        measuredHeight("Ran 60 frames", NSFont::systemFont(NSFont::systemFontSize())),
        measuredHeight("12.5 secs", digits),
        measuredHeight("", digits),
        plat::NSAttributedString("").lineMetrics().size.height,
    };
    for (const double height : heights)
        if (!(height > 10))
            std::_Exit(2);
    std::_Exit(0);
}

// Allocates through GLib more than the address space has room for.
void allocateBeyondTheLimit() {
    plat::stopCleanlyWhenGLibRunsOut();
    const rlim_t limit = addressSpaceInUse() + (rlim_t{64} << 20);
    const rlimit addressSpace{limit, limit};
    if (::setrlimit(RLIMIT_AS, &addressSpace) != 0)
        std::_Exit(3);
    g_free(g_malloc(std::size_t{256} << 20));
}

// Pango sets fontconfig up on a thread of its own and matches each new font on two more; GLib
// ends the process when it cannot make one. With the machinery started and the font prepared,
// text needs none.
TEST(FontMachineryDeathTest, TextInThePreparedFontsNeedsNoNewThread) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(measureThePreparedFontsWithNoNewThread(), ::testing::ExitedWithCode(0), "^$");
}

// Without it, the first text needs pango's threads; a want of them, or of memory for GLib, ends
// the process with one line and status 1, not with GLib's trap and a core dump.
TEST(FontMachineryDeathTest, GLibShortOfAThreadOrMemoryEndsWithOneLine) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            plat::stopCleanlyWhenGLibRunsOut();
            forbidNewThreads();
            (void)measuredHeight("Ran 60 frames", NSFont::systemFont(13));
        },
        ::testing::ExitedWithCode(1),
        "^[^\n]*: out of resources in GLib \\(creating thread '\\[pango\\] FcInit': [^\n]+\\); "
        "the program ends\n$");
    // The sanitizers' allocator answers a want of memory as the C library's does.
    const ScopedEnvironment nullOnFailure{"ASAN_OPTIONS", "allocator_may_return_null=1"};
    EXPECT_EXIT(allocateBeyondTheLimit(), ::testing::ExitedWithCode(1),
                "^[^\n]*: out of memory in GLib \\([^\n]*failed to allocate 268435456 bytes\\); "
                "the program ends\n$");
    // Any other error of GLib's still traps.
    EXPECT_EXIT(
        {
            plat::stopCleanlyWhenGLibRunsOut();
            g_log("GLib", G_LOG_LEVEL_ERROR, "a broken invariant");
        },
        ::testing::KilledBySignal(SIGTRAP), "a broken invariant");
}

} // namespace
