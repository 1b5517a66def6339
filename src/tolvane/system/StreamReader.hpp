#pragma once
// Reads a file in fixed-size chunks and hands out one line at a time.
//
// A line is the text between delimiters; the delimiter never belongs to a line. A final line
// needs no delimiter; a file ending with one gives no extra empty line. A line whose bytes are
// not valid in the encoding is logged and handed out with U+FFFD in place of the bad bytes, so
// it is never mistaken for the end of the file.

#include "platform/foundation/FileHandle.hpp"
#include "platform/foundation/URL.hpp"
#include "platform/runtime/Data.hpp"
#include "tolvane/system/LineBuffer.hpp"
#include "tolvane/system/LineStreamEncoding.hpp"

#include <cstddef>
#include <iterator>
#include <memory>
#include <optional>
#include <string>

namespace tz {

class StreamReader final : public std::enable_shared_from_this<StreamReader> {
public:
    struct PrivateTag {};

    // Nothing when the file cannot be opened for reading, the delimiter is empty or cannot be
    // encoded, or the chunk size is below 1.
    static std::shared_ptr<StreamReader> open(const std::string& path,
                                              const std::string& delimiter = "\n",
                                              TextEncoding encoding = TextEncoding::utf8,
                                              std::size_t chunkSize = 4096);
    static std::shared_ptr<StreamReader> open(const plat::URL& url,
                                              const std::string& delimiter = "\n",
                                              TextEncoding encoding = TextEncoding::utf8,
                                              std::size_t chunkSize = 4096);

    StreamReader(PrivateTag, std::shared_ptr<plat::FileHandle> handle, plat::Data delimData,
                 TextEncoding encoding, std::size_t chunkSize, std::string path);
    ~StreamReader();
    StreamReader(const StreamReader&) = delete;
    StreamReader& operator=(const StreamReader&) = delete;

    TextEncoding encoding() const { return encoding_; }
    std::size_t chunkSize() const { return chunkSize_; }
    bool atEof() const { return lines_.atEof(); }
    bool isOpen() const { return fileHandle_ != nullptr; }

    // The next line, or nothing at the end. Stops the program after close().
    std::optional<std::string> nextLine();
    // Starts again at the first line. Stops the program after close().
    void rewind();
    // Closing twice does nothing.
    void close();

    // Lines for a range-for loop; the iterator keeps the reader alive.
    using Iterator = detail::LineIterator<StreamReader>;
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
