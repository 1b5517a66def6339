// The dynamic JSON value: parsed from data and from text, then written again.
#include "FuzzSupport.hpp"
#include "tolvane/coding/TolvaneJson.hpp"

#include <exception>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        const tz::Json json = tz::Json::fromData(plat::Data(data, size));
        (void)json.description();
        (void)json.debugDescription();
        (void)json.stringValue();
        (void)json.makeStringCompact();
    } catch (const std::exception&) {
    }
    try {
        const tz::Json json = tz::Json::fromParseString(fuzz::text(data, size));
        (void)json.description();
    } catch (const std::exception&) {
    }
    return 0;
}
