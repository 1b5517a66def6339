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

    class Iterator {
    public:
        using iterator_category = std::input_iterator_tag;
        using value_type = std::string;
        using difference_type = std::ptrdiff_t;
        using pointer = const std::string*;
        using reference = const std::string&;

        Iterator() = default;
        explicit Iterator(std::shared_ptr<PipeReader> reader)
            : reader_(std::move(reader))
            , line_(reader_->nextLine()) {}
        const std::string& operator*() const { return *line_; }
        Iterator& operator++() {
            line_ = reader_->nextLine();
            return *this;
        }
        void operator++(int) { ++*this; }
        friend bool operator==(const Iterator& a, const Iterator& b) {
            return a.line_.has_value() == b.line_.has_value() &&
                   (!a.line_ || a.reader_ == b.reader_);
        }

    private:
        std::shared_ptr<PipeReader> reader_;
        std::optional<std::string> line_;
    };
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
