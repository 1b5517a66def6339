#pragma once
// Bytes written by hand as hexadecimal text, and byte buffers of byte-swapped integers.

#include "platform/runtime/Data.hpp"

#include <cstdint>
#include <span>
#include <string_view>

namespace tz {

// Spaces, underscores and "0x" may group the digits freely ("0xDE_AD 0xBE_EF"). The text is
// program text: one that is not hexadecimal stops the program. Outside text goes through
// dataFromHexString instead, which gives nothing on failure.
class HexStringLiteral {
public:
    explicit HexStringLiteral(std::string_view text);

    const plat::Data& data() const { return data_; }
    // For holders of a 256-bit value: the bytes must be exactly 32.
    const plat::Data& data32() const;

    friend bool operator==(const HexStringLiteral&, const HexStringLiteral&) = default;

private:
    plat::Data data_;
};

// Every element with its bytes reversed, then in native order: big-endian on little-endian
// machines.
plat::Data from_byteSwapped(std::span<const std::uint64_t> values);
plat::Data from_byteSwapped(std::span<const std::uint32_t> values);

} // namespace tz
