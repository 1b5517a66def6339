/*
 * Hands out lines by lending a pipe's reading handle to a line buffer on each request. The handle
 * doubles as the open flag: close() empties it, and from then on nextLine() answers nothing
 * without touching the buffer.
 */
#include "tolvane/system/PipeReader.hpp"

#include <algorithm>

namespace tz {

std::shared_ptr<PipeReader> PipeReader::make(const plat::Pipe& pipe, const std::string& delimiter,
                                             TextEncoding encoding, std::size_t chunkSize) {
    return std::make_shared<PipeReader>(PrivateTag{}, pipe.fileHandleForReading(), delimiter,
                                        encoding, chunkSize);
}

// The raised chunk size (0 becomes 1) reaches the buffer because chunkSize_ is declared before
// lines_ and so is initialised first.
PipeReader::PipeReader(PrivateTag, std::shared_ptr<plat::FileHandle> reading,
                       const std::string& delimiter, TextEncoding encoding, std::size_t chunkSize)
    : encoding_(encoding)
    , chunkSize_(std::max<std::size_t>(chunkSize, 1))
    , fileHandle_(std::move(reading))
    , lines_(plat::Data::fromString(delimiter.empty() ? "\n" : delimiter), encoding, chunkSize_,
             "pipe") {}

PipeReader::~PipeReader() {
    close();
}

std::optional<std::string> PipeReader::nextLine() {
    if (!fileHandle_)
        return std::nullopt;
    return lines_.nextLine(*fileHandle_);
}

void PipeReader::close() {
    if (!fileHandle_)
        return;
    try {
        fileHandle_->close();
    } catch (const plat::FileError&) {
        // Closing a reading end loses nothing.
    }
    fileHandle_.reset();
}

} // namespace tz
