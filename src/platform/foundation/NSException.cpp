/*
 * Ends the process from raise(), flushing standard output first because abort() need not write out
 * buffered text.
 */
#include "platform/foundation/NSException.hpp"

#include <cstdio>
#include <cstdlib>

namespace plat {

void NSException::raise() const {
    std::fflush(stdout);
    std::fprintf(stderr, "*** Terminating app due to uncaught exception '%s', reason: '%s'\n",
                 name_.c_str(), reason_.c_str());
    std::fflush(stderr);
    std::abort();
}

} // namespace plat
