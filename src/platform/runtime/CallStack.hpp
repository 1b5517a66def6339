#pragma once
// The calling thread's stack as text lines, innermost frame first, one line per frame:
// frame number, blanks, the image's file name, blanks, "0x" and 16 hexadecimal digits of the
// return address, one blank, the (mangled) symbol, " + " and the decimal offset into it.
// A frame without a symbol names its address as the symbol and the offset into the image.

#include <string>
#include <vector>

namespace plat {

// The first line is the frame of this function itself.
std::vector<std::string> callStackSymbols();

} // namespace plat
