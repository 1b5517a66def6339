#pragma once
// A text that compares, sorts and hashes by its lower-case form (Unicode default mapping, no
// locale, no case folding) while keeping the text as written. The lower-case form is computed
// when the text changes; comparisons are canonical (NFC scalar order).

#include <compare>
#include <cstddef>
#include <functional>
#include <string>
#include <utility>

namespace tz {

class LowercasedStringWrapper {
public:
    explicit LowercasedStringWrapper(std::string string);

    const std::string& string() const { return string_; }
    void setString(std::string string);
    // Changes the text in place; the lower-case form follows once the change is done.
    template <class Change>
    void modifyString(Change&& change) {
        std::forward<Change>(change)(string_);
        relower();
    }
    const std::string& lowercased() const { return lowercased_; }

    friend bool operator==(const LowercasedStringWrapper& a, const LowercasedStringWrapper& b);
    friend std::strong_ordering operator<=>(const LowercasedStringWrapper& a,
                                            const LowercasedStringWrapper& b);

private:
    void relower();

    std::string string_;
    std::string lowercased_;
};

} // namespace tz

template <>
struct std::hash<tz::LowercasedStringWrapper> {
    std::size_t operator()(const tz::LowercasedStringWrapper& wrapper) const noexcept;
};
