// XML and binary property lists, and the files written back from what was read.
#include "FuzzSupport.hpp"
#include "platform/foundation/PropertyList.hpp"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    plat::PropertyListValue value;
    try {
        value = plat::PropertyListSerialization::propertyList(plat::Data(data, size));
    } catch (const plat::PropertyListSerialization::Error&) {
        return 0;
    }
    // Whatever was read can be written in both forms and read again, but for texts the XML
    // form cannot hold, which it refuses to write.
    for (const auto format : {plat::PropertyListFormat::xml, plat::PropertyListFormat::binary}) {
        if (format == plat::PropertyListFormat::xml &&
            !plat::PropertyListSerialization::xmlCanHold(value)) {
            try {
                (void)plat::PropertyListSerialization::data(value, format);
            } catch (const plat::PropertyListSerialization::Error&) {
                continue;
            }
            std::fprintf(stderr, "a text XML cannot hold was written as XML\n");
            std::abort();
        }
        try {
            const auto back = plat::PropertyListSerialization::propertyList(
                plat::PropertyListSerialization::data(value, format));
            // The binary form keeps every value as it was read.
            if (format == plat::PropertyListFormat::binary && !(back == value)) {
                std::fprintf(stderr, "written binary list reads back otherwise\n");
                std::abort();
            }
        } catch (const plat::PropertyListSerialization::Error& error) {
            std::fprintf(stderr, "written %s list does not read back: %s\n",
                         format == plat::PropertyListFormat::xml ? "XML" : "binary", error.what());
            std::abort();
        }
    }
    return 0;
}
