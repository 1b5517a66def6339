#pragma once
// The blocks of an LZFSE stream, decoded into the output that precedes them (matches reach back
// into earlier blocks, never before the first byte of the stream's output).
//
// Block layouts, all numbers little-endian:
//   "bvx$"                                    end of stream
//   "bvx-" u32 raw size, raw bytes            stored
//   "bvxn" u32 raw size, u32 payload size     LZVN opcodes
//   "bvx1" 772-byte header with the FSE frequency tables as u16 arrays, payload
//   "bvx2" u32 raw size, three u64 of packed fields, the frequency tables in a variable-length
//          code, payload (the header's own size is one of the packed fields)
// The payload of an LZFSE block is the literals' FSE bit stream followed by the bit stream of
// the (literal length, match length, distance) triples; both are read from their end.

#include <cstddef>
#include <cstdint>

namespace plat::lzfse {

inline constexpr std::uint32_t magicEnd = 0x24787662;  // "bvx$"
inline constexpr std::uint32_t magicRaw = 0x2d787662;  // "bvx-"
inline constexpr std::uint32_t magicV1 = 0x31787662;   // "bvx1"
inline constexpr std::uint32_t magicV2 = 0x32787662;   // "bvx2"
inline constexpr std::uint32_t magicLzvn = 0x6e787662; // "bvxn"

inline constexpr std::size_t v1HeaderSize = 772;
inline constexpr std::size_t v2FixedHeaderSize = 32;
// The farthest any distance the format can write reaches back.
inline constexpr std::size_t maximumDistance = 262139;

// What a compressed block header says about its extent and output.
struct BlockExtent {
    std::size_t headerSize = 0;
    std::size_t payloadSize = 0;
    std::uint32_t rawSize = 0;
};

// The extent of a "bvx1", "bvx2" or "bvxn" block from its first bytes: `available` must be at
// least 12 for "bvxn", v2FixedHeaderSize for "bvx2", v1HeaderSize for "bvx1". False for a header
// that cannot be valid.
bool compressedBlockExtent(const std::uint8_t* block, std::size_t available, BlockExtent& extent);

// Decodes one whole compressed block (header and payload, as measured above) into
// out[produced ..< produced + rawSize], which must be writable; matches reach back to out[0].
// False for damaged data (then that range holds part of the block).
bool decodeCompressedBlock(const std::uint8_t* block, const BlockExtent& extent, std::uint8_t* out,
                           std::size_t produced);

} // namespace plat::lzfse
