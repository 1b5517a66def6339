#pragma once
// The case of a text's first letter, optional appending, and file names and paths: "/"
// separates components, the extension is what follows the last "." of the last component.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tz {

// The first character in title case ("ǆ" gives "ǅ"), the rest unchanged.
std::string capitalizingFirstLetter(std::string_view text);
std::string uppercasingFirstLetter(std::string_view text);
void capitalizeFirstLetter(std::string& text);
void uppercaseFirstLetter(std::string& text);
std::string lowercasingFirstLetter(std::string_view text);
void lowercaseFirstLetter(std::string& text);

// The text and then other when the flag is set.
std::string appending(std::string_view text, std::string_view other, bool when);
// The text, separator and optional when optional is present; else the text.
std::string appending(std::string_view text, const std::optional<std::string>& optional,
                      std::string_view separator);

struct ParsedFilename {
    std::string basename;
    std::string ext;
    friend bool operator==(const ParsedFilename&, const ParsedFilename&) = default;
};
// The text before and after the last "."; the whole text and "" when there is none.
ParsedFilename parseFilename(std::string_view text);

std::string stringByReplacingLastPathComponentWith(std::string_view path,
                                                   std::string_view component);
// "" when the extension cannot be added (an empty base name, or an extension with "/").
std::string stringByReplacingPathExtension(std::string_view path, std::string_view extension);
std::string tzStringByReplacingPathExtension(std::string_view path, std::string_view extension);
std::string stringByAppendingPathComponents(std::string_view path,
                                            const std::vector<std::string>& components);
std::string tzStringWithLowercasedExtension(std::string_view path);
// dir/image.png with "_small" gives dir/image_small.png.
std::string tzAppendSuffixAtEndOfNameAndBeforeExtension(std::string_view path,
                                                        std::string_view suffix);

} // namespace tz
