// The operations on a Json as a whole: comparison, merging, key paths, validity, unwrapping and
// text output.

#include "tolvane/coding/TolvaneJson.hpp"

#include "tolvane/system/Fatal.hpp"

#include "platform/foundation/NSError.hpp"
#include "platform/runtime/Unicode.hpp"

namespace tz {

namespace {

// How many containers a walk enters at most.
constexpr int maximumDepth = 512;

// depth: the number of containers around the object.
plat::AnyObject unwrapped(const plat::AnyObject& object, bool additions, int depth) {
    // A Json met inside the tree is replaced by the object it holds. It counts as no container, so
    // the depth stays the same, and the test stands before the depth limit so that a Json is
    // opened even at the deepest level.
    if (const Json* json = object.foreignAs<Json>())
        return unwrapped(json->managedJsonObject(), additions, depth);
    // Deeper parts stay as they are.
    if (depth >= maximumDepth)
        return object;
    // Absent elements stay absent instead of being dropped, so the rebuilt array keeps its count
    // and positions.
    if (const auto* array = object.array()) {
        std::vector<plat::NSArray::Element> elements;
        elements.reserve(array->count());
        for (const auto& element : *array)
            elements.push_back(element ? std::optional(unwrapped(*element, additions, depth + 1))
                                       : std::nullopt);
        return plat::NSArray(std::move(elements));
    }
    // Declared outside the branch because the dictionary pointer below may refer to this copy,
    // which has to live until the loop ends. A keyed dictionary that yields no text-keyed form
    // reaches the last return and is handed back unchanged.
    std::optional<plat::NSDictionary> textKeyed;
    if (const auto* keyed = object.anyKeyDictionary())
        textKeyed = keyed->textKeyed();
    if (const auto* dictionary =
            object.dictionary() ? object.dictionary() : (textKeyed ? &*textKeyed : nullptr)) {
        plat::NSDictionary out;
        out.reserve(dictionary->count());
        for (const auto& [key, value] : *dictionary)
            out.set(key,
                    value ? std::optional(unwrapped(*value, additions, depth + 1)) : std::nullopt);
        return out;
    }
    // Without additions a date or URL falls through and stays an object. One that already sits
    // inside 512 containers has been returned above and is not turned into text either.
    if (additions) {
        if (const auto* date = object.foreignAs<plat::Date>())
            return tolvanejsonadditions_ISODateFormatter().string(*date);
        if (const auto* url = object.foreignAs<plat::URL>())
            return url->absoluteString();
    }
    return object;
}

// The printed text of an error in the stop messages.
std::string printedError(const std::exception& error) {
    // The error arrives as a plain std::exception, so its dynamic type decides whether the
    // platform's own description can be used.
    if (const auto* nsError = dynamic_cast<const plat::NSError*>(&error))
        return nsError->description();
    return textualForm(error);
}

// Works in one pass over the source, so a backslash it has just added is not escaped again: the
// text a"b\c becomes a\"b\\c.
std::string escapedForCompactText(const std::string& text) {
    std::string out;
    out.reserve(text.size() + 2);
    for (const char c : text) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '"')
            out += "\\\"";
        else
            out += c;
    }
    return out;
}

} // namespace

// Dates and URLs inside the object stay objects here; fromJoWithAdditions walks the same way but
// turns them into text.
Json Json::fromUnwrap(const plat::AnyObject& object) {
    return Json(unwrapped(object, false, 0));
}

Json Json::fromJoWithAdditions(const plat::AnyObject& object) {
    return Json(unwrapped(object, true, 0));
}

// Comparison

