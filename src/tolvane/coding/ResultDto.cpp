/*
 * Turns a result code and its optional message into readable text and into a keyed container and
 * back; encode and decode must keep using the same keys, "rc" and "message".
 */
#include "tolvane/coding/ResultDto.hpp"

#include "platform/runtime/TextForms.hpp"

namespace tz {

std::string ResultDto::description() const {
    return "ResultDto(" + plat::describe(rc) + ", " + message.value_or("no message") + ")";
}

void ResultDto::encode(plat::Encoder& encoder) const {
    auto container = encoder.container();
    container.encode(rc, "rc");
    container.encodeIfPresent(message, "message");
}

ResultDto ResultDto::decode(plat::Decoder& decoder) {
    const auto container = decoder.container();
    auto rc = container.decode<std::int64_t>("rc");
    return ResultDto(rc, container.decodeIfPresent<std::string>("message"));
}

} // namespace tz
