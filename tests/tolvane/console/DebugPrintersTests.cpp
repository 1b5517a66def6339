/*
 * Tests the debug printers, which write values and lists as log entries, and LokDoors, which logs
 * objects coming and going and keeps a registry of the living ones in debug mode. A LogCapture
 * collects the entries while it lives, and revealed turns them into plain lines for comparison.
 * doorIn adds to the registry, doorOut removes from it, and hasLivingClasses reports what is left.
 * Descriptors join type and address, so expected lines are computed from the live objects and not
 * written out.
 */
#include "tolvane/console/DebugPrinters.hpp"
#include "tolvane/console/LokDoors.hpp"

#include "tolvane/console/ConsolePrint.hpp"

#include "platform/log/Logger.hpp"
#include "support/HiddenPrivateValues.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <unordered_map>

namespace {

using plat::LogLevel;

const plat::Logger logger("com.floxwyn.tests", "brint");

std::vector<std::string> revealed(const plat::LogCapture& capture) {
    std::vector<std::string> lines;
    // Reads the revealed text, so the comparisons also work while private values are hidden from
    // the ordinary message.
    for (const auto& e : capture.entries())
        lines.push_back(e.revealedMessage);
    return lines;
}
using Lines = std::vector<std::string>;

TEST(DebugPrinters, WriteOneEntryPerLineWithTheTitleFirst) {
    plat::testing::HiddenPrivateValues hidden;
    plat::LogCapture capture;
    tz::brint(42, logger, LogLevel::info, "T");
    tz::brint(42, logger, LogLevel::info);
    // A title is written on both sides of a single value, with the value in parentheses; without a
    // title the value stands alone.
    EXPECT_EQ(revealed(capture), (Lines{"T (42) T", "42"}));
    EXPECT_EQ(capture.entries()[0].message, "<private> (<private>) <private>");

    capture.clear();
    tz::bbrint(Lines{"a", "b"}, logger, LogLevel::error, "List", "- ");
    // The title line is written even for an empty list, so the log shows that there was nothing to
    // list.
    tz::bbrint(Lines{}, logger, LogLevel::error, "Empty");
    tz::bbrint(Lines{"c"}, logger, LogLevel::error);
    EXPECT_EQ(revealed(capture), (Lines{"List:", "- a", "- b", "Empty:", "c"}));
    EXPECT_EQ(capture.entries()[1].level, LogLevel::error);

    capture.clear();
    tz::bbrint(Lines{"a"}, plat::Logger::disabled(), LogLevel::error, "List");
    EXPECT_TRUE(capture.entries().empty());

    capture.clear();
    // An unordered map has no fixed order, so the printer has to sort by key for this expectation
    // to be stable.
    tz::brint(std::unordered_map<std::string, int>{{"b", 2}, {"a", 1}}, logger, LogLevel::info,
              std::nullopt);
    tz::brint(std::map<std::string, int>{{"b", 2}, {"a", 1}}, logger, LogLevel::info, "M", ">");
    EXPECT_EQ(revealed(capture), (Lines{"a -> 1", "b -> 2", "M:", "> a -> 1", "> b -> 2"}));
}

TEST(LokDoors, DoorsWriteEntriesAndKeepTheRegistryInDebugMode) {
    struct Thing {
        int x = 0;
    };
    Thing a, b;
    plat::LogCapture capture;
    tz::LokDoors doors(logger, LogLevel::info, true);
    doors.doorIn(a, "x");
    // Registering the same object again adds a second entry; the registry doesn't merge them.
    doors.doorIn(a);
    doors.doorIn(b);
    const std::string da = tz::doorDescriptor(typeid(Thing), &a);
    EXPECT_EQ(doors.livingClassDescriptions(), (Lines{da, da, tz::doorDescriptor(typeid(b), &b)}));
    // One doorOut removes both entries of a, leaving only b. The "->#1" in the log line is the
    // count after the removal.
    doors.doorOut(a);
    EXPECT_EQ(doors.livingClassDescriptions().size(), 1u);
    doors.doorOut(a); // never registered now: unchanged
    const auto lines = revealed(capture);
    // Three doorIn and two doorOut calls give five entries. The size is asserted because the
    // checks below index into them.
    ASSERT_EQ(lines.size(), 5u);
    // rfind with position 0 tests for a prefix. What follows the @ is the source location, whose
    // line number would change with edits to this test.
    EXPECT_EQ(lines[0].rfind("📥 📥 x " + da + " @", 0), 0u) << lines[0];
    EXPECT_EQ(lines[1].rfind("📥 📥 " + da + " @", 0), 0u) << lines[1];
    EXPECT_EQ(lines[3].rfind("📭 📭 " + da + " ->#1 @", 0), 0u) << lines[3];
    EXPECT_EQ(lines[4].rfind("📭 📭 " + da + " ->#1 @", 0), 0u) << lines[4];
    EXPECT_NE(lines[0].find("DebugPrintersTests.cpp."), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("TestBody"), std::string::npos) << lines[0];
    EXPECT_EQ(da.rfind("Thing", 0), 0u);

    // Without debug mode the entries are still written, but nothing is registered and doorOut
    // shows no count.
    tz::LokDoors quiet(logger, LogLevel::info, false);
    capture.clear();
    quiet.doorIn(a);
    quiet.doorOut(a);
    EXPECT_TRUE(quiet.livingClassDescriptions().empty());
    EXPECT_EQ(revealed(capture).at(1).find("->#"), std::string::npos);
    capture.clear();
    EXPECT_FALSE(quiet.hasLivingClasses());
    EXPECT_EQ(revealed(capture), (Lines{"💹 LDC: No living classes."}));
}

TEST(LokDoors, TheLeakCheckListsTheRegistrySorted) {
    tz::LokDoors doors(logger, LogLevel::error, true);
    struct B {
        int x = 0;
    } b;
    struct A {
        int x = 0;
    } a;
    // b goes in before a, so the two orders can be told apart: the leak check sorts its lines,
    // while livingClassDescriptions keeps the order of registration.
    doors.doorIn(b);
    doors.doorIn(a);
    // The capture starts after the doorIn calls, so only the lines of the leak check are in it.
    plat::LogCapture capture;
    EXPECT_TRUE(doors.hasLivingClasses());
    const std::string da = tz::doorDescriptor(typeid(A), &a);
    const std::string db = tz::doorDescriptor(typeid(B), &b);
    EXPECT_EQ(revealed(capture), (Lines{"💢 LDC: Found 2 living classes:", da, db}));
    EXPECT_EQ(doors.livingClassDescriptions(), (Lines{db, da}));
}

TEST(LokDoors, IdentityTagsPickTheirEmojiFromBitsFourToSeven) {
    const void* address = reinterpret_cast<const void*>(std::uintptr_t{0x7f30});
    const auto h = std::hash<const void*>{}(address);
    static const char* table[] = {"🤡", "🙈", "💝", "💟", "🐭", "🐥", "🐸", "🐬",
                                  "🐌",    "🐝", "🌹", "🌻", "🍏", "🌍", "🏦", "🌌"};
    // The index is computed from std::hash, as its result depends on the library. Where the hash
    // is the address itself, 0x7f30 / 16 is 0x7f3 and its remainder by 16 is 3, the fourth emoji.
    // The tag ends in the address in hexadecimal without 0x.
    EXPECT_EQ(tz::identityTag(address), std::string(table[(h / 16) % 16]) + "-7f30");
    EXPECT_EQ(tz::identityTag(address), tz::identityTag(address));
}

// The instance keeps itself alive on purpose, so it lives in a child that ends without the leak
// check.
TEST(LokDoorsDeathTest, ASelfReferencingObjectStaysListed) {
    // The child runs the test binary anew instead of going on from a bare fork, which is the
    // sounder choice if the process has other threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The inner block drops the test's own reference, so a listed object can be alive only through
    // itself. Standard output is flushed before the capture is read, or buffered text would be
    // lost. The result travels in the exit code, since expectations failing in the child don't
    // reach the parent. _Exit skips exit handlers and static destructors.
    EXPECT_EXIT(
        {
            tz::LDC() = std::make_shared<tz::LokDoors>(logger, LogLevel::info, true);
            testing::internal::CaptureStdout();
            std::string descriptor;
            {
                auto instance = tz::SelfReferencingClass_LDC::make();
                descriptor = instance->description();
            }
            tz::flushStandardOutput();
            const std::string out = testing::internal::GetCapturedStdout();
            plat::LogCapture capture;
            const bool listed = tz::LDC()->hasLivingClasses();
            const auto lines = revealed(capture);
            const bool ok = listed && lines.size() == 2 && lines[1] == descriptor &&
                            out.rfind("🟦🟦🟦 ", 0) == 0 &&
                            out.find(" 🟦🟦🟦\n") != std::string::npos &&
                            descriptor.rfind("SelfReferencingClass_LDC", 0) == 0;
            std::_Exit(ok ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

} // namespace
