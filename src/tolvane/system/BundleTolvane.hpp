#pragma once
// Version and build of a bundle, read from its information property list. A missing or
// malformed entry is a packaging error and stops the program.

#include "platform/foundation/Bundle.hpp"
#include "platform/foundation/URL.hpp"

#include <cstdint>
#include <memory>
#include <optional>
#include <source_location>
#include <string>
#include <string_view>

namespace tz {

// The identifier of the utility library's own bundle.
inline constexpr std::string_view tolvaneBundleIdentifier = "com.floxwyn.tolvane";

// "CFBundleShortVersionString", which must be a text.
std::string
cfBundleShortVersionString(const plat::Bundle& bundle,
                           std::source_location where = std::source_location::current());
// "CFBundleVersion", which must be a text holding a whole decimal number: an optional sign,
// then digits ("0052" is 52, "+7" is 7).
std::int64_t cfBundleVersion(const plat::Bundle& bundle,
                             std::source_location where = std::source_location::current());
// "<short version> (Build <build>)"
std::string cfBundleShortVersionStringAndBundleVersionString(
    const plat::Bundle& bundle, std::source_location where = std::source_location::current());
std::optional<std::string> tzBuildDate(const plat::Bundle& bundle);
// The resource folder with the name appended; nothing without a resource folder.
std::optional<plat::URL> urlForResource(const plat::Bundle& bundle, std::string_view name);

// The utility library's bundle; stops when no known bundle has its identifier.
std::shared_ptr<plat::Bundle>
tolvaneBundle(std::source_location where = std::source_location::current());

} // namespace tz
