// Addresses and their queries: URL and URLComponents parsing and the query dictionary.
#include "platform/foundation/URL.hpp"
#include "FuzzSupport.hpp"
#include "platform/foundation/URLComponents.hpp"
#include "tolvane/system/QueryParameters.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // A view of the fuzzer's own buffer: nothing is copied, no terminating zero is promised, and
    // it is valid for this call only.
    const std::string_view text = fuzz::text(data, size);
    // Nothing here is caught, so an exception from these calls ends the process and shows up as a
    // finding.
    if (auto url = plat::URL::fromString(text)) {
        (void)url->absoluteString();
        (void)url->host();
        (void)url->user();
        (void)url->password();
        (void)url->path();
        (void)url->pathComponents();
        (void)url->lastPathComponent();
        (void)url->pathExtension();
        (void)url->deletingLastPathComponent();
        (void)url->appendingPathComponent("a b", false);
        (void)tz::queryParameterValue(*url, "installedVersion");
        (void)plat::URL::fromString(url->absoluteString());
    }
    // Parsed from the original text, whether or not URL accepted it.
    if (auto components = plat::URLComponents::fromString(text)) {
        (void)tz::queryDictionary(*components);
        (void)tz::queryItems_booleanFlagValueFor(*components, "flag");
        // The value holds characters with a meaning of their own in queries and fragments. It is
        // appended before url() and string(), so both have to write it out.
        tz::appendQueryItem(*components, "name", std::string("v&=#?+"));
        (void)components->url();
        (void)components->string();
    }
    (void)plat::detail::parseURLReference(text);
    return 0;
}
