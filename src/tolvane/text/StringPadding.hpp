#pragma once
// Padding of texts to a length and overwriting of templates, counted in user-perceived
// characters. Nothing is added when the text is already as long as asked; a text is never cut.

#include <cstdint>
#include <string>
#include <string_view>

namespace tz {

// When padding has more characters than text: the first (padding length - text length)
// characters of padding, then text; otherwise text unchanged.
std::string paddedLeft(std::string_view text, std::string_view padding);
// The text, then the last (padding length - text length) characters of padding.
std::string paddedRight(std::string_view text, std::string_view padding);
// With k = padding length - text length: the first k/2 characters of padding, the text, the
// last k - k/2 characters of padding.
std::string paddedBoth(std::string_view text, std::string_view padding);

// With n = length - text length: pad (a character or a whole text) n times before / after the
// text; n/2 times before and n - n/2 times after for paddedBoth.
std::string paddedLeft(std::string_view text, std::int64_t length, std::string_view pad);
std::string paddedRight(std::string_view text, std::int64_t length, std::string_view pad);
std::string paddedBoth(std::string_view text, std::int64_t length, std::string_view pad);

// When other is shorter: text with its first (leftAligned) or last characters replaced by
// other; otherwise other itself.
std::string overwritten(std::string_view text, std::string_view other, bool leftAligned);
std::string overwritten(std::string_view text, std::int64_t value, bool leftAligned);
// character repeated as many times as text has characters.
std::string fill(std::string_view text, std::string_view character);
// text repeated n times; empty for n below 1.
std::string multiplyBy(std::string_view text, std::int64_t n);

} // namespace tz
