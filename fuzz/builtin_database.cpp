// The built-in database's decoding: base64 text, then the message, then the records. The
// input is tried as base64 text and, encoded, as the message's bytes.
#include "FuzzSupport.hpp"
#include "emojis/database/BuiltInEmojiDatabase.hpp"

#include <string>

namespace {

std::string base64(const std::uint8_t* data, std::size_t size) {
    static constexpr char alphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (std::size_t i = 0; i < size; i += 3) {
        const std::uint32_t n = (std::uint32_t{data[i]} << 16) |
                                (i + 1 < size ? std::uint32_t{data[i + 1]} << 8 : 0) |
                                (i + 2 < size ? std::uint32_t{data[i + 2]} : 0);
        out += alphabet[(n >> 18) & 63];
        out += alphabet[(n >> 12) & 63];
        out += i + 1 < size ? alphabet[(n >> 6) & 63] : '=';
        out += i + 2 < size ? alphabet[n & 63] : '=';
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = (fuzz::silenceLogs(), true);
    (void)quiet;
    (void)emojis::decodeQuibEmojiInfos3Array(fuzz::text(data, size));
    if (const auto infos = emojis::decodeEmojiInfos(base64(data, size)))
        for (const auto& info : *infos)
            (void)info.description();
    return 0;
}
