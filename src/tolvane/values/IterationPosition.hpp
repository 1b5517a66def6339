#pragma once
// The position of one item in a counted run: i from 0 of total items. Its text aligns the item
// number (i + 1) to the width of the total ("  5/120"); its stored form is the single text
// "5/120". Decoding refuses an item number below 1 and a negative total.

#include "platform/runtime/Coding.hpp"

#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <string>

namespace tz {

class IterationPosition {
public:
    class Lrror final : public std::exception {
    public:
        enum class Case { invalidSingleValueContainerValue };
        static Lrror invalidSingleValueContainerValue(std::string text) {
            return Lrror(std::move(text));
        }
        Case kind() const noexcept { return Case::invalidSingleValueContainerValue; }
        // The whole coded text that failed.
        const std::string& text() const noexcept { return text_; }
        const char* what() const noexcept override { return what_.c_str(); }

    private:
        explicit Lrror(std::string text)
            : text_(std::move(text))
            , what_("invalidSingleValueContainerValue(\"" + text_ + "\")") {}
        std::string text_;
        std::string what_;
    };

    // The total must be 0 or more.
    explicit IterationPosition(std::int64_t total);
    IterationPosition(std::int64_t i, std::int64_t total);

    std::int64_t i = 0;

    std::int64_t offset() const { return i; }
    void setOffset(std::int64_t offset) { i = offset; }
    std::int64_t total() const { return total_; }
    // The total must be 0 or more.
    void setTotal(std::int64_t total);
    // i / total in single precision; not a number for 0 of 0.
    float percentage() const;

    std::string description() const;

    void encode(plat::Encoder& encoder) const;
    static IterationPosition decode(plat::Decoder& decoder);

    friend bool operator==(const IterationPosition& a, const IterationPosition& b) {
        return a.i == b.i && a.total_ == b.total_;
    }

private:
    std::int64_t total_ = 0;
    std::int64_t totalStringFormattedLen_ = 1;
};

} // namespace tz

template <>
struct std::hash<tz::IterationPosition> {
    std::size_t operator()(const tz::IterationPosition& p) const noexcept {
        return std::hash<std::int64_t>{}(p.i) * 31u ^ std::hash<std::int64_t>{}(p.total());
    }
};
