// LZFSE streams: blocks decoded whole into a window that keeps the output matches may reach.

#include "platform/compression/Codec.hpp"
#include "platform/compression/Lzfse.hpp"

#include <algorithm>

namespace plat::compression_detail {
namespace {

constexpr std::size_t window = 256 * 1024;
static_assert(window >= lzfse::maximumDistance);
constexpr std::size_t slice = 1024 * 1024;

class LzfseDecoder final : public Codec {
public:
    compression_status process(compression_stream& stream, bool) override {
        for (;;) {
            if (!out_.drain(stream))
                return COMPRESSION_STATUS_OK;
            if (ended_)
                return COMPRESSION_STATUS_END;
            if (rawLeft_ > 0) {
                if (stream.src_size == 0)
                    return COMPRESSION_STATUS_OK;
                const std::size_t n = std::min({rawLeft_, stream.src_size, slice});
                out_.bytes().insert(out_.bytes().end(), stream.src_ptr, stream.src_ptr + n);
                stream.src_ptr += n;
                stream.src_size -= n;
                rawLeft_ -= n;
                continue;
            }
            const std::uint8_t* block = in_.peek(stream, 4);
            if (!block)
                return COMPRESSION_STATUS_OK;
            const std::uint32_t magic = readLE32(block);
            if (magic == lzfse::magicEnd) {
                in_.consume(stream, 4);
                ended_ = true;
                continue;
            }
            if (magic == lzfse::magicRaw) {
                if (!(block = in_.peek(stream, 8)))
                    return COMPRESSION_STATUS_OK;
                const std::uint32_t size = readLE32(block + 4);
                if (!claim(size))
                    return COMPRESSION_STATUS_ERROR;
                in_.consume(stream, 8);
                rawLeft_ = size;
                continue;
            }
            const std::size_t headerSize = magic == lzfse::magicLzvn ? 12
                                           : magic == lzfse::magicV1 ? lzfse::v1HeaderSize
                                           : magic == lzfse::magicV2 ? lzfse::v2FixedHeaderSize
                                                                     : 0;
            if (headerSize == 0)
                return COMPRESSION_STATUS_ERROR;
            if (!(block = in_.peek(stream, headerSize)))
                return COMPRESSION_STATUS_OK;
            lzfse::BlockExtent extent;
            if (!lzfse::compressedBlockExtent(block, headerSize, extent))
                return COMPRESSION_STATUS_ERROR;
            if (!claimed_) {
                if (!claim(extent.rawSize))
                    return COMPRESSION_STATUS_ERROR;
                claimed_ = true;
            }
            const std::size_t total = extent.headerSize + extent.payloadSize;
            if (!(block = in_.peek(stream, total)))
                return COMPRESSION_STATUS_OK;
            if (!lzfse::decodeCompressedBlock(block, extent, out_.bytes()))
                return COMPRESSION_STATUS_ERROR;
            in_.consume(stream, total);
            claimed_ = false;
        }
    }

private:
    OutputWindow out_{window};
    BlockInput in_;
    std::size_t rawLeft_ = 0;
    bool claimed_ = false; // the awaited block's output is counted
    bool ended_ = false;
};

// Stored blocks: every decoder reads them.
class LzfseEncoder final : public Codec {
public:
    compression_status process(compression_stream& stream, bool finalize) override {
        for (;;) {
            if (!out_.drain(stream))
                return COMPRESSION_STATUS_OK;
            if (ended_)
                return COMPRESSION_STATUS_END;
            auto& bytes = out_.bytes();
            if (stream.src_size == 0) {
                if (!finalize)
                    return COMPRESSION_STATUS_OK;
                appendLE32(bytes, lzfse::magicEnd);
                ended_ = true;
                continue;
            }
            const std::size_t n = std::min(stream.src_size, slice);
            appendLE32(bytes, lzfse::magicRaw);
            appendLE32(bytes, static_cast<std::uint32_t>(n));
            bytes.insert(bytes.end(), stream.src_ptr, stream.src_ptr + n);
            stream.src_ptr += n;
            stream.src_size -= n;
        }
    }

private:
    OutputWindow out_{0};
    bool ended_ = false;
};

} // namespace

std::unique_ptr<Codec> makeLzfse(bool encode) {
    if (encode)
        return std::make_unique<LzfseEncoder>();
    return std::make_unique<LzfseDecoder>();
}

} // namespace plat::compression_detail
