#pragma once
// Names and one-sentence descriptions of the platform's URL-loading and POSIX error codes, in the
// platform's numbering (35 is EAGAIN), for logs. A code the tables do not list gives a fallback
// text carrying the number.

#include "platform/foundation/POSIXError.hpp"
#include "platform/foundation/URLError.hpp"

#include <string>

namespace tz {

// "NSURLErrorCancelled"; "URLError.Code<NoNameFound(-1234>" for an unknown code.
std::string rawName(plat::URLError::Code code);
// "URLError.Code<NoDescFound(-1234)>" for a code without a description.
std::string rawDescription(plat::URLError::Code code);
std::string rawName(const plat::URLError& error);
std::string rawDescription(const plat::URLError& error);

// "ENOENT"; "POSIXErrorCode<NoNameFound(102))>" for an unknown code.
std::string rawName(plat::POSIXErrorCode code);
// "No such file or directory."; "POSIXErrorCode<NoDescFound102)>" for an unknown code.
std::string rawDescription(plat::POSIXErrorCode code);
// rawName + "('" + rawDescription + "')"
std::string desc(plat::POSIXErrorCode code);
std::string tzCode(const plat::POSIXError& error);
std::string tzCode_description(const plat::POSIXError& error);

} // namespace tz