bool operator==(const Json& a, const Json& b) {
    // Values of different types are unequal, and past this check both sides hold the same kind of
    // value, so each case reads just the raw field that belongs to it.
    if (a.type_ != b.type_)
        return false;
    switch (a.type_) {
    case JsonType::number:
        return a.rawNumber_.compare(b.rawNumber_) == plat::ComparisonResult::orderedSame;
    case JsonType::string:
        // Canonically equivalent texts count as equal even when their bytes differ, for example an
        // é stored as one code point and an e followed by a combining accent.
        return plat::unicode::canonicalCompare(a.rawString_, b.rawString_) == 0;
    case JsonType::bool_:
        return a.rawBool_ == b.rawBool_;
    case JsonType::array:
        // Containers are compared by the platform's equality on the raw objects, not by calling
        // this operator for their elements.
        return plat::isEqual(plat::AnyObject(a.rawArray_), plat::AnyObject(b.rawArray_));
    case JsonType::dictionary:
        return plat::isEqual(plat::AnyObject(a.rawDictionary_), plat::AnyObject(b.rawDictionary_));
    case JsonType::null:
        return true;
    // An unknown value is equal to nothing, not even to itself, unlike null.
    case JsonType::unknown:
        break;
    }
    return false;
}

// Only two numbers or two texts have an order. Between 1 and "1" all four ordering operators
// return false, so a false a < b does not mean a >= b, and sorting with them needs values of a
// single type.
bool operator<(const Json& a, const Json& b) {
    if (a.type_ != b.type_)
        return false;
    if (a.type_ == JsonType::number)
        return a.rawNumber_.compare(b.rawNumber_) == plat::ComparisonResult::orderedAscending;
    if (a.type_ == JsonType::string)
        return plat::unicode::canonicalCompare(a.rawString_, b.rawString_) < 0;
    return false;
}

bool operator>(const Json& a, const Json& b) {
    if (a.type_ != b.type_)
        return false;
    if (a.type_ == JsonType::number)
        return a.rawNumber_.compare(b.rawNumber_) == plat::ComparisonResult::orderedDescending;
    if (a.type_ == JsonType::string)
        return plat::unicode::canonicalCompare(a.rawString_, b.rawString_) > 0;
    return false;
}

bool operator<=(const Json& a, const Json& b) {
    if (a.type_ != b.type_)
        return false;
    if (a.type_ == JsonType::number)
        return a.rawNumber_.compare(b.rawNumber_) != plat::ComparisonResult::orderedDescending;
    if (a.type_ == JsonType::string)
        return plat::unicode::canonicalCompare(a.rawString_, b.rawString_) <= 0;
    // Types without an order satisfy <= only when equal: true <= true holds, false <= true does
    // not, and an unknown value fails even against itself.
    return a == b;
}

bool operator>=(const Json& a, const Json& b) {
    if (a.type_ != b.type_)
        return false;
    if (a.type_ == JsonType::number)
        return a.rawNumber_.compare(b.rawNumber_) != plat::ComparisonResult::orderedAscending;
    if (a.type_ == JsonType::string)
        return plat::unicode::canonicalCompare(a.rawString_, b.rawString_) >= 0;
    return a == b;
}

// Merging

void Json::mergeWith(const Json& other, bool typecheck, int depth) {
    // With typecheck on, differing types are an error; otherwise the other value replaces this one
    // whole. Nested calls pass false, so merging {"a": 1} with {"a": "x"} gives {"a": "x"}, while
    // merging 1 with "x" directly throws.
    if (type_ != other.type_) {
        if (typecheck)
            throw JsonError::invalidType();
        *this = other;
        return;
    }
    if (type_ == JsonType::array) {
        // Arrays are joined end to end, neither matched by position nor freed of duplicates: [1,2]
        // merged with [2,3] gives [1,2,2,3].
        std::vector<plat::NSArray::Element> elements = rawArray_.elements();
        elements.insert(elements.end(), other.rawArray_.begin(), other.rawArray_.end());
        *this = Json(plat::AnyObject(plat::NSArray(std::move(elements))));
        return;
    }
    if (type_ == JsonType::dictionary) {
        // The depth limit throws the same error as a type mismatch, and does so even when
        // typecheck is false.
        if (depth >= maximumDepth)
            throw JsonError::invalidType();
        // Only the other side's keys are visited, so members the receiver alone has survive: {"a":
        // {"x": 1}, "b": 2} merged with {"a": {"y": 3}} keeps x and b and gains y. The merged
        // member is a local copy and must be written back with set.
        for (const auto& [key, value] : other.rawDictionary_) {
            Json sub = lookup(key);
            sub.mergeWith(wrapping(value), false, depth + 1);
            set({key}, sub);
        }
        return;
    }
    *this = other;
}

