#pragma once
// Attaching values to objects, object addresses as text and as an emoji.

#include "platform/runtime/AssociatedObjects.hpp"

#include <any>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace tz {

// Attaches value to object under the key address; an empty std::any detaches.
template <class T>
void objc_setAssociated(const std::shared_ptr<T>& object, std::any value,
                        const void* associativeKey,
                        plat::AssociationPolicy policy = plat::AssociationPolicy::retain) {
    plat::setAssociatedObject(object, associativeKey, std::move(value), policy);
}

// The value attached under the key when there is one of exactly the type V.
template <class V, class T>
std::optional<V> objc_getAssociated(const std::shared_ptr<T>& object, const void* associativeKey) {
    const std::any value = plat::getAssociatedObject(object, associativeKey);
    if (const V* typed = std::any_cast<V>(&value))
        return *typed;
    return std::nullopt;
}

// The object's address; the reference count is unchanged.
template <class T>
void* asPointer(const std::shared_ptr<T>& object) {
    return const_cast<void*>(static_cast<const void*>(object.get()));
}

// One emoji between U+1F5B3 and U+1F64F chosen by a hash of the pointer.
std::string asEmoji(const void* pointer);
// "0x" and 16 lower-case hexadecimal digits.
std::string pointerText(const void* pointer);

// The address text immediately followed by the address's emoji.
template <class T>
std::string asEmojiPointer(const std::shared_ptr<T>& object) {
    return pointerText(object.get()) + asEmoji(object.get());
}

} // namespace tz
