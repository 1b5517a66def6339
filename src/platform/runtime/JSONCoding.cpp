/*
 * Turns trees of CodingValue into JSON text and back, and translates the strategies set on
 * JSONEncoder and JSONDecoder into the callbacks that Encoder and Decoder receive. For encoding,
 * makeOptions supplies the callbacks, the encoder fills a tree, and write runs a fresh Writer over
 * it. For decoding, parse reads the text into a ParsedJSON, convert copies that into a CodingValue
 * tree, and the decoder reads the tree with options of its own. The key, date and escaping helpers
 * are plain functions that keep no state between calls.
 */
#include "platform/runtime/JSONCoding.hpp"

#include "platform/runtime/JSONText.hpp"
#include "platform/runtime/TextForms.hpp"
#include "platform/runtime/Unicode.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <variant>

namespace plat {

namespace {

// These letter tests cover ASCII and ignore the locale. The bytes of other UTF-8 letters count as
// neither upper nor lower case, so the key conversions pass them through unchanged.
bool isUpper(char ch) {
    return ch >= 'A' && ch <= 'Z';
}
bool isLower(char ch) {
    return ch >= 'a' && ch <= 'z';
}
char toLower(char ch) {
    return isUpper(ch) ? static_cast<char>(ch - 'A' + 'a') : ch;
}
char toUpper(char ch) {
    return isLower(ch) ? static_cast<char>(ch - 'a' + 'A') : ch;
}

// "1.0" becomes "1" and "-0.0" becomes "-0", while "0.1" and "1e+16" stay as they are. The size
// test keeps a bare ".0" from becoming empty.
std::string withoutWholeSuffix(std::string text) {
    if (text.size() > 2 && text.ends_with(".0"))
        text.resize(text.size() - 2);
    return text;
}

// Adds the quotes that jsonEscaped leaves out. The bytes are not checked here, so text that may
// not be UTF-8 has to pass requireUtf8 first.
void appendEscaped(std::string& out, std::string_view text, bool escapeSlashes) {
    out += '"';
    out += jsonEscaped(text, escapeSlashes);
    out += '"';
}

// Walks one tree depth first and appends to out. JSONEncoder::write fills the fields by position,
// so their order matters. An exception leaves out and trail half done, so a Writer serves a single
// run.
struct Writer {
    bool pretty;
    bool sorted;
    bool escapeSlashes;
    std::string out;
    // Where the writer is, for an error: a member's key or an element's position per level.
    std::vector<std::variant<const std::string*, std::size_t>> trail;

    // JSON is UTF-8 text: other bytes would make a file no reader takes.
    void requireUtf8(std::string_view text, const char* what) const {
        if (unicode::isValidUtf8(text))
            return;
        // The path is built on failure alone: the trail holds pointers and positions, so no key is
        // copied for it while writing goes well.
        CodingPath path;
        for (const auto& step : trail) {
            if (const auto* position = std::get_if<std::size_t>(&step))
                path.push_back(CodingKey::index(static_cast<int>(*position)));
            else
                path.push_back(CodingKey::named(*std::get<const std::string*>(step)));
        }
        throw EncodingError(std::move(path), std::string("Unable to encode ") + what +
                                                 " that is not UTF-8 in JSON.");
    }

    // Elements and members are placed at depth + 1 and the closing bracket at depth. A line at
    // depth 2 starts with four spaces.
    void newline(int depth) {
        out += '\n';
        out.append(static_cast<std::size_t>(depth) * 2, ' ');
    }

    // The stored type picks the writeValue overload, so a type added to the storage needs an exact
    // overload here, or an implicit conversion could choose another one.
    void write(const CodingValue& value, int depth) {
        std::visit([&](const auto& v) { writeValue(v, depth); }, value.storage);
    }

