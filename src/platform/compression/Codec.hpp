#pragma once
// The inside of a compression stream: one codec object per stream, behind the state pointer.

#include "platform/compression/Compression.hpp"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

namespace plat::compression_detail {

class Codec {
public:
    virtual ~Codec() = default;
    virtual compression_status process(compression_stream& stream, bool finalize) = 0;

    void setLimit(std::uint64_t bytes) { limit_ = bytes; }
    bool limitExceeded() const { return limitExceeded_; }

protected:
    // Counts `bytes` more of output against the limit; false (and the limit marked as exceeded)
    // when they do not fit.
    bool claim(std::uint64_t bytes) {
        if (bytes > limit_ - produced_) {
            limitExceeded_ = true;
            return false;
        }
        produced_ += bytes;
        return true;
    }
    std::uint64_t remaining() const { return limit_ - produced_; }

private:
    std::uint64_t limit_ = std::numeric_limits<std::uint64_t>::max();
    std::uint64_t produced_ = 0;
    bool limitExceeded_ = false;
};

// Decoded bytes kept for matches that reach back (the history) followed by bytes not yet handed
// to the caller.
class OutputWindow {
public:
    explicit OutputWindow(std::size_t history)
        : history_(history) {}

    std::vector<std::uint8_t>& bytes() { return bytes_; }
    // Hands pending bytes to the stream's destination; true when none are left.
    bool drain(compression_stream& stream);

private:
    std::size_t history_;
    std::vector<std::uint8_t> bytes_;
    std::size_t pending_ = 0; // index of the first byte not yet handed out
};

// Input a block needs whole: taken straight from the stream when it holds the block, otherwise
// gathered across calls.
class BlockInput {
public:
    // The first `need` bytes of the block, or nullptr when the stream has not given them yet
    // (what it gave is kept).
    const std::uint8_t* peek(compression_stream& stream, std::size_t need);
    // The block of `size` bytes (all peeked) is done.
    void consume(compression_stream& stream, std::size_t size);

private:
    std::vector<std::uint8_t> gathered_;
};

std::unique_ptr<Codec> makeZlib(bool encode);
std::unique_ptr<Codec> makeLzma(bool encode);
std::unique_ptr<Codec> makeLz4(bool encode);
std::unique_ptr<Codec> makeLzfse(bool encode);

inline std::uint32_t readLE32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

inline void appendLE32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

} // namespace plat::compression_detail
