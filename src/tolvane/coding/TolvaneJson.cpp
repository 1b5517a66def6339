/*
 * Holds one JSON value as a type tag, a raw field for that type and an optional error.
 * setManagedJsonObject sorts a platform object into tag and field, and managedJsonObject hands it
 * back; parsing, wrapping and path writes go through them. A failed lookup returns a null value
 * carrying the error, so lookups can be chained without checks, while a setter that cannot write
 * stops the program. Getters with an optional result return nothing for the wrong type, and those
 * ending in Value fall back to a default.
 */
#include "tolvane/coding/TolvaneJson.hpp"

#include "tolvane/system/Fatal.hpp"
#include "tolvane/values/DictionaryExtensions.hpp"

#include "platform/foundation/CharacterSet.hpp"
#include "platform/foundation/NSDecimalNumber.hpp"
#include "platform/foundation/PercentEncoding.hpp"
#include "platform/runtime/Unicode.hpp"

#include <algorithm>
#include <cstring>

namespace tz {

namespace {

const plat::NSNumber& trueNumber() {
    static const plat::NSNumber number = plat::NSNumber::numberWithBool(true);
    return number;
}
const plat::NSNumber& falseNumber() {
    static const plat::NSNumber number = plat::NSNumber::numberWithBool(false);
    return number;
}
const std::string& trueTypeCode() {
    static const std::string code = trueNumber().objCType();
    return code;
}
const std::string& falseTypeCode() {
    static const std::string code = falseNumber().objCType();
    return code;
}

// Exactly the shape 2020-01-02T03:04:05.678Z; the formatter checks the fields' ranges.
bool hasIsoMillisecondsShape(std::string_view text) {
    // A 'd' stands for one digit and the other characters must match as they are.
    // "2020-01-02T03:04:05Z" has 20 characters instead of 24 and fails at the length.
    static constexpr std::string_view shape = "dddd-dd-ddTdd:dd:dd.dddZ";
    if (text.size() != shape.size())
        return false;
    for (std::size_t i = 0; i < shape.size(); ++i) {
        const bool ok = shape[i] == 'd' ? (text[i] >= '0' && text[i] <= '9') : text[i] == shape[i];
        if (!ok)
            return false;
    }
    return true;
}

bool isHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// The text holds an escape "%XX" somewhere.
bool holdsPercentEscape(std::string_view text) {
    // Adding to i instead of subtracting from size() keeps the unsigned bound from wrapping for
    // texts shorter than two bytes. "a%20b" matches at i = 1, and a text ending in "%2" has no
    // match there.
    for (std::size_t i = 0; i + 2 < text.size(); ++i)
        if (text[i] == '%' && isHexDigit(text[i + 1]) && isHexDigit(text[i + 2]))
            return true;
    return false;
}

} // namespace

const plat::DateFormatter& tolvanejsonadditions_ISODateFormatter() {
    // The quoted 'Z' is plain text to the formatter and sets no zone, so the zone has to be fixed
    // to UTC separately. The POSIX locale keeps the user's regional settings from changing how the
    // pattern is read.
    static const std::shared_ptr<plat::DateFormatter> formatter = [] {
        auto made = plat::DateFormatter::make();
        made->setDateFormat("yyyy-MM-dd'T'HH:mm:ss.SSS'Z'");
        made->setLocale(plat::Locale("en_US_POSIX"));
        made->setTimeZone(*plat::TimeZone::fromIdentifier("UTC"));
        return made;
    }();
    return *formatter;
}

std::optional<JsonType> jsonTypeFromRawValue(int rawValue) {
    // The range is tested before the cast, so a number outside 0 to 6 gives nothing instead of an
    // enum value without a name.
    if (rawValue < 0 || rawValue > 6)
        return std::nullopt;
    return static_cast<JsonType>(rawValue);
}

std::string_view caseName(JsonType type) {
    switch (type) {
    case JsonType::number:
        return "number";
    case JsonType::string:
        return "string";
    case JsonType::bool_:
        return "bool";
    case JsonType::array:
        return "array";
    case JsonType::dictionary:
        return "dictionary";
    case JsonType::null:
        return "null";
    case JsonType::unknown:
        // Sharing the return after the switch gives a text to values outside the named cases too.
        break;
    }
    return "unknown";
}

std::string JsonError::textualForm() const {
    switch (case_) {
    case Case::unsupportedType:
        return "unsupportedType";
    case Case::indexOutOfBounds:
        return "indexOutOfBounds";
    case Case::invalidType:
        return "invalidType";
    case Case::notExist:
        return "notExist";
    case Case::notUtf8Encoded:
        break;
    }
    return "notUtf8Encoded";
}

// Equal value is not enough, since the integer 1 equals true as a number. The type code has to
// match as well, so a 1 stored under another type code stays a number.
bool isBool(const plat::NSNumber& number) {
    const std::string_view code = number.objCType();
    if (number.isEqualToNumber(trueNumber()) && code == trueTypeCode())
        return true;
    return number.isEqualToNumber(falseNumber()) && code == falseTypeCode();
}

// Construction

Json::Json(const plat::AnyObject& jo) {
    setManagedJsonObject(jo);
}

Json::Json(std::string text) {
    type_ = JsonType::string;
    rawString_ = std::move(text);
}

Json::Json(bool value)
    : Json(plat::AnyObject(value)) {}

// An absent object becomes a JSON null without an error, unlike the result of null(), which
// records why there is no value.
Json Json::wrapping(const std::optional<plat::AnyObject>& object) {
    Json json;
    json.setManagedJsonObject(object);
    return json;
}

Json Json::arrayLiteral(std::initializer_list<plat::AnyObject> elements) {
    std::vector<plat::NSArray::Element> list(elements.begin(), elements.end());
    return Json(plat::AnyObject(plat::NSArray(std::move(list))));
}

Json Json::dictionaryLiteral(std::initializer_list<std::pair<std::string, plat::AnyObject>> pairs) {
    plat::NSDictionary dictionary;
    dictionary.reserve(pairs.size());
    for (const auto& [key, value] : pairs)
        dictionary.set(key, value);
    return Json(plat::AnyObject(std::move(dictionary)));
}

Json Json::null(JsonError error) {
    Json json;
    // Only the kind is kept; error() makes a new JsonError from it when asked.
    json.error_ = error.kind();
    return json;
}

Json Json::fromData(const plat::Data& data, plat::JSONSerialization::ReadingOptions options) {
    return Json(plat::JSONSerialization::jsonObject(data, options));
}

Json Json::fromParseString(std::string_view text) {
    // The check comes first so that bad bytes are reported as notUtf8Encoded and never reach the
    // parser.
    if (!plat::unicode::isValidUtf8(text))
        throw JsonError::notUtf8Encoded();
    // Allowing fragments lets the root be a single value, such as 12 or "a", and not just an array
    // or a dictionary.
    return fromData(plat::Data::fromString(text),
                    plat::JSONSerialization::ReadingOptions::fragmentsAllowed);
}

Json makeJson(const std::vector<plat::AnyObject>& objects) {
    std::vector<plat::NSArray::Element> list(objects.begin(), objects.end());
    return Json(plat::AnyObject(plat::NSArray(std::move(list))));
}

Json makeJson(const std::map<std::string, plat::AnyObject>& objects) {
    plat::NSDictionary dictionary;
    dictionary.reserve(objects.size());
    for (const auto& [key, value] : objects)
        dictionary.set(key, value);
    return Json(plat::AnyObject(std::move(dictionary)));
}

// State

std::optional<JsonError> Json::error() const {
    if (!error_)
        return std::nullopt;
    return JsonError(*error_);
}

bool Json::exists() const {
    // The three remaining errors mean that a lookup found nothing. An unsupported object was
    // there, only not usable, and a JSON null has no error: in {"a": null} the key "a" exists and
    // "b" does not.
    return !error_ || *error_ == JsonError::Case::unsupportedType ||
           *error_ == JsonError::Case::notUtf8Encoded;
}

// The reverse of setManagedJsonObject, except that an object of an unsupported type was not kept
// and comes back as null.
plat::AnyObject Json::managedJsonObject() const {
    switch (type_) {
    case JsonType::number:
        return rawNumber_;
    case JsonType::string:
        return rawString_;
    case JsonType::bool_:
        return plat::AnyObject(rawBool_);
    case JsonType::array:
        return rawArray_;
    case JsonType::dictionary:
        return rawDictionary_;
    case JsonType::null:
    case JsonType::unknown:
        break;
    }
    return rawNull_;
}

// The raw fields of the former type are left as they were, so a reader must check type_ before
// using one. Each accepted object also clears an earlier error.
void Json::setManagedJsonObject(const std::optional<plat::AnyObject>& object) {
    if (!object) {
        type_ = JsonType::null;
        error_.reset();
        return;
    }
    if (const auto* number = object->number()) {
        // A Boolean arrives as a number too, so it has to be picked out before the general case.
        if (isBool(*number)) {
            type_ = JsonType::bool_;
            rawBool_ = number->boolValue();
        } else {
            type_ = JsonType::number;
            rawNumber_ = *number;
        }
    } else if (const auto* text = object->string()) {
        type_ = JsonType::string;
        rawString_ = *text;
    } else if (object->isNull()) {
        type_ = JsonType::null;
    } else if (const auto* array = object->array()) {
        type_ = JsonType::array;
        rawArray_ = *array;
    } else if (const auto* dictionary = object->dictionary()) {
        type_ = JsonType::dictionary;
        rawDictionary_ = *dictionary;
    } else if (const auto* keyed = object->anyKeyDictionary(); keyed && keyed->hasOnlyTextKeys()) {
        type_ = JsonType::dictionary;
        rawDictionary_ = *keyed->textKeyed();
    } else {
        type_ = JsonType::unknown;
        error_ = JsonError::Case::unsupportedType;
        // Returning here keeps the error just set from being cleared below.
        return;
    }
    error_.reset();
}

// Lookup

Json Json::lookup(const JsonKey& step) const {
    // The kind of step must fit the type: an index needs an array and a key needs a dictionary,
    // otherwise the result is invalidType. A text key "0" therefore does not reach the first
    // element of an array.
    if (step.isIndex()) {
        if (type_ != JsonType::array)
            return null(JsonError::invalidType());
        const std::int64_t index = step.indexValue();
        // The sign is tested before the cast to an unsigned type. In an array of three, both -1
        // and 3 give indexOutOfBounds.
        if (index < 0 || static_cast<std::size_t>(index) >= rawArray_.count())
            return null(JsonError::indexOutOfBounds());
        return wrapping(rawArray_[static_cast<std::size_t>(index)]);
    }
    if (type_ != JsonType::dictionary)
        return null(JsonError::invalidType());
    const auto* value = rawDictionary_.find(step.keyValue());
    if (!value)
        return null(JsonError::notExist());
    return wrapping(*value);
}

Json Json::operator[](const JsonKey& step) const {
    return lookup(step);
}

Json Json::operator[](const JsonPath& path) const {
    // An empty path returns a copy of the whole value.
    Json current = *this;
    for (const JsonKey& step : path)
        current = current.lookup(step);
    return current;
}

void Json::setIndex(std::int64_t index, const Json& value) {
    if (type_ != JsonType::array)
        fatal("Json.subscript(index:" + std::to_string(index) + " set on type " +
              std::string(caseName(type_)));
    // Only existing places can be written: an array of three takes 0 to 2, and index 3 does not
    // append. A value with an error is refused, since its managed object would silently store a
    // null.
    if (index < 0 || static_cast<std::size_t>(index) >= rawArray_.count() || value.error_)
        fatal("Json.subscript(index:" + std::to_string(index) +
              " set out of bounds: " + std::to_string(rawArray_.count()));
    rawArray_.mutableElements()[static_cast<std::size_t>(index)] = value.managedJsonObject();
}

void Json::setKey(const std::string& key, const Json& value) {
    if (type_ != JsonType::dictionary || value.error_)
        fatal("Json.subscript(key:\"" + key + "\") on type " + std::string(caseName(type_)));
    rawDictionary_.set(key, value.managedJsonObject());
}

void Json::setStep(const JsonKey& step, const Json& value) {
    if (step.isIndex())
        setIndex(step.indexValue(), value);
    else
        setKey(step.keyValue(), value);
}

void Json::set(const JsonPath& path, const Json& value) {
    // The steps below need at least one element, for path[0] and for size() - 1, which would wrap
    // at zero.
    if (path.empty())
        return;
    // The chain of values down the path, then written back from the deepest step up, so a
    // long path needs no recursion.
    std::vector<Json> chain;
    // For the path "a", 0, "b" the chain holds the values at "a", at "a" 0 and at "a" 0 "b". The
    // last is replaced, then stored under "b" in the second, that one at 0 in the first, and the
    // first under "a" in this value.
    chain.reserve(path.size());
    chain.push_back(lookup(path[0]));
    for (std::size_t i = 1; i < path.size(); ++i)
        chain.push_back(chain.back().lookup(path[i]));
    // Setting the object clears a notExist error, so the last key of a path may be new. A
    // container missing further up keeps its error, and storing into it or storing it stops the
    // program.
    chain.back().setManagedJsonObject(value.managedJsonObject());
    for (std::size_t i = path.size() - 1; i > 0; --i) {
        chain[i - 1].setStep(path[i], chain[i]);
        chain.pop_back();
    }
    setStep(path[0], chain[0]);
}

// Typed getters

std::optional<std::vector<Json>> Json::array() const {
    if (type_ != JsonType::array)
        return std::nullopt;
    // Each element is wrapped as a separate value, so changing one does not change this array.
    std::vector<Json> out;
    out.reserve(rawArray_.count());
    for (const auto& element : rawArray_)
        out.push_back(wrapping(element));
    return out;
}

std::vector<Json> Json::arrayValue() const {
    // An empty result can mean an empty array or a value that is no array; array() tells them
    // apart.
    return array().value_or(std::vector<Json>{});
}

std::optional<plat::NSArray> Json::arrayObject() const {
    if (type_ != JsonType::array)
        return std::nullopt;
    return rawArray_;
}

std::optional<std::map<std::string, Json>> Json::dictionary() const {
    if (type_ != JsonType::dictionary)
        return std::nullopt;
    std::vector<std::pair<std::string, Json>> pairs;
    pairs.reserve(rawDictionary_.count());
    for (const auto& [key, value] : rawDictionary_)
        pairs.emplace_back(key, wrapping(value));
    // The map orders its entries by key, so the order of rawDictionary_, which the collection view
    // follows, is lost here.
    std::map<std::string, Json> out;
    tz::merge(out, pairs);
    return out;
}

std::map<std::string, Json> Json::dictionaryValue() const {
    return dictionary().value_or(std::map<std::string, Json>{});
}

std::optional<plat::NSDictionary> Json::dictionaryObject() const {
    if (type_ != JsonType::dictionary)
        return std::nullopt;
    return rawDictionary_;
}

std::optional<bool> Json::bool_() const {
    if (type_ != JsonType::bool_)
        return std::nullopt;
    return rawBool_;
}

bool Json::boolValue() const {
    switch (type_) {
    case JsonType::number:
        return rawNumber_.boolValue();
    case JsonType::string: {
        // Case does not matter: "TRUE" and "Y" are true, while "yes" and "1" are false.
        const std::string lower = plat::unicode::lowercased(rawString_);
        return lower == "true" || lower == "y" || lower == "t";
    }
    case JsonType::bool_:
        return rawBool_;
    default:
        return false;
    }
}

std::optional<std::string> Json::string() const {
    if (type_ != JsonType::string)
        return std::nullopt;
    return rawString_;
}

std::string Json::stringValue() const {
    switch (type_) {
    case JsonType::number:
        return rawNumber_.stringValue();
    case JsonType::string:
        return rawString_;
    case JsonType::bool_:
        return rawBool_ ? "true" : "false";
    // Arrays, dictionaries, null and unknown values give an empty text, not their JSON form.
    default:
        return {};
    }
}

std::optional<plat::NSNumber> Json::number() const {
    switch (type_) {
    case JsonType::number:
        return rawNumber_;
    case JsonType::bool_:
        // An integer 1 or 0 replaces the Boolean, so the numeric getters built on number() accept
        // Booleans. Texts are not parsed here: "12" gives nothing, but numberValue turns it into
        // 12.
        return plat::NSNumber(std::int64_t{rawBool_ ? 1 : 0});
    default:
        return std::nullopt;
    }
}

plat::NSNumber Json::numberValue() const {
    switch (type_) {
    case JsonType::number:
        return rawNumber_;
    case JsonType::string: {
        // Text that is no number parses to notANumber, which is replaced by zero so that callers
        // can go on calculating.
        const plat::NSNumber decimal = plat::NSDecimalNumber::fromString(rawString_);
        if (decimal.isEqualToNumber(plat::NSDecimalNumber::notANumber()))
            return plat::NSDecimalNumber::zero();
        return decimal;
    }
    case JsonType::bool_:
        return plat::NSNumber(std::int64_t{rawBool_ ? 1 : 0});
    default:
        return plat::NSNumber(0.0);
    }
}

std::optional<plat::NSNull> Json::nullObject() const {
    if (type_ != JsonType::null)
        return std::nullopt;
    return rawNull_;
}

std::optional<plat::URL> Json::url() const {
    if (type_ != JsonType::string)
        return std::nullopt;
    // A text with an escape is taken as already encoded, because encoding it again would turn
    // "%20" into "%2520". Without one, "a b" becomes "a%20b" before it is parsed.
    if (holdsPercentEscape(rawString_))
        return plat::URL::fromString(rawString_);
    const auto encoded =
        plat::addingPercentEncoding(rawString_, plat::CharacterSet::urlQueryAllowed());
    if (!encoded)
        return std::nullopt;
    return plat::URL::fromString(*encoded);
}

std::optional<plat::Date> Json::date() const {
    if (type_ != JsonType::string)
        return std::nullopt;
    if (!hasIsoMillisecondsShape(rawString_))
        return std::nullopt;
    return tolvanejsonadditions_ISODateFormatter().date(rawString_);
}

// Generates the getters below, which differ only in result type and accessor. Since they start
// from number(), a Boolean true reads as 1 and a text gives nothing. No range is checked here, so
// a number too large for the type is left to the accessor's conversion.
#define TZ_JSON_NUMERIC_GETTER(name, type, accessor)                                               \
    std::optional<type> Json::name() const {                                                       \
        const auto value = number();                                                               \
        if (!value)                                                                                \
            return std::nullopt;                                                                   \
        return value->accessor();                                                                  \
    }

TZ_JSON_NUMERIC_GETTER(double_, double, doubleValue)
TZ_JSON_NUMERIC_GETTER(float_, float, floatValue)
TZ_JSON_NUMERIC_GETTER(int_, std::int64_t, integerValue)
TZ_JSON_NUMERIC_GETTER(uInt, std::uint64_t, unsignedIntegerValue)
TZ_JSON_NUMERIC_GETTER(int8, std::int8_t, charValue)
TZ_JSON_NUMERIC_GETTER(uInt8, std::uint8_t, unsignedCharValue)
TZ_JSON_NUMERIC_GETTER(int16, std::int16_t, shortValue)
TZ_JSON_NUMERIC_GETTER(uInt16, std::uint16_t, unsignedShortValue)
TZ_JSON_NUMERIC_GETTER(int32, std::int32_t, intValue)
TZ_JSON_NUMERIC_GETTER(uInt32, std::uint32_t, unsignedIntValue)
TZ_JSON_NUMERIC_GETTER(int64, std::int64_t, longLongValue)
TZ_JSON_NUMERIC_GETTER(uInt64, std::uint64_t, unsignedLongLongValue)

#undef TZ_JSON_NUMERIC_GETTER

// Collection view

Json::Index Json::startIndex() const {
    // A value that is neither array nor dictionary has the same null index as start and end, so a
    // walk over it visits nothing.
    switch (type_) {
    case JsonType::array:
        return Index::array(0);
    case JsonType::dictionary:
        return Index::dictionary(0);
    default:
        return Index::null();
    }
}

Json::Index Json::endIndex() const {
    switch (type_) {
    case JsonType::array:
        return Index::array(static_cast<std::int64_t>(rawArray_.count()));
    case JsonType::dictionary:
        return Index::dictionary(rawDictionary_.count());
    default:
        return Index::null();
    }
}

// Steps without looking at the value, so it can move past the end; element() does the bounds
// check.
Json::Index Json::indexAfter(Index index) const {
    switch (index.kind()) {
    case Index::Case::array:
        return Index::array(index.position() + 1);
    case Index::Case::dictionary:
        return Index::dictionary(static_cast<std::size_t>(index.position()) + 1);
    case Index::Case::null:
        break;
    }
    return Index::null();
}

Json::Element Json::element(Index index) const {
    // The bounds follow type_ while the switch below follows the kind of index, so the index must
    // have been made for a value of the same type. Other types count 0 elements, so an array or
    // dictionary index stops the program there.
    if (index.kind() != Index::Case::null &&
        (index.position() < 0 || static_cast<std::size_t>(index.position()) >= count()))
        fatal("Json index " + std::to_string(index.position()) +
              " out of range: " + std::to_string(count()));
    switch (index.kind()) {
    case Index::Case::array:
        // Array elements get their position as key text, so the first one is named "0" and both
        // containers yield the same kind of pair.
        return {std::to_string(index.position()),
                wrapping(rawArray_[static_cast<std::size_t>(index.position())])};
    case Index::Case::dictionary: {
        const auto& [key, value] = rawDictionary_.entry(static_cast<std::size_t>(index.position()));
        return {key, wrapping(value)};
    }
    case Index::Case::null:
        break;
    }
    return {std::string(), Json()};
}

// Counts direct members only; a text or a number has none and gives 0, whatever its length or
// value.
std::size_t Json::count() const {
    switch (type_) {
    case JsonType::array:
        return rawArray_.count();
    case JsonType::dictionary:
        return rawDictionary_.count();
    default:
        return 0;
    }
}

} // namespace tz
