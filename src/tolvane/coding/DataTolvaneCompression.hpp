#pragma once
// Byte buffers through the platform's compression streams in one call, and named JSON documents
// found in a list of folders, plain ("name.json") or LZFSE-compressed ("name.jzip").
//
// - Decoding never passes partial output off as success: damaged or truncated input (a step
//   that consumes and produces nothing), and any status but the stream's end, give nothing.
// - Output is capped at maximumUncompressedSize; a stream that would give more gives nothing,
//   with an error line in the log. The streams check the sizes block headers claim against the
//   cap before they allocate.
// - The loader takes, folder by folder, the "json" file before the "jzip" one, and stops at the
//   first that exists: a file it cannot read or decompress gives nothing, with an error line
//   naming it, and later folders are not searched.

#include "tolvane/system/Pascription.hpp"

#include "platform/foundation/URL.hpp"
#include "platform/runtime/Data.hpp"

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace tz {

// The algorithm numbers of the platform's compression library.
enum class Compression { lz4 = 0x100, zlib = 0x205, lzma = 0x306, lzfse = 0x801 };

inline constexpr std::uint64_t maximumUncompressedSize = 256ull * 1024 * 1024;

// The decoded bytes, or nothing (also for an empty buffer).
std::optional<plat::Data> uncompressed(const plat::Data& data, Compression algorithm);

std::optional<plat::Data> jsonData(std::string_view from, const std::vector<plat::URL>& in);
// Each symbolic folder resolved below its base (nothing is created), then as above.
std::optional<plat::Data> jsonData(std::string_view from, const std::vector<Pascription>& in);

namespace compression_detail {

enum class Operation { encode = 0, decode = 1 };

// The one coder behind the public calls: a complete encode or decode through a 4,096-byte
// buffer, output capped at `limit`.
std::optional<plat::Data> data(const plat::Data& input, Compression algorithm, Operation operation,
                               std::uint64_t limit = maximumUncompressedSize);

} // namespace compression_detail

} // namespace tz
