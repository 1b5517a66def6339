#pragma once
// JSON text read under the limits every reader of the program shares:
//
// - At most kJSONMaximumDepth arrays and objects inside each other. The limit acts while the
//   parser reads, so a damaged file of "[[[[..." is refused at its first level too many and
//   costs no more than those levels.
// - No NUL byte anywhere. The JSON library takes one as the end of the text, so "[1]\0xyz"
//   would read as [1]; inside a string a raw NUL is never valid JSON either.
// - Numbers read the same in every locale (the library reads them with strtod).

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/runtime/CLocale.hpp"

namespace plat {

inline constexpr std::size_t kJSONMaximumDepth = 512;

struct JSONTextError {
    std::string reason;
    std::size_t offset = 0; // of the offending byte
};

// The first NUL byte of the text, as an error; nothing for a text without one.
inline std::optional<JSONTextError> jsonNulByteError(std::string_view text) {
    if (const auto at = text.find('\0'); at != std::string_view::npos)
        return JSONTextError{"a NUL byte (U+0000) outside an escape", at};
    return std::nullopt;
}

namespace detail {

// The library's tree builder, refusing to open a container past the depth limit.
template <class Json>
class DepthLimitedTreeBuilder {
public:
    using number_integer_t = typename Json::number_integer_t;
    using number_unsigned_t = typename Json::number_unsigned_t;
    using number_float_t = typename Json::number_float_t;
    using string_t = typename Json::string_t;
    using binary_t = typename Json::binary_t;

    explicit DepthLimitedTreeBuilder(Json& root)
        : tree_(root, false) {}

    bool null() { return tree_.null(); }
    bool boolean(bool value) { return tree_.boolean(value); }
    bool number_integer(number_integer_t value) { return tree_.number_integer(value); }
    bool number_unsigned(number_unsigned_t value) { return tree_.number_unsigned(value); }
    bool number_float(number_float_t value, const string_t& text) {
        return tree_.number_float(value, text);
    }
    bool string(string_t& value) { return tree_.string(value); }
    bool binary(binary_t& value) { return tree_.binary(value); }
    bool start_object(std::size_t count) { return open() && tree_.start_object(count); }
    bool key(string_t& value) { return tree_.key(value); }
    bool end_object() {
        --depth_;
        return tree_.end_object();
    }
    bool start_array(std::size_t count) { return open() && tree_.start_array(count); }
    bool end_array() {
        --depth_;
        return tree_.end_array();
    }
    // position counts the bytes read; the offending byte is the last of them.
    bool parse_error(std::size_t position, const std::string& lastToken,
                     const nlohmann::detail::exception& error) {
        // "[json.exception.parse_error.101] parse error at line 1, column 4: syntax error ..."
        // without the library's prefixes.
        std::string_view reason = error.what();
        if (const auto end = reason.find("] "); reason.starts_with('[') && end != reason.npos)
            reason.remove_prefix(end + 2);
        if (const auto colon = reason.find(": ");
            reason.starts_with("parse error") && colon != std::string_view::npos)
            reason.remove_prefix(colon + 2);
        error_ = JSONTextError{std::string(reason), position > 0 ? position - 1 : 0};
        return tree_.parse_error(position, lastToken, error);
    }

    const std::optional<JSONTextError>& error() const { return error_; }

private:
    bool open() {
        if (depth_ >= kJSONMaximumDepth) {
            error_ = JSONTextError{
                "nesting deeper than " + std::to_string(kJSONMaximumDepth) + " levels", 0};
            return false;
        }
        ++depth_;
        return true;
    }

    nlohmann::detail::json_sax_dom_parser<Json> tree_;
    std::size_t depth_ = 0;
    std::optional<JSONTextError> error_;
};

} // namespace detail

// The value of a whole JSON text (nothing after it but blanks), or nothing with the reason in
// `error`. Json is nlohmann::json or nlohmann::ordered_json.
template <class Json>
std::optional<Json> parseJSONText(std::string_view text, JSONTextError* error = nullptr) {
    if (auto nul = jsonNulByteError(text)) {
        if (error)
            *error = std::move(*nul);
        return std::nullopt;
    }
    Json root;
    detail::DepthLimitedTreeBuilder<Json> builder(root);
    const ScopedCLocale inC;
    const bool parsed = Json::sax_parse(text.begin(), text.end(), &builder);
    if (parsed && !builder.error())
        return root;
    if (error)
        *error = builder.error().value_or(JSONTextError{"not valid JSON", 0});
    return std::nullopt;
}

} // namespace plat
