/*
 * Keeps a typed value as a kind and one raw text, and codes the two as a single string such as
 * "int_42". The from functions turn values into raw text, and the value_ functions parse it again
 * on each call, giving null when the kind differs or the text does not parse. Lists and bit fields
 * whose raw text could not give them back stop the program. The cs_ functions other than cs_string
 * run a plain text through both directions.
 */
#include "tolvane/coding/ComplexString.hpp"

#include "platform/runtime/TextForms.hpp"
#include "platform/runtime/Unicode.hpp"
#include "tolvane/coding/DateFormatterFactories.hpp"
#include "tolvane/system/Fatal.hpp"

#include <array>
#include <utility>

namespace tz {

namespace {

// Read in both directions, by kindText and complexStringKind, and part of the coded form: changing
// a text makes strings coded earlier unreadable. No text may hold an underscore, since decode ends
// the kind at the first one. A new kind needs a row here, or kindText stops the program on it.
constexpr std::array<std::pair<ComplexStringKind, std::string_view>, 7> kindTexts{{
    {ComplexStringKind::string, "string"},
    {ComplexStringKind::bool_, "bool"},
    {ComplexStringKind::int_, "int"},
    {ComplexStringKind::double_, "double"},
    {ComplexStringKind::date, "date"},
    {ComplexStringKind::stringArray, "stringArray"},
    {ComplexStringKind::stringBitField, "stringBitField"},
}};

// Surrounding blanks are not trimmed: " yes" is no boolean.
std::optional<bool> makeBool_cs(std::string_view text) {
    const std::string lower = plat::unicode::lowercased(text);
    if (lower == "true" || lower == "yes" || lower == "1")
        return true;
    if (lower == "false" || lower == "no" || lower == "0")
        return false;
    return std::nullopt;
}

// Keeps empty parts: with the separator ",", "a,,b" gives "a", "" and "b", and an empty text gives
// one empty part. The separator must not be empty, as the search would then stay at the same place
// forever.
std::vector<std::string> split(std::string_view text, std::string_view separator) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t found = text.find(separator, start);
        if (found == std::string_view::npos) {
            parts.emplace_back(text.substr(start));
            return parts;
        }
        parts.emplace_back(text.substr(start, found - start));
        start = found + separator.size();
    }
}

std::string joined(const std::vector<std::string>& texts, std::string_view separator) {
    std::string out;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (i > 0)
            out += separator;
        out += texts[i];
    }
    return out;
}

// The empty raw text stands for no texts and no keys, so that both round-trip.
std::vector<std::string> textsFromRaw(const std::string& raw) {
    if (raw.empty())
        return {};
    return split(raw, ComplexString::arraySeparator);
}

StringBitField fieldFromRaw(const std::string& raw) {
    if (raw.empty())
        return {};
    return StringBitField(raw, ComplexString::bitFieldSeparator);
}

} // namespace

std::string_view kindText(ComplexStringKind kind) {
    for (const auto& [k, text] : kindTexts) {
        if (k == kind)
            return text;
    }
    fatal("Unknown complex string kind " + plat::describe(static_cast<std::int64_t>(kind)));
}

std::optional<ComplexStringKind> complexStringKind(std::string_view text) {
    for (const auto& [kind, t] : kindTexts) {
        if (t == text)
            return kind;
    }
    return std::nullopt;
}

std::shared_ptr<const plat::ISO8601DateFormatter> internetDateFormatter_cs() {
    // Built at the first call and then shared by writing and reading, so a date is read back with
    // the options it was written with.
    static const std::shared_ptr<const plat::ISO8601DateFormatter> formatter =
        plat::ISO8601DateFormatter::make(internetDateTimeWithFractionalSeconds);
    return formatter;
}

std::string ComplexString::Lrror::textualForm() const {
    return std::string(kind_ == Case::invalidJsonComplexString ? "invalidJsonComplexString"
                                                               : "invalidJsonComplexStringKind") +
           "(" + quotedText(text_) + ")";
}

ComplexString ComplexString::from(std::string_view text) {
    return {Kind::string, std::string(text)};
}

ComplexString ComplexString::from(bool value) {
    return {Kind::bool_, plat::describe(value)};
}

