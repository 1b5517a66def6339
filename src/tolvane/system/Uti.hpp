#pragma once
// A uniform type identifier as a value, with the platform's type services as operations, and the
// conformance matrices and listings of the named identifiers.
//
// Equality is the platform's (identifiers equal without regard to letter case), so the hash is
// that of the lower-cased identifier; ordering compares the identifier strings.
//
// The matrices map every identifier of the case list to the others it conforms to (bottom up)
// or that conform to it (top down), in case-list order; the thinned forms keep the direct
// parents or children, in the order of the full list. The listings and the tree print to
// standard output.

#include "tolvane/system/TypeIdentifierEnum.hpp"

#include "platform/foundation/PropertyList.hpp"
#include "platform/foundation/URL.hpp"

#include <compare>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tz {

class Uti {
public:
    enum class TagClass { fileExtension, mimeType, pbType, osType };

    explicit Uti(std::string rawValue)
        : rawValue_(std::move(rawValue)) {}

    const std::string& rawValue() const { return rawValue_; }
    std::string_view rawValue_cf() const { return rawValue_; }

    // The platform's preferred identifier for the tag (a dynamic one when none is declared).
    static Uti withTagClass(TagClass tagClass, std::string_view value,
                            std::optional<Uti> conformingTo = std::nullopt);
    static Uti withExtension(std::string_view value,
                             std::optional<Uti> conformingTo = std::nullopt);
    static Uti withMimeType(std::string_view value, std::optional<Uti> conformingTo = std::nullopt);
    static Uti withPBType(std::string_view value, std::optional<Uti> conformingTo = std::nullopt);
    static Uti withOSType(std::string_view value, std::optional<Uti> conformingTo = std::nullopt);
    // Every identifier for the tag; empty when the platform has none.
    static std::vector<Uti> utis(TagClass for_, std::string_view value,
                                 std::optional<Uti> conformingTo = std::nullopt);

    std::optional<std::string> tag(TagClass with) const;
    std::optional<std::string> fileExtension() const { return tag(TagClass::fileExtension); }
    std::optional<std::string> mimeType() const { return tag(TagClass::mimeType); }
    std::optional<std::string> pbType() const { return tag(TagClass::pbType); }
    std::optional<std::string> osType() const { return tag(TagClass::osType); }
    std::vector<std::string> tags(TagClass with) const;

    bool conforms(const Uti& to) const;
    bool conforms(TypeIdentifierEnum to) const;
    std::optional<std::string> description_uti() const;
    std::optional<plat::PropertyListValue> declaration() const;
    std::optional<plat::URL> declaringBundleURL() const;
    bool isDynamic() const;
    // "Uti(public.png, mime type=image/png, ext=png)", "nil" for a missing tag.
    std::string description() const;

    // The case list's identifiers, sorted; made afresh on every call.
    static std::vector<Uti> all();

    using Matrix = std::unordered_map<Uti, std::vector<Uti>>;
    static Matrix bottomUpMatrix();
    static Matrix topDownMatrix();
    static Matrix bottomUpMatrix_thinned();
    static Matrix topDownMatrix_thinned();
    // A line for every identifier some list names that is not a key (none with the full list).
    static void debug_validate();
    static void debug_printBottomUp(bool thinned);
    static void debug_printTopDown(bool thinned);
    static void debug_printUtiTree();

    friend bool operator==(const Uti& a, const Uti& b);
    friend bool operator<(const Uti& a, const Uti& b) { return a.rawValue_ < b.rawValue_; }
    friend bool operator<=(const Uti& a, const Uti& b) { return !(b < a); }
    friend bool operator>(const Uti& a, const Uti& b) { return b < a; }
    friend bool operator>=(const Uti& a, const Uti& b) { return !(a < b); }

private:
    std::string rawValue_;
};

// "public.filename-extension", "public.mime-type", "com.apple.nspboard-type", "com.apple.ostype".
std::string_view rawValue(Uti::TagClass tagClass);
// Exactly one of those four texts; letter case counts.
std::optional<Uti::TagClass> tagClassFromRawValue(std::string_view rawValue);

// The identifier of the case as a value.
Uti uti(TypeIdentifierEnum type);

} // namespace tz

template <>
struct std::hash<tz::Uti> {
    std::size_t operator()(const tz::Uti& uti) const noexcept;
};
template <>
struct std::hash<tz::Uti::TagClass> {
    std::size_t operator()(tz::Uti::TagClass tagClass) const noexcept {
        return std::hash<std::string_view>{}(tz::rawValue(tagClass));
    }
};
