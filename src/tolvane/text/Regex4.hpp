#pragma once
// A POSIX regular expression of the C library, compiled once and freed with its last holder.
// Texts are handed over as NUL-terminated copies of their UTF-8 bytes (so matching ends at an
// embedded NUL); offsets are byte offsets.
//
// Options are translated by name to the C library's flags: basic and extended syntax,
// caseInsensitive, newLineSensitive, resultOnly (no sub-expression reports; groups then gives
// nothing). ungreedy has no POSIX form and is refused with a RegexError. Only a result of 0
// from the matching call is a match; any other result is no match, and an error other than
// "no match" is logged.

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tz {

// An option set over raw bits with the usual set operations.
template <class Tag>
struct BitOptions {
    std::int32_t rawValue = 0;

    constexpr BitOptions() = default;
    constexpr explicit BitOptions(std::int32_t raw)
        : rawValue(raw) {}

    constexpr BitOptions unioned(BitOptions o) const { return BitOptions(rawValue | o.rawValue); }
    constexpr BitOptions intersected(BitOptions o) const {
        return BitOptions(rawValue & o.rawValue);
    }
    constexpr BitOptions symmetricDifference(BitOptions o) const {
        return BitOptions(rawValue ^ o.rawValue);
    }
    constexpr BitOptions subtracting(BitOptions o) const {
        return BitOptions(rawValue & ~o.rawValue);
    }
    constexpr void insert(BitOptions o) { rawValue |= o.rawValue; }
    constexpr void remove(BitOptions o) { rawValue &= ~o.rawValue; }
    constexpr void update(BitOptions o) { rawValue |= o.rawValue; }
    constexpr bool contains(BitOptions o) const { return (rawValue & o.rawValue) == o.rawValue; }
    constexpr bool isSubset(BitOptions o) const { return (rawValue & ~o.rawValue) == 0; }
    constexpr bool isSuperset(BitOptions o) const { return o.isSubset(*this); }
    constexpr bool isDisjoint(BitOptions o) const { return (rawValue & o.rawValue) == 0; }
    constexpr bool isEmpty() const { return rawValue == 0; }

    friend constexpr BitOptions operator|(BitOptions a, BitOptions b) { return a.unioned(b); }
    friend constexpr bool operator==(BitOptions, BitOptions) = default;
};

// The C library's message for a pattern that does not compile.
struct RegexError : std::runtime_error {
    explicit RegexError(const std::string& description)
        : std::runtime_error(description)
        , description(description) {}
    std::string description;
};

class Regex4 final {
public:
    struct RegexOptionsTag {};
    struct MatchOptionsTag {};
    using RegexOptions = BitOptions<RegexOptionsTag>;
    using MatchOptions = BitOptions<MatchOptionsTag>;

    static constexpr RegexOptions basic{0};
    static constexpr RegexOptions extended{1};
    static constexpr RegexOptions caseInsensitive{2};
    static constexpr RegexOptions newLineSensitive{4};
    static constexpr RegexOptions resultOnly{8};
    static constexpr RegexOptions ungreedy{16};

    // The start of the text is not the start of a line (^ does not match there), and the end
    // is not the end of a line ($ does not match there).
    static constexpr MatchOptions FirstCharacterNotAtBeginningOfLine{1};
    static constexpr MatchOptions LastCharacterNotAtEndOfLine{2};

    // Throws RegexError when the pattern does not compile.
    Regex4(std::string pattern, RegexOptions options = extended);
    static std::shared_ptr<Regex4> make(std::string pattern, RegexOptions options = extended);
    ~Regex4();
    Regex4(const Regex4&) = delete;
    Regex4& operator=(const Regex4&) = delete;

    const std::string& pattern() const { return pattern_; }
    RegexOptions options() const { return options_; }

    bool matches(std::string_view text, MatchOptions options = {}) const;
    // The texts of sub-expressions 1 to 9 that took part, of every successive match, in order;
    // each pass matches the text after the previous match as a text of its own.
    std::vector<std::string> groups(std::string_view text, MatchOptions options = {}) const;

    friend bool operator==(const Regex4& a, const Regex4& b) {
        return a.pattern_ == b.pattern_ && a.options_ == b.options_;
    }

    // The number of compiled expressions alive, so tests can see each is freed once.
    static std::int64_t liveCount();

private:
    struct Compiled;
    std::unique_ptr<Compiled> preg_;
    std::string pattern_;
    RegexOptions options_;
};

bool matchesAny(const std::vector<std::shared_ptr<Regex4>>& expressions, std::string_view text,
                Regex4::MatchOptions options = {});
bool matchesAll(const std::vector<std::shared_ptr<Regex4>>& expressions, std::string_view text,
                Regex4::MatchOptions options = {});

} // namespace tz

template <>
struct std::hash<tz::Regex4> {
    std::size_t operator()(const tz::Regex4& regex) const noexcept {
        const std::size_t h = std::hash<std::string>{}(regex.pattern());
        return h * 31u + std::hash<std::int32_t>{}(regex.options().rawValue);
    }
};
