/*
 * Opens a file and hands out its lines through a line buffer. open() does all the checks that can
 * fail and gives null on failure, so the constructor receives an opened handle and an encoded
 * delimiter. The handle's position and the buffer's content belong together, and a null handle
 * means closed.
 */
#include "tolvane/system/StreamReader.hpp"

#include "platform/runtime/Fatal.hpp"

namespace tz {

std::shared_ptr<StreamReader> StreamReader::open(const std::string& path,
                                                 const std::string& delimiter,
                                                 TextEncoding encoding, std::size_t chunkSize) {
    if (chunkSize < 1 || delimiter.empty())
        return nullptr;
    // The delimiter must be in the file's own encoding to match its bytes: a line feed is one byte
    // in UTF-8 but two in UTF-16.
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
    , lines_(std::move(delimData), encoding, chunkSize, std::move(path)) {}

StreamReader::~StreamReader() {
    close();
}

std::optional<std::string> StreamReader::nextLine() {
    plat::precondition(fileHandle_ != nullptr, "StreamReader.nextLine() after close()");
    return lines_.nextLine(*fileHandle_);
}

void StreamReader::rewind() {
    plat::precondition(fileHandle_ != nullptr, "StreamReader.rewind() after close()");
    fileHandle_->seek(0);
    // Needed along with the seek, or text buffered from the old position could come out before the
    // first line.
    lines_.reset();
}

void StreamReader::close() {
    if (!fileHandle_)
        return;
    try {
        fileHandle_->close();
    } catch (const plat::FileError&) {
        // Closing a read-only file loses nothing.
    }
    // Reached after a failed close too, so the destructor's later close() returns early.
    fileHandle_.reset();
}

} // namespace tz
