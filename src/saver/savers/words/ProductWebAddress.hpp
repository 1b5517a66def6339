#pragma once
// The product's web address as the bitmap savers write it: the host of the build's site
// address in capitals ("FLOXWYN.NET").

#include <string>

namespace floxwyn {

std::string productWebAddress();

} // namespace floxwyn
