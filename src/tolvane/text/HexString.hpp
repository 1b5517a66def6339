#pragma once
// Hexadecimal text of raw bytes: two digits per byte, optionally grouped into blocks and cut
// off after a limit.

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace tz {

// Each byte as "%02x" ("%02X" when uppercased); a space before every byte whose index is a
// positive multiple of blockSize (a block size below 1 counts as none); with a limit, at most
// that many bytes and then "..." when more remain. A limit below 1 stops the program.
std::string makeHexString(std::span<const std::uint8_t> bytes,
                          std::optional<std::int64_t> blockSize = std::nullopt,
                          std::optional<std::int64_t> limit = std::nullopt,
                          bool uppercased = false);

// The length bytes at pointer, two digits each, grouped by blockSize like the buffer form.
// A negative length stops the program.
std::string makeHexStringLength(const void* pointer, std::int64_t length,
                                std::optional<std::int64_t> blockSize = std::nullopt,
                                bool uppercased = false);

} // namespace tz
