/*
 * Keeps a set of attributes in the bits of one integer and builds the set operations from bitwise
 * ones. Only insert and remove change the set they are called on; the other operations return a
 * new value or an answer. The named attributes occupy separate bits, so they combine freely: bold
 * with underscored is 1 | 8 = 9.
 */
#pragma once
// Text attributes of a colour escape: a set of bits.

#include <cstdint>
#include <initializer_list>
#include <optional>

namespace tz {

struct ConsoleModifier {
    std::int64_t rawValue = 0;

    constexpr ConsoleModifier() = default;
    // Being explicit, it keeps a plain integer from converting to a list element, so bold{1} below
    // selects this constructor and not the list one.
    explicit constexpr ConsoleModifier(std::int64_t rawValue)
        : rawValue(rawValue) {}
    // The union of the listed elements.
    constexpr ConsoleModifier(std::initializer_list<ConsoleModifier> elements) {
        for (const auto& e : elements)
            rawValue |= e.rawValue;
    }

    // Defined after the struct, because the type is still incomplete inside its own body.
    static const ConsoleModifier bold;
    static const ConsoleModifier blinking;
    static const ConsoleModifier inversed;
    static const ConsoleModifier underscored;

    constexpr bool contains(ConsoleModifier member) const {
        // Needs every bit of the member, not just one: 9 contains 8 but not 3. The empty set is
        // contained in any set.
        return (rawValue & member.rawValue) == member.rawValue;
    }
    constexpr bool isEmpty() const { return rawValue == 0; }
    constexpr ConsoleModifier unionWith(ConsoleModifier other) const {
        return ConsoleModifier(rawValue | other.rawValue);
    }
    constexpr ConsoleModifier intersection(ConsoleModifier other) const {
        return ConsoleModifier(rawValue & other.rawValue);
    }
    constexpr ConsoleModifier symmetricDifference(ConsoleModifier other) const {
        return ConsoleModifier(rawValue ^ other.rawValue);
    }
    constexpr ConsoleModifier subtracting(ConsoleModifier other) const {
        return ConsoleModifier(rawValue & ~other.rawValue);
    }
    constexpr bool isSubset(ConsoleModifier other) const {
        return (rawValue & ~other.rawValue) == 0;
    }
    constexpr bool isSuperset(ConsoleModifier other) const { return other.isSubset(*this); }
    constexpr bool isDisjoint(ConsoleModifier other) const {
        return (rawValue & other.rawValue) == 0;
    }
    // Whether any bit of the element was new.
    constexpr bool insert(ConsoleModifier member) {
        // Computed before the union, after which no bit would look new. Inserting 3 into 1 returns
        // true.
        const bool added = (member.rawValue & ~rawValue) != 0;
        rawValue |= member.rawValue;
        return added;
    }
    // The bits that were present, or nothing when none was.
    constexpr std::optional<ConsoleModifier> remove(ConsoleModifier member) {
        // Read before the bits are cleared: removing 6 from 5 returns 4 and leaves 1.
        const std::int64_t present = rawValue & member.rawValue;
        rawValue &= ~member.rawValue;
        if (present == 0)
            return std::nullopt;
        return ConsoleModifier(present);
    }

    friend constexpr bool operator==(const ConsoleModifier&, const ConsoleModifier&) = default;
};

inline constexpr ConsoleModifier ConsoleModifier::bold{1};
inline constexpr ConsoleModifier ConsoleModifier::blinking{2};
inline constexpr ConsoleModifier ConsoleModifier::inversed{4};
inline constexpr ConsoleModifier ConsoleModifier::underscored{8};

} // namespace tz
