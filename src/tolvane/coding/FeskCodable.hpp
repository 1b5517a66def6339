#pragma once
// One-call JSON encoding and decoding through named presets, so that every JSON file of the
// system is written and read with the same settings. Each preset's coder is built once per
// process, on first use, and only read afterwards, from any thread.
//
// The platform names FeskEncodableStyle.default and FeskDecodableStyle.default; `default` is a
// C++ keyword, so they are spelled default_. FeskDecodableStyle::default_ is a constant: no
// caller needs to change it.
//
// The ...Forced twins stop the program with the error instead of throwing it.

#include "tolvane/system/Error.hpp"
#include "tolvane/system/Fatal.hpp"

#include "platform/foundation/FileHandle.hpp"
#include "platform/foundation/URL.hpp"
#include "platform/runtime/Coding.hpp"
#include "platform/runtime/Data.hpp"
#include "platform/runtime/JSONCoding.hpp"

#include <cstdint>
#include <exception>
#include <optional>
#include <source_location>
#include <string>
#include <string_view>

namespace tz {

enum class FeskEncodableStyle {
    plain,        // every platform default: compact, keys in encoding order
    nice,         // pretty printed, keys sorted
    nice_iso8601, // as nice, dates as ISO 8601 text
    old = plain,
    default_ = nice,
};

enum class FeskDecodableStyle {
    plain,   // every platform default
    iso8601, // dates from ISO 8601 text
    default_ = plain,
};

// The error of the text decoding operations.
class FeskDecodableLrror final : public Error {
public:
    enum class Case { couldNotCreateDataFromString };

    static FeskDecodableLrror couldNotCreateDataFromString(std::string text) {
        return FeskDecodableLrror(std::move(text));
    }
    Case kind() const { return Case::couldNotCreateDataFromString; }
    const std::string& text() const { return text_; }
    std::string textualForm() const override;

private:
    explicit FeskDecodableLrror(std::string text)
        : text_(std::move(text)) {}
    std::string text_;
};

// The shared coder of each preset.
const plat::JSONEncoder& feskEncoder(FeskEncodableStyle style);
const plat::JSONDecoder& feskDecoder(FeskDecodableStyle style);

// The shared pair of the typed preference accessors: ISO 8601 dates, pretty printed with sorted
// keys (the settings of nice_iso8601, but an instance of its own).
const plat::JSONEncoder& TheJsonEncoder();
const plat::JSONDecoder& TheJsonDecoder();

// A new coder; each strategy given is applied in the order of the arguments, the others keep
// the platform default.
plat::JSONEncoder jsonEncoderFrom(
    std::optional<plat::JSONEncoder::DateEncodingStrategy> dates = std::nullopt,
    std::optional<plat::JSONEncoder::DataEncodingStrategy> data = std::nullopt,
    std::optional<plat::JSONEncoder::KeyEncodingStrategy> keys = std::nullopt,
    std::optional<plat::JSONEncoder::OutputFormatting> format = std::nullopt,
    std::optional<plat::JSONEncoder::NonConformingFloatEncodingStrategy> floats = std::nullopt);
plat::JSONDecoder jsonDecoderFrom(
    std::optional<plat::JSONDecoder::DateDecodingStrategy> dates = std::nullopt,
    std::optional<plat::JSONDecoder::DataDecodingStrategy> data = std::nullopt,
    std::optional<plat::JSONDecoder::KeyDecodingStrategy> keys = std::nullopt,
    std::optional<plat::JSONDecoder::NonConformingFloatDecodingStrategy> floats = std::nullopt);
plat::JSONEncoder makeJSONEncoder(plat::JSONEncoder::DateEncodingStrategy dateEncodingStrategy);
plat::JSONEncoder makeJSONEncoder(plat::JSONEncoder::DateEncodingStrategy dateEncodingStrategy,
                                  plat::JSONEncoder::OutputFormatting outputFormatting);
plat::JSONDecoder makeJSONDecoder(plat::JSONDecoder::DateDecodingStrategy dateDecodingStrategy);

// The largest JSON file read by URL when the caller names no smaller limit of its kind.
inline constexpr std::uint64_t maximumJsonFileSize = std::uint64_t{64} << 20;

namespace detail {
// Reads the whole of a regular file of at most `limit` bytes; throws the platform's file error.
plat::Data readWholeFile(const plat::URL& url, std::uint64_t limit = maximumJsonFileSize);
// Atomically replaces the file; throws the platform's file error.
void writeWholeFile(const plat::Data& data, const plat::URL& url);
// The text's bytes; throws FeskDecodableLrror for text that is not UTF-8.
plat::Data bytesOfText(std::string_view text);
[[noreturn]] void stopWithUnexpectedError(const std::exception& error, std::source_location where);
} // namespace detail

// Encoding. Errors are the platform encoder's and, for files, the platform's write error.

template <plat::CodableValue T>
plat::Data feskEncoded(const T& value, FeskEncodableStyle style = FeskEncodableStyle::default_) {
    return feskEncoder(style).encode(value);
}

template <plat::CodableValue T>
std::string feskEncoded_string(const T& value,
                               FeskEncodableStyle style = FeskEncodableStyle::default_) {
    return std::string(feskEncoded(value, style).asStringView());
}

template <plat::CodableValue T>
void feskEncode(const T& value, FeskEncodableStyle style, const plat::URL& to) {
    detail::writeWholeFile(feskEncoded(value, style), to);
}

template <plat::CodableValue T>
plat::Data feskEncodedForced(const T& value,
                             FeskEncodableStyle style = FeskEncodableStyle::default_,
                             std::source_location where = std::source_location::current()) {
    try {
        return feskEncoded(value, style);
    } catch (const std::exception& error) {
        detail::stopWithUnexpectedError(error, where);
    }
}

template <plat::CodableValue T>
std::string feskEncoded_stringForced(const T& value,
                                     FeskEncodableStyle style = FeskEncodableStyle::default_,
                                     std::source_location where = std::source_location::current()) {
    try {
        return feskEncoded_string(value, style);
    } catch (const std::exception& error) {
        detail::stopWithUnexpectedError(error, where);
    }
}

template <plat::CodableValue T>
void feskEncodeForced(const T& value, FeskEncodableStyle style, const plat::URL& to,
                      std::source_location where = std::source_location::current()) {
    try {
        feskEncode(value, style, to);
    } catch (const std::exception& error) {
        detail::stopWithUnexpectedError(error, where);
    }
}

// Decoding: feskDecode<T>(source, style). Errors are the platform decoder's, the file read
// error, or FeskDecodableLrror for a text that is not UTF-8.

template <plat::CodableValue T>
T feskDecode(const plat::Data& data, FeskDecodableStyle style = FeskDecodableStyle::default_) {
    return feskDecoder(style).template decode<T>(data);
}

template <plat::CodableValue T>
T feskDecode(std::string_view text, FeskDecodableStyle style = FeskDecodableStyle::default_) {
    return feskDecode<T>(detail::bytesOfText(text), style);
}

template <plat::CodableValue T>
T feskDecode(const plat::URL& url, FeskDecodableStyle style = FeskDecodableStyle::default_) {
    return feskDecode<T>(detail::readWholeFile(url), style);
}

template <plat::CodableValue T, class Source>
T feskDecodeForced(const Source& source, FeskDecodableStyle style = FeskDecodableStyle::default_,
                   std::source_location where = std::source_location::current()) {
    try {
        return feskDecode<T>(source, style);
    } catch (const std::exception& error) {
        detail::stopWithUnexpectedError(error, where);
    }
}

} // namespace tz
