/*
 * Decodes one LZFSE or LZVN block that lies whole in memory. compressedBlockExtent reads the sizes
 * from the header; the caller then brings header and payload together, makes room for the raw
 * bytes and passes the same extent to decodeCompressedBlock. An LZFSE block is decoded in two
 * passes: all literals go into a buffer, then a second bit stream gives literal length, match
 * length and distance for each match, which merges them with copies of earlier output. An LZVN
 * block is a run of byte opcodes with their literals in between. Both write after the bytes
 * already produced, and matches may reach back to the start of the output buffer.
 */
#include "platform/compression/Lzfse.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

namespace plat::lzfse {
namespace {

// Alphabets and state counts of the four FSE streams.
constexpr int lSymbols = 20;
constexpr int mSymbols = 20;
constexpr int dSymbols = 64;
constexpr int literalSymbols = 256;
// The state counts must be powers of two, because spreadStates works out bit widths from their
// leading zeros.
constexpr int lStates = 64;
constexpr int mStates = 64;
constexpr int dStates = 256;
constexpr int literalStates = 1024;
// A block holds at most this many matches and literals.
constexpr std::uint32_t matchesPerBlock = 10000;
// 40000, a multiple of four, so rounding a permitted literal count up to whole groups of four
// stays within it.
constexpr std::uint32_t literalsPerBlock = 4 * matchesPerBlock;

// Literal and match lengths and distances: a symbol picks a base value and how many extra bits
// follow; each base is the previous one plus the previous symbol's range.
constexpr std::array<std::uint8_t, lSymbols> lExtraBits = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                                           0, 0, 0, 0, 0, 0, 2, 3, 5, 8};
constexpr std::array<std::uint8_t, mSymbols> mExtraBits = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                                           0, 0, 0, 0, 0, 0, 3, 5, 8, 11};
constexpr std::array<std::uint8_t, dSymbols> dExtraBits = {
    0,  0,  0,  0,  1,  1,  1,  1,  2,  2,  2,  2,  3,  3,  3,  3,  4,  4,  4,  4,  5,  5,
    5,  5,  6,  6,  6,  6,  7,  7,  7,  7,  8,  8,  8,  8,  9,  9,  9,  9,  10, 10, 10, 10,
    11, 11, 11, 11, 12, 12, 12, 12, 13, 13, 13, 13, 14, 14, 14, 14, 15, 15, 15, 15};

// Match symbol 16 has base 16 and 3 extra bits, so it covers 16 to 23, and symbol 17 starts at 24.
// The ranges join without gap or overlap.
template <std::size_t N>
constexpr std::array<std::int32_t, N> baseValues(const std::array<std::uint8_t, N>& extra) {
    std::array<std::int32_t, N> base{};
    for (std::size_t i = 1; i < N; ++i)
        base[i] = base[i - 1] + (std::int32_t{1} << extra[i - 1]);
    return base;
}
constexpr auto lBase = baseValues(lExtraBits);
constexpr auto mBase = baseValues(mExtraBits);
constexpr auto dBase = baseValues(dExtraBits);
// Each last base depends on every extra-bits entry before it, so a wrong entry in a table is
// likely to stop the build here.
static_assert(lBase[19] == 60 && mBase[19] == 312 && dBase[63] == 229372);
// 229372 + 32767 = 262139, the longest distance the last symbol can express, must agree with the
// limit the header declares.
static_assert(dBase[63] + (1 << 15) - 1 == static_cast<std::int32_t>(maximumDistance));

// Put together byte by byte, so neither the alignment of p nor the byte order of the host matters.
std::uint64_t readLE64(const std::uint8_t* p) {
    std::uint64_t v = 0;
    for (int i = 7; i >= 0; --i)
        v = v << 8 | p[i];
    return v;
}
std::uint32_t readLE32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
std::uint16_t readLE16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}
// The mask is built by a shift, so bits must stay below 64; a result wider than 32 bits would be
// cut.
std::uint32_t field(std::uint64_t v, int offset, int bits) {
    return static_cast<std::uint32_t>((v >> offset) & ((std::uint64_t{1} << bits) - 1));
}

