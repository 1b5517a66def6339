/*
 * Converts a colour to and from a binary property list laid out as a keyed archive: a flat object
 * array whose entries refer to each other by index. Writing builds a fixed array of three entries
 * and points the top record at the colour. Reading first validates the envelope and the root
 * index, then resolves the class name, and only then interprets the colour's fields. Malformed
 * input ends in an exception, whereas a sound archive of another class gives no colour.
 */
#include "platform/graphics/NSKeyedArchiver.hpp"

#include <cmath>

#include "platform/foundation/PropertyList.hpp"

namespace plat {

namespace {

using Value = PropertyListValue;

// Writer and reader share these codes, so changing one makes existing archives unreadable or
// misread.
constexpr std::int64_t rgbSpaceCode = 1;
constexpr std::int64_t graySpaceCode = 3;

// Never returns, which is why callers can use the checked pointer or value directly after the
// test.
[[noreturn]] void damaged(const std::string& what) {
    throw NSKeyedArchiverError(
        "The data couldn't be read because it isn't in the correct format: " + what + ".");
}

// The returned reference points into value, so value must outlive it; the same holds for member
// and its dictionary.
const Value::Dictionary& dictionaryOf(const Value& value, const std::string& what) {
    const auto* dictionary = value.dictionary();
    if (!dictionary)
        damaged(what + " is not a dictionary");
    return *dictionary;
}

const Value& member(const Value::Dictionary& dictionary, const std::string& key) {
    const auto found = dictionary.find(key);
    if (found == dictionary.end())
        damaged("missing \"" + key + "\"");
    return found->second;
}

struct Archive {
    Value::Array objects;
    std::size_t root = 0;
};

Archive readArchive(const Data& data) {
    Value plist;
    try {
        plist = PropertyListSerialization::propertyList(data);
    } catch (const PropertyListSerialization::Error&) {
        damaged("no property list");
    }
    const auto& top = dictionaryOf(plist, "the archive");
    const auto* archiver = member(top, "$archiver").string();
    if (!archiver || *archiver != "NSKeyedArchiver")
        damaged("not a keyed archive");
    const auto* objects = member(top, "$objects").array();
    if (!objects)
        damaged("\"$objects\" is not an array");
    const auto root = member(dictionaryOf(member(top, "$top"), "\"$top\""), "root").int64Value();
    // Index 0 holds the "$null" placeholder and cannot be the root. With three objects, only 1 and
    // 2 are accepted.
    if (!root || *root <= 0 || static_cast<std::size_t>(*root) >= objects->size())
        damaged("bad root reference");
    // The object array is copied out, because the parsed property list it belongs to ends with
    // this function.
    return {*objects, static_cast<std::size_t>(*root)};
}

std::string classNameOf(const Archive& archive, const Value::Dictionary& object) {
    // The class is stored as an index into the same object array, so it gets the same range check
    // as the root before it is used.
    const auto index = member(object, "$class").int64Value();
    if (!index || *index <= 0 || static_cast<std::size_t>(*index) >= archive.objects.size())
        damaged("bad class reference");
    const auto& record = dictionaryOf(archive.objects[static_cast<std::size_t>(*index)], "a class");
    const auto* name = member(record, "$classname").string();
    if (!name)
        damaged("class without a name");
    return *name;
}

} // namespace

Data NSKeyedArchiver::archivedData(const NSColor& rootObject, bool) {
    const auto& color = rootObject.cgColor();
    const bool gray = color.colorSpace->model() == CGColorSpaceModel::monochrome;
    Value::Array components;
    for (CGFloat component : color.components)
        components.emplace_back(component);
    Value::Dictionary colorObject{
        {"$class", Value(std::int64_t{2})},
        {"NSColorSpace", Value(gray ? graySpaceCode : rgbSpaceCode)},
        {"NSComponents", Value(std::move(components))},
    };
    Value::Dictionary classRecord{
        {"$classname", Value("NSColor")},
        {"$classes", Value(Value::Array{Value("NSColor"), Value("NSObject")})},
    };
    Value::Dictionary archive{
        {"$archiver", Value("NSKeyedArchiver")},
        {"$version", Value(std::int64_t{100000})},
        {"$top", Value(Value::Dictionary{{"root", Value(std::int64_t{1})}})},
        {"$objects", Value(Value::Array{Value("$null"), Value(std::move(colorObject)),
                                        Value(std::move(classRecord))})},
    };
    return PropertyListSerialization::data(Value(std::move(archive)), PropertyListFormat::binary);
}

std::string NSKeyedUnarchiver::rootClassName(const Data& data) {
    const auto archive = readArchive(data);
    return classNameOf(archive, dictionaryOf(archive.objects[archive.root], "the root object"));
}

NSColorRef NSKeyedUnarchiver::unarchivedColor(const Data& data) {
    const auto archive = readArchive(data);
    const auto& object = dictionaryOf(archive.objects[archive.root], "the root object");
    // A different class is not damage, so the caller gets nullptr here instead of an exception.
    if (classNameOf(archive, object) != "NSColor")
        return nullptr;
    const auto space = member(object, "NSColorSpace").int64Value();
    const auto* list = member(object, "NSComponents").array();
    if (!space || !list)
        damaged("bad colour record");
    std::vector<CGFloat> components;
    for (const auto& item : *list) {
        const auto number = item.doubleValue();
        // Rejects NaN and infinities as well as values that are not numbers, so they do not reach
        // NSColor.
        if (!number || !std::isfinite(*number))
            damaged("bad colour component");
        components.push_back(*number);
    }
    // The code and the component count must agree: code 1 needs four components and code 3 needs
    // two, so code 3 with (0.5, 1) becomes a white level of 0.5. Any other pairing counts as
    // damaged.
    if (*space == rgbSpaceCode && components.size() == 4)
        return NSColor::colorWithRed(components[0], components[1], components[2], components[3]);
    if (*space == graySpaceCode && components.size() == 2)
        return NSColor::colorWithWhite(components[0], components[1]);
    damaged("unknown colour space");
}

} // namespace plat
