// The .xz container through liblzma.

#include "platform/compression/Codec.hpp"

#include <lzma.h>

namespace plat::compression_detail {
namespace {

// Runs one liblzma stream behind the Codec interface, in the direction fixed at construction;
// makeLzma hands the codec out only if liblzma accepted the setup. Each process() call lends the
// caller's buffers to z_, runs lzma_code once and moves the caller's pointers and sizes by what
// was used. Once the stream has ended, later calls report the end without touching the buffers.
class LzmaCodec final : public Codec {
public:
    explicit LzmaCodec(bool encode)
        : encode_(encode) {
        const lzma_ret started = encode
                                     ? lzma_easy_encoder(&z_, LZMA_PRESET_DEFAULT, LZMA_CHECK_CRC64)
                                     : lzma_stream_decoder(&z_, compressionLzmaMemoryLimit, 0);
        ok_ = started == LZMA_OK;
    }
    // Also valid after a failed start, because z_ begins as LZMA_STREAM_INIT.
    ~LzmaCodec() override { lzma_end(&z_); }
    bool ok() const { return ok_; }

    compression_status process(compression_stream& stream, bool finalize) override {
        if (ended_)
            return COMPRESSION_STATUS_END;
        z_.next_in = stream.src_ptr;
        z_.avail_in = stream.src_size;
        z_.next_out = stream.dst_ptr;
        z_.avail_out = stream.dst_size;
        // Decoding ignores finalize. After a first LZMA_FINISH, liblzma expects the same action
        // and no added input until the stream ends, so a caller that ran out of room comes back
        // with finalize still set.
        const lzma_ret result = lzma_code(&z_, encode_ && finalize ? LZMA_FINISH : LZMA_RUN);
        const std::size_t consumed = stream.src_size - z_.avail_in;
        const std::size_t written = stream.dst_size - z_.avail_out;
        stream.src_ptr += consumed;
        stream.src_size -= consumed;
        stream.dst_ptr += written;
        stream.dst_size -= written;
        if (!claim(written))
            return COMPRESSION_STATUS_ERROR;
        if (result == LZMA_STREAM_END) {
            ended_ = true;
            return COMPRESSION_STATUS_END;
        }
        // LZMA_BUF_ERROR: no progress was possible, which the caller sees by itself.
        if (result == LZMA_OK || result == LZMA_BUF_ERROR)
            return COMPRESSION_STATUS_OK;
        return COMPRESSION_STATUS_ERROR;
    }

private:
    bool encode_;
    bool ok_ = false;
    bool ended_ = false;
    lzma_stream z_ = LZMA_STREAM_INIT;
};

} // namespace

std::unique_ptr<Codec> makeLzma(bool encode) {
    auto codec = std::make_unique<LzmaCodec>(encode);
    if (!codec->ok())
        return nullptr;
    return codec;
}

} // namespace plat::compression_detail
