#pragma once
// The binary form of property lists ("bplist00"), read and written by our own code: the header,
// the objects, their offset table and the 32-byte trailer. Both directions take time and memory
// linear in the file, and neither recurses natively, however deep the file.
// Used by PropertyList.cpp only.

#include <cstdint>
#include <span>

#include "platform/foundation/PropertyList.hpp"

namespace plat::property_list {

// Reads a whole binary file, its header included; throws PropertyListSerialization::Error for
// damage.
PropertyListValue readBinary(std::span<const std::uint8_t> file);

// Writes the binary form; throws PropertyListSerialization::Error for a value it cannot hold.
Data writeBinary(const PropertyListValue& value);

} // namespace plat::property_list