// Both header versions are unpacked into this one form, so that the checks and the decoder need
// not know which one the block had. The two Bits fields run from -7 to 0 and say how far the first
// read of their stream falls short of whole bytes.
struct Header {
    std::uint32_t rawSize = 0;
    std::uint32_t literals = 0;
    std::uint32_t matches = 0;
    std::uint32_t literalPayload = 0;
    std::uint32_t lmdPayload = 0;
    std::int32_t literalBits = 0;
    std::int32_t lmdBits = 0;
    std::array<std::uint16_t, 4> literalState{};
    std::uint16_t lState = 0;
    std::uint16_t mState = 0;
    std::uint16_t dState = 0;
    std::array<std::uint16_t, lSymbols> lFreq{};
    std::array<std::uint16_t, mSymbols> mFreq{};
    std::array<std::uint16_t, dSymbols> dFreq{};
    std::array<std::uint16_t, literalSymbols> literalFreq{};
};

// One frequency of the v2 header's code: 2 to 14 bits, read from the low end.
std::uint16_t frequencyValue(std::uint32_t bits, int& length) {
    // The low four bits alone settle the length of the code. The ranges of the five lengths join
    // up: 2 bits give 0 or 1, 3 bits give 2 or 3, 5 bits give 4 to 7, 8 bits give 8 to 23 and 14
    // bits give 24 to 1047.
    static constexpr std::int8_t lengths[16] = {2, 3, 2, 5, 2, 3, 2, 8, 2, 3, 2, 5, 2, 3, 2, 14};
    const std::uint32_t low = bits & 31;
    length = lengths[low & 15];
    if (length == 8)
        return static_cast<std::uint16_t>(8 + ((bits >> 4) & 0xf));
    if (length == 14)
        return static_cast<std::uint16_t>(24 + ((bits >> 4) & 0x3ff));
    if (length == 2)
        return (low & 2) ? 1 : 0;
    if (length == 3)
        return (low & 4) ? 3 : 2;
    return static_cast<std::uint16_t>(4 + ((low >> 3) & 3)); // five bits: 4 to 7
}

bool readV2Frequencies(const std::uint8_t* from, const std::uint8_t* end, Header& h) {
    if (from == end)
        return true; // no tables: every frequency 0
    // The four tables form one unbroken bit string in this order; a table does not start at a byte
    // boundary, so the accumulator carries over between them.
    std::uint16_t* tables[4] = {h.lFreq.data(), h.mFreq.data(), h.dFreq.data(),
                                h.literalFreq.data()};
    const int sizes[4] = {lSymbols, mSymbols, dSymbols, literalSymbols};
    std::uint32_t accum = 0;
    int bits = 0;
    for (int t = 0; t < 4; ++t) {
        for (int i = 0; i < sizes[t]; ++i) {
            // Leaves at least 25 bits while input lasts, more than the longest code of 14.
            while (from < end && bits + 8 <= 32) {
                accum |= static_cast<std::uint32_t>(*from++) << bits;
                bits += 8;
            }
            int length = 0;
            tables[t][i] = frequencyValue(accum, length);
            // The input ended inside a code: the missing bits were read as zeros, so the value
            // just stored means nothing and the whole header is refused.
            if (length > bits)
                return false;
            accum >>= length;
            bits -= length;
        }
    }
    // The code must end with the header, less than a byte left over.
    return bits < 8 && from == end;
}

