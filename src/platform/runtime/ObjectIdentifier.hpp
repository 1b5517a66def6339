#pragma once
// The identity of one object: its address, without keeping the object alive.

#include <cstdint>
#include <functional>
#include <memory>

namespace plat {

class ObjectIdentifier final {
public:
    explicit ObjectIdentifier(const void* object)
        : address_(reinterpret_cast<std::uintptr_t>(object)) {}
    template <class T>
    explicit ObjectIdentifier(const std::shared_ptr<T>& object)
        : ObjectIdentifier(static_cast<const void*>(object.get())) {}
    // An identity of a given numeric value (for tables of known addresses).
    static ObjectIdentifier fromValue(std::uint64_t value) {
        ObjectIdentifier id(nullptr);
        id.address_ = static_cast<std::uintptr_t>(value);
        return id;
    }

    std::uint64_t value() const { return static_cast<std::uint64_t>(address_); }
    // The identity's standard hash value.
    std::int64_t hashValue() const {
        return static_cast<std::int64_t>(std::hash<std::uintptr_t>{}(address_));
    }

    friend bool operator==(const ObjectIdentifier&, const ObjectIdentifier&) = default;
    friend auto operator<=>(const ObjectIdentifier&, const ObjectIdentifier&) = default;

private:
    std::uintptr_t address_;
};

} // namespace plat

template <>
struct std::hash<plat::ObjectIdentifier> {
    std::size_t operator()(const plat::ObjectIdentifier& id) const noexcept {
        return static_cast<std::size_t>(id.hashValue());
    }
};
