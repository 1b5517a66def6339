/*
 * Cuts a stream of bytes into decoded lines, reading a further chunk only when the buffered bytes
 * hold no complete delimiter. The start offset separates bytes already handed out from those still
 * waiting, and searching is done on raw bytes before any decoding. The end of input is remembered
 * until a reset.
 */
#include "tolvane/system/LineBuffer.hpp"

#include "platform/runtime/Unicode.hpp"
#include "tolvane/system/TolvaneLog.hpp"

#include <algorithm>

namespace tz::detail {

namespace {

const plat::Logger& logger() {
    static const plat::Logger instance = tolvaneLogger("StreamReader");
    return instance;
}

// Called only after strict decoding failed. In ASCII the bytes 41 E9 become "A" followed by
// U+FFFD, written as its three UTF-8 bytes.
std::string repaired(std::span<const std::uint8_t> bytes, TextEncoding encoding) {
    std::string_view raw(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (encoding == TextEncoding::utf8)
        return plat::unicode::repairUtf8(raw);
    std::string out; // ascii: every byte above 0x7F is invalid
    for (unsigned char c : raw)
        out += c > 0x7F ? std::string("\xEF\xBF\xBD") : std::string(1, static_cast<char>(c));
    return out;
}

} // namespace

// The delimiter must hold at least one byte, as the search and the step back after a miss depend
// on it.
LineBuffer::LineBuffer(plat::Data delimiter, TextEncoding encoding, std::size_t chunkSize,
                       std::string source)
    : delimiter_(std::move(delimiter))
    , encoding_(encoding)
    , chunkSize_(chunkSize)
    , source_(std::move(source)) {
    buffer_.bytes().reserve(chunkSize_);
}

// Does not move the file handle; the caller has to reposition it.
void LineBuffer::reset() {
    buffer_.bytes().clear();
    start_ = 0;
    atEof_ = false;
}

std::string LineBuffer::decodeLine(std::size_t start, std::size_t count) {
    std::span<const std::uint8_t> bytes(buffer_.data() + start, count);
    if (auto text = decodeText(bytes, encoding_))
        return *text;
    logger().error("Cannot decode a line of \"%{public}s\"; bad bytes replaced", source_);
    return repaired(bytes, encoding_);
}

std::optional<std::string> LineBuffer::nextLine(plat::FileHandle& handle) {
    if (atEof_)
        return std::nullopt;
    std::size_t searchFrom = start_;
    for (;;) {
        auto found = std::search(buffer_.begin() + static_cast<std::ptrdiff_t>(searchFrom),
                                 buffer_.end(), delimiter_.begin(), delimiter_.end());
        if (found != buffer_.end()) {
            const auto position = static_cast<std::size_t>(found - buffer_.begin());
            // Decode before the erase below, because the decoder reads straight from the buffer.
            std::string line = decodeLine(start_, position - start_);
            start_ = position + delimiter_.size();
            // Drop handed-out bytes once they outweigh the rest, keeping memory bounded.
            if (start_ * 2 >= buffer_.size()) {
                buffer_.bytes().erase(buffer_.bytes().begin(),
                                      buffer_.bytes().begin() +
                                          static_cast<std::ptrdiff_t>(start_));
                start_ = 0;
            }
            return line;
        }
        // A delimiter split across two reads begins in the last few bytes searched.
        const std::size_t unsearched = buffer_.size() - start_;
        // With a two-byte delimiter and three unsearched bytes, the next search starts at the
        // third, which may be the delimiter's first half.
        searchFrom =
            start_ + (unsearched >= delimiter_.size() ? unsearched - (delimiter_.size() - 1) : 0);
        plat::Data chunk = handle.read(chunkSize_);
        if (!chunk.empty()) {
            buffer_.append(chunk);
            continue;
        }
        atEof_ = true;
        std::optional<std::string> last;
        // Input ending in a delimiter gives no extra empty line: "a\nb\n" and "a\nb" both give two
        // lines.
        if (buffer_.size() > start_)
            last = decodeLine(start_, buffer_.size() - start_);
        buffer_.bytes().clear();
        start_ = 0;
        return last;
    }
}

} // namespace tz::detail