// Fills h but does not judge its values; headerIsSound must follow. The reads are not checked
// here, since they rely on the header bytes being present. Only the compressed tables of the
// second version can make it fail.
bool parseHeader(const std::uint8_t* block, const BlockExtent& extent, Header& h) {
    const std::uint32_t magic = readLE32(block);
    h.rawSize = readLE32(block + 4);
    if (magic == magicV1) {
        h.literals = readLE32(block + 12);
        h.matches = readLE32(block + 16);
        h.literalPayload = readLE32(block + 20);
        h.lmdPayload = readLE32(block + 24);
        h.literalBits = static_cast<std::int32_t>(readLE32(block + 28));
        for (int i = 0; i < 4; ++i)
            h.literalState[i] = readLE16(block + 32 + 2 * i);
        h.lmdBits = static_cast<std::int32_t>(readLE32(block + 40));
        h.lState = readLE16(block + 44);
        h.mState = readLE16(block + 46);
        h.dState = readLE16(block + 48);
        // The tables are plain 16-bit values: 360 of them take 720 bytes, so they end at byte 770.
        const std::uint8_t* p = block + 50;
        for (auto* table : {h.lFreq.data(), h.mFreq.data()})
            for (int i = 0; i < lSymbols; ++i, p += 2)
                table[i] = readLE16(p);
        for (int i = 0; i < dSymbols; ++i, p += 2)
            h.dFreq[i] = readLE16(p);
        for (int i = 0; i < literalSymbols; ++i, p += 2)
            h.literalFreq[i] = readLE16(p);
        return true;
    }
    // The second version packs the same fields into three words. The low 32 bits of the third are
    // the header size, which compressedBlockExtent has already read.
    const std::uint64_t v0 = readLE64(block + 8);
    const std::uint64_t v1 = readLE64(block + 16);
    const std::uint64_t v2 = readLE64(block + 24);
    h.literals = field(v0, 0, 20);
    h.literalPayload = field(v0, 20, 20);
    h.matches = field(v0, 40, 20);
    // Stored as 0 to 7 for -7 to 0.
    h.literalBits = static_cast<std::int32_t>(field(v0, 60, 3)) - 7;
    for (int i = 0; i < 4; ++i)
        h.literalState[i] = static_cast<std::uint16_t>(field(v1, 10 * i, 10));
    h.lmdPayload = field(v1, 40, 20);
    h.lmdBits = static_cast<std::int32_t>(field(v1, 60, 3)) - 7;
    h.lState = static_cast<std::uint16_t>(field(v2, 32, 10));
    h.mState = static_cast<std::uint16_t>(field(v2, 42, 10));
    h.dState = static_cast<std::uint16_t>(field(v2, 52, 10));
    return readV2Frequencies(block + v2FixedHeaderSize, block + extent.headerSize, h);
}

// Every byte comes from a literal or from a match of at most the longest match length, and a
// block holds at most so many of each.
bool rawSizeFits(std::uint32_t rawSize, std::uint32_t literals, std::uint32_t matches) {
    // 312 + 2048 - 1 = 2359. The 64-bit type makes the product below 64 bits wide as well, so it
    // cannot wrap.
    constexpr std::uint64_t longestMatch =
        mBase[mSymbols - 1] + (1 << mExtraBits[mSymbols - 1]) - 1;
    // The counts are tested first, so the largest raw size that passes is 40000 + 10000 * 2359 =
    // 23630000 bytes.
    return literals <= literalsPerBlock && matches <= matchesPerBlock &&
           rawSize <= literals + matches * longestMatch;
}

// A larger sum would make spreadStates write past its table. A smaller one is accepted; the states
// left over keep the zero entries the tables are filled with.
template <std::size_t N>
bool frequenciesFit(const std::array<std::uint16_t, N>& freq, int states) {
    int sum = 0;
    for (auto f : freq)
        sum += f;
    return sum <= states;
}

// Checks what the decoder later uses without a test: the start states index the tables directly,
// and the bit counts and frequencies set shifts and loop bounds.
bool headerIsSound(const Header& h) {
    if (!rawSizeFits(h.rawSize, h.literals, h.matches))
        return false;
    if (h.literalBits < -7 || h.literalBits > 0 || h.lmdBits < -7 || h.lmdBits > 0)
        return false;
    for (auto s : h.literalState)
        if (s >= literalStates)
            return false;
    // The packed header gives these states 10 bits each, so values up to 1023 can arrive for
    // tables of 64 or 256 entries.
    if (h.lState >= lStates || h.mState >= mStates || h.dState >= dStates)
        return false;
    return frequenciesFit(h.lFreq, lStates) && frequenciesFit(h.mFreq, mStates) &&
           frequenciesFit(h.dFreq, dStates) && frequenciesFit(h.literalFreq, literalStates);
}

