/*
 * Packs the bits into 64-bit words and builds every operation on them, from single positions and
 * whole-set queries to shifts, text codes, coding and hashing. Single-bit members pass
 * checkPosition first, then find their word and place. Whole-set members work on the words
 * directly, so setAll, ~ and both shifts end with applyLastWordMask. That matters because
 * cardinality, all1, any1, equality and the hash read whole words and also see any bit above the
 * size. Text codes come in through parseUnsigned as one value and go out through bitsToString and
 * hex.
 */
#include "tolvane/values/BitSet.hpp"

#include "tolvane/system/Fatal.hpp"

#include "platform/runtime/Unicode.hpp"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <limits>

namespace tz {
namespace {

// Rounds up: 64 bits need one word, 65 bits give (65 + 63) / 64 = 2.
std::size_t wordsFor(std::int64_t size) {
    return static_cast<std::size_t>((size + 63) / 64);
}

// The width is a minimum: 5 at width 2 gives "05", 0x1ff at width 2 keeps its three digits. A
// 64-bit value has at most 16 digits, so the buffer suffices for the widths used here.
std::string hex(std::uint64_t value, int width) {
    char text[32];
    std::snprintf(text, sizeof text, "%0*llx", width, static_cast<unsigned long long>(value));
    return text;
}

// The platform's unsigned parser: an optional sign, digits of the base, nothing else; a minus
// only before zero; nothing beyond 64 bits.
std::optional<std::uint64_t> parseUnsigned(std::string_view text, int base) {
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    // Catches a lone sign as well as empty text.
    if (text.empty())
        return std::nullopt;
    std::uint64_t value = 0;
    for (char c : text) {
        int digit = -1;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'z')
            digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'Z')
            digit = c - 'A' + 10;
        // Letters are mapped up to z = 35, so this test also refuses those beyond the base: g is
        // 16 in base 16.
        if (digit < 0 || digit >= base)
            return std::nullopt;
        // Tested before multiplying, because unsigned overflow would wrap unnoticed. In base 16, a
        // value of fifteen f digits still takes a sixteenth, after which a further digit is
        // refused.
        if (value > (std::numeric_limits<std::uint64_t>::max() - static_cast<unsigned>(digit)) /
                        static_cast<unsigned>(base))
            return std::nullopt;
        value = value * static_cast<unsigned>(base) + static_cast<unsigned>(digit);
    }
    if (negative && value != 0)
        return std::nullopt;
    return value;
}

} // namespace

BitSet::BitSet(std::int64_t size)
    : size_(size) {
    // Sizes below 1 stop here, before a word is allocated; continuousRanges relies on position 0
    // existing.
    precondition(size >= 1, "A BitSet needs a size of at least 1");
    words_.assign(wordsFor(size), 0);
}

BitSet BitSet::fromBitCoded(std::string_view text) {
    // Leading zeros count towards the size: "0101" makes a set of 4 bits holding 5. Unreadable
    // text still fixes the size and leaves all bits 0.
    BitSet set(static_cast<std::int64_t>(plat::unicode::characterCount(text)));
    set.setToBitCoded(text);
    return set;
}

BitSet BitSet::fromHexCoded(std::string_view text) {
    BitSet set(4 * static_cast<std::int64_t>(plat::unicode::characterCount(text)));
    set.setToHexCoded(text);
    return set;
}

BitSet BitSet::allZeros() {
    return BitSet(64);
}

void BitSet::checkPosition(std::int64_t i) const {
    precondition(i >= 0 && i < size_,
                 "BitSet position " + std::to_string(i) + " outside 0..<" + std::to_string(size_));
}

bool BitSet::isSet(std::int64_t i) const {
    checkPosition(i);
    // For the non-negative i that checkPosition guarantees, i >> 6 is i / 64 and i & 63 is i % 64:
    // position 70 is bit 6 of word 1.
    return (words_[static_cast<std::size_t>(i >> 6)] >> (i & 63)) & 1;
}

void BitSet::set(std::int64_t i) {
    checkPosition(i);
    // The one must be 64 bits wide, since shifting a plain int this far would be undefined.
    words_[static_cast<std::size_t>(i >> 6)] |= std::uint64_t{1} << (i & 63);
}

