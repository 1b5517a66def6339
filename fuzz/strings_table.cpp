// The strings tables of the bundles' language folders.
#include "FuzzSupport.hpp"
#include "platform/foundation/StringsTable.hpp"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string error;
    const auto entries = plat::StringsTable::parse({data, size}, &error);
    // A refused table always says why.
    if (!entries && error.empty())
        std::abort();
    return 0;
}