// The bit stream of FSE: written forwards, read from its end backwards. The first read takes 7
// or 8 bytes (the encoder's final partial byte is `initialBits` short of a full word); each
// refill then brings the accumulator back to 56 to 63 bits, with whole bytes. The last refills
// of a stream reach a few bytes before it (into the block header or the literals' stream) for
// bits that are never used: `start` is where reading must stop.
class BitsFromEnd {
public:
    BitsFromEnd(const std::uint8_t* start, const std::uint8_t* end)
        : start_(start)
        , p_(end) {}

    bool init(int initialBits) {
        // With initialBits of -3, eight bytes are taken and 61 bits count as valid; with 0, seven
        // bytes give 56.
        const std::size_t bytes = initialBits != 0 ? 8 : 7;
        if (static_cast<std::size_t>(p_ - start_) < bytes)
            return false;
        p_ -= bytes;
        accum_ = 0;
        for (std::size_t i = bytes; i-- > 0;)
            accum_ = accum_ << 8 | p_[i];
        bits_ = initialBits + (initialBits != 0 ? 64 : 56);
        // The range is tested first because a shift by 64 or more is undefined. The bits above the
        // valid ones must be zero, which pull and refill rely on.
        return bits_ >= 56 && bits_ < 64 && (accum_ >> bits_) == 0;
    }

    bool refill() {
        // The free room below 64 bits, rounded down to whole bytes: with 40 bits left, 63 - 40 =
        // 23 becomes 16, so two bytes bring it to 56.
        const int add = (63 - bits_) & ~7;
        const std::size_t bytes = static_cast<std::size_t>(add >> 3);
        if (bytes == 0)
            return true;
        if (static_cast<std::size_t>(p_ - start_) < bytes)
            return false;
        p_ -= bytes;
        // Eight bytes lie between p_ and the end once a refill takes any.
        std::uint64_t incoming;
        // Loads eight bytes even when fewer are wanted. In little-endian order the wanted ones, at
        // p_, are the low bytes, hence the swap on big-endian hosts.
        std::memcpy(&incoming, p_, 8);
        if constexpr (std::endian::native == std::endian::big)
            incoming = __builtin_bswap64(incoming);
        // Clears the bytes that earlier reads have already taken; left in, they would spoil the
        // bits shifted up in the accumulator.
        incoming &= (std::uint64_t{1} << add) - 1;
        accum_ = accum_ << add | incoming;
        bits_ += add;
        return true;
    }

    // At most the bits a refill guarantees (56).
    std::uint64_t pull(int n) {
        // n may be 0 and then gives 0, since no bit above bits_ is set.
        bits_ -= n;
        const std::uint64_t result = accum_ >> bits_;
        // Removes the bits just returned, so the accumulator stays zero above bits_.
        accum_ &= (std::uint64_t{1} << bits_) - 1;
        return result;
    }

private:
    const std::uint8_t* start_;
    const std::uint8_t* p_;
    std::uint64_t accum_ = 0;
    int bits_ = 0;
};

// One decoding step for a state: it yields symbol, and the next state is delta plus the value of
// the next bits bits.
struct LiteralEntry {
    std::int16_t delta;
    std::uint8_t symbol;
    std::int8_t bits;
};

// As LiteralEntry, but the extra bits of the value are read in the same pull: totalBits counts
// both, and the low valueBits of them are added to base.
struct ValueEntry {
    std::uint8_t totalBits;
    std::uint8_t valueBits;
    std::int16_t delta;
    std::int32_t base;
};

