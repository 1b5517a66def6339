#pragma once
// Installs a virtual clock for one test and leaves the main run loop empty afterwards.

#include "platform/dispatch/Clock.hpp"
#include "platform/dispatch/RunLoop.hpp"

#include <gtest/gtest.h>
#include <memory>
#include <optional>

class VirtualClockTest : public ::testing::Test {
protected:
    void SetUp() override { override_.emplace(clock); }
    void TearDown() override {
        // Deadlines left behind belong to this clock: let them pass before it goes.
        clock->advance(1e9);
        plat::RunLoop::main()->runUntilIdle();
        override_.reset();
    }

    std::shared_ptr<plat::VirtualClock> clock = std::make_shared<plat::VirtualClock>(100.0);

private:
    std::optional<plat::ScopedClockOverride> override_;
};
