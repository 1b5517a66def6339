/*
 * Offers membership tests, set algebra and ready-made sets on plain values that can be copied,
 * compared and hashed. Methods that change a set replace its whole range list with a newly
 * normalized one, while the algebra methods return new sets and leave their operands alone.
 * Equality and the hash work on the ranges directly, which is enough because equal sets have one
 * form.
 */
#pragma once
// A set of Unicode scalars, kept as sorted, disjoint, non-adjacent closed ranges so that
// inversion and union stay cheap even for sets as large as "every letter".

#include <compare>
#include <cstddef>
#include <functional>
#include <string_view>
#include <utility>
#include <vector>

namespace plat {

class CharacterSet {
public:
    // Ordered by first, then last, which is the order normalized() sorts by.
    struct Range {
        char32_t first;
        char32_t last; // inclusive
        friend bool operator==(const Range&, const Range&) = default;
        friend auto operator<=>(const Range&, const Range&) = default;
    };

    CharacterSet() = default;
    static CharacterSet fromCharactersIn(std::string_view utf8);
    static CharacterSet fromRange(char32_t first, char32_t last);

    // Category sets, built over ICU's character properties.
    static const CharacterSet& alphanumerics();
    static const CharacterSet& letters();
    static const CharacterSet& decimalDigits();
    static const CharacterSet& whitespaces();
    static const CharacterSet& whitespacesAndNewlines();
    static const CharacterSet& newlines();
    static const CharacterSet& punctuationCharacters();
    static const CharacterSet& symbols();
    static const CharacterSet& uppercaseLetters();
    static const CharacterSet& lowercaseLetters();
    static const CharacterSet& controlCharacters();
    static const CharacterSet& illegalCharacters();

    // What may stand unescaped in each URL component.
    static const CharacterSet& urlQueryAllowed();
    static const CharacterSet& urlPathAllowed();
    static const CharacterSet& urlHostAllowed();
    static const CharacterSet& urlFragmentAllowed();
    static const CharacterSet& urlUserAllowed();
    static const CharacterSet& urlPasswordAllowed();

    bool contains(char32_t scalar) const;
    bool isEmpty() const { return ranges_.empty(); }
    CharacterSet unioned(const CharacterSet& other) const;
    CharacterSet intersected(const CharacterSet& other) const;
    CharacterSet subtracting(const CharacterSet& other) const;
    CharacterSet inverted() const;
    void insert(char32_t scalar) { insertRange(scalar, scalar); }
    void insertRange(char32_t first, char32_t last);
    void insertCharactersIn(std::string_view utf8);
    // Removing a scalar inside a range splits it: b taken from a-c leaves a and c.
    void remove(char32_t scalar) { *this = subtracting(fromRange(scalar, scalar)); }
    void removeCharactersIn(std::string_view utf8) { *this = subtracting(fromCharactersIn(utf8)); }
    const std::vector<Range>& ranges() const { return ranges_; }

    friend bool operator==(const CharacterSet&, const CharacterSet&) = default;

    static constexpr char32_t maxScalar = 0x10FFFF;

private:
    // Takes the ranges as they are, so they must already be sorted, disjoint and non-adjacent.
    // Ranges without that promise go through normalized() instead.
    explicit CharacterSet(std::vector<Range> ranges);
    static CharacterSet normalized(std::vector<Range> ranges);
    std::vector<Range> ranges_;
};

} // namespace plat

template <>
struct std::hash<plat::CharacterSet> {
    std::size_t operator()(const plat::CharacterSet& set) const noexcept {
        std::size_t h = 0;
        // The last scalar fits in 21 bits, so the shift keeps first clear of it where size_t has
        // 64 bits. The multiplication makes the order of the ranges count; an empty set hashes to
        // 0.
        for (const auto& r : set.ranges())
            h = h * 1000003u ^ (static_cast<std::size_t>(r.first) << 21 ^ r.last);
        return h;
    }
};