// The states of a symbol of frequency f are consecutive; the first ones read k bits, the rest
// k - 1, where k brings f up to the state count.
template <class Fill>
void spreadStates(int states, const std::uint16_t* freq, int symbols, Fill fill) {
    const int statesLeading = std::countl_zero(static_cast<std::uint32_t>(states));
    int next = 0;
    for (int s = 0; s < symbols; ++s) {
        const int f = freq[s];
        if (f == 0)
            continue;
        // For f = 3 of 64 states, k is 30 - 25 = 5 and j0 is (128 >> 5) - 3 = 1. The first state
        // reads 5 bits with delta 32 and reaches 32 to 63; the other two read 4 bits with deltas 0
        // and 16 and reach 0 to 31. So each next state is reached from exactly one of them. With f
        // equal to the state count, k is 0: each state reads nothing and stays where it is.
        const int k = std::countl_zero(static_cast<std::uint32_t>(f)) - statesLeading;
        const int j0 = ((2 * states) >> k) - f;
        for (int j = 0; j < f; ++j, ++next) {
            if (j < j0)
                fill(next, s, k, ((f + j) << k) - states);
            else
                fill(next, s, k - 1, (j - j0) << (k - 1));
        }
    }
}

using LiteralTable = std::array<LiteralEntry, literalStates>;

void fillLiteralTable(const Header& h, LiteralTable& table) {
    // States that no frequency covers read no bits, yield symbol 0 and go to state 0, so a table
    // that is not full still gives defined results.
    table.fill(LiteralEntry{0, 0, 0});
    spreadStates(literalStates, h.literalFreq.data(), literalSymbols,
                 [&](int state, int symbol, int bits, int delta) {
                     table[static_cast<std::size_t>(state)] = {static_cast<std::int16_t>(delta),
                                                               static_cast<std::uint8_t>(symbol),
                                                               static_cast<std::int8_t>(bits)};
                 });
}

template <std::size_t States, std::size_t N>
void fillValueTable(std::array<ValueEntry, States>& table, const std::uint16_t* freq,
                    const std::array<std::uint8_t, N>& extra,
                    const std::array<std::int32_t, N>& base) {
    const int states = static_cast<int>(States);
    // Uncovered states yield the value 0, read nothing and go to state 0.
    table.fill(ValueEntry{0, 0, 0, 0});
    spreadStates(
        states, freq, static_cast<int>(N), [&](int state, int symbol, int bits, int delta) {
            const auto s = static_cast<std::size_t>(symbol);
            table[static_cast<std::size_t>(state)] = {static_cast<std::uint8_t>(bits + extra[s]),
                                                      extra[s], static_cast<std::int16_t>(delta),
                                                      base[s]};
        });
}

template <std::size_t States>
inline int decodeValue(const std::array<ValueEntry, States>& table, int& state, BitsFromEnd& in) {
    // The index needs no check: the start state was tested, and delta plus the bits read stays
    // below the state count.
    const ValueEntry& e = table[static_cast<std::size_t>(state)];
    const std::uint64_t bits = in.pull(e.totalBits);
    // With base 16, two extra bits, six state bits and delta 0, a pull of 00010110 gives the state
    // 000101 = 5 and the value 16 + 2 = 18.
    state = e.delta + static_cast<int>(bits >> e.valueBits);
    return e.base + static_cast<int>(bits & ((std::uint64_t{1} << e.valueBits) - 1));
}

// Copies a match of `length` bytes from `distance` back; the caller checked both. A match that
// overlaps itself repeats the `distance` bytes before it: each copy takes everything written so
// far, a whole number of repeats, so the copies double and never overlap.
inline void copyMatch(std::uint8_t* dst, std::size_t distance, std::size_t length) {
    const std::uint8_t* from = dst - distance;
    if (distance >= length) {
        std::memcpy(dst, from, length);
        return;
    }
    for (std::size_t copied = 0; copied < length;) {
        // With distance 3 and length 10 the copies are 3, 6 and 1 bytes long. A distance of 0
        // would copy nothing and loop without end, which is why callers refuse it.
        const std::size_t n = std::min(copied + distance, length - copied);
        std::memcpy(dst + copied, from, n);
        copied += n;
    }
}

