/*
 * Wraps a name in a small value type that can serve as a key in ordered and unordered containers.
 */
#pragma once
// An emoji artwork family, identified, compared, ordered and hashed by its name alone.

#include <compare>
#include <functional>
#include <string>
#include <string_view>

namespace emojis {

class Brand {
public:
    explicit Brand(std::string name)
        : name_(std::move(name)) {}

    const std::string& name() const { return name_; }
    std::string description() const { return "Brand(" + name_ + ")"; }

    // These return references to single shared objects, while the overload taking a theme returns
    // a new brand by value.
    static const Brand& Apple();
    static const Brand& AppleFiles();
    static const Brand& OpenMoji();
    static const Brand& JoyPixels();
    static const Brand& Twemoji();
    static const Brand& NotoEmoji();
    static const Brand& FeskCode();
    static const Brand& FeskCodeBlue();
    static const Brand& Vospel();
    // "FeskCode" + theme, unchanged.
    static Brand FeskCode(std::string_view theme);

    friend bool operator==(const Brand& a, const Brand& b) { return a.name_ == b.name_; }
    friend std::strong_ordering operator<=>(const Brand& a, const Brand& b);

private:
    std::string name_;
};

} // namespace emojis

template <>
struct std::hash<emojis::Brand> {
    // Hashes the same string that operator== compares, so equal brands have equal hashes; a change
    // to one must be made in the other.
    std::size_t operator()(const emojis::Brand& brand) const noexcept {
        return std::hash<std::string>{}(brand.name());
    }
};
