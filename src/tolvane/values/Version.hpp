#pragma once
// A semantic version: major.minor.patch, pre-release identifiers and one build-metadata text.
//
// Ordered by precedence (pre-release below its release, identifiers left to right, numeric ones
// below alphanumeric ones, build metadata ignored). A signed identifier such as "-1" counts as a
// number and a digit string too large for 64 bits as alphanumeric; identifiers that differ only
// in leading zeros ("01", "1") precede neither. Equality does compare the build metadata.
//
// Reading from text: the core ends at the first "-" (or the first "+" when there is no "-"),
// so "1.2.3+build-5" is rejected; empty pre-release identifiers are dropped; the build metadata
// is the whole text after the first "+" (absent when empty).

#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tz {

class Version {
public:
    // Negative numbers are stored as 0; identifiers and build text are taken as they are.
    Version(std::int64_t major, std::int64_t minor, std::int64_t patch,
            std::vector<std::string> prereleaseIdentifiers,
            std::optional<std::string> buildMetadataIdentifier);

    static std::optional<Version> fromString(std::string_view text);

    std::int64_t major() const { return major_; }
    std::int64_t minor() const { return minor_; }
    std::int64_t patch() const { return patch_; }
    const std::vector<std::string>& prereleaseIdentifiers() const { return prereleaseIdentifiers_; }
    const std::optional<std::string>& buildMetadataIdentifier() const {
        return buildMetadataIdentifier_;
    }

    // The next patch release; the patch number must be below the largest Int.
    Version successor() const;
    // The release just below; 0.0.0 has none below it and gives 0.0.0.
    Version predecessor() const;

    // "1.2.3", "1.2.3-rc.1", "1.2.3-rc.1+build.5".
    std::string description() const;

    friend bool operator==(const Version&, const Version&) = default;
    friend bool operator<(const Version& a, const Version& b);
    friend bool operator>(const Version& a, const Version& b) { return b < a; }
    friend bool operator<=(const Version& a, const Version& b) { return !(b < a); }
    friend bool operator>=(const Version& a, const Version& b) { return !(a < b); }

private:
    std::int64_t major_;
    std::int64_t minor_;
    std::int64_t patch_;
    std::vector<std::string> prereleaseIdentifiers_;
    std::optional<std::string> buildMetadataIdentifier_;
};

} // namespace tz

template <>
struct std::hash<tz::Version> {
    std::size_t operator()(const tz::Version& version) const noexcept;
};
