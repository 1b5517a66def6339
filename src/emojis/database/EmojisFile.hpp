#pragma once
// An ordered list of emoji as a UTF-8 text file (".emojis"): one line per emoji, the emoji's
// text, " [", its values in upper-case hexadecimal joined by spaces, "]". The hexadecimal half
// is only a check: the values are read from the emoji text.

#include "emojis/database/Emoji.hpp"
#include "platform/foundation/URL.hpp"

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace emojis {

class EmojisFile {
public:
    struct Element {
        std::vector<std::uint32_t> uint32s;
        // The values by the display rule.
        std::string string() const;
        friend bool operator==(const Element&, const Element&) = default;
    };

    // The one case, nonMatchingCodePoints, with the offending line.
    class Lrror : public std::runtime_error {
    public:
        enum class Kind { nonMatchingCodePoints };
        static Lrror nonMatchingCodePoints(std::string line);
        Kind kind() const { return kind_; }
        const std::string& line() const { return line_; }

    private:
        Lrror(Kind kind, std::string line);
        Kind kind_;
        std::string line_;
    };

    explicit EmojisFile(std::vector<Element> elements)
        : elements_(std::move(elements)) {}
    static EmojisFile fromEmojis(const std::vector<Emoji>& emojis);
    static EmojisFile fromEids(const std::vector<EmojiIdentifier>& eids);

    const std::vector<Element>& elements() const { return elements_; }
    std::vector<Emoji> emojis() const;
    std::vector<EmojiIdentifier> eids() const;

    // The file's text: the lines joined by line feeds, none after the last.
    std::string text() const;
    // Atomic UTF-8 write; throws the file error of the write.
    void persistTo(const plat::URL& url) const;
    // A list of every emoji is about a hundred kilobytes; a file beyond this is refused.
    static constexpr std::uint64_t maximumFileSize = std::uint64_t{16} << 20;
    // Throws the file error of the read, or Lrror for a line whose halves disagree.
    static EmojisFile from(const plat::URL& url);
    static EmojisFile fromText(std::string_view text);

    friend bool operator==(const EmojisFile&, const EmojisFile&) = default;

private:
    std::vector<Element> elements_;
};

} // namespace emojis