    // A node into which nothing was encoded becomes an empty object. At the top level
    // JSONEncoder::encode refuses such a node before it gets here.
    void writeValue(std::monostate, int) { out += "{}"; }
    void writeValue(std::nullptr_t, int) { out += "null"; }
    void writeValue(bool v, int) { out += v ? "true" : "false"; }
    void writeValue(std::int64_t v, int) { out += std::to_string(v); }
    void writeValue(std::uint64_t v, int) { out += std::to_string(v); }
    // Float has its own overload so that describe works at float precision: 0.1f gives 0.1, not
    // the longer digits it would have once widened to double.
    void writeValue(float v, int) { out += withoutWholeSuffix(describe(v)); }
    void writeValue(double v, int) { out += withoutWholeSuffix(describe(v)); }
    void writeValue(const std::string& v, int) {
        requireUtf8(v, "a string");
        appendEscaped(out, v, escapeSlashes);
    }
    // Base64 is ASCII, so it needs no UTF-8 check, but its alphabet includes "/", so slash
    // escaping still applies.
    void writeValue(const Data& v, int) {
        appendEscaped(out, v.base64EncodedString(), escapeSlashes);
    }
    // Going through the number overload means that whole seconds lose their ".0" here too.
    void writeValue(const Date& v, int depth) {
        writeValue(v.timeIntervalSinceReferenceDate, depth);
    }

    void writeValue(const CodingValue::Array& array, int depth) {
        if (array.empty()) {
            out += "[]";
            return;
        }
        out += '[';
        for (std::size_t i = 0; i < array.size(); ++i) {
            if (i > 0)
                out += ',';
            if (pretty)
                newline(depth + 1);
            // The position must be on the trail before the element is written and come off
            // afterwards, so that an error deep inside names each level. A bad string in the
            // second element of member "a" gets the path a, 1.
            trail.emplace_back(i);
            write(*array[i], depth + 1);
            trail.pop_back();
        }
        if (pretty)
            newline(depth);
        out += ']';
    }

