// Raw DEFLATE through zlib (window bits -15: no header, no checksum).

#include "platform/compression/Codec.hpp"

#include <algorithm>
#include <climits>

#include <zlib.h>

namespace plat::compression_detail {
namespace {

// Runs one zlib stream behind the Codec interface, compressing or decompressing as fixed at
// construction; makeZlib hands the codec out only if zlib accepted the setup. Each process() call
// feeds the caller's buffers to zlib slice by slice, moving the caller's pointers and sizes after
// each step, until input or room runs out, the stream ends or an error occurs. After the end,
// further calls just report it.
class ZlibCodec final : public Codec {
public:
    explicit ZlibCodec(bool encode)
        : encode_(encode) {
        ok_ = (encode ? deflateInit2(&z_, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -15, 8,
                                     Z_DEFAULT_STRATEGY)
                      : inflateInit2(&z_, -15)) == Z_OK;
    }
    // The end call has to match the init call, and there is nothing to release when init failed.
    ~ZlibCodec() override {
        if (ok_)
            encode_ ? deflateEnd(&z_) : inflateEnd(&z_);
    }
    bool ok() const { return ok_; }

    compression_status process(compression_stream& stream, bool finalize) override {
        if (ended_)
            return COMPRESSION_STATUS_END;
        for (;;) {
            // zlib counts in 32 bits: larger buffers go in slices.
            const auto in = static_cast<uInt>(std::min<std::size_t>(stream.src_size, UINT_MAX));
            const auto out = static_cast<uInt>(std::min<std::size_t>(stream.dst_size, UINT_MAX));
            z_.next_in = const_cast<Bytef*>(stream.src_ptr);
            z_.avail_in = in;
            z_.next_out = stream.dst_ptr;
            z_.avail_out = out;
            // Taken before src_size shrinks below. Z_FINISH on an earlier slice would close the
            // stream with input left over: 5 GiB goes in as 4,294,967,295 bytes with Z_NO_FLUSH,
            // then 1,073,741,825 with Z_FINISH, given enough room.
            const bool lastSlice = in == stream.src_size;
            const int result = encode_ ? deflate(&z_, finalize && lastSlice ? Z_FINISH : Z_NO_FLUSH)
                                       : inflate(&z_, Z_NO_FLUSH);
            const std::size_t consumed = in - z_.avail_in;
            const std::size_t written = out - z_.avail_out;
            stream.src_ptr += consumed;
            stream.src_size -= consumed;
            stream.dst_ptr += written;
            stream.dst_size -= written;
            if (!claim(written))
                return COMPRESSION_STATUS_ERROR;
            if (result == Z_STREAM_END) {
                ended_ = true;
                return COMPRESSION_STATUS_END;
            }
            // Z_BUF_ERROR only says that no progress was possible; the stream can go on with more
            // input or room.
            if (result != Z_OK && result != Z_BUF_ERROR)
                return COMPRESSION_STATUS_ERROR;
            // Stopped for lack of room or of input, unless a slice boundary stopped it.
            if (stream.dst_size == 0 || lastSlice || (consumed == 0 && written == 0))
                return COMPRESSION_STATUS_OK;
        }
    }

private:
    bool encode_;
    bool ok_ = false;
    bool ended_ = false;
    z_stream z_{};
};

} // namespace

std::unique_ptr<Codec> makeZlib(bool encode) {
    auto codec = std::make_unique<ZlibCodec>(encode);
    if (!codec->ok())
        return nullptr;
    return codec;
}

} // namespace plat::compression_detail
