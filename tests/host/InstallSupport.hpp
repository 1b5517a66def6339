#pragma once
// Installs the release build tree into a scratch prefix, as a user's `cmake --install` would.
// The test flavour installs nothing (its binaries are sanitized), so these tests take the release
// tree that scripts/test builds beside them.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "host/SaverTestSupport.hpp"

namespace floxwyn::host::testing {

inline std::filesystem::path releaseTree() {
    return FLOXWYN_RELEASE_TREE;
}

// Installs into `prefix`; false with a test failure when the release tree is missing or the
// install fails. Only the component "floxwyn" is installed, which is everything, so the release
// tree's install_manifest.txt keeps listing the user's own last install.
inline bool installRelease(const std::filesystem::path& prefix) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(releaseTree() / "cmake_install.cmake", ec)) {
        ADD_FAILURE() << "no release build tree at " << releaseTree()
                      << "; build it first (scripts/test does)";
        return false;
    }
    const auto outcome =
        runProgram(FLOXWYN_CMAKE, "--install " + quoted(releaseTree()) + " --prefix " +
                                      quoted(prefix) + " --component floxwyn");
    if (outcome.status != 0) {
        ADD_FAILURE() << "cmake --install failed:\n" << outcome.output;
        return false;
    }
    return true;
}

} // namespace floxwyn::host::testing