    void writeValue(const CodingValue::Object& object, int depth) {
        if (object.empty()) {
            out += "{}";
            return;
        }
        // Ordering pointers leaves the const tree untouched and copies no keys or values.
        std::vector<const CodingValue::Object::value_type*> members;
        members.reserve(object.size());
        for (const auto& member : object)
            members.push_back(&member);
        // The sort is stable, so members with equal names keep their encoding order.
        if (sorted)
            // Byte order of UTF-8 is code point order.
            std::stable_sort(members.begin(), members.end(),
                             [](const auto* a, const auto* b) { return a->first < b->first; });
        out += '{';
        bool first = true;
        for (const auto* member : members) {
            if (!first)
                out += ',';
            first = false;
            if (pretty)
                newline(depth + 1);
            // The key is checked before it joins the trail, so the path of this error ends at the
            // object that holds the key.
            requireUtf8(member->first, "a key");
            appendEscaped(out, member->first, escapeSlashes);
            out += pretty ? " : " : ":";
            // The pointer stays valid because the tree does not change while it is being written.
            trail.emplace_back(&member->first);
            write(*member->second, depth + 1);
            trail.pop_back();
        }
        if (pretty)
            newline(depth);
        out += '}';
    }
};

using ParsedJSON = nlohmann::ordered_json;

// The parser has bounded the depth, so the recursion is bounded too.
std::shared_ptr<CodingValue> convert(const ParsedJSON& json) {
    // Each call builds one node and recurses for its children, so the result holds no reference to
    // the parsed document. Members keep the order that the ordered_json gives them.
    auto node = std::make_shared<CodingValue>();
    switch (json.type()) {
    case ParsedJSON::value_t::null:
        // This selects the null alternative. It differs from monostate, which marks a node that
        // holds no value.
        node->storage = nullptr;
        break;
    case ParsedJSON::value_t::boolean:
        node->storage = json.get<bool>();
        break;
    case ParsedJSON::value_t::number_integer:
        node->storage = json.get<std::int64_t>();
        break;
    // Unsigned numbers keep their own alternative, because values above the signed maximum, such
    // as 18446744073709551615, do not fit std::int64_t.
    case ParsedJSON::value_t::number_unsigned:
        node->storage = json.get<std::uint64_t>();
        break;
    case ParsedJSON::value_t::number_float:
        node->storage = json.get<double>();
        break;
    case ParsedJSON::value_t::string:
        node->storage = json.get<std::string>();
        break;
    case ParsedJSON::value_t::array: {
        CodingValue::Array array;
        array.reserve(json.size());
        for (const auto& element : json)
            array.push_back(convert(element));
        node->storage = std::move(array);
        break;
    }
    case ParsedJSON::value_t::object: {
        CodingValue::Object object;
        object.reserve(json.size());
        for (const auto& [key, value] : json.items())
            object.emplace_back(key, convert(value));
        node->storage = std::move(object);
        break;
    }
    // The remaining kinds of nlohmann value, binary and discarded, have no counterpart in the
    // tree.
    default:
        throw DecodingError(DecodingError::Kind::dataCorrupted, {},
                            "The given data was not valid JSON.");
    }
    return node;
}

// The proleptic Gregorian date of a count of days since 1970-01-01.
void civilFromDays(std::int64_t z, std::int64_t& y, unsigned& m, unsigned& d) {
    // Moves the start of the count to 0000-03-01. With years that begin in March, the leap day
    // comes last and does not shift the other months. Day 0 becomes 719468 and is followed through
    // the steps below.
    z += 719468;
    // Finds the 400-year cycle of 146097 days. Division truncates toward zero, so negative counts
    // are lowered first to round down: -1 gives era -1 and day 146096 of it. Day 0 gives era 4 and
    // day 135080.
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    // Takes out the leap days so that dividing by 365 gives the year within the cycle, 0 to 399.
    // For 135080 that is (135080 - 92 + 3 - 0) / 365 = 369.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    y = static_cast<std::int64_t>(yoe) + era * 400;
    // The day within the year that starts on 1 March, counted from 0. The example gives 306.
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Five months from March on span 153 days, which lets one division find the month, with 0 for
    // March. 306 gives month 10 and, on the next line, day 1.
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    // Turns the March-based month into the calendar one: 10 becomes January.
    m = mp < 10 ? mp + 3 : mp - 9;
    // January and February belong to the next calendar year, so the example's 1969 becomes
    // 1970-01-01.
    y += m <= 2;
}

// Reads exactly count ASCII digits. Signs, spaces and text that ends too soon give nullopt. The
// callers ask for at most four digits, which cannot overflow the unsigned value.
std::optional<unsigned> digits(std::string_view text, std::size_t at, std::size_t count) {
    if (at + count > text.size())
        return std::nullopt;
    unsigned value = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return std::nullopt;
        value = value * 10 + static_cast<unsigned>(text[i] - '0');
    }
    return value;
}

// Being noreturn, it can end the decoding lambdas below without a return value after it. The
// decoder supplies the path of the value that failed.
[[noreturn]] void throwCorrupted(const Decoder& decoder, std::string description) {
    throw DecodingError(DecodingError::Kind::dataCorrupted, decoder.codingPath(),
                        std::move(description));
}

} // namespace