// Needs the whole header and payload at block, and room for rawSize bytes after begin + produced.
// On failure part of that room may already be written.
bool decodeLzfse(const std::uint8_t* block, const BlockExtent& extent, std::uint8_t* const begin,
                 std::size_t produced) {
    Header h;
    if (!parseHeader(block, extent, h) || !headerIsSound(h))
        return false;
    const std::uint8_t* payload = block + extent.headerSize;

    // Literals, four interleaved states, four at a time. The buffers live on the stack: their
    // pages stay mapped from block to block.
    const std::size_t literalCount = (std::size_t{h.literals} + 3) & ~std::size_t{3};
    std::array<std::uint8_t, literalsPerBlock + 4> literals;
    if (literalCount > 0) {
        LiteralTable table;
        fillLiteralTable(h, table);
        // The floor is the start of the block, not of the payload, so that the last refills may
        // reach into the header.
        BitsFromEnd in(block, payload + h.literalPayload);
        if (!in.init(h.literalBits))
            return false;
        int state[4] = {h.literalState[0], h.literalState[1], h.literalState[2], h.literalState[3]};
        // One refill serves four literals: each reads at most 10 bits, 40 together, below the 56 a
        // refill guarantees. The states take turns in a fixed order, which is the order of the
        // literals in the output.
        for (std::size_t i = 0; i < literalCount; i += 4) {
            if (!in.refill())
                return false;
            for (int j = 0; j < 4; ++j) {
                const LiteralEntry& e = table[static_cast<std::size_t>(state[j])];
                state[j] = e.delta + static_cast<int>(in.pull(e.bits));
                literals[i + static_cast<std::size_t>(j)] = e.symbol;
            }
        }
    }

    std::uint8_t* dst = begin + produced;
    std::uint8_t* const end = dst + h.rawSize;
    if (h.matches > 0) {
        std::array<ValueEntry, lStates> lTable;
        std::array<ValueEntry, mStates> mTable;
        std::array<ValueEntry, dStates> dTable;
        fillValueTable(lTable, h.lFreq.data(), lExtraBits, lBase);
        fillValueTable(mTable, h.mFreq.data(), mExtraBits, mBase);
        fillValueTable(dTable, h.dFreq.data(), dExtraBits, dBase);
        const std::uint8_t* lmd = payload + h.literalPayload;
        // This stream starts right after the literals' payload and is read back from its own end.
        BitsFromEnd in(block, lmd + h.lmdPayload);
        if (!in.init(h.lmdBits))
            return false;
        int l = h.lState;
        int m = h.mState;
        int d = h.dState;
        // Starts at 0 in every block, so a first match that asks to repeat the previous distance
        // is refused below.
        std::size_t distance = 0;
        std::size_t literal = 0;
        for (std::uint32_t i = 0; i < h.matches; ++i) {
            // One refill covers all three values: at most 14 bits for the literal length, 17 for
            // the match length and 23 for the distance, 54 together. They must be decoded in this
            // order, because they share one bit stream.
            if (!in.refill())
                return false;
            const auto literalLength = static_cast<std::size_t>(decodeValue(lTable, l, in));
            const auto matchLength = static_cast<std::size_t>(decodeValue(mTable, m, in));
            const auto newDistance = static_cast<std::size_t>(decodeValue(dTable, d, in));
            if (newDistance != 0)
                distance = newDistance; // 0 repeats the previous distance
            // Both limits are written as what is left, which cannot go below zero here, so no sum
            // can overflow. The test comes before the copy because the lengths are free to exceed
            // the sizes in the header.
            if (literalLength > literalCount - literal ||
                literalLength > static_cast<std::size_t>(end - dst))
                return false;
            std::memcpy(dst, literals.data() + literal, literalLength);
            dst += literalLength;
            literal += literalLength;
            if (matchLength > 0) {
                // The distance is measured against begin, not against the start of this block, so
                // a match may use the output of earlier blocks.
                if (matchLength > static_cast<std::size_t>(end - dst) || distance == 0 ||
                    distance > static_cast<std::size_t>(dst - begin))
                    return false;
                copyMatch(dst, distance, matchLength);
                dst += matchLength;
            }
        }
    }
    // The block must fill its raw size exactly. Literals reach the output only through the match
    // loop, so a block without matches passes only with a raw size of 0.
    return dst == end;
}

