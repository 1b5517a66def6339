/*
 * Checks a text comparison that ignores case, tells accents apart and orders runs of digits by
 * their value, and that gives the same answer when several threads call it at once.
 */
#include "platform/runtime/Unicode.hpp"

#include <gtest/gtest.h>

#include <compare>
#include <string>
#include <thread>
#include <vector>

namespace {

using plat::unicode::localizedCaseInsensitiveCompare;

TEST(LocalizedCaseInsensitiveCompare, IgnoresCaseButNotAccents) {
    struct Case {
        std::string a;
        std::string b;
        std::weak_ordering expected;
    };
    // Byte order would put "B" before "a" and "file10" before "file2"; here letters sort
    // alphabetically and 10 counts as more than 2.
    const std::vector<Case> cases{
        {"abc", "ABC", std::weak_ordering::equivalent},
        {"a", "B", std::weak_ordering::less},
        {"B", "a", std::weak_ordering::greater},
        {"file10", "File2", std::weak_ordering::less},
        {"e", "é", std::weak_ordering::less},
        {"É", "é", std::weak_ordering::equivalent},
        {"", "a", std::weak_ordering::less},
        {"/a/B", "/a/b", std::weak_ordering::equivalent},
    };
    for (const auto& c : cases)
        EXPECT_EQ(localizedCaseInsensitiveCompare(c.a, c.b), c.expected) << c.a << " vs " << c.b;
}

TEST(LocalizedCaseInsensitiveCompare, SafeFromSeveralThreads) {
    std::vector<std::thread> threads;
    // Each thread writes only its own slot, so the counters need no lock, and they are read after
    // the joins.
    std::vector<int> wrong(4, 0);
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&wrong, t] {
            for (int i = 0; i < 500; ++i)
                if (localizedCaseInsensitiveCompare("Zebra", "apple") !=
                    std::weak_ordering::greater)
                    ++wrong[t];
        });
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(wrong, std::vector<int>(4, 0));
}

} // namespace