void BitSet::clear(std::int64_t i) {
    checkPosition(i);
    words_[static_cast<std::size_t>(i >> 6)] &= ~(std::uint64_t{1} << (i & 63));
}

bool BitSet::flip(std::int64_t i) {
    checkPosition(i);
    words_[static_cast<std::size_t>(i >> 6)] ^= std::uint64_t{1} << (i & 63);
    return isSet(i);
}

// Ones at the places of the last word that lie below the size. For 70 bits in two words, diff is
// 58, m is 1 << 5 and the mask is 0x3f, six ones.
std::uint64_t BitSet::lastWordMask() const {
    const std::int64_t diff = static_cast<std::int64_t>(words_.size()) * 64 - size_;
    // Zero when the size fills its words exactly, negative when there are fewer words than the
    // size calls for; the last word is then used in full.
    if (diff <= 0)
        return ~std::uint64_t{0};
    // A larger diff would make the shift count below negative, which is undefined.
    precondition(diff <= 63, "BitSet holds more words than its size needs");
    const std::uint64_t m = std::uint64_t{1} << (63 - diff);
    return m | (m - 1);
}

void BitSet::applyLastWordMask() {
    if (!words_.empty())
        words_.back() &= lastWordMask();
}

void BitSet::setAll() {
    std::fill(words_.begin(), words_.end(), ~std::uint64_t{0});
    // Without the mask a set of 70 bits would report a cardinality of 128.
    applyLastWordMask();
}

void BitSet::clearAll() {
    std::fill(words_.begin(), words_.end(), 0);
}

std::int64_t BitSet::cardinality() const {
    std::int64_t count = 0;
    for (auto word : words_)
        count += std::popcount(word);
    return count;
}

bool BitSet::all1() const {
    precondition(!words_.empty(), "all1() of a BitSet without words");
    // Written as i + 1 < size() so that the last word is left out without an unsigned subtraction.
    for (std::size_t i = 0; i + 1 < words_.size(); ++i)
        if (words_[i] != ~std::uint64_t{0})
            return false;
    // The last word is compared with its mask, not with all ones: for 70 bits it must be exactly
    // 0x3f.
    return words_.back() == lastWordMask();
}

bool BitSet::any1() const {
    return std::any_of(words_.begin(), words_.end(), [](auto w) { return w != 0; });
}

bool BitSet::all0() const {
    return !any1();
}

// Closes a run whenever the bit changes. With size 4 and bits 0 and 1 set, the change at p = 2
// yields {true, 0, 1}, and the rest follows after the loop.
std::vector<BitSet::Run> BitSet::continuousRanges() const {
    std::vector<Run> runs;
    std::int64_t start = 0;
    bool value = isSet(0);
    for (std::int64_t p = 1; p < size_; ++p) {
        const bool bit = isSet(p);
        if (bit != value) {
            runs.push_back({value, start, p - 1});
            start = p;
            value = bit;
        }
    }
    // The final run has no change after it to close it, so it is added here; a set of one bit gets
    // its only run this way.
    runs.push_back({value, start, size_ - 1});
    return runs;
}

BitSet operator&(const BitSet& a, const BitSet& b) {
    // Words beyond the shorter operand keep the 0 from construction, as if the missing words were
    // 0.
    BitSet result(std::max(a.size_, b.size_));
    const std::size_t common = std::min(a.words_.size(), b.words_.size());
    for (std::size_t i = 0; i < common; ++i)
        result.words_[i] = a.words_[i] & b.words_[i];
    return result;
}

BitSet operator|(const BitSet& a, const BitSet& b) {
    // Copying the operand with more words carries its upper words over unchanged. On equal word
    // counts b is copied, and its size with it.
    BitSet result = a.words_.size() > b.words_.size() ? a : b;
    const std::size_t common = std::min(a.words_.size(), b.words_.size());
    for (std::size_t i = 0; i < common; ++i)
        result.words_[i] = a.words_[i] | b.words_[i];
    return result;
}

