#pragma once
// The emoji library's own resource bundle, "Emojis_Emojis.bundle", found once per process
// beside the code that embeds the library.

#include "platform/foundation/Bundle.hpp"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace emojis {

// A marker: its code's address tells which loaded bundle holds the library.
class BundleFinder final {};

inline constexpr const char* emojisResourceBundleName = "Emojis_Emojis.bundle";

// The folders searched, in order: the main bundle's resources, the resources of the bundle
// holding the library's code, the main bundle's own folder; folders that cannot be named are
// left out.
std::vector<std::string> emojisResourceBundleCandidates();
// The first candidate/"Emojis_Emojis.bundle" that opens as a bundle.
std::shared_ptr<plat::Bundle> findEmojisResourceBundle(const std::vector<std::string>& candidates);
// Bundle.module: looked up on first use, once, also when threads ask at the same time; stops
// the program with "unable to find bundle named Emojis_Emojis" when no candidate has it.
std::shared_ptr<plat::Bundle> emojisModuleBundle();
// For tests: the bundle emojisModuleBundle() answers from now on, in place of a lookup; set it
// before anything reads the library's resources.
void setEmojisModuleBundleForTests(std::shared_ptr<plat::Bundle> bundle);

} // namespace emojis