// Cuts the key into views of its words, then joins them in lower case with underscores. The views
// point into key and are used before the function returns.
std::string convertToSnakeCase(std::string_view key) {
    if (key.empty())
        return {};
    // Words start at a capital after a lower-case letter, and at the last capital of a run of
    // capitals that is followed by a lower-case letter ("myURLValue": my, URL, Value); a run of
    // capitals at the end stays one word ("URL": url).
    const auto startsWord = [](std::string_view text, std::size_t i) {
        if (!isUpper(text[i]))
            return false;
        // Reading the previous character requires i to be at least 1, which holds because the
        // search starts at 1. That start also keeps the first word from being empty.
        const bool afterCapital = isUpper(text[i - 1]);
        const bool beforeLower = i + 1 < text.size() && isLower(text[i + 1]);
        return !afterCapital || beforeLower;
    };
    std::vector<std::string_view> words;
    std::size_t wordStart = 0;
    std::size_t search = 1;
    while (true) {
        std::size_t upper = search;
        while (upper < key.size() && !startsWord(key, upper))
            ++upper;
        if (upper >= key.size())
            break;
        // In "myURLValue" the first pass finds upper = 2 and stores "my".
        words.push_back(key.substr(wordStart, upper - wordStart));
        // Looks for the lower-case letter that ends the run of capitals. In the example it is the
        // "a" at 6.
        std::size_t lower = upper;
        while (lower < key.size() && !isLower(key[lower]))
            ++lower;
        // No lower-case letter follows, so the rest is one last word: "myURL" ends with "URL".
        if (lower >= key.size()) {
            wordStart = upper;
            break;
        }
        // A single capital followed by a lower-case letter, as in "myValue", begins an ordinary
        // word.
        if (lower == upper + 1) {
            wordStart = upper;
        } else {
            // The character before the lower-case letter belongs to the next word. With upper = 2
            // and lower = 6 this stores "URL" and starts "Value" at 5.
            words.push_back(key.substr(upper, lower - 1 - upper));
            wordStart = lower - 1;
        }
        // The character at lower is known to be lower case, so the search can go on behind it.
        search = lower + 1;
    }
    // The last word has no boundary after it, so it is added outside the loop. A key without
    // boundaries arrives here whole.
    words.push_back(key.substr(wordStart));
    std::string out;
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (i > 0)
            out += '_';
        for (char ch : words[i])
            out += toLower(ch);
    }
    return out;
}

// Not an exact inverse of convertToSnakeCase: "myURLValue" is written as "my_url_value" and comes
// back as "myUrlValue".
std::string convertFromSnakeCase(std::string_view key) {
    const auto first = key.find_first_not_of('_');
    // A key that is empty or made of underscores has no words and is returned as it is.
    if (first == std::string_view::npos)
        return std::string(key);
    const auto last = key.find_last_not_of('_');
    // Outer underscores are set aside and put back at the end, so "_my_url_" becomes "_myUrl_".
    const std::string_view leading = key.substr(0, first);
    const std::string_view trailing = key.substr(last + 1);
    const std::string_view body = key.substr(first, last - first + 1);
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (start <= body.size()) {
        // When no underscore is left, find returns npos and min turns it into the end of the body.
        // The start then moves past the end and the loop stops.
        const auto end = std::min(body.find('_', start), body.size());
        // Doubled underscores would give empty parts. Skipping them also guarantees that
        // parts[i][0] exists below.
        if (end > start)
            parts.push_back(body.substr(start, end - start));
        start = end + 1;
    }
    // A single word keeps its capitals: "myURL" is returned unchanged and not as "myurl".
    if (parts.size() <= 1)
        return std::string(key);
    std::string out(leading);
    for (char ch : parts[0])
        out += toLower(ch);
    for (std::size_t i = 1; i < parts.size(); ++i) {
        out += toUpper(parts[i][0]);
        for (char ch : parts[i].substr(1))
            out += toLower(ch);
    }
    out += trailing;
    return out;
}

std::string iso8601String(Date date) {
    // Rounding down before the cast matters for times before 1970: -0.5 must become second -1,
    // while a plain cast would give 0.
    const double since1970 = std::floor(date.timeIntervalSince1970());
    const auto seconds = static_cast<std::int64_t>(since1970);
    std::int64_t days = seconds / 86400;
    std::int64_t rest = seconds % 86400;
    // The remainder takes the sign of the seconds, so a negative one borrows a day. Second -1
    // becomes day -1 with 86399 left, which is 1969-12-31T23:59:59Z.
    if (rest < 0) {
        rest += 86400;
        --days;
    }
    std::int64_t year = 0;
    unsigned month = 0, day = 0;
    civilFromDays(days, year, month, day);
    return format("%04lld-%02u-%02uT%02lld:%02lld:%02lldZ", static_cast<long long>(year), month,
                  day, static_cast<long long>(rest / 3600), static_cast<long long>(rest / 60 % 60),
                  static_cast<long long>(rest % 60));
}

