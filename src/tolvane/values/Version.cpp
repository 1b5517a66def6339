/*
 * Reads versions from text, orders them, steps to the neighbouring release and prints them back.
 * fromString cuts the text at the first dash and plus, then uses split and readNumber for the core
 * and split alone for the pre-release part. Comparison goes through the three numbers first and
 * turns to identifierPrecedes only for the first pair of identifiers that differ. successor and
 * predecessor return new plain releases and leave the object as it is.
 */
#include "tolvane/values/Version.hpp"

#include "platform/runtime/Fatal.hpp"
#include "platform/runtime/TextForms.hpp"

#include <algorithm>
#include <limits>

namespace tz {

namespace {

// The ceiling for a patch number in successor, and the value predecessor puts into the lower
// places when it borrows from a higher one.
constexpr std::int64_t intMax = std::numeric_limits<std::int64_t>::max();

// Digits only: no sign, no space; leading zeros are fine.
std::optional<std::int64_t> readNumber(std::string_view piece) {
    // all_of is true for an empty range, so the empty piece in "1..3" has to be refused
    // separately.
    if (piece.empty() ||
        !std::all_of(piece.begin(), piece.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    return plat::parseInt(piece);
}

std::vector<std::string_view> split(std::string_view text, char separator, std::size_t maxPieces) {
    std::vector<std::string_view> pieces;
    while (pieces.size() + 1 < maxPieces) {
        const auto at = text.find(separator);
        if (at == std::string_view::npos)
            break;
        pieces.push_back(text.substr(0, at));
        text.remove_prefix(at + 1);
    }
    pieces.push_back(text);
    return pieces;
}

// True when a's identifier precedes b's; equal texts never reach here.
bool identifierPrecedes(const std::string& a, const std::string& b) {
    // Numbers compare by value, so "2" precedes "10", which as text would come after it. A number
    // precedes a non-number, so "10" precedes "rc".
    const auto numberA = plat::parseInt(a);
    const auto numberB = plat::parseInt(b);
    if (numberA && numberB)
        return *numberA < *numberB;
    if (numberA)
        return true;
    if (numberB)
        return false;
    return a < b; // UTF-8 byte order is scalar-value order
}

} // namespace

Version::Version(std::int64_t major, std::int64_t minor, std::int64_t patch,
                 std::vector<std::string> prereleaseIdentifiers,
                 std::optional<std::string> buildMetadataIdentifier)
    : major_(std::max<std::int64_t>(major, 0))
    , minor_(std::max<std::int64_t>(minor, 0))
    , patch_(std::max<std::int64_t>(patch, 0))
    , prereleaseIdentifiers_(std::move(prereleaseIdentifiers))
    , buildMetadataIdentifier_(std::move(buildMetadataIdentifier)) {}

std::optional<Version> Version::fromString(std::string_view text) {
    const auto dash = text.find('-');
    const auto plus = text.find('+');
    // With neither mark present, plus is npos and substr takes the whole text.
    const std::string_view core = text.substr(0, dash != std::string_view::npos ? dash : plus);

    const auto pieces = split(core, '.', 3);
    if (pieces.size() != 3)
        return std::nullopt;
    const auto major = readNumber(pieces[0]);
    const auto minor = readNumber(pieces[1]);
    const auto patch = readNumber(pieces[2]);
    if (!major || !minor || !patch)
        return std::nullopt;

    std::vector<std::string> identifiers;
    if (dash != std::string_view::npos) {
        std::string_view rest = text.substr(dash + 1);
        // The pre-release part stops before the plus: in "1.2.3-rc.1+build.5" the dash is at 5 and
        // the plus at 10, so four characters from 6 are taken, "rc.1".
        if (plus != std::string_view::npos)
            rest = plus > dash ? text.substr(dash + 1, plus - dash - 1) : std::string_view{};
        for (const auto piece : split(rest, '.', std::numeric_limits<std::size_t>::max()))
            if (!piece.empty())
                identifiers.emplace_back(piece);
    }

    std::optional<std::string> build;
    if (plus != std::string_view::npos && plus + 1 < text.size())
        build = std::string(text.substr(plus + 1));

    return Version(*major, *minor, *patch, std::move(identifiers), std::move(build));
}

bool operator<(const Version& a, const Version& b) {
    if (a.major_ != b.major_)
        return a.major_ < b.major_;
    if (a.minor_ != b.minor_)
        return a.minor_ < b.minor_;
    if (a.patch_ != b.patch_)
        return a.patch_ < b.patch_;
    // Must come before the test of b: two plain releases with equal numbers are then not less than
    // each other, which a strict ordering needs.
    if (a.prereleaseIdentifiers_.empty())
        return false;
    if (b.prereleaseIdentifiers_.empty())
        return true;
    const auto& left = a.prereleaseIdentifiers_;
    const auto& right = b.prereleaseIdentifiers_;
    for (std::size_t i = 0; i < left.size() && i < right.size(); ++i) {
        if (left[i] != right[i])
            return identifierPrecedes(left[i], right[i]);
    }
    // The shared identifiers are all equal here, so the shorter list comes first: 1.0.0-rc is
    // below 1.0.0-rc.1.
    return left.size() < right.size();
}

// Pre-release and build texts are dropped, so 1.2.3-rc.1 gives 1.2.4. The check runs before the
// addition, which would otherwise overflow.
Version Version::successor() const {
    plat::precondition(patch_ < intMax, "Version.successor(): the patch number is already the "
                                        "largest Int");
    return Version(major_, minor_, patch_ + 1, {}, std::nullopt);
}

Version Version::predecessor() const {
    if (patch_ > 0)
        return Version(major_, minor_, patch_ - 1, {}, std::nullopt);
    if (minor_ > 0)
        return Version(major_, minor_ - 1, intMax, {}, std::nullopt);
    if (major_ > 0)
        return Version(major_ - 1, intMax, intMax, {}, std::nullopt);
    return Version(0, 0, 0, {}, std::nullopt);
}

std::string Version::description() const {
    std::string text =
        std::to_string(major_) + "." + std::to_string(minor_) + "." + std::to_string(patch_);
    for (std::size_t i = 0; i < prereleaseIdentifiers_.size(); ++i)
        text += (i == 0 ? "-" : ".") + prereleaseIdentifiers_[i];
    if (buildMetadataIdentifier_)
        text += "+" + *buildMetadataIdentifier_;
    return text;
}

} // namespace tz

// Mixes in the same fields that equality compares, build metadata included, so equal versions hash
// alike. A field added to the class must keep that agreement.
std::size_t std::hash<tz::Version>::operator()(const tz::Version& version) const noexcept {
    std::size_t h = 0;
    auto mix = [&h](std::size_t value) {
        h = (h ^ value) * 1099511628211ull + 0x9e3779b97f4a7c15ull;
    };
    mix(std::hash<std::int64_t>{}(version.major()));
    mix(std::hash<std::int64_t>{}(version.minor()));
    mix(std::hash<std::int64_t>{}(version.patch()));
    if (version.buildMetadataIdentifier())
        mix(std::hash<std::string>{}(*version.buildMetadataIdentifier()));
    for (const auto& identifier : version.prereleaseIdentifiers())
        mix(std::hash<std::string>{}(identifier));
    return h;
}
