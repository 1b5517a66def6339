/*
 * Checks what a process can learn about itself and its machine: environment, arguments, identity
 * and unique strings. The arguments are process-wide state that setArguments() replaces, so the
 * case that changes them puts the former ones back.
 */
#include "platform/foundation/ProcessInfo.hpp"

#include <cstdlib>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <unistd.h>

namespace {

using plat::ProcessInfo;

TEST(ProcessInfoTest, EnvironmentIsReadLive) {
    const char* name = "FLOXWYN_PROCESS_INFO_TEST";
    // The name must be unset at the start, or the count of 0 could not show that the map follows
    // setenv().
    ASSERT_EQ(std::getenv(name), nullptr);
    EXPECT_EQ(ProcessInfo::processInfo().environment().count(name), 0u);
    ::setenv(name, "a=b", 1);
    // The value holds an "=" itself: only the first one in the entry parts the name from the
    // value.
    EXPECT_EQ(ProcessInfo::processInfo().environment().at(name), "a=b");
    EXPECT_EQ(ProcessInfo().environment().at(name), "a=b");
    ::unsetenv(name);
    EXPECT_EQ(ProcessInfo::processInfo().environment().count(name), 0u);
}

TEST(ProcessInfoTest, ArgumentsComeFromTheCommandLineUntilMainSetsThem) {
    auto fromProc = ProcessInfo::processInfo().arguments();
    ASSERT_FALSE(fromProc.empty());
    EXPECT_NE(fromProc.front().find("plat_foundation_tests"), std::string::npos);
    EXPECT_EQ(ProcessInfo::processInfo().processName(), "plat_foundation_tests");

    const char* argv[] = {"/usr/bin/floxwyn", "--window", "", nullptr};
    // The count of 3 leaves out the closing nullptr; the empty third argument must be kept.
    ProcessInfo::setArguments(3, argv);
    EXPECT_EQ(ProcessInfo::processInfo().arguments(),
              (std::vector<std::string>{"/usr/bin/floxwyn", "--window", ""}));
    EXPECT_EQ(ProcessInfo::processInfo().processName(), "floxwyn");
    // Put the real ones back for the tests that follow.
    std::vector<const char*> real;
    for (const auto& a : fromProc)
        real.push_back(a.c_str());
    ProcessInfo::setArguments(static_cast<int>(real.size()), real.data());
}

TEST(ProcessInfoTest, DescribesProcessAndMachine) {
    const auto& info = ProcessInfo::processInfo();
    EXPECT_EQ(info.processIdentifier(), static_cast<int>(::getpid()));
    EXPECT_FALSE(info.hostName().empty());
    EXPECT_EQ(info.operatingSystemVersionString().rfind("Linux ", 0), 0u);
    EXPECT_GE(info.activeProcessorCount(), 1u);
    // More than 16 MiB, a floor a real machine clears.
    EXPECT_GT(info.physicalMemory(), 1ull << 24);
    double first = info.systemUptime();
    EXPECT_GT(first, 0.0);
    EXPECT_GE(info.systemUptime(), first);
}

TEST(ProcessInfoTest, GloballyUniqueStringsDiffer) {
    std::set<std::string> seen;
    for (int i = 0; i < 100; ++i)
        seen.insert(ProcessInfo::processInfo().globallyUniqueString());
    EXPECT_EQ(seen.size(), 100u);
    // A version 4 UUID, with its fixed 4 and its 8, 9, A or B, followed by two more hexadecimal
    // groups, the last of 16 digits.
    EXPECT_TRUE(testing::internal::RE::FullMatch(
        *seen.begin(), "[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}-"
                       "[0-9A-F]+-[0-9A-F]{16}"));
}

} // namespace