BitSet operator^(const BitSet& a, const BitSet& b) {
    BitSet result = a.words_.size() > b.words_.size() ? a : b;
    const std::size_t common = std::min(a.words_.size(), b.words_.size());
    for (std::size_t i = 0; i < common; ++i)
        result.words_[i] = a.words_[i] ^ b.words_[i];
    return result;
}

BitSet operator~(const BitSet& a) {
    BitSet result(a.size_);
    const std::size_t common = std::min(a.words_.size(), result.words_.size());
    for (std::size_t i = 0; i < common; ++i)
        result.words_[i] = ~a.words_[i];
    // Inverting also turns on the places above the size: 0x05 in 8 bits must become 0xfa, not a
    // word with 56 more ones.
    result.applyLastWordMask();
    return result;
}

BitSet operator<<(const BitSet& a, std::int64_t n) {
    // The minimum has no positive counterpart, so negating it would overflow; the largest shift
    // replaces it, and either distance moves every bit out.
    if (n < 0)
        return n == std::numeric_limits<std::int64_t>::min()
                   ? a >> std::numeric_limits<std::int64_t>::max()
                   : a >> -n;
    BitSet result = a;
    const auto k = static_cast<std::int64_t>(a.words_.size());
    const std::int64_t q = n / 64;
    const int r = static_cast<int>(n % 64);
    // Each word joins the words q and q + 1 places below it. For n = 68, q is 1 and r is 4, so
    // word 2 becomes word 1 << 4 with the top 4 bits of word 0 beneath.
    for (std::int64_t i = 0; i < k; ++i) {
        std::uint64_t low = 0;
        std::uint64_t carry = 0;
        if (i - q >= 0)
            low = a.words_[static_cast<std::size_t>(i - q)] << r;
        // With r = 0 the carry would shift by 64, which is undefined, and there is nothing to
        // carry.
        if (r > 0 && i - q - 1 >= 0)
            carry = a.words_[static_cast<std::size_t>(i - q - 1)] >> (64 - r);
        result.words_[static_cast<std::size_t>(i)] = low | carry;
    }
    // Bits pushed past the size are dropped: 0x81 in 8 bits shifted by 1 becomes 0x102, then 0x02.
    result.applyLastWordMask();
    return result;
}

BitSet operator>>(const BitSet& a, std::int64_t n) {
    if (n < 0)
        return n == std::numeric_limits<std::int64_t>::min()
                   ? a << std::numeric_limits<std::int64_t>::max()
                   : a << -n;
    BitSet result = a;
    const auto k = static_cast<std::int64_t>(a.words_.size());
    const std::int64_t q = n / 64;
    const int r = static_cast<int>(n % 64);
    // The mirror image of <<, reading higher words: for n = 68, word 0 becomes word 1 >> 4 with
    // the low 4 bits of word 2 on top.
    for (std::int64_t i = 0; i < k; ++i) {
        std::uint64_t low = 0;
        std::uint64_t carry = 0;
        if (q < k - i)
            low = a.words_[static_cast<std::size_t>(i + q)] >> r;
        if (r > 0 && q + 1 < k - i)
            carry = a.words_[static_cast<std::size_t>(i + q + 1)] << (64 - r);
        result.words_[static_cast<std::size_t>(i)] = low | carry;
    }
    result.applyLastWordMask();
    return result;
}

std::string BitSet::description() const {
    std::string out;
    for (std::size_t i = 0; i < words_.size(); ++i) {
        const bool isLast = i + 1 == words_.size();
        const std::int64_t rest = size_ % 64;
        // A remainder of 0 means a full last word, not an empty one.
        out += bitsToString(words_[i], isLast && rest != 0 ? rest : 64);
    }
    return out;
}

std::string BitSet::makeBitCodeString() const {
    std::string out;
    // The test decrements i, so the body sees the last index first and the unsigned counter stops
    // after word 0.
    for (std::size_t i = words_.size(); i-- > 0;)
        out += bitsToString(words_[i]);
    // Cuts the padding of the last word, now in front: 70 bits give 128 characters, of which the
    // first 58 go.
    if (const std::int64_t rest = size_ % 64; rest != 0)
        out.erase(0, std::min(out.size(), static_cast<std::size_t>(64 - rest)));
    return out;
}