std::optional<Date> dateFromISO8601String(std::string_view text) {
    // YYYY-MM-DDTHH:MM:SS followed by Z or an offset +HH:MM / -HH:MM.
    if (text.size() < 20 || text[4] != '-' || text[7] != '-' || text[10] != 'T' ||
        text[13] != ':' || text[16] != ':')
        return std::nullopt;
    // The length test above ensures that these fixed positions exist and that at least one
    // character is left for the zone.
    const auto year = digits(text, 0, 4);
    const auto month = digits(text, 5, 2);
    const auto day = digits(text, 8, 2);
    const auto hour = digits(text, 11, 2);
    const auto minute = digits(text, 14, 2);
    const auto second = digits(text, 17, 2);
    if (!year || !month || !day || !hour || !minute || !second)
        return std::nullopt;
    // The month is tested before daysInMonth is called with it. The day limit depends on the year,
    // so 2001-02-29 is refused, as is a second of 60.
    if (*month < 1 || *month > 12 || *day < 1 || *day > daysInMonth(*year, *month) || *hour > 23 ||
        *minute > 59 || *second > 59)
        return std::nullopt;
    std::int64_t offset = 0;
    // Everything after the seconds counts as the zone, so a fraction such as ".5Z" matches neither
    // form and is refused.
    const std::string_view zone = text.substr(19);
    if (zone != "Z") {
        if (zone.size() != 6 || (zone[0] != '+' && zone[0] != '-') || zone[3] != ':')
            return std::nullopt;
        const auto offsetHours = digits(zone, 1, 2);
        const auto offsetMinutes = digits(zone, 4, 2);
        if (!offsetHours || !offsetMinutes || *offsetHours > 23 || *offsetMinutes > 59)
            return std::nullopt;
        offset = static_cast<std::int64_t>(*offsetHours * 3600 + *offsetMinutes * 60);
        if (zone[0] == '-')
            offset = -offset;
    }
    // The offset is how far local time is ahead of UTC, so it is subtracted: 12:00:00+01:00 is
    // 11:00:00 UTC.
    const std::int64_t seconds =
        daysFromCivil(*year, *month, *day) * 86400 + *hour * 3600 + *minute * 60 + *second - offset;
    return Date::fromTimeIntervalSince1970(static_cast<double>(seconds));
}

// The slash option is negated because it switches escaping off, while the Writer's flag switches
// it on.
Data JSONEncoder::write(const CodingValue& root) const {
    Writer writer{contains(outputFormatting, OutputFormatting::prettyPrinted),
                  contains(outputFormatting, OutputFormatting::sortedKeys),
                  !contains(outputFormatting, OutputFormatting::withoutEscapingSlashes),
                  {},
                  {}};
    writer.write(root, 0);
    return Data::fromString(writer.out);
}

