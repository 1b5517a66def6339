#pragma once
// Bytes read but not yet handed out as lines, shared by the line readers.

#include "platform/foundation/FileHandle.hpp"
#include "platform/runtime/Data.hpp"
#include "tolvane/system/LineStreamEncoding.hpp"

#include <cstddef>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <utility>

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

// The lines of a reader for a range-for loop; the iterator keeps the reader alive.
template <class Reader>
class LineIterator {
public:
    using iterator_category = std::input_iterator_tag;
    using value_type = std::string;
    using difference_type = std::ptrdiff_t;
    using pointer = const std::string*;
    using reference = const std::string&;

    LineIterator() = default;
    explicit LineIterator(std::shared_ptr<Reader> reader)
        : reader_(std::move(reader))
        , line_(reader_->nextLine()) {}
    const std::string& operator*() const { return *line_; }
    const std::string* operator->() const { return &*line_; }
    LineIterator& operator++() {
        line_ = reader_->nextLine();
        return *this;
    }
    void operator++(int) { ++*this; }
    friend bool operator==(const LineIterator& a, const LineIterator& b) {
        return a.line_.has_value() == b.line_.has_value() && (!a.line_ || a.reader_ == b.reader_);
    }

private:
    std::shared_ptr<Reader> reader_;
    std::optional<std::string> line_;
};

} // namespace tz::detail
