#pragma once
// Death tests short of memory: in the child that runs the statement no single allocation of
// 64 MiB or more can be had, as when the address space is short (prlimit --as). Under
// AddressSanitizer that is its options, which the child reads as it starts (so the child is
// started anew, the "threadsafe" style); without it, an address-space limit 64 MiB above what
// the child holds, set by applyHere() at the start of the statement.

#include <sys/resource.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>

#include "platform/foundation/ScratchFolder.hpp"

#if defined(__SANITIZE_ADDRESS__)
#define FLOXWYN_TEST_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define FLOXWYN_TEST_UNDER_ASAN 1
#endif
#endif

namespace floxwyn::testing {

class AllocationCap {
public:
    static constexpr std::size_t capMiB = 64;

    AllocationCap()
        : options_("ASAN_OPTIONS", withCap(std::getenv("ASAN_OPTIONS")))
        , style_(GTEST_FLAG_GET(death_test_style)) {
        GTEST_FLAG_SET(death_test_style, "threadsafe");
    }
    ~AllocationCap() { GTEST_FLAG_SET(death_test_style, style_); }
    AllocationCap(const AllocationCap&) = delete;
    AllocationCap& operator=(const AllocationCap&) = delete;

    // In the child, before what must run short: what was set up until now had its room.
    static void applyHere() {
#ifndef FLOXWYN_TEST_UNDER_ASAN
        std::ifstream status("/proc/self/status");
        for (std::string line; std::getline(status, line);)
            if (line.rfind("VmSize:", 0) == 0) {
                const rlim_t held = std::stoull(line.substr(7)) * 1024;
                const rlim_t limit = held + (rlim_t{capMiB} << 20);
                const rlimit cap{limit, limit};
                if (::setrlimit(RLIMIT_AS, &cap) != 0)
                    std::_Exit(125);
                return;
            }
        std::_Exit(125);
#endif
    }

private:
    static std::optional<std::string> withCap(const char* options) {
#ifdef FLOXWYN_TEST_UNDER_ASAN
        const std::string cap =
            "allocator_may_return_null=1:max_allocation_size_mb=" + std::to_string(capMiB);
        return options && *options ? std::string(options) + ":" + cap : cap;
#else
        return options ? std::optional<std::string>(options) : std::nullopt;
#endif
    }

    plat::testing::ScopedEnvironment options_;
    std::string style_;
};

} // namespace floxwyn::testing