ComplexString ComplexString::fromInt(std::int64_t value) {
    return {Kind::int_, plat::describe(value)};
}

ComplexString ComplexString::from(double value) {
    return {Kind::double_, plat::describe(value)};
}

ComplexString ComplexString::from(plat::Date date) {
    return {Kind::date, internetDateFormatter_cs()->string(date)};
}

ComplexString ComplexString::from(const std::vector<std::string>& texts) {
    // A text holding the separator would come back in pieces: if that were ",", the single text
    // "a,b" would read as "a" and "b".
    for (const auto& text : texts) {
        if (text.find(arraySeparator) != std::string::npos)
            fatal("ComplexString: the list text " + plat::debugDescribe(text) +
                  " holds the separator " + plat::debugDescribe(arraySeparator) +
                  " and would not read back");
    }
    // One empty text joins to the empty raw text, which textsFromRaw reads as no texts. Two empty
    // texts pass: they join to one separator, which splits into two empty texts again.
    if (texts.size() == 1 && texts.front().empty())
        fatal("ComplexString: the list of one empty text would read back as the empty list");
    return {Kind::stringArray, joined(texts, arraySeparator)};
}

ComplexString ComplexString::from(const StringBitField& field) {
    for (const auto& key : field.keys()) {
        if (key.find(bitFieldSeparator) != std::string::npos)
            fatal("ComplexString: the bit field key " + plat::debugDescribe(key) +
                  " holds the separator " + plat::debugDescribe(bitFieldSeparator) +
                  " and would not read back");
        // A leading "!" in the raw text marks a false key, so a true key "!a" would return as the
        // false key "a".
        if (key.starts_with('!') && field.containsTrue(key))
            fatal("ComplexString: the true bit field key " + plat::debugDescribe(key) +
                  " would read back as a false key");
    }
    // Its raw text would be empty, which fieldFromRaw reads as a field without keys.
    if (field.count() == 1 && field.keys().front().empty() && field.containsTrue(""))
        fatal("ComplexString: the bit field of only the empty true key would read back as the "
              "empty field");
    return {Kind::stringBitField, field.makeString_sorted(bitFieldSeparator)};
}

// Apart from strings and lists, the text is parsed and written anew, so the raw text takes the
// form the typed from functions give: "YES" cast to a boolean is stored as the text of true. A
// missing text gives null, as does a boolean, number or date that does not parse.
std::optional<ComplexString> ComplexString::from(std::optional<std::string_view> text,
                                                 Kind castTo) {
    if (!text)
        return std::nullopt;
    switch (castTo) {
    case Kind::string:
    // Any text can be read as a list already joined by the separator, so it is kept as it is,
    // without the checks made on a list of texts.
    case Kind::stringArray:
        return ComplexString(castTo, std::string(*text));
    case Kind::bool_:
        if (const auto value = makeBool_cs(*text))
            return from(*value);
        return std::nullopt;
    case Kind::int_:
        if (const auto value = plat::parseInt(*text))
            return fromInt(*value);
        return std::nullopt;
    case Kind::double_:
        if (const auto value = plat::parseDouble(*text))
            return from(*value);
        return std::nullopt;
    case Kind::date:
        if (const auto value = internetDateFormatter_cs()->date(*text))
            return from(*value);
        return std::nullopt;
    case Kind::stringBitField:
        return ComplexString(
            castTo, StringBitField(*text, bitFieldSeparator).makeString_sorted(bitFieldSeparator));
    }
    return std::nullopt;
}

// The kind must match exactly, here and in the functions below: an int holding "1" is not readable
// as a boolean or a double.
std::optional<std::string> ComplexString::value_string() const {
    if (kind_ != Kind::string)
        return std::nullopt;
    return raw_;
}

std::optional<bool> ComplexString::value_bool() const {
    if (kind_ != Kind::bool_)
        return std::nullopt;
    // A raw text that came through decode may be spelled otherwise than from writes it, such as
    // "yes", so reading accepts the same spellings as casting.
    return makeBool_cs(raw_);
}

std::optional<std::int64_t> ComplexString::value_int() const {
    if (kind_ != Kind::int_)
        return std::nullopt;
    return plat::parseInt(raw_);
}

