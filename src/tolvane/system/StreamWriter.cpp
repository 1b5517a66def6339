/*
 * Encodes texts and writes them through one file handle that the writer holds until it is closed.
 * open() deals with the file before a writer exists, so a writer it returns starts with a handle
 * and with the delimiter already turned into bytes. write() and writeLine() share writeBytes() and
 * differ only in whether the delimiter follows the text. A FileError is logged here and not passed
 * on, so callers learn of a failed write only from the log. An empty handle marks the closed
 * state.
 */
#include "tolvane/system/StreamWriter.hpp"

#include "platform/foundation/FileManager.hpp"
#include "tolvane/system/Error.hpp"
#include "tolvane/system/TolvaneLog.hpp"

namespace tz {

namespace {

// Built on first use, so it does not depend on the order in which static objects of other files
// are initialised.
const plat::Logger& logger() {
    static const plat::Logger instance = tolvaneLogger("StreamWriter");
    return instance;
}

void logOpenFailure(const std::string& path, const std::exception& error) {
    logger().error("Can't open file \"%{public}s\"%{public}s", path, properDescription(error));
}

} // namespace

std::unique_ptr<StreamWriter> StreamWriter::open(const plat::URL& url, const std::string& delimiter,
                                                 TextEncoding encoding, bool append) {
    const std::string path = url.path();
    std::shared_ptr<plat::FileHandle> handle;
    if (append) {
        try {
            handle = plat::FileHandle::forWritingTo(url);
        } catch (const plat::FileError& error) {
            logOpenFailure(path, error);
        }
    } else {
        bool isDirectory = false;
        // A path that does not exist passes this check and goes on to be created below.
        if (plat::FileManager::defaultManager()->fileExists(path, &isDirectory) && isDirectory) {
            logger().error("Can't open file \"%{public}s\": it is a folder", path);
            return nullptr;
        }
    }
    // Reached without append, and with append when the first attempt threw.
    if (!handle) {
        try {
            // Truncates an existing file in place instead of removing it.
            plat::writeData(plat::Data(), url, false);
            // Opened only now, because writeData() has to make the file before a handle to it can
            // exist.
            handle = plat::FileHandle::forWritingTo(url);
        } catch (const plat::FileError& error) {
            logOpenFailure(path, error);
            return nullptr;
        }
    }
    auto delimData = plat::Data::fromString(delimiter);
    if (append) {
        try {
            // Without the seek, writing would begin at the handle's initial position and not after
            // the old content.
            handle->seekToEnd();
        } catch (const plat::FileError& error) {
            logOpenFailure(path, error);
            return nullptr;
        }
    }
    return std::make_unique<StreamWriter>(PrivateTag{}, std::move(handle), std::move(delimData),
                                          encoding);
}

std::unique_ptr<StreamWriter> StreamWriter::open(const std::string& path,
                                                 const std::string& delimiter,
                                                 TextEncoding encoding, bool append) {
    return open(plat::URL::fileURLWithPath(path, false), delimiter, encoding, append);
}

StreamWriter::StreamWriter(PrivateTag, std::shared_ptr<plat::FileHandle> handle,
                           plat::Data delimData, TextEncoding encoding)
    : encoding_(encoding)
    , fileHandle_(std::move(handle))
    , delimData_(std::move(delimData)) {}

// Dropping the writer is enough to close the file; close() catches a FileError, so none leaves the
// destructor.
StreamWriter::~StreamWriter() {
    close();
}

void StreamWriter::writeBytes(std::string_view text, bool withDelimiter) {
    if (!fileHandle_) {
        logger().error("fileHandle already closed!");
        return;
    }
    // Encoding comes before any write, so a text that cannot be represented leaves no partial
    // bytes and no lone delimiter behind.
    auto bytes = encodeText(text, encoding_);
    if (!bytes) {
        logger().error("Text cannot be written in the writer's encoding; nothing written");
        return;
    }
    try {
        // Text and delimiter are two writes: if the first throws, the delimiter is skipped; if the
        // second throws, the text has already been handed over.
        fileHandle_->write(*bytes);
        if (withDelimiter)
            fileHandle_->write(delimData_);
    } catch (const plat::FileError& error) {
        logger().error("Write failed: %{public}s", properDescription(error));
    }
}

void StreamWriter::write(std::string_view text) {
    writeBytes(text, false);
}

void StreamWriter::writeLine(std::string_view text) {
    writeBytes(text, true);
}

void StreamWriter::close() {
    if (!fileHandle_)
        return;
    try {
        fileHandle_->close();
    } catch (const plat::FileError& error) {
        logger().error("Close failed: %{public}s", properDescription(error));
    }
    // Reset even after a failed close, so isOpen() turns false and a second close() returns at the
    // top.
    fileHandle_.reset();
}

} // namespace tz