void Json::merge(const Json& other) {
    // On a copy, so that a throw deep down leaves the receiver as it was.
    Json result = *this;
    result.mergeWith(other, true, 0);
    *this = std::move(result);
}

// Runs the same steps as merge, with the type check on for the outermost values, but returns the
// copy and leaves the receiver untouched.
Json Json::merged(const Json& other) const {
    Json result = *this;
    result.mergeWith(other, true, 0);
    return result;
}

// Key paths and validity

namespace {

// Each path ends in the type of its leaf, and the root starts with an empty prefix. {"a": {"b":
// 1}, "c": [1,2]} gives .a.b.number and .c.array#2, and a bare number gives .number. An empty
// dictionary adds no path.
void collectInto(const Json& value, const std::string& prefix, std::set<std::string>& out,
                 int depth) {
    switch (value.type()) {
    case JsonType::number:
        out.insert(prefix + ".number");
        return;
    case JsonType::string:
        out.insert(prefix + ".string");
        return;
    case JsonType::bool_:
        out.insert(prefix + ".bool");
        return;
    case JsonType::null:
        out.insert(prefix + ".null");
        return;
    case JsonType::array:
        // Arrays are not entered; only their length is recorded, so the element types leave no
        // trace in the paths.
        out.insert(prefix + ".array#" + std::to_string(value.count()));
        return;
    case JsonType::dictionary:
        // Nesting that is too deep ends in fatal, as does an unknown value below. A value for
        // which isValid returns true reaches neither, because validAt applies the same limit and
        // rejects unknown values.
        if (depth >= maximumDepth)
            fatal("Json.collectKeyPaths: nesting deeper than " + std::to_string(maximumDepth) +
                  " levels");
        for (const auto& [key, member] : value)
            collectInto(member, prefix + "." + key, out, depth + 1);
        return;
    case JsonType::unknown:
        break;
    }
    fatal(".unknown");
}

// A value is valid when no part of it is unknown and at most 512 containers are nested. The limit
// is tested before the elements are, so even an empty container inside 512 others makes the whole
// value invalid.
bool validAt(const Json& value, int depth) {
    switch (value.type()) {
    case JsonType::unknown:
        return false;
    case JsonType::array:
    case JsonType::dictionary:
        if (depth >= maximumDepth)
            return false;
        for (const auto& [key, element] : value)
            if (!validAt(element, depth + 1))
                return false;
        return true;
    default:
        return true;
    }
}

// Declared ahead because compactElement and compactAt call each other. A missing result at any
// level is passed up, so the caller gets the complete text or none.
std::optional<std::string> compactAt(const Json& value, int depth);

// The text of a member or element: absent elements are null, nested strings quoted.
std::optional<std::string> compactElement(const std::optional<plat::AnyObject>& raw, int depth) {
    if (!raw)
        return "null";
    const Json element(*raw);
    auto text = compactAt(element, depth);
    if (!text)
        return std::nullopt;
    // Quotes are added only for members and elements, so a string at the root comes out bare: hi
    // by itself, but ["hi"] inside an array.
    if (element.type() == JsonType::string)
        return "\"" + escapedForCompactText(*text) + "\"";
    return text;
}

std::optional<std::string> compactAt(const Json& value, int depth) {
    switch (value.type()) {
    case JsonType::number:
    case JsonType::string:
        return value.stringValue();
    case JsonType::bool_:
        return *value.bool_() ? "true" : "false";
    case JsonType::null:
        return "null";
    case JsonType::array: {
        if (depth >= maximumDepth)
            return std::nullopt;
        std::string out = "[";
        bool first = true;
        // Held in a local so that the elements stay alive for the whole loop, even if the accessor
        // returns a temporary.
        const plat::NSArray array = *value.arrayObject();
        for (const auto& element : array) {
            auto text = compactElement(element, depth + 1);
            if (!text)
                return std::nullopt;
            if (!first)
                out += ',';
            first = false;
            out += *text;
        }
        return out + "]";
    }
    case JsonType::dictionary: {
        if (depth >= maximumDepth)
            return std::nullopt;
        // Commas have no blank after them but colons do, as in {"a": 1,"b": [true,null]}. Members
        // follow the dictionary's own iteration order.
        std::string out = "{";
        bool first = true;
        const plat::NSDictionary dictionary = *value.dictionaryObject();
        for (const auto& [key, member] : dictionary) {
            auto text = compactElement(member, depth + 1);
            if (!text)
                return std::nullopt;
            if (!first)
                out += ',';
            first = false;
            out += "\"" + key + "\": " + *text;
        }
        return out + "}";
    }
    case JsonType::unknown:
        break;
    }
    return std::nullopt;
}

} // namespace