std::optional<double> ComplexString::value_double() const {
    if (kind_ != Kind::double_)
        return std::nullopt;
    return plat::parseDouble(raw_);
}

std::optional<plat::Date> ComplexString::value_date() const {
    if (kind_ != Kind::date)
        return std::nullopt;
    return internetDateFormatter_cs()->date(raw_);
}

std::optional<std::vector<std::string>> ComplexString::value_stringArray() const {
    if (kind_ != Kind::stringArray)
        return std::nullopt;
    return textsFromRaw(raw_);
}

std::optional<StringBitField> ComplexString::value_stringBitField() const {
    if (kind_ != Kind::stringBitField)
        return std::nullopt;
    return fieldFromRaw(raw_);
}

void ComplexString::encode(plat::Encoder& encoder) const {
    encoder.singleValueContainer().encode(std::string(kindText(kind_)) + "_" + raw_);
}

ComplexString ComplexString::decode(plat::Decoder& decoder) {
    const std::string coded = decoder.singleValueContainer().decode<std::string>();
    // The first underscore ends the kind, and later ones belong to the value: "string_a_b" is the
    // string "a_b", and "string_" is the empty string.
    const std::size_t underscore = coded.find('_');
    if (underscore == std::string::npos)
        throw Lrror(Lrror::Case::invalidJsonComplexString, coded);
    const auto kind = complexStringKind(std::string_view(coded).substr(0, underscore));
    if (!kind)
        throw Lrror(Lrror::Case::invalidJsonComplexStringKind, coded);
    // The raw text is not parsed here: "int_abc" decodes, and value_int then gives null.
    return {*kind, coded.substr(underscore + 1)};
}

std::optional<std::string> cs_string(std::string_view text) {
    return std::string(text);
}

// A text that is no boolean already fails in from, so "maybe" gives null, while "no" gives false.
std::optional<bool> cs_bool(std::string_view text) {
    const auto value = ComplexString::from(text, ComplexStringKind::bool_);
    return value ? value->value_bool() : std::nullopt;
}

std::optional<std::int64_t> cs_int(std::string_view text) {
    const auto value = ComplexString::from(text, ComplexStringKind::int_);
    return value ? value->value_int() : std::nullopt;
}

std::optional<double> cs_double(std::string_view text) {
    const auto value = ComplexString::from(text, ComplexStringKind::double_);
    return value ? value->value_double() : std::nullopt;
}

// The date is written as text and parsed once more before it is returned, so it is no finer than
// the formatter's text.
std::optional<plat::Date> cs_date(std::string_view text) {
    const auto value = ComplexString::from(text, ComplexStringKind::date);
    return value ? value->value_date() : std::nullopt;
}

// Never null: any text is a list, and the empty text gives the empty list.
std::optional<std::vector<std::string>> cs_stringArray(std::string_view text) {
    const auto value = ComplexString::from(text, ComplexStringKind::stringArray);
    return value ? value->value_stringArray() : std::nullopt;
}

std::optional<StringBitField> cs_stringBitField(std::string_view text) {
    const auto value = ComplexString::from(text, ComplexStringKind::stringBitField);
    return value ? value->value_stringBitField() : std::nullopt;
}

} // namespace tz

// Codes a kind on its own, with the same text that stands before the underscore in a coded
// ComplexString.
void plat::Codable<tz::ComplexStringKind>::encode(const tz::ComplexStringKind& kind,
                                                  plat::Encoder& encoder) {
    encoder.singleValueContainer().encode(std::string(tz::kindText(kind)));
}

tz::ComplexStringKind plat::Codable<tz::ComplexStringKind>::decode(plat::Decoder& decoder) {
    const std::string text = decoder.singleValueContainer().decode<std::string>();
    if (const auto kind = tz::complexStringKind(text))
        return *kind;
    // Unlike ComplexString::decode, which throws its own Lrror, a lone kind fails with the
    // platform's decoding error, which carries the coding path.
    throw plat::DecodingError(plat::DecodingError::Kind::dataCorrupted, decoder.codingPath(),
                              "Cannot initialize Kind from invalid String value " + text);
}
