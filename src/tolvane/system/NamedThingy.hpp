/*
 * Pairs a value with a name, both set at construction and read by const reference; two are equal
 * when name and value both match.
 */
#pragma once
// A value with a name.

#include <string>

namespace tz {

template <class T>
class NamedThingy {
public:
    NamedThingy(T thingy, std::string named)
        : name_(std::move(named))
        , thingy_(std::move(thingy)) {}

    const std::string& name() const { return name_; }
    const T& thingy() const { return thingy_; }

    friend bool operator==(const NamedThingy&, const NamedThingy&) = default;

private:
    std::string name_;
    T thingy_;
};

} // namespace tz
