/*
 * Wraps a byte vector that the object owns, so copying a Data copies its bytes. Raw memory and
 * text are copied in on construction and append, while the accessors hand out pointers, iterators
 * and views into the same vector. Equality, ordering and the hash all work on those bytes, which
 * lets a Data serve as a key in ordered and unordered containers.
 */
#pragma once
// A byte buffer, bytes numbered from 0, compared and hashed by content.

#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

class Data {
public:
    Data() = default;
    explicit Data(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {}
    // Braces prefer this constructor: Data{3, 0} holds the two bytes 3 and 0.
    Data(std::initializer_list<std::uint8_t> bytes) : bytes_(bytes) {}
    // The source must hold count readable bytes; it can be released afterwards.
    Data(const void* bytes, std::size_t count)
        : bytes_(static_cast<const std::uint8_t*>(bytes),
                 static_cast<const std::uint8_t*>(bytes) + count) {}
    static Data fromString(std::string_view text) { return Data(text.data(), text.size()); }

    std::size_t size() const { return bytes_.size(); }
    std::size_t count() const { return bytes_.size(); }
    bool empty() const { return bytes_.empty(); }
    bool isEmpty() const { return bytes_.empty(); }
    const std::uint8_t* data() const { return bytes_.data(); }
    std::uint8_t* data() { return bytes_.data(); }
    // The index is not checked and must be below size().
    std::uint8_t operator[](std::size_t i) const { return bytes_[i]; }
    std::uint8_t& operator[](std::size_t i) { return bytes_[i]; }
    auto begin() const { return bytes_.begin(); }
    auto end() const { return bytes_.end(); }
    auto begin() { return bytes_.begin(); }
    auto end() { return bytes_.end(); }
    // Borrows the storage: the span, like data() and asStringView(), dangles once the buffer
    // reallocates or is destroyed.
    std::span<const std::uint8_t> span() const { return bytes_; }
    const std::vector<std::uint8_t>& bytes() const { return bytes_; }
    std::vector<std::uint8_t>& bytes() { return bytes_; }
    std::string_view asStringView() const {
        return {reinterpret_cast<const char*>(bytes_.data()), bytes_.size()};
    }

    void append(const Data& other) { bytes_.insert(bytes_.end(), other.begin(), other.end()); }
    void append(const void* bytes, std::size_t count) {
        auto p = static_cast<const std::uint8_t*>(bytes);
        bytes_.insert(bytes_.end(), p, p + count);
    }
    void push_back(std::uint8_t byte) { bytes_.push_back(byte); }
    // Bytes start ..< end; the range must lie inside the data.
    Data subdata(std::size_t start, std::size_t end) const;

    // RFC 4648 section 4 base64, with padding.
    std::string base64EncodedString() const;
    // Strict: only the alphabet, padding at the end, length a multiple of 4.
    static std::optional<Data> fromBase64(std::string_view text);
    // Skips every character outside the alphabet (line breaks, spaces) before decoding.
    static std::optional<Data> fromBase64IgnoringUnknownCharacters(std::string_view text);

    friend bool operator==(const Data&, const Data&) = default;
    // Lexicographic by unsigned byte, a prefix coming first: {1, 2} sorts before {1, 2, 0}, and
    // both before {2}.
    friend auto operator<=>(const Data&, const Data&) = default;

private:
    std::vector<std::uint8_t> bytes_;
};

} // namespace plat

template <>
struct std::hash<plat::Data> {
    std::size_t operator()(const plat::Data& d) const noexcept {
        // The view carries its length, so zero bytes count too, and equal contents give equal
        // hashes as unordered containers require.
        return std::hash<std::string_view>{}(d.asStringView());
    }
};
