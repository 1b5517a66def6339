// LZFSE streams: blocks decoded whole into a window that keeps the output matches may reach.

#include "platform/compression/Codec.hpp"
#include "platform/compression/Lzfse.hpp"

#include <algorithm>
#include <cstring>
#include <memory>

namespace plat::compression_detail {
namespace {

// 256 KiB is 262144 bytes, 5 more than the farthest distance a match can have, so dropping output
// older than this leaves every valid match its source.
constexpr std::size_t window = 256 * 1024;
static_assert(window >= lzfse::maximumDistance);
// Caps how much stored data one pass moves in either direction, so a large stored block is drained
// piece by piece instead of being buffered whole.
constexpr std::size_t slice = 1024 * 1024;
// Window buffers up to this size are kept for the thread's next stream: a new buffer's pages
// cost more to map than decoding into them does.
constexpr std::size_t keptBufferLimit = 16 * 1024 * 1024;
constexpr std::size_t minimumCapacity = 64 * 1024;

struct SpareBuffer {
    std::unique_ptr<std::uint8_t[]> bytes;
    std::size_t capacity = 0;
    ~SpareBuffer();
};
thread_local bool spareAlive = true; // trivially destroyed: readable after the spare is gone
thread_local SpareBuffer spare;
// Clearing the flag makes any Window created or destroyed later in the thread's exit leave the
// spare alone.
SpareBuffer::~SpareBuffer() {
    spareAlive = false;
}

// The decoded output: the bytes later blocks may reach back into, followed by those not yet
// handed to the caller.
class Window {
public:
    // Moving the pointer out leaves the spare empty, so a second Window alive on the same thread
    // starts without a buffer. size_ stays 0, so old contents never count as history.
    Window() {
        if (spareAlive && spare.bytes) {
            bytes_ = std::move(spare.bytes);
            capacity_ = spare.capacity;
            spare.capacity = 0;
        }
    }
    // The larger of this buffer and the current spare survives; one above keptBufferLimit is freed
    // with the Window.
    ~Window() {
        if (spareAlive && bytes_ && capacity_ <= keptBufferLimit && capacity_ > spare.capacity) {
            spare.bytes = std::move(bytes_);
            spare.capacity = capacity_;
        }
    }
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    std::uint8_t* data() { return bytes_.get(); }
    std::size_t size() const { return size_; }

    // Room for `extra` more bytes after size(): drained bytes beyond the history go first.
    void reserve(std::size_t extra) {
        // size_ never exceeds capacity_, so the subtraction cannot wrap. The null test makes even
        // a request for 0 bytes allocate, so data() is valid afterwards.
        if (bytes_ && extra <= capacity_ - size_)
            return;
        if (size_ > window) {
            // Bounded twice: undrained bytes stay, and so do the last 256 KiB. With 1280 KiB held
            // and all of it drained, 1024 KiB go.
            const std::size_t drop = std::min(pending_, size_ - window);
            // The kept bytes may overlap their new place, hence memmove.
            std::memmove(bytes_.get(), bytes_.get() + drop, size_ - drop);
            size_ -= drop;
            pending_ -= drop;
        }
        if (bytes_ && extra <= capacity_ - size_)
            return;
        // At least doubling keeps reallocations rare. For full stored slices the first request
        // gives 1 MiB and the second 2 MiB; from then on, 256 KiB of history plus a slice fits
        // after each drop.
        const std::size_t capacity = std::max({size_ + extra, 2 * capacity_, minimumCapacity});
        auto grown = std::make_unique_for_overwrite<std::uint8_t[]>(capacity);
        if (size_ > 0)
            std::memcpy(grown.get(), bytes_.get(), size_);
        bytes_ = std::move(grown);
        capacity_ = capacity;
    }
    // Only moves the end: the caller must already have reserved and written these n bytes.
    void grow(std::size_t n) { size_ += n; }

    // Hands pending bytes to the destination; true when none are left.
    bool drain(compression_stream& stream) {
        const std::size_t count = std::min(size_ - pending_, stream.dst_size);
        if (count > 0) {
            std::memcpy(stream.dst_ptr, bytes_.get() + pending_, count);
            stream.dst_ptr += count;
            stream.dst_size -= count;
            pending_ += count;
        }
        return pending_ == size_;
    }

private:
    std::unique_ptr<std::uint8_t[]> bytes_;
    std::size_t capacity_ = 0;
    std::size_t size_ = 0;
    // Index of the first byte not yet handed out; everything before it is history only.
    std::size_t pending_ = 0;
};

class LzfseDecoder final : public Codec {
public:
    // Each pass drains before it decodes, so new output is produced only once the previous piece
    // is delivered. OK means more room or more input is needed; all progress lives in the members,
    // so the next call resumes there.
    compression_status process(compression_stream& stream, bool) override {
        for (;;) {
            if (!out_.drain(stream))
                return COMPRESSION_STATUS_OK;
            if (ended_)
                return COMPRESSION_STATUS_END;
            // Stored bytes are copied as they arrive, without waiting for the whole block. They
            // still pass through the window because later blocks may match into them.
            if (rawLeft_ > 0) {
                if (stream.src_size == 0)
                    return COMPRESSION_STATUS_OK;
                const std::size_t n = std::min({rawLeft_, stream.src_size, slice});
                out_.reserve(n);
                std::memcpy(out_.data() + out_.size(), stream.src_ptr, n);
                out_.grow(n);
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
                // A size of 0 is harmless: the next pass goes straight on to the following block
                // header.
                rawLeft_ = size;
                continue;
            }
            // The bytes needed to measure each kind of block; 0 marks an unknown magic, which is
            // an error.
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
            // The header is not consumed until the payload is complete, so it is parsed again on
            // every call that waits. The flag keeps its output from being claimed more than once.
            if (!claimed_) {
                if (!claim(extent.rawSize))
                    return COMPRESSION_STATUS_ERROR;
                claimed_ = true;
            }
            const std::size_t total = extent.headerSize + extent.payloadSize;
            if (!(block = in_.peek(stream, total)))
                return COMPRESSION_STATUS_OK;
            // Must precede data() and size(): reserving can replace the buffer or shift its
            // contents.
            out_.reserve(extent.rawSize);
            // On failure size_ has not advanced, so a partly decoded block is never drained to the
            // caller.
            if (!lzfse::decodeCompressedBlock(block, extent, out_.data(), out_.size()))
                return COMPRESSION_STATUS_ERROR;
            out_.grow(extent.rawSize);
            // Consumed only now because block has to stay readable throughout decoding.
            in_.consume(stream, total);
            claimed_ = false;
        }
    }

private:
    Window out_;
    BlockInput in_;
    std::size_t rawLeft_ = 0;
    bool claimed_ = false; // the awaited block's output is counted
    bool ended_ = false;
};

// Stored blocks: every decoder reads them.
class LzfseEncoder final : public Codec {
public:
    // Each pass turns up to 1 MiB of input into one stored block with an 8-byte header: 2.5 MiB
    // offered at once becomes blocks of 1, 1 and 0.5 MiB. The end marker is written once input
    // runs out and finalize is set, so empty input yields just those 4 bytes.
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
                // END is reported only after a later drain has delivered the marker, which may
                // take further calls if the destination is full.
                ended_ = true;
                continue;
            }
            const std::size_t n = std::min(stream.src_size, slice);
            appendLE32(bytes, lzfse::magicRaw);
            // The cast loses nothing, as n is at most one slice.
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
