#pragma once
// The text encodings the line streams read and write.

#include "platform/runtime/Data.hpp"

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tz {

enum class TextEncoding { utf8, ascii, latin1 };

// Nothing when the text cannot be represented in the encoding.
std::optional<plat::Data> encodeText(std::string_view text, TextEncoding encoding);
// Strict: nothing when the bytes are not valid in the encoding.
std::optional<std::string> decodeText(std::span<const std::uint8_t> bytes, TextEncoding encoding);

} // namespace tz
