#pragma once
// A fixed-size set of bits in unsigned 64-bit words: bit i is bit i % 64 of word i / 64.
//
// - Sets made by size, &, ~ hold (size + 63) / 64 words; from a value or a bit or hex code one
//   word; |, ^, << and >> keep the words of the set they copy; a decoded set those it carried.
// - Bits at the size and above are meant to be 0: setAll, ~, << and >> clear them (the last-word
//   mask); | and ^ of sets with different sizes, and decoding, may leave them set.
// - Positions outside 0..<size, a size below 1 and a group length of 0 stop the program.
// - The bit and hex codes hold one word: they serve sets of at most 64 bits. Text that is no
//   such code (empty, a wrong digit, more than 64 bits) leaves the words as they are.
// - A negative shift count shifts the other way.
// - Coded form: {"size": n, "words": [word 0, ...]}. Decoding refuses (dataCorrupted) a size
//   below 1 and a word count outside 1 to (size + 63) / 64, which the last-word mask needs;
//   bits above the size stay as decoded.

#include "platform/runtime/Coding.hpp"

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tz {

class BitSet {
public:
    explicit BitSet(std::int64_t size);
    // A set of the value's width holding it.
    template <std::unsigned_integral U>
    requires(!std::same_as<U, bool>) static BitSet fromValue(U value) {
        BitSet set(static_cast<std::int64_t>(8 * sizeof(U)), {static_cast<std::uint64_t>(value)});
        return set;
    }
    // Size = the number of characters (4 per character for hex), then the code read.
    static BitSet fromBitCoded(std::string_view text);
    static BitSet fromHexCoded(std::string_view text);
    static BitSet allZeros();

    std::int64_t size() const { return size_; }
    const std::vector<std::uint64_t>& words() const { return words_; }

    class Reference {
    public:
        operator bool() const { return set_->isSet(index_); }
        Reference& operator=(bool value) {
            value ? set_->set(index_) : set_->clear(index_);
            return *this;
        }

    private:
        friend class BitSet;
        Reference(BitSet* set, std::int64_t index)
            : set_(set)
            , index_(index) {}
        BitSet* set_;
        std::int64_t index_;
    };
    bool operator[](std::int64_t i) const { return isSet(i); }
    Reference operator[](std::int64_t i) {
        checkPosition(i);
        return Reference(this, i);
    }
    bool isSet(std::int64_t i) const;
    void set(std::int64_t i);
    void clear(std::int64_t i);
    // The bit's new value.
    bool flip(std::int64_t i);

    void setAll();
    void clearAll();
    std::int64_t cardinality() const;
    bool all1() const;
    bool any1() const;
    bool all0() const;

    struct Run {
        bool value;
        std::int64_t first;
        std::int64_t last;
        friend bool operator==(const Run&, const Run&) = default;
    };
    // The maximal runs of equal bits over 0 ..< size, in order.
    std::vector<Run> continuousRanges() const;

    friend BitSet operator&(const BitSet& a, const BitSet& b);
    friend BitSet operator|(const BitSet& a, const BitSet& b);
    friend BitSet operator^(const BitSet& a, const BitSet& b);
    friend BitSet operator~(const BitSet& a);
    friend BitSet operator<<(const BitSet& a, std::int64_t n);
    friend BitSet operator>>(const BitSet& a, std::int64_t n);
    // Words equal; the sizes are not compared.
    friend bool operator==(const BitSet& a, const BitSet& b) { return a.words_ == b.words_; }

    // The words from word 0 up, each written highest bit first; the last word as wide as the
    // size leaves it.
    std::string description() const;
    // The whole set as one base-2 number, position size - 1 first.
    std::string makeBitCodeString() const;
    // The last word, then the others from word 0 up, in lower-case hexadecimal.
    std::string makeHexCodeString() const;
    // "BitSet(8 bits: 05)"
    std::string hexDescription() const;
    void setToBitCoded(std::string_view text);
    void setToHexCoded(std::string_view text);

    void encode(plat::Encoder& encoder) const;
    static BitSet decode(plat::Decoder& decoder);

private:
    BitSet(std::int64_t size, std::vector<std::uint64_t> words)
        : size_(size)
        , words_(std::move(words)) {}
    void checkPosition(std::int64_t i) const;
    std::uint64_t lastWordMask() const;
    void applyLastWordMask();
    void setToCoded(std::string_view text, int base);

    std::int64_t size_;
    std::vector<std::uint64_t> words_;
};

// `length` characters "0" and "1", the highest written bit first; positions 64 and above are 0.
// A length below 1 stops the program.
std::string bitsToString(std::uint64_t value, std::int64_t length = 64);

// The text cut into groups of `every` characters counted from its end, joined with `with`.
std::string splitJoined_bs(std::string_view text, std::int64_t every, std::string_view with);

} // namespace tz

template <>
struct std::hash<tz::BitSet> {
    std::size_t operator()(const tz::BitSet& set) const noexcept;
};
