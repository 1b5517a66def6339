/*
 * Looks up system sounds by exact name, where case matters and an empty name finds nothing, and
 * checks that playing one passes its name to the installed hook.
 */
#include "platform/appkit/NSSound.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(NSSound, SystemSoundsExistByNameOnly) {
    EXPECT_NE(plat::NSSound::named("Glass"), nullptr);
    EXPECT_EQ(plat::NSSound::named("glass"), nullptr);
    EXPECT_EQ(plat::NSSound::named(""), nullptr);
}

TEST(NSSound, PlayingGoesToTheHook) {
    std::vector<std::string> played;
    auto previous =
        plat::NSSound::setPlayHook([&](const std::string& name) { played.push_back(name); });
    EXPECT_TRUE(plat::NSSound::named("Glass")->play());
    // The hook writes to a local vector, so the earlier one goes back before the test ends.
    plat::NSSound::setPlayHook(previous);
    EXPECT_EQ(played, std::vector<std::string>{"Glass"});
}

} // namespace
