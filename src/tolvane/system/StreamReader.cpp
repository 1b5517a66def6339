#include "tolvane/system/StreamReader.hpp"

#include "platform/runtime/Fatal.hpp"
#include "platform/runtime/Unicode.hpp"
#include "tolvane/system/TolvaneLog.hpp"

#include <algorithm>

namespace tz {

namespace {

const plat::Logger& logger() {
    static const plat::Logger instance = tolvaneLogger("StreamReader");
    return instance;
}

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

std::shared_ptr<StreamReader> StreamReader::open(const std::string& path,
                                                 const std::string& delimiter,
                                                 TextEncoding encoding, std::size_t chunkSize) {
    if (chunkSize < 1 || delimiter.empty())
        return nullptr;
    auto delimData = encodeText(delimiter, encoding);
    if (!delimData)
        return nullptr;
    std::shared_ptr<plat::FileHandle> handle;
    try {
        handle = plat::FileHandle::forReadingFrom(plat::URL::fileURLWithPath(path, false));
    } catch (const plat::FileError&) {
        return nullptr;
    }
    return std::make_shared<StreamReader>(PrivateTag{}, std::move(handle), std::move(*delimData),
                                          encoding, chunkSize, path);
}

std::shared_ptr<StreamReader> StreamReader::open(const plat::URL& url, const std::string& delimiter,
                                                 TextEncoding encoding, std::size_t chunkSize) {
    return open(url.path(), delimiter, encoding, chunkSize);
}

StreamReader::StreamReader(PrivateTag, std::shared_ptr<plat::FileHandle> handle,
                           plat::Data delimData, TextEncoding encoding, std::size_t chunkSize,
                           std::string path)
    : encoding_(encoding)
    , chunkSize_(chunkSize)
    , fileHandle_(std::move(handle))
    , delimData_(std::move(delimData))
    , path_(std::move(path)) {
    buffer_.bytes().reserve(chunkSize_);
}

StreamReader::~StreamReader() {
    close();
}

std::string StreamReader::decodeLine(std::size_t start, std::size_t count) {
    std::span<const std::uint8_t> bytes(buffer_.data() + start, count);
    if (auto text = decodeText(bytes, encoding_))
        return *text;
    logger().error("Cannot decode a line of \"%{public}s\"; bad bytes replaced", path_);
    return repaired(bytes, encoding_);
}

std::optional<std::string> StreamReader::nextLine() {
    plat::precondition(fileHandle_ != nullptr, "StreamReader.nextLine() after close()");
    if (atEof_)
        return std::nullopt;
    std::size_t searchFrom = bufferStart_;
    for (;;) {
        // Searching from where a split delimiter could begin finds one across chunks.
        auto first = buffer_.begin() + static_cast<std::ptrdiff_t>(searchFrom);
        auto found = std::search(first, buffer_.end(), delimData_.begin(), delimData_.end());
        if (found != buffer_.end()) {
            auto position = static_cast<std::size_t>(found - buffer_.begin());
            std::string line = decodeLine(bufferStart_, position - bufferStart_);
            bufferStart_ = position + delimData_.size();
            // Drop handed-out bytes once they outweigh the rest, keeping memory bounded.
            if (bufferStart_ * 2 >= buffer_.size()) {
                buffer_.bytes().erase(buffer_.bytes().begin(),
                                      buffer_.bytes().begin() +
                                          static_cast<std::ptrdiff_t>(bufferStart_));
                bufferStart_ = 0;
            }
            return line;
        }
        std::size_t unsearched = buffer_.size() - bufferStart_;
        searchFrom = bufferStart_ +
                     (unsearched >= delimData_.size() ? unsearched - (delimData_.size() - 1) : 0);
        plat::Data chunk = fileHandle_->read(chunkSize_);
        if (!chunk.empty()) {
            buffer_.append(chunk);
            continue;
        }
        atEof_ = true;
        if (buffer_.size() > bufferStart_) {
            std::string line = decodeLine(bufferStart_, buffer_.size() - bufferStart_);
            buffer_.bytes().clear();
            bufferStart_ = 0;
            return line;
        }
        buffer_.bytes().clear();
        bufferStart_ = 0;
        return std::nullopt;
    }
}

void StreamReader::rewind() {
    plat::precondition(fileHandle_ != nullptr, "StreamReader.rewind() after close()");
    fileHandle_->seek(0);
    buffer_.bytes().clear();
    bufferStart_ = 0;
    atEof_ = false;
}

void StreamReader::close() {
    if (!fileHandle_)
        return;
    try {
        fileHandle_->close();
    } catch (const plat::FileError&) {
        // Closing a read-only file loses nothing.
    }
    fileHandle_.reset();
}

StreamReader::Iterator::Iterator(std::shared_ptr<StreamReader> reader)
    : reader_(std::move(reader)) {
    line_ = reader_->nextLine();
}

StreamReader::Iterator& StreamReader::Iterator::operator++() {
    line_ = reader_->nextLine();
    return *this;
}

} // namespace tz
