/*
 * Runs a compression stream through the Codec object behind its state pointer: init chooses and
 * creates the codec, process forwards each call to it, and destroy deletes it. Init resets the
 * whole struct, so the source and destination must be set after it, and so must the output limit,
 * which lives in the codec. OutputWindow and BlockInput are the buffers that let a codec stop at
 * any byte of output or input and go on in the next call.
 */
#include "platform/compression/Compression.hpp"

#include "platform/compression/Codec.hpp"

#include <algorithm>
#include <cstring>

namespace plat {

using compression_detail::Codec;

namespace compression_detail {

bool OutputWindow::drain(compression_stream& stream) {
    const std::size_t waiting = bytes_.size() - pending_;
    const std::size_t count = std::min(waiting, stream.dst_size);
    if (count > 0) {
        std::memcpy(stream.dst_ptr, bytes_.data() + pending_, count);
        stream.dst_ptr += count;
        stream.dst_size -= count;
        pending_ += count;
    }
    // Nothing is trimmed while bytes still wait, so a codec must not add more before this returns
    // true if it wants the window to stay small.
    if (pending_ < bytes_.size())
        return false;
    // Everything went out: keep only the history, and move it only when it is twice due.
    if (bytes_.size() > 2 * history_) {
        // With a history of 64 KiB this runs once more than 128 KiB are held and leaves 64 KiB, so
        // each move drops more bytes than it shifts. A history of 0 empties the buffer each time.
        bytes_.erase(bytes_.begin(), bytes_.end() - static_cast<std::ptrdiff_t>(history_));
        pending_ = bytes_.size();
    }
    return true;
}

// Either points into the stream without advancing it, or gathers a copy and advances. With 5 bytes
// given and 12 needed, the 5 are kept and the next call takes 7 more. The pointer holds only until
// the next peek or consume, since gathering can move the buffer.
const std::uint8_t* BlockInput::peek(compression_stream& stream, std::size_t need) {
    if (gathered_.empty() && stream.src_size >= need)
        return stream.src_ptr;
    if (gathered_.size() < need) {
        const std::size_t take = std::min(need - gathered_.size(), stream.src_size);
        gathered_.insert(gathered_.end(), stream.src_ptr, stream.src_ptr + take);
        stream.src_ptr += take;
        stream.src_size -= take;
    }
    return gathered_.size() >= need ? gathered_.data() : nullptr;
}

// Gathered bytes already left the stream when they were copied, so only the direct case advances
// it. The size must be the largest one peeked, because the whole gathered buffer is dropped.
void BlockInput::consume(compression_stream& stream, std::size_t size) {
    if (gathered_.empty()) {
        stream.src_ptr += size;
        stream.src_size -= size;
    } else {
        gathered_.clear();
    }
}

} // namespace compression_detail

compression_status compression_stream_init(compression_stream* stream,
                                           compression_stream_operation operation,
                                           compression_algorithm algorithm) {
    if (!stream)
        return COMPRESSION_STATUS_ERROR;
    if (operation != COMPRESSION_STREAM_ENCODE && operation != COMPRESSION_STREAM_DECODE)
        return COMPRESSION_STATUS_ERROR;
    const bool encode = operation == COMPRESSION_STREAM_ENCODE;
    std::unique_ptr<Codec> codec;
    switch (algorithm) {
    case COMPRESSION_ZLIB:
        codec = compression_detail::makeZlib(encode);
        break;
    case COMPRESSION_LZMA:
        codec = compression_detail::makeLzma(encode);
        break;
    case COMPRESSION_LZ4:
        codec = compression_detail::makeLz4(encode);
        break;
    case COMPRESSION_LZFSE:
        codec = compression_detail::makeLzfse(encode);
        break;
    }
    // An algorithm outside the switch ends here too. The caller's struct is still untouched at
    // this point.
    if (!codec)
        return COMPRESSION_STATUS_ERROR;
    *stream = compression_stream{};
    // The stream owns the codec from here on; destroy is what frees it. Init does not free an
    // earlier codec, so destroy a live stream before using its struct again.
    stream->state = codec.release();
    return COMPRESSION_STATUS_OK;
}

compression_status compression_stream_process(compression_stream* stream, int flags) {
    if (!stream || !stream->state)
        return COMPRESSION_STATUS_ERROR;
    auto* codec = static_cast<Codec*>(stream->state);
    return codec->process(*stream, (flags & COMPRESSION_STREAM_FINALIZE) != 0);
}

compression_status compression_stream_destroy(compression_stream* stream) {
    if (!stream)
        return COMPRESSION_STATUS_ERROR;
    // Deleting null does nothing, so destroying a stream twice still returns OK.
    delete static_cast<Codec*>(stream->state);
    stream->state = nullptr;
    return COMPRESSION_STATUS_OK;
}

void compression_stream_set_output_limit(compression_stream* stream, std::uint64_t bytes) {
    if (stream && stream->state)
        static_cast<Codec*>(stream->state)->setLimit(bytes);
}

bool compression_stream_output_limit_exceeded(const compression_stream* stream) {
    return stream && stream->state && static_cast<const Codec*>(stream->state)->limitExceeded();
}

} // namespace plat