// LZVN opcodes: each carries up to a few literals and a match (distance and length), or only
// literals, or only a match at the previous distance.
bool decodeLzvn(const std::uint8_t* payload, std::size_t size, std::uint32_t rawSize,
                std::uint8_t* const begin, std::size_t produced) {
    std::uint8_t* dst = begin + produced;
    std::uint8_t* const end = dst + rawSize;
    std::size_t pos = 0;
    std::size_t distance = 0;
    // Stops as soon as the raw size is reached, so an end opcode and anything after it in the
    // payload are not read.
    while (dst < end) {
        if (pos >= size)
            return false;
        const std::uint8_t op = payload[pos];
        std::size_t literals = 0;
        std::size_t match = 0;
        std::size_t opLength = 1;
        bool newDistance = false;
        std::size_t d = 0;
        // Sees pos by reference: before the opcode is skipped it counts from the opcode itself,
        // afterwards from its literals. pos does not pass size, so the subtraction cannot wrap.
        auto need = [&](std::size_t n) { return size - pos >= n; };
        if (op >= 0xf0) { // match at the previous distance
            if (op == 0xf0) {
                if (!need(2))
                    return false;
                // The long form gives 16 to 271 bytes; the short form below gives 1 to 15. The
                // long literal form further down works the same way.
                match = std::size_t{payload[pos + 1]} + 16;
                opLength = 2;
            } else {
                match = op & 0xf;
            }
        } else if (op >= 0xe0) { // literals only
            if (op == 0xe0) {
                if (!need(2))
                    return false;
                literals = std::size_t{payload[pos + 1]} + 16;
                opLength = 2;
            } else {
                literals = op & 0xf;
            }
        } else if ((op >= 0x70 && op < 0x80) || (op >= 0xd0 && op < 0xe0)) {
            return false;                     // undefined
        } else if (op >= 0xa0 && op < 0xc0) { // medium distance
            if (!need(3))
                return false;
            // The match length is split between the opcode and the low two bits of w. Opcode 0xa9
            // followed by 0x06 0x01 gives w = 262, one literal, a match of (4 | 2) + 3 = 9 and a
            // distance of 262 >> 2 = 65.
            const std::size_t w = payload[pos + 1] | std::size_t{payload[pos + 2]} << 8;
            literals = (op >> 3) & 3;
            match = (((op & 7u) << 2) | (w & 3)) + 3;
            d = w >> 2;
            newDistance = true;
            opLength = 3;
        } else {
            // The remaining opcodes share one layout: the top two bits are 0 to 3 literals, the
            // next three a match of 3 to 10, and the low three say how the distance is given.
            literals = op >> 6;
            match = ((op >> 3) & 7u) + 3;
            switch (op & 7) {
            case 7: // large distance
                if (!need(3))
                    return false;
                d = payload[pos + 1] | std::size_t{payload[pos + 2]} << 8;
                newDistance = true;
                opLength = 3;
                break;
            case 6:
                // The loop only runs while output is missing, so an end marker met here means that
                // the block is too short.
                if (op == 0x06) { // end of stream: the block must be complete
                    return false;
                }
                if (op == 0x0e || op == 0x16) { // no operation
                    pos += 1;
                    // Writes nothing, but pos has moved on, so a run of these still ends at the
                    // payload's size.
                    continue;
                }
                if (op < 0x40)
                    return false; // undefined
                break;            // previous distance
            default:              // small distance
                if (!need(2))
                    return false;
                // Opcode 0x4a followed by 0x10 gives one literal, a match of 4 and the distance 2
                // * 256 + 16 = 528.
                d = std::size_t{op & 7u} << 8 | payload[pos + 1];
                newDistance = true;
                opLength = 2;
                break;
            }
        }
        // Must come before the literals, which start right after the opcode's own bytes.
        pos += opLength;
        if (literals > 0) {
            if (!need(literals) || literals > static_cast<std::size_t>(end - dst))
                return false;
            // Literals go out before the match of the same opcode, so the match may copy from
            // them.
            std::memcpy(dst, payload + pos, literals);
            dst += literals;
            pos += literals;
        }
        // Opcodes without a distance leave the last one in force, also across opcodes that hold
        // only literals.
        if (newDistance)
            distance = d;
        if (match > 0) {
            // Also catches a distance of 0 written in the opcode itself, and a repeat before any
            // distance was given.
            if (match > static_cast<std::size_t>(end - dst) || distance == 0 ||
                distance > static_cast<std::size_t>(dst - begin))
                return false;
            copyMatch(dst, distance, match);
            dst += match;
        }
    }
    return true;
}

} // namespace

