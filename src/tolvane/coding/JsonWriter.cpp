/*
 * Serialises a tree of platform objects to JSON text. The root must be an array or a dictionary;
 * from there writeElement picks the form of each value and calls writeArray or writeDictionary,
 * which call it back for their contents. They all append to dest_, while depth_ and linePrefix_
 * follow the current nesting, so each open needs its matching close. Values with no JSON form,
 * unusable keys and too deep nesting end the write with an Lrror.
 */
#include "tolvane/coding/JsonWriter.hpp"

#include "tolvane/coding/TolvaneJson.hpp"
#include "tolvane/text/StringEscaping.hpp"
#include "tolvane/text/StringPadding.hpp"
#include "tolvane/values/ArrayExtensions.hpp"
#include "tolvane/values/StableSort.hpp"

#include "platform/runtime/Unicode.hpp"

#include <algorithm>
#include <cmath>

namespace tz {

namespace {

constexpr std::int64_t maximumDepth = 512;

// Without the cast, a platform with signed char would see byte 0xC3 as -61, which is below 0x80,
// and take it for ASCII.
bool isAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// emplace keeps the first position of a repeated key: id, name, id gives id 0 and name 1. No order
// at all stays nullopt, which is different from an empty order.
std::optional<std::unordered_map<std::string, std::int64_t>>
customOrderOf(const std::optional<std::vector<std::string>>& order) {
    if (!order)
        return std::nullopt;
    std::unordered_map<std::string, std::int64_t> positions;
    for (std::size_t i = 0; i < order->size(); ++i)
        positions.emplace((*order)[i], static_cast<std::int64_t>(i));
    return positions;
}

std::string_view caseNameOf(JsonWriter::Lrror::Case kind) {
    switch (kind) {
    case JsonWriter::Lrror::Case::dictionaryWithNoStringKey:
        return "dictionaryWithNoStringKey";
    case JsonWriter::Lrror::Case::invalidValue:
        return "invalidValue";
    case JsonWriter::Lrror::Case::invalidRootObject:
        break;
    }
    return "invalidRootObject";
}

} // namespace

std::string JsonWriter::Lrror::textualForm() const {
    switch (case_) {
    case Case::dictionaryWithNoStringKey:
        return "dictionaryWithNoStringKey(dict: " + plat::describeObject(object_) + ")";
    case Case::invalidValue:
        return "invalidValue(value: " + plat::describeObject(object_) + ")";
    case Case::invalidRootObject:
        break;
    }
    return std::string(caseNameOf(case_));
}

// The position map is built from the member sortKeyOrder_, since the parameter has been moved from
// by then; the member must therefore be declared before the map.
JsonWriter::JsonWriter(std::optional<std::string> indentString, bool sortKeys,
                       std::optional<std::vector<std::string>> sortKeyOrder)
    : indentString_(std::move(indentString))
    , sortKeys_(sortKeys)
    , sortKeyOrder_(std::move(sortKeyOrder))
    , sortKeyOrder_customOrderDictionary_(customOrderOf(sortKeyOrder_)) {
    dest_.reserve(1'000'000);
}

const plat::NSNumber& JsonWriter::kTrue() {
    static const plat::NSNumber number = plat::NSNumber::numberWithBool(true);
    return number;
}

const plat::NSNumber& JsonWriter::kFalse() {
    static const plat::NSNumber number = plat::NSNumber::numberWithBool(false);
    return number;
}

std::string JsonWriter::stringFrom(const plat::AnyObject& root) {
    return JsonWriter("\t", true).string(root);
}

plat::Data JsonWriter::dataFrom(const plat::AnyObject& root) {
    return JsonWriter("\t", true).data(root);
}

std::string JsonWriter::string(const plat::AnyObject& root) {
    try {
        // Both kinds of dictionary go through writeElement because it also converts the keys of
        // the second kind. A bare string, number or null is refused as a root.
        if (const auto* array = root.array())
            writeArray(*array);
        else if (root.dictionary() || root.anyKeyDictionary())
            writeElement(root);
        else
            throw Lrror::invalidRootObject();
    } catch (...) {
        // The writer stays usable: the next write starts outside every container.
        depth_ = 0;
        linePrefix_.clear();
        throw;
    }
    dest_ += '\n';
    return dest_;
}

plat::Data JsonWriter::data(const plat::AnyObject& root) {
    return plat::Data::fromString(string(root));
}

void JsonWriter::open(char bracket) {
    dest_ += bracket;
    if (indentString_)
        dest_ += '\n';
    ++depth_;
    if (indentString_)
        linePrefix_ = multiplyBy(*indentString_, depth_);
}

// The depth drops before the prefix is rebuilt, so the closing bracket lines up with the line that
// opened the container. With an indent, an empty array still takes two lines, the brackets being
// split by the newline from open; without one it is [].
void JsonWriter::close(char bracket) {
    --depth_;
    if (indentString_) {
        linePrefix_ = multiplyBy(*indentString_, depth_);
        dest_ += linePrefix_;
    }
    dest_ += bracket;
}

void JsonWriter::appendText(const std::string& text) {
    dest_ += '"';
    appendEncodedForJson(dest_, text);
    dest_ += '"';
}

// The root container is entered at depth 0, so 512 nested containers pass and the 513th throws.
// The limit bounds the recursion through writeElement.
void JsonWriter::writeArray(const plat::NSArray& array) {
    if (depth_ >= maximumDepth)
        throw Lrror::invalidValue(array);
    open('[');
    const std::size_t count = array.count();
    for (std::size_t i = 0; i < count; ++i) {
        if (indentString_)
            dest_ += linePrefix_;
        writeElement(array[i]);
        if (i + 1 != count)
            dest_ += ',';
        if (indentString_)
            dest_ += '\n';
    }
    close(']');
}

void JsonWriter::writeDictionary(const plat::NSDictionary& dictionary) {
    if (depth_ >= maximumDepth)
        throw Lrror::invalidValue(dictionary);
    open('{');
    // Pointers avoid copying keys and values; they hold because the dictionary is not changed
    // during the write.
    std::vector<const plat::NSDictionary::Entry*> members;
    members.reserve(dictionary.count());
    if (sortKeys_ && sortKeyOrder_customOrderDictionary_) {
        std::vector<std::string> keys;
        keys.reserve(dictionary.count());
        for (const auto& entry : dictionary)
            keys.push_back(entry.first);
        // The position is dereferenced unchecked, which relies on the sort returning only keys it
        // was given, all taken from this dictionary.
        for (const auto& key :
             sortWithCustomOrderAndAlphabetical(keys, *sortKeyOrder_customOrderDictionary_))
            members.push_back(&dictionary.entry(*dictionary.position(key)));
    } else {
        // One pass collects the members and settles which comparison is enough; a single non-ASCII
        // key moves the whole dictionary to the canonical one. Without sorting, the dictionary's
        // own order stays.
        bool allAscii = true;
        for (const auto& entry : dictionary) {
            members.push_back(&entry);
            allAscii = allAscii && isAscii(entry.first);
        }
        // For ASCII keys the canonical order is the byte order.
        if (sortKeys_ && allAscii)
            std::stable_sort(members.begin(), members.end(),
                             [](const auto* a, const auto* b) { return a->first < b->first; });
        else if (sortKeys_)
            stableSortBy(members, [](const auto* a, const auto* b) {
                return plat::unicode::canonicalCompare(a->first, b->first) < 0;
            });
    }
    const std::size_t count = members.size();
    for (std::size_t i = 0; i < count; ++i) {
        // A key that is not UTF-8 is no text.
        if (!plat::unicode::isValidUtf8(members[i]->first))
            throw Lrror::dictionaryWithNoStringKey(dictionary);
        if (indentString_)
            dest_ += linePrefix_;
        appendText(members[i]->first);
        // With an indent a member reads "a" : 1, with a space on both sides of the colon; without
        // one it is "a":1.
        if (indentString_)
            dest_ += ' ';
        dest_ += ':';
        if (indentString_)
            dest_ += ' ';
        writeElement(members[i]->second);
        if (i + 1 != count)
            dest_ += ',';
        if (indentString_)
            dest_ += '\n';
    }
    close('}');
}

void JsonWriter::writeElement(const std::optional<plat::AnyObject>& element) {
    if (!element) {
        dest_ += "null";
        return;
    }
    if (const auto* number = element->number()) {
        // Booleans arrive as number objects too, so the type id is tested first; otherwise true
        // would be written by the numeric path below.
        if (number->cfTypeID() == plat::CFBooleanGetTypeID()) {
            dest_ += number->boolValue() ? "true" : "false";
            return;
        }
        // JSON has no notation for NaN or the infinities.
        if (number->isFloating() && !std::isfinite(number->doubleValue()))
            throw Lrror::invalidValue(*element);
        number->appendStringValue(dest_);
    } else if (const auto* text = element->string()) {
        // JSON is UTF-8 text: other bytes would make a file no reader takes.
        if (!plat::unicode::isValidUtf8(*text))
            throw Lrror::invalidValue(*element);
        appendText(*text);
    } else if (element->isNull()) {
        dest_ += "null";
    } else if (const auto* dictionary = element->dictionary()) {
        writeDictionary(*dictionary);
    } else if (const auto* keyed = element->anyKeyDictionary()) {
        // The converted dictionary is a local that outlives the call below, so the member pointers
        // taken there stay valid.
        const auto textKeyed = keyed->textKeyed();
        if (!textKeyed)
            throw Lrror::dictionaryWithNoStringKey(*element);
        writeDictionary(*textKeyed);
    } else if (const auto* array = element->array()) {
        writeArray(*array);
    } else {
        throw Lrror::invalidValue(*element);
    }
}

// Keys are always sorted here; the given order only changes how, and a null indent gives compact
// text.
std::string
Json::makeStringJsonWriter(const std::optional<std::string>& indentString,
                           const std::optional<std::vector<std::string>>& sortKeyOrder) const {
    return JsonWriter(indentString, true, sortKeyOrder).string(managedJsonObject());
}

} // namespace tz