std::string BitSet::makeHexCodeString() const {
    if (words_.empty())
        return {};
    std::string body;
    for (std::size_t i = 0; i + 1 < words_.size(); ++i)
        body += hex(words_[i], 16);
    return hex(words_.back(), static_cast<int>((size_ % 64 + 3) / 4)) + body;
}

std::string BitSet::hexDescription() const {
    return "BitSet(" + std::to_string(size_) + " bits: " + makeHexCodeString() + ")";
}

// Success replaces the whole vector by a single word; size_ stays as it was.
void BitSet::setToCoded(std::string_view text, int base) {
    if (const auto value = parseUnsigned(text, base))
        words_ = {*value};
}

void BitSet::setToBitCoded(std::string_view text) {
    setToCoded(text, 2);
}

void BitSet::setToHexCoded(std::string_view text) {
    setToCoded(text, 16);
}

void BitSet::encode(plat::Encoder& encoder) const {
    auto container = encoder.container();
    container.encode(size_, "size");
    container.encode(words_, "words");
}

BitSet BitSet::decode(plat::Decoder& decoder) {
    const auto container = decoder.container();
    const auto size = container.decode<std::int64_t>("size");
    auto words = container.decode<std::vector<std::uint64_t>>("words");
    // Always throws, so code after a failed check does not run; the key is appended so that the
    // error path names the offending field.
    auto refuse = [&](const char* key, const std::string& why) {
        auto path = container.codingPath();
        path.push_back(plat::CodingKey::named(key));
        throw plat::DecodingError(plat::DecodingError::Kind::dataCorrupted, std::move(path), why);
    };
    // Checked before the words, because the permitted word count is computed from the size.
    if (size < 1)
        refuse("size", "A BitSet needs a size of at least 1, not " + std::to_string(size) + ".");
    if (words.empty() || words.size() > wordsFor(size))
        refuse("words", "A BitSet of " + std::to_string(size) + " bits holds 1 to " +
                            std::to_string(wordsFor(size)) + " words, not " +
                            std::to_string(words.size()) + ".");
    return BitSet(size, std::move(words));
}

std::string bitsToString(std::uint64_t value, std::int64_t length) {
    precondition(length >= 1, "bitsToString needs a length of at least 1");
    std::string out(static_cast<std::size_t>(length), '0');
    for (std::int64_t k = 0; k < length; ++k) {
        const std::int64_t bit = length - 1 - k;
        // Shifting by 64 or more is undefined, hence the test first. Value 5 with length 4 gives
        // "0101".
        if (bit < 64 && ((value >> bit) & 1))
            out[static_cast<std::size_t>(k)] = '1';
    }
    return out;
}

std::string splitJoined_bs(std::string_view text, std::int64_t every, std::string_view with) {
    precondition(every != 0, "splitJoined_bs needs a group length other than 0");
    if (text.empty() || every < 0)
        return {};
    const auto characters = plat::unicode::characters(text);
    const auto n = static_cast<std::size_t>(every);
    // The short group comes first: 7 characters in threes start with 1, so "1234567" with ","
    // becomes "1,234,567".
    std::size_t first = characters.size() % n;
    // A remainder of 0 would put a separator before the first character.
    if (first == 0)
        first = n;
    std::string out;
    for (std::size_t i = 0; i < characters.size(); ++i) {
        if (i == first || (i > first && (i - first) % n == 0))
            out += with;
        out += characters[i];
    }
    return out;
}

} // namespace tz

// Hashes the words but not the size, in step with ==, so that equal sets of different sizes hash
// alike. Mixing the running seed makes word order count.
std::size_t std::hash<tz::BitSet>::operator()(const tz::BitSet& set) const noexcept {
    std::size_t seed = std::hash<std::size_t>{}(set.words().size());
    for (auto word : set.words())
        seed ^= std::hash<std::uint64_t>{}(word) + 0x9e3779b97f4a7c15u + (seed << 6) + (seed >> 2);
    return seed;
}