// False stands for a header that is still too short as well as for a bad one, so a caller has to
// know that enough bytes were there before it calls the block damaged. extent may be partly
// trusted input already written when false is returned; use it only after true.
bool compressedBlockExtent(const std::uint8_t* block, std::size_t available, BlockExtent& extent) {
    if (available < 4)
        return false;
    const std::uint32_t magic = readLE32(block);
    if (magic == magicLzvn) {
        if (available < 12)
            return false;
        extent = {12, readLE32(block + 8), readLE32(block + 4)};
        // The most an opcode yields per byte: 271 match bytes from two.
        return extent.payloadSize > 0 && extent.rawSize <= 136 * std::uint64_t{extent.payloadSize};
    }
    if (magic == magicV1) {
        if (available < v1HeaderSize)
            return false;
        const std::uint64_t literal = readLE32(block + 20);
        const std::uint64_t lmd = readLE32(block + 24);
        // Added in 64 bits, so two large sizes cannot wrap round to match the stated total.
        if (literal + lmd != readLE32(block + 8))
            return false;
        extent = {v1HeaderSize, static_cast<std::size_t>(literal + lmd), readLE32(block + 4)};
        return rawSizeFits(extent.rawSize, readLE32(block + 12), readLE32(block + 16));
    }
    if (magic == magicV2) {
        // Only the fixed part is needed here. The frequency tables behind it count towards
        // headerSize and must be present by the time the block is decoded.
        if (available < v2FixedHeaderSize)
            return false;
        const std::size_t headerSize = field(readLE64(block + 24), 0, 32);
        // The lower bound keeps the start of the tables from lying past their end. The upper one
        // allows 2 bytes for each of the 360 frequencies, enough since a code has at most 14 bits.
        if (headerSize < v2FixedHeaderSize ||
            headerSize > v2FixedHeaderSize + 2 * (lSymbols + mSymbols + dSymbols + literalSymbols))
            return false;
        const std::size_t literal = field(readLE64(block + 8), 20, 20);
        const std::size_t lmd = field(readLE64(block + 16), 40, 20);
        extent = {headerSize, literal + lmd, readLE32(block + 4)};
        return rawSizeFits(extent.rawSize, field(readLE64(block + 8), 0, 20),
                           field(readLE64(block + 8), 40, 20));
    }
    return false;
}

// extent must come from a successful compressedBlockExtent call on this same block, with
// headerSize + payloadSize bytes present. out must hold the produced bytes that matches may refer
// to and have room for rawSize more; neither is checked here.
bool decodeCompressedBlock(const std::uint8_t* block, const BlockExtent& extent, std::uint8_t* out,
                           std::size_t produced) {
    if (readLE32(block) == magicLzvn)
        return decodeLzvn(block + extent.headerSize, extent.payloadSize, extent.rawSize, out,
                          produced);
    return decodeLzfse(block, extent, out, produced);
}

} // namespace plat::lzfse
