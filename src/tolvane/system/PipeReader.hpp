#pragma once
// Reads the reading end of a pipe line by line, as StreamReader does for files. A pipe cannot
// go back: rewind() does nothing. After close() or the end, nextLine() gives nothing.

#include "platform/foundation/FileHandle.hpp"
#include "tolvane/system/LineBuffer.hpp"
#include "tolvane/system/LineStreamEncoding.hpp"

#include <cstddef>
#include <iterator>
#include <memory>
#include <optional>
#include <string>

namespace tz {

class PipeReader final : public std::enable_shared_from_this<PipeReader> {
public:
    struct PrivateTag {};

    // The delimiter is taken as UTF-8 (an empty one as a line feed); a chunk size below 1 reads
    // one byte at a time.
    static std::shared_ptr<PipeReader> make(const plat::Pipe& pipe,
                                            const std::string& delimiter = "\n",
                                            TextEncoding encoding = TextEncoding::utf8,
                                            std::size_t chunkSize = 4096);
    PipeReader(PrivateTag, std::shared_ptr<plat::FileHandle> reading, const std::string& delimiter,
               TextEncoding encoding, std::size_t chunkSize);
    ~PipeReader();
    PipeReader(const PipeReader&) = delete;
    PipeReader& operator=(const PipeReader&) = delete;

    TextEncoding encoding() const { return encoding_; }
    std::size_t chunkSize() const { return chunkSize_; }
    bool atEof() const { return lines_.atEof(); }

    std::optional<std::string> nextLine();
    void rewind() {}
    void close();

    using Iterator = detail::LineIterator<PipeReader>;
    Iterator makeIterator() { return Iterator(shared_from_this()); }
    Iterator begin() { return makeIterator(); }
    Iterator end() { return Iterator(); }

private:
    TextEncoding encoding_;
    std::size_t chunkSize_;
    std::shared_ptr<plat::FileHandle> fileHandle_;
    detail::LineBuffer lines_;
};

} // namespace tz
