// LZ4 blocks in the platform's framing: "bv41" + decoded size + encoded size + LZ4 block,
// "bv4-" + size + raw bytes, "bv4$" at the end.

#include "platform/compression/Codec.hpp"

#include <algorithm>
#include <climits>
#include <optional>

#include <lz4.h>

namespace plat::compression_detail {
namespace {

// The letters as readLE32 delivers them: the first one, b (0x62), is the lowest byte.
constexpr std::uint32_t magicCompressed = 0x31347662; // "bv41"
constexpr std::uint32_t magicRaw = 0x2d347662;        // "bv4-"
constexpr std::uint32_t magicEnd = 0x24347662;        // "bv4$"
constexpr std::size_t window = 64 * 1024;
constexpr std::size_t rawSlice = 64 * 1024;

// Each pass of the loop drains the window first and then handles one header, one block or one
// slice of raw bytes. Where it stops for lack of input or room, the members hold all that the next
// call needs to go on from there.
class Lz4Decoder final : public Codec {
public:
    compression_status process(compression_stream& stream, bool) override {
        for (;;) {
            if (!out_.drain(stream))
                return COMPRESSION_STATUS_OK;
            // Tested after the drain, so END is reported only once the last decoded byte has been
            // handed out. Later calls end here as well and leave the following input unread.
            if (ended_)
                return COMPRESSION_STATUS_END;
            if (rawLeft_ > 0) {
                if (stream.src_size == 0)
                    return COMPRESSION_STATUS_OK;
                // The slice bounds how far the window grows before the next drain, however large
                // the raw block is.
                const std::size_t n = std::min({rawLeft_, stream.src_size, rawSlice});
                out_.bytes().insert(out_.bytes().end(), stream.src_ptr, stream.src_ptr + n);
                stream.src_ptr += n;
                stream.src_size -= n;
                rawLeft_ -= n;
                continue;
            }
            // Asks for the magic alone first: the end marker has just these 4 bytes, and asking
            // for 8 or 12 would wait for input that may not come.
            const std::uint8_t* header = in_.peek(stream, 4);
            if (!header)
                return COMPRESSION_STATUS_OK;
            const std::uint32_t magic = readLE32(header);
            if (magic == magicEnd) {
                in_.consume(stream, 4);
                ended_ = true;
            } else if (magic == magicRaw) {
                if (!(header = in_.peek(stream, 8)))
                    return COMPRESSION_STATUS_OK;
                const std::uint32_t size = readLE32(header + 4);
                // The whole raw size is claimed once, with the header. The early return above
                // comes before the claim, so waiting for the header does not count it twice.
                if (!claim(size))
                    return COMPRESSION_STATUS_ERROR;
                in_.consume(stream, 8);
                rawLeft_ = size;
            } else if (magic == magicCompressed) {
                if (!(header = in_.peek(stream, 12)))
                    return COMPRESSION_STATUS_OK;
                const std::uint32_t decoded = readLE32(header + 4);
                const std::uint32_t encoded = readLE32(header + 8);
                // The same header is read again in each call until the block is whole. A set
                // block_ says that it was already checked and claimed; claiming again would count
                // its output twice. An encoded size of 10 allows at most 255 * 10 + 64 = 2614
                // decoded bytes.
                if (!block_) {
                    // An LZ4 block expands at most 255 times (a run of length bytes of 255).
                    if (encoded == 0 || encoded > INT_MAX || decoded > INT_MAX ||
                        decoded > 255ull * encoded + 64)
                        return COMPRESSION_STATUS_ERROR;
                    if (!claim(decoded))
                        return COMPRESSION_STATUS_ERROR;
                    block_ = decoded;
                }
                // This peek may move the gathered bytes, so header must not be used after it; both
                // sizes were copied out before.
                const std::uint8_t* whole = in_.peek(stream, 12 + std::size_t{encoded});
                if (!whole)
                    return COMPRESSION_STATUS_OK;
                auto& bytes = out_.bytes();
                const std::size_t before = bytes.size();
                // Bytes already handed out stay in the window as history, and up to 64 KiB of them
                // serve as the dictionary for matches that reach before this block.
                const std::size_t dictionary = std::min(before, window);
                // The resize can move the buffer, so the output and dictionary pointers are taken
                // from it only afterwards.
                bytes.resize(before + decoded);
                const int made = LZ4_decompress_safe_usingDict(
                    reinterpret_cast<const char*>(whole + 12),
                    reinterpret_cast<char*>(bytes.data() + before), static_cast<int>(encoded),
                    static_cast<int>(decoded),
                    reinterpret_cast<const char*>(bytes.data() + before - dictionary),
                    static_cast<int>(dictionary));
                // A block that decodes to fewer bytes than its header says is damage too; the rest
                // of the resized space would hold zeros that were not in the stream.
                if (made < 0 || static_cast<std::uint32_t>(made) != decoded)
                    return COMPRESSION_STATUS_ERROR;
                // Only now, since whole points into the input that this gives up.
                in_.consume(stream, 12 + std::size_t{encoded});
                block_.reset();
            } else {
                return COMPRESSION_STATUS_ERROR;
            }
        }
    }

private:
    OutputWindow out_{window};
    BlockInput in_;
    // Bytes of the current raw block still to come, already counted against the limit.
    std::size_t rawLeft_ = 0;
    std::optional<std::uint32_t> block_; // the decoded size of a block whose bytes are awaited
    bool ended_ = false;
};

// Turns whatever input a call brings into blocks of up to 64 KiB. Input is not gathered across
// calls, so many small calls make many small blocks.
class Lz4Encoder final : public Codec {
public:
    compression_status process(compression_stream& stream, bool finalize) override {
        for (;;) {
            if (!out_.drain(stream))
                return COMPRESSION_STATUS_OK;
            if (ended_)
                return COMPRESSION_STATUS_END;
            auto& bytes = out_.bytes();
            // Without finalize, empty input only means that more may come. With it, the end marker
            // is appended once, and the loop goes back to drain it before END is returned.
            if (stream.src_size == 0) {
                if (!finalize)
                    return COMPRESSION_STATUS_OK;
                appendLE32(bytes, magicEnd);
                ended_ = true;
                continue;
            }
            // From 1 to 65536 here, so the casts to int below lose nothing.
            const std::size_t n = std::min(stream.src_size, rawSlice);
            std::vector<char> packed(
                static_cast<std::size_t>(LZ4_compressBound(static_cast<int>(n))));
            const int size =
                LZ4_compress_default(reinterpret_cast<const char*>(stream.src_ptr), packed.data(),
                                     static_cast<int>(n), static_cast<int>(packed.size()));
            // A size of 0 means LZ4 could not pack the slice, and one not below n saves nothing;
            // both are stored raw.
            if (size > 0 && static_cast<std::size_t>(size) < n) {
                appendLE32(bytes, magicCompressed);
                appendLE32(bytes, static_cast<std::uint32_t>(n));
                appendLE32(bytes, static_cast<std::uint32_t>(size));
                bytes.insert(bytes.end(), packed.begin(), packed.begin() + size);
            } else {
                appendLE32(bytes, magicRaw);
                appendLE32(bytes, static_cast<std::uint32_t>(n));
                bytes.insert(bytes.end(), stream.src_ptr, stream.src_ptr + n);
            }
            stream.src_ptr += n;
            stream.src_size -= n;
        }
    }

private:
    // No block refers to earlier output, so no history is kept and the buffer empties after each
    // full drain.
    OutputWindow out_{0};
    bool ended_ = false;
};

} // namespace

std::unique_ptr<Codec> makeLz4(bool encode) {
    if (encode)
        return std::make_unique<Lz4Encoder>();
    return std::make_unique<Lz4Decoder>();
}

} // namespace plat::compression_detail
