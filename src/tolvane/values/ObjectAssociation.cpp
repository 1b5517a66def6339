#include "tolvane/values/ObjectAssociation.hpp"

#include "platform/runtime/TextForms.hpp"
#include "platform/runtime/Unicode.hpp"

namespace tz {

namespace {
// A mix of the address bits (the SplitMix64 finaliser), so that neighbouring objects get
// unrelated emoji.
std::int64_t pointerHash(const void* pointer) {
    std::uint64_t z = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(pointer));
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return static_cast<std::int64_t>(z ^ (z >> 31));
}
} // namespace

std::string asEmoji(const void* pointer) {
    const std::int64_t r = pointerHash(pointer) % 79;
    return plat::unicode::fromScalar(static_cast<char32_t>(0x1F601 + r));
}

std::string pointerText(const void* pointer) {
    return plat::format("0x%016llx",
                        static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(pointer)));
}

} // namespace tz
