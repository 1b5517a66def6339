#pragma once
// Named character sets of the utility library (file names, shell words, base32/base64/hex
// alphabets), the union of the URL component sets, and the listing of a set's members.
// The named sets are built once, on first use, and are read-only afterwards.

#include "platform/foundation/CharacterSet.hpp"

#include <string>
#include <vector>

namespace tz::characterSet {

// ( ) : / \ % | " < > ? + &
const plat::CharacterSet& tzInvalidForFilesystem();
// : / \ | " < > ? +
const plat::CharacterSet& tzInvalidForFilesystem_weaker();
// # ! ` and the members of tzInvalidForFilesystem.
const plat::CharacterSet& tzInvalidForBashCharacterSet();
// a-z A-Z 0-9 - _
const plat::CharacterSet& tzPortableForFilesystemCharacterSet();
// Letters of both cases and 2-7 (58 members).
const plat::CharacterSet& base32();
// The base64 alphabet and "=".
const plat::CharacterSet& base64();
// 0-9 a-f A-F
const plat::CharacterSet& hex();

// Everything the user, password, host, path, query or fragment component allows unescaped.
plat::CharacterSet URLTolvaneAllCombinedAllowed();

// Every member as a one-scalar text, ascending by code point.
std::vector<std::string> allCharacters(const plat::CharacterSet& set);

// Prints one line per URL component set: its name padded to 30, " is --> ", members, " <--".
void debug_PrintUrlCharacterSets();

} // namespace tz::characterSet