// Strategies that defer to the type leave their callback unset. The lambdas that need strategy
// data capture copies, so the options stay usable after the encoder changes or is gone.
std::shared_ptr<const EncodingOptions> JSONEncoder::makeOptions() const {
    auto options = std::make_shared<EncodingOptions>();
    switch (dateEncodingStrategy.kind) {
    case DateEncodingStrategy::Kind::deferredToDate:
        break;
    case DateEncodingStrategy::Kind::secondsSince1970:
        options->encodeDate = [](const Date& date, Encoder& encoder) {
            encoder.singleValueContainer().encode(date.timeIntervalSince1970());
        };
        break;
    case DateEncodingStrategy::Kind::millisecondsSince1970:
        options->encodeDate = [](const Date& date, Encoder& encoder) {
            // The result stays a double, so parts of a millisecond survive: 1.5 seconds becomes
            // 1500 and 0.0015 becomes 1.5.
            encoder.singleValueContainer().encode(date.timeIntervalSince1970() * 1000.0);
        };
        break;
    case DateEncodingStrategy::Kind::iso8601:
        options->encodeDate = [](const Date& date, Encoder& encoder) {
            encoder.singleValueContainer().encode(iso8601String(date));
        };
        break;
    case DateEncodingStrategy::Kind::formatted:
        options->encodeDate = [formatter = dateEncodingStrategy.formatter](const Date& date,
                                                                           Encoder& encoder) {
            encoder.singleValueContainer().encode(formatter(date));
        };
        break;
    case DateEncodingStrategy::Kind::custom:
        options->encodeDate = dateEncodingStrategy.encode;
        break;
    }
    switch (dataEncodingStrategy.kind) {
    case DataEncodingStrategy::Kind::deferredToData:
        break;
    case DataEncodingStrategy::Kind::base64:
        options->encodeData = [](const Data& data, Encoder& encoder) {
            encoder.singleValueContainer().encode(data.base64EncodedString());
        };
        break;
    case DataEncodingStrategy::Kind::custom:
        options->encodeData = dataEncodingStrategy.encode;
        break;
    }
    switch (keyEncodingStrategy.kind) {
    case KeyEncodingStrategy::Kind::useDefaultKeys:
        break;
    case KeyEncodingStrategy::Kind::convertToSnakeCase:
        options->encodeKey = [](const CodingPath& path) {
            // The key to convert is the last path entry, so the path must not be empty.
            return convertToSnakeCase(path.back().stringValue);
        };
        break;
    case KeyEncodingStrategy::Kind::custom:
        options->encodeKey = keyEncodingStrategy.convert;
        break;
    }
    switch (nonConformingFloatEncodingStrategy.kind) {
    case NonConformingFloatEncodingStrategy::Kind::throwError:
        options->encodeNonConformingFloat = [](double value, Encoder& encoder) {
            // NaN has to be tested first: it fails value > 0 and would otherwise be reported as
            // negative infinity.
            const std::string name = std::isnan(value) ? "Double.nan"
                                     : value > 0       ? "Double.infinity"
                                                       : "-Double.infinity";
            throw EncodingError(encoder.codingPath(),
                                "Unable to encode " + name +
                                    " directly in JSON. Use "
                                    "JSONEncoder.NonConformingFloatEncodingStrategy."
                                    "convertToString to specify how the value should be "
                                    "encoded.");
        };
        break;
    case NonConformingFloatEncodingStrategy::Kind::convertToString:
        options->encodeNonConformingFloat =
            [strategy = nonConformingFloatEncodingStrategy](double value, Encoder& encoder) {
                // The same order of tests applies here, so NaN does not receive the text for
                // negative infinity.
                encoder.singleValueContainer().encode(std::isnan(value) ? strategy.nan
                                                      : value > 0       ? strategy.positiveInfinity
                                                                  : strategy.negativeInfinity);
            };
        break;
    }
    return options;
}

// A syntax error has no place in the tree yet, so it is reported with an empty path and the
// parser's reason.
std::shared_ptr<const CodingValue> JSONDecoder::parse(const Data& data) {
    JSONTextError error;
    const auto json = parseJSONText<ParsedJSON>(data.asStringView(), &error);
    if (!json)
        throw DecodingError(DecodingError::Kind::dataCorrupted, {},
                            "The given data was not valid JSON: " + error.reason + ".");
    return convert(*json);
}

