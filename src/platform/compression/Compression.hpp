#pragma once
// Streaming compression with the platform's stream formats:
// - COMPRESSION_ZLIB: raw DEFLATE (RFC 1951), no zlib header or checksum.
// - COMPRESSION_LZMA: the .xz container (one stream); decoding needs at most
//   compressionLzmaMemoryLimit bytes of working memory, a stream that asks for more fails.
// - COMPRESSION_LZ4: blocks "bv41" + decoded size + encoded size (32-bit little-endian) + an LZ4
//   block, "bv4-" + size + raw bytes, ending "bv4$"; a block's matches may reach into the 64 KiB
//   of output before it. The encoder writes independent blocks of at most 64 KiB.
// - COMPRESSION_LZFSE: blocks "bvx2", "bvx1" (LZFSE), "bvxn" (LZVN), "bvx-" (raw), ending
//   "bvx$". The encoder writes "bvx-" blocks only: a valid stream for every decoder, stored, not
//   smaller.
//
// The calls work as the platform's: compression_stream_process consumes from src_ptr/src_size
// and writes to dst_ptr/dst_size, advancing them; it returns OK when it stopped for lack of
// output space or of input, END when the stream is complete (after the end marker; bytes after it
// are left unread) and ERROR for damaged input. A decoder that has all its input but no end
// marker returns OK without consuming or producing anything: callers must detect that no
// progress was made. COMPRESSION_STREAM_FINALIZE tells an encoder that no input follows.
//
// Our addition: compression_stream_set_output_limit bounds what a stream may produce. A stream
// that would write more, or a block header that claims more, fails with ERROR, and
// compression_stream_output_limit_exceeded then says so. Sizes from block headers are checked
// against that limit before anything is allocated; memory grows only with the input actually
// given and the output actually produced.

#include <cstddef>
#include <cstdint>

namespace plat {

enum compression_algorithm {
    COMPRESSION_LZ4 = 0x100,
    COMPRESSION_ZLIB = 0x205,
    COMPRESSION_LZMA = 0x306,
    COMPRESSION_LZFSE = 0x801,
};

enum compression_stream_operation {
    COMPRESSION_STREAM_ENCODE = 0,
    COMPRESSION_STREAM_DECODE = 1,
};

enum compression_status {
    COMPRESSION_STATUS_OK = 0,
    COMPRESSION_STATUS_ERROR = -1,
    COMPRESSION_STATUS_END = 1,
};

enum compression_stream_flags {
    COMPRESSION_STREAM_FINALIZE = 0x0001,
};

inline constexpr std::uint64_t compressionLzmaMemoryLimit = 128ull * 1024 * 1024;

struct compression_stream {
    std::uint8_t* dst_ptr = nullptr;
    std::size_t dst_size = 0;
    const std::uint8_t* src_ptr = nullptr;
    std::size_t src_size = 0;
    void* state = nullptr;
};

// ERROR for an unknown algorithm or operation.
compression_status compression_stream_init(compression_stream* stream,
                                           compression_stream_operation operation,
                                           compression_algorithm algorithm);
compression_status compression_stream_process(compression_stream* stream, int flags);
compression_status compression_stream_destroy(compression_stream* stream);

void compression_stream_set_output_limit(compression_stream* stream, std::uint64_t bytes);
bool compression_stream_output_limit_exceeded(const compression_stream* stream);

} // namespace plat
