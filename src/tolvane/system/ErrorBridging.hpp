#pragma once
// Any error as the platform's NSError: an NSError stays itself, a file error keeps its domain
// and code, every other error is bridged with its qualified type name as the domain, its code
// (the case index of the library's errors, else 0) and, for a localized error with a
// description, that description under NSLocalizedDescriptionKey.

#include "platform/foundation/NSError.hpp"

#include <exception>

namespace tz {

plat::NSError ns(const std::exception& error);
// A held error; nullptr gives an error of the domain "tz::Error" with code 0.
plat::NSError ns(const std::exception_ptr& error);

} // namespace tz