// Mirrors the encoder's options. A payload written with one strategy needs the matching one here,
// since a bare number does not tell seconds from milliseconds.
std::shared_ptr<const DecodingOptions> JSONDecoder::makeOptions() const {
    auto options = std::make_shared<DecodingOptions>();
    switch (dateDecodingStrategy.kind) {
    case DateDecodingStrategy::Kind::deferredToDate:
        break;
    case DateDecodingStrategy::Kind::secondsSince1970:
        options->decodeDate = [](Decoder& decoder) {
            return Date::fromTimeIntervalSince1970(decodeDouble(decoder));
        };
        break;
    case DateDecodingStrategy::Kind::millisecondsSince1970:
        options->decodeDate = [](Decoder& decoder) {
            // Undoes the encoder's factor: 1500 becomes 1.5 seconds.
            return Date::fromTimeIntervalSince1970(decodeDouble(decoder) / 1000.0);
        };
        break;
    case DateDecodingStrategy::Kind::iso8601:
        options->decodeDate = [](Decoder& decoder) {
            // A wrong form and an impossible date both give an empty optional, so both end in the
            // same error at this value's path.
            if (auto date = dateFromISO8601String(decodeString(decoder)))
                return *date;
            throwCorrupted(decoder, "Expected date string to be ISO8601-formatted.");
        };
        break;
    case DateDecodingStrategy::Kind::formatted:
        options->decodeDate = [parser = dateDecodingStrategy.parser](Decoder& decoder) {
            // The parser reports failure with an empty optional, which becomes a decoding error
            // here.
            if (auto date = parser(decodeString(decoder)))
                return *date;
            throwCorrupted(decoder, "Date string does not match format expected by formatter.");
        };
        break;
    case DateDecodingStrategy::Kind::custom:
        options->decodeDate = dateDecodingStrategy.decode;
        break;
    }
    switch (dataDecodingStrategy.kind) {
    case DataDecodingStrategy::Kind::deferredToData:
        break;
    case DataDecodingStrategy::Kind::base64:
        options->decodeData = [](Decoder& decoder) {
            if (auto data = Data::fromBase64(decodeString(decoder)))
                return *data;
            throwCorrupted(decoder, "Encountered Data is not valid Base64.");
        };
        break;
    case DataDecodingStrategy::Kind::custom:
        options->decodeData = dataDecodingStrategy.decode;
        break;
    }
    switch (keyDecodingStrategy.kind) {
    case KeyDecodingStrategy::Kind::useDefaultKeys:
        break;
    case KeyDecodingStrategy::Kind::convertFromSnakeCase:
        options->decodeKey = [](const CodingPath& path) {
            return convertFromSnakeCase(path.back().stringValue);
        };
        break;
    case KeyDecodingStrategy::Kind::custom:
        options->decodeKey = keyDecodingStrategy.convert;
        break;
    }
    // With throwError the callback stays unset, unlike in the encoder, where that strategy
    // installs one that throws.
    if (nonConformingFloatDecodingStrategy.kind ==
        NonConformingFloatDecodingStrategy::Kind::convertFromString) {
        options->decodeNonConformingFloat = [strategy = nonConformingFloatDecodingStrategy](
                                                std::string_view text) -> std::optional<double> {
            // Texts must match exactly. If two configured texts are equal, the earlier test wins:
            // positive infinity, then negative infinity, then NaN.
            if (text == strategy.positiveInfinity)
                return std::numeric_limits<double>::infinity();
            if (text == strategy.negativeInfinity)
                return -std::numeric_limits<double>::infinity();
            if (text == strategy.nan)
                return std::numeric_limits<double>::quiet_NaN();
            // No match means that the text is none of the three special values.
            return std::nullopt;
        };
    }
    return options;
}

// Works byte by byte, which suits UTF-8 because the bytes of a multi-byte character are 0x80 or
// above and match no escape. The reserved size is a minimum, since escapes lengthen the text.
std::string jsonEscaped(std::string_view text, bool escapeSlashes) {
    std::string out;
    out.reserve(text.size());
    for (char ch : text) {
        // Where char is signed, bytes from 0x80 up are negative and would pass the test for
        // control characters. The unsigned copy prevents that.
        const auto byte = static_cast<unsigned char>(ch);
        switch (ch) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '/':
            out += escapeSlashes ? "\\/" : "/";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (byte < 0x20) {
                char buffer[8];
                std::snprintf(buffer, sizeof buffer, "\\u%04x", byte);
                out += buffer;
            } else {
                out += ch;
            }
        }
    }
    return out;
}

} // namespace plat
