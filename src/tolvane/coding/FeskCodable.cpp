/*
 * Builds JSON coders from optional settings and keeps the shared preset instances that the encode
 * and decode templates use. An enum value picks its coder from a table filled on first use, handed
 * out as a const reference. The detail functions handle what surrounds the coders: reading and
 * writing files, checking text before it becomes data, and ending the program when a forced call
 * fails.
 */
#include "tolvane/coding/FeskCodable.hpp"

#include "platform/runtime/Unicode.hpp"

#include <array>

namespace tz {

using plat::JSONDecoder;
using plat::JSONEncoder;

std::string FeskDecodableLrror::textualForm() const {
    return "couldNotCreateDataFromString(" + quotedText(text_) + ")";
}

namespace {

constexpr auto niceFormatting =
    JSONEncoder::OutputFormatting::prettyPrinted | JSONEncoder::OutputFormatting::sortedKeys;

} // namespace

// The enum value is the table index, so the entries must stay in the order plain, nice,
// nice_iso8601. The aliases need no entry: old is 0 and default_ is 1. A value outside the table
// makes at() throw std::out_of_range.
const JSONEncoder& feskEncoder(FeskEncodableStyle style) {
    static const std::array<JSONEncoder, 3> table = {
        JSONEncoder(),
        jsonEncoderFrom(std::nullopt, std::nullopt, std::nullopt, niceFormatting),
        jsonEncoderFrom(JSONEncoder::DateEncodingStrategy::iso8601(), std::nullopt, std::nullopt,
                        niceFormatting),
    };
    return table.at(static_cast<std::size_t>(style));
}

// Dates written with nice_iso8601 need the iso8601 entry; plain expects the platform's default
// date form, which the plain and nice encoders write.
const JSONDecoder& feskDecoder(FeskDecodableStyle style) {
    static const std::array<JSONDecoder, 2> table = {
        JSONDecoder(),
        jsonDecoderFrom(JSONDecoder::DateDecodingStrategy::iso8601()),
    };
    return table.at(static_cast<std::size_t>(style));
}

const JSONEncoder& TheJsonEncoder() {
    static const JSONEncoder encoder =
        makeJSONEncoder(JSONEncoder::DateEncodingStrategy::iso8601(), niceFormatting);
    return encoder;
}

const JSONDecoder& TheJsonDecoder() {
    static const JSONDecoder decoder =
        makeJSONDecoder(JSONDecoder::DateDecodingStrategy::iso8601());
    return decoder;
}

// An empty optional leaves that setting as the default-constructed encoder has it.
JSONEncoder jsonEncoderFrom(std::optional<JSONEncoder::DateEncodingStrategy> dates,
                            std::optional<JSONEncoder::DataEncodingStrategy> data,
                            std::optional<JSONEncoder::KeyEncodingStrategy> keys,
                            std::optional<JSONEncoder::OutputFormatting> format,
                            std::optional<JSONEncoder::NonConformingFloatEncodingStrategy> floats) {
    JSONEncoder encoder;
    if (dates)
        encoder.dateEncodingStrategy = std::move(*dates);
    if (data)
        encoder.dataEncodingStrategy = std::move(*data);
    if (keys)
        encoder.keyEncodingStrategy = std::move(*keys);
    if (format)
        encoder.outputFormatting = *format;
    if (floats)
        encoder.nonConformingFloatEncodingStrategy = std::move(*floats);
    return encoder;
}

JSONDecoder jsonDecoderFrom(std::optional<JSONDecoder::DateDecodingStrategy> dates,
                            std::optional<JSONDecoder::DataDecodingStrategy> data,
                            std::optional<JSONDecoder::KeyDecodingStrategy> keys,
                            std::optional<JSONDecoder::NonConformingFloatDecodingStrategy> floats) {
    JSONDecoder decoder;
    if (dates)
        decoder.dateDecodingStrategy = std::move(*dates);
    if (data)
        decoder.dataDecodingStrategy = std::move(*data);
    if (keys)
        decoder.keyDecodingStrategy = std::move(*keys);
    if (floats)
        decoder.nonConformingFloatDecodingStrategy = std::move(*floats);
    return decoder;
}

JSONEncoder makeJSONEncoder(JSONEncoder::DateEncodingStrategy dateEncodingStrategy) {
    JSONEncoder encoder;
    encoder.dateEncodingStrategy = std::move(dateEncodingStrategy);
    return encoder;
}

JSONEncoder makeJSONEncoder(JSONEncoder::DateEncodingStrategy dateEncodingStrategy,
                            JSONEncoder::OutputFormatting outputFormatting) {
    JSONEncoder encoder = makeJSONEncoder(std::move(dateEncodingStrategy));
    encoder.outputFormatting = outputFormatting;
    return encoder;
}

JSONDecoder makeJSONDecoder(JSONDecoder::DateDecodingStrategy dateDecodingStrategy) {
    JSONDecoder decoder;
    decoder.dateDecodingStrategy = std::move(dateDecodingStrategy);
    return decoder;
}

namespace detail {

plat::Data readWholeFile(const plat::URL& url, std::uint64_t limit) {
    return plat::readData(url, limit);
}

// The true asks for atomic replacement, so a reader finds the old file or the new one, not a
// half-written one.
void writeWholeFile(const plat::Data& data, const plat::URL& url) {
    plat::writeData(data, url, true);
}

// The check comes before the conversion, so malformed text, such as a lone byte 0xC3, is reported
// as this error and does not reach the decoder.
plat::Data bytesOfText(std::string_view text) {
    if (!plat::unicode::isValidUtf8(text))
        throw FeskDecodableLrror::couldNotCreateDataFromString(std::string(text));
    return plat::Data::fromString(text);
}

// The value-returning forced templates have no return after calling this in their catch block, so
// it must not come back. By default `where` is the position of the forced call itself.
void stopWithUnexpectedError(const std::exception& error, std::source_location where) {
    fatal("Unexpectedly raised an error: " + properDescription(error), where);
}

} // namespace detail

} // namespace tz
