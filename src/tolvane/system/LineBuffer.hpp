#pragma once
// Bytes read but not yet handed out as lines, shared by the line readers.

#include "platform/foundation/FileHandle.hpp"
#include "platform/runtime/Data.hpp"
#include "tolvane/system/LineStreamEncoding.hpp"

#include <cstddef>
#include <optional>
#include <string>

namespace tz::detail {

class LineBuffer {
public:
    LineBuffer(plat::Data delimiter, TextEncoding encoding, std::size_t chunkSize,
               std::string source);

    // The next line read through the handle, or nothing once a read gave no bytes and nothing
    // is left. A line that cannot be decoded is logged and comes back with U+FFFD.
    std::optional<std::string> nextLine(plat::FileHandle& handle);
    bool atEof() const { return atEof_; }
    void reset();

private:
    std::string decodeLine(std::size_t start, std::size_t count);

    plat::Data delimiter_;
    TextEncoding encoding_;
    std::size_t chunkSize_;
    std::string source_;
    plat::Data buffer_;
    std::size_t start_ = 0; // bytes before this were handed out already
    bool atEof_ = false;
};

} // namespace tz::detail