std::set<std::string> Json::collectKeyPaths() const {
    std::set<std::string> out;
    collectInto(*this, "", out, 0);
    return out;
}

// Paths shared by several values appear once, and an empty list gives an empty set.
std::set<std::string> collectKeyPaths(const std::vector<Json>& values) {
    std::set<std::string> out;
    for (const Json& value : values)
        out.merge(value.collectKeyPaths());
    return out;
}

bool Json::isValid() const {
    return validAt(*this, 0);
}

// Text output

plat::Data
Json::makeDataSystem(std::optional<plat::JSONSerialization::WritingOptions> options) const {
    using Options = plat::JSONSerialization::WritingOptions;
    // Given options replace both defaults instead of adding to them, so a caller who passes only
    // prettyPrinted loses the sorted keys.
    return plat::JSONSerialization::data(
        managedJsonObject(), options.value_or(Options::prettyPrinted | Options::sortedKeys));
}

std::string
Json::makeStringSystem(std::optional<plat::JSONSerialization::WritingOptions> options) const {
    return std::string(makeDataSystem(options).asStringView());
}

plat::Data
Json::makeDataSystemForced(std::optional<plat::JSONSerialization::WritingOptions> options) const {
    // For callers that treat failure as a programming error: an exception ends in fatal, with the
    // error and the value's description in the message.
    try {
        return makeDataSystem(options);
    } catch (const std::exception& error) {
        fatal("📮📮📮 Error in makeDataSystemForced: " + printedError(error) + ", " + description());
    }
}

std::string
Json::makeStringSystemForced(std::optional<plat::JSONSerialization::WritingOptions> options) const {
    try {
        return makeStringSystem(options);
    } catch (const std::exception& error) {
        fatal("📮📮📮 Error in makeStringSystemForced: " + printedError(error) + ", " + description());
    }
}

// Returns nothing when the value contains an unknown part or nests deeper than 512 containers.
std::optional<std::string> Json::makeStringCompact() const {
    return compactAt(*this, 0);
}

// A placeholder stands in when there is no compact text, so the stop messages above can describe
// values that cannot be written out.
std::string Json::description() const {
    return "Json(type=" + std::string(caseName(type_)) +
           ", content=" + makeStringCompact().value_or("<no JSON text>") + ")";
}

// Leaves the content out, so it does not walk the tree whatever its size.
std::string Json::debugDescription() const {
    return "Json(type=" + std::string(caseName(type_)) + ")";
}

} // namespace tz
