/*
 * Answers questions about type identifiers from an index built once over the built-in declaration
 * table, and makes up reversible identifiers for tags the table does not cover. Tag lookups go
 * through declaredWithTag and fall back to dynamicFor, which packs the question itself into a
 * "dyn." string. Identifier lookups go the other way: the registry is tried first, and
 * decodeDynamic then recovers the tag and asked type from the string, so no dynamic identifier has
 * to be stored. The registry does not change after its first use, and identifiers are lower-cased
 * before they are looked up in it.
 */
#include "platform/uti/UTType.hpp"

#include "platform/runtime/TextForms.hpp"
#include "platform/uti/UTTypeTable.hpp"

#include <charconv>
#include <unordered_map>
#include <unordered_set>

namespace plat {
namespace {

using uti_detail::TypeDeclaration;

// The class name itself is compared exactly; only the tags of these two classes ignore case.
bool caseInsensitiveTagClass(std::string_view tagClass) {
    return tagClass == kUTTagClassFilenameExtension || tagClass == kUTTagClassMIMEType;
}

// The numbers in the maps are positions in the declaration table, and ancestors runs parallel to
// it, so the table must keep its order and size for as long as the registry is used. The map keys
// are lower case.
struct Registry {
    std::unordered_map<std::string, std::size_t> byIdentifier;
    std::vector<std::unordered_set<std::string>> ancestors; // lower case, the type included
    // One tag may belong to several types; their positions stay in declaration order, which
    // decides the preferred type.
    std::unordered_map<std::string, std::vector<std::size_t>> byExtension;
    std::unordered_map<std::string, std::vector<std::size_t>> byMimeType;

    const std::vector<TypeDeclaration>& declarations() const {
        return uti_detail::builtInTypeDeclarations();
    }
    // Gives a pointer into the declaration table, or nullptr when the identifier is not declared.
    // Dynamic identifiers are not handled here.
    const TypeDeclaration* find(std::string_view identifier) const {
        const auto found = byIdentifier.find(asciiLowercased(identifier));
        return found == byIdentifier.end() ? nullptr : &declarations()[found->second];
    }
};

void collectAncestors(const Registry& r, std::size_t index, std::unordered_set<std::string>& into) {
    const auto& declaration = r.declarations()[index];
    // Inserting before visiting the parents ends the recursion on a type already seen, whether it
    // is reached by two paths or through a cycle.
    if (!into.insert(asciiLowercased(declaration.identifier)).second)
        return;
    // A parent with no declaration of its own is skipped and does not enter the set.
    for (auto parent : declaration.conformsTo)
        if (auto found = r.byIdentifier.find(asciiLowercased(parent));
            found != r.byIdentifier.end())
            collectAncestors(r, found->second, into);
}

const Registry& registry() {
    // The static is initialised on the first call, and the language makes concurrent first calls
    // wait for it.
    static const Registry built = [] {
        Registry r;
        const auto& declarations = uti_detail::builtInTypeDeclarations();
        for (std::size_t i = 0; i < declarations.size(); ++i) {
            // emplace keeps the first entry, so of two declarations with the same identifier only
            // the earlier can be found by name.
            r.byIdentifier.emplace(asciiLowercased(declarations[i].identifier), i);
            for (auto extension : declarations[i].extensions)
                r.byExtension[asciiLowercased(extension)].push_back(i);
            for (auto mimeType : declarations[i].mimeTypes)
                r.byMimeType[asciiLowercased(mimeType)].push_back(i);
        }
        // Needs byIdentifier complete: parents are looked up by name and may be declared after
        // their children.
        r.ancestors.resize(declarations.size());
        for (std::size_t i = 0; i < declarations.size(); ++i)
            collectAncestors(r, i, r.ancestors[i]);
        return r;
    }();
    return built;
}

// Dynamic identifiers: "dyn." and the base-32 code of each part as its length, ":" and its text.
constexpr std::string_view dynamicPrefix = "dyn.";
constexpr char base32Alphabet[] = "abcdefghijklmnopqrstuvwxyz234567";

struct DynamicType {
    std::string tagClass;
    std::string tag;
    std::optional<std::string> conformingTo;
};

// The extension "foo" with no asked type gives the payload "25:public.filename-extension3:foo".
// The lengths let a part contain ":" without being split there.
std::string encodeDynamic(const DynamicType& type) {
    std::string payload;
    auto add = [&payload](std::string_view part) {
        payload += std::to_string(part.size());
        payload += ':';
        payload += part;
    };
    add(type.tagClass);
    add(type.tag);
    if (type.conformingTo)
        add(*type.conformingTo);
    std::string out(dynamicPrefix);
    unsigned buffer = 0;
    int bits = 0;
    for (unsigned char c : payload) {
        // At most 4 bits are left from the previous byte, so 12 low bits are in use at most; older
        // bits shifted off the top were already written.
        buffer = (buffer << 8) | c;
        bits += 8;
        while (bits >= 5) {
            out += base32Alphabet[(buffer >> (bits - 5)) & 31];
            bits -= 5;
        }
    }
    // The last bits are filled up with zeros on the right. The single byte "a" is 01100001: 01100
    // gives "m", and the remaining 001 becomes 00100, which gives "e".
    if (bits > 0)
        out += base32Alphabet[(buffer << (5 - bits)) & 31];
    return out;
}

// Reverses encodeDynamic. Absent when the prefix, a character, a length or the number of parts
// does not fit.
std::optional<DynamicType> decodeDynamic(std::string_view identifier) {
    if (identifier.size() < dynamicPrefix.size() ||
        asciiLowercased(identifier.substr(0, dynamicPrefix.size())) != dynamicPrefix)
        return std::nullopt;
    std::string payload;
    unsigned buffer = 0;
    int bits = 0;
    // Lower-casing the code loses nothing, as the alphabet has no capitals; the case of the
    // encoded tag lies in the bits and survives.
    for (char c : asciiLowercased(identifier.substr(dynamicPrefix.size()))) {
        // The count of 32 leaves out the array's closing zero, so a zero character in the input is
        // not taken for a digit.
        const char* at = std::char_traits<char>::find(base32Alphabet, 32, c);
        if (!at)
            return std::nullopt;
        buffer = (buffer << 5) | static_cast<unsigned>(at - base32Alphabet);
        bits += 5;
        // For "me" the 10 bits 0110000100 give the byte 01100001, "a", and the last two bits stay
        // behind as padding.
        if (bits >= 8) {
            payload += static_cast<char>((buffer >> (bits - 8)) & 0xff);
            bits -= 8;
        }
    }
    std::vector<std::string> parts;
    std::string_view rest = payload;
    while (!rest.empty()) {
        std::size_t length = 0;
        // Anything but digits before the colon, or a length greater than the text that is left,
        // rejects the whole identifier. The colon test must come first, since the others compute
        // with its position.
        const auto colon = rest.find(':');
        if (colon == std::string_view::npos ||
            std::from_chars(rest.data(), rest.data() + colon, length).ptr != rest.data() + colon ||
            rest.size() - colon - 1 < length)
            return std::nullopt;
        parts.emplace_back(rest.substr(colon + 1, length));
        rest.remove_prefix(colon + 1 + length);
    }
    // The tag class and tag are required and the asked type is optional; a bare "dyn." has no
    // parts and is rejected.
    if (parts.size() < 2 || parts.size() > 3)
        return std::nullopt;
    DynamicType type{parts[0], parts[1], std::nullopt};
    if (parts.size() == 3)
        type.conformingTo = parts[2];
    return type;
}

// Positions of the declared types with the tag, in declaration order, narrowed to those that have
// conformingTo among their ancestors. Empty for a class other than the two indexed ones.
std::vector<std::size_t> declaredWithTag(std::string_view tagClass, std::string_view tag,
                                         std::optional<std::string_view> conformingTo) {
    const Registry& r = registry();
    const decltype(r.byExtension)* index = tagClass == kUTTagClassFilenameExtension ? &r.byExtension
                                           : tagClass == kUTTagClassMIMEType        ? &r.byMimeType
                                                                                    : nullptr;
    std::vector<std::size_t> found;
    if (!index)
        return found;
    const auto hit = index->find(asciiLowercased(tag));
    if (hit == index->end())
        return found;
    for (std::size_t i : hit->second)
        if (!conformingTo || r.ancestors[i].contains(asciiLowercased(*conformingTo)))
            found.push_back(i);
    return found;
}

std::string dynamicFor(std::string_view tagClass, std::string_view tag,
                       std::optional<std::string_view> conformingTo) {
    // Lower-casing before encoding makes "FOO" and "foo" the same extension with the same
    // identifier. Tags of other classes keep their case, so there the two differ.
    DynamicType type{std::string(tagClass),
                     caseInsensitiveTagClass(tagClass) ? asciiLowercased(tag) : std::string(tag),
                     std::nullopt};
    if (conformingTo)
        type.conformingTo = asciiLowercased(*conformingTo);
    return encodeDynamic(type);
}

const std::vector<std::string_view>* declaredTags(const TypeDeclaration& declaration,
                                                  std::string_view tagClass) {
    if (tagClass == kUTTagClassFilenameExtension)
        return &declaration.extensions;
    if (tagClass == kUTTagClassMIMEType)
        return &declaration.mimeTypes;
    return nullptr;
}

} // namespace

// An empty tag is not refused here, unlike in UTTypeCreateAllIdentifiersForTag: if no type
// declares it, it is encoded with length 0.
std::string UTTypeCreatePreferredIdentifierForTag(std::string_view tagClass, std::string_view tag,
                                                  std::optional<std::string_view> conformingTo) {
    const auto found = declaredWithTag(tagClass, tag, conformingTo);
    if (!found.empty())
        return std::string(registry().declarations()[found.front()].identifier);
    return dynamicFor(tagClass, tag, conformingTo);
}

std::optional<std::vector<std::string>>
UTTypeCreateAllIdentifiersForTag(std::string_view tagClass, std::string_view tag,
                                 std::optional<std::string_view> conformingTo) {
    if (tagClass.empty() || tag.empty())
        return std::nullopt;
    std::vector<std::string> out;
    for (std::size_t i : declaredWithTag(tagClass, tag, conformingTo))
        out.emplace_back(registry().declarations()[i].identifier);
    if (out.empty())
        out.push_back(dynamicFor(tagClass, tag, conformingTo));
    return out;
}

std::optional<std::vector<std::string>> UTTypeCopyAllTagsWithClass(std::string_view identifier,
                                                                   std::string_view tagClass) {
    std::vector<std::string> out;
    // A declared identifier is not decoded as a dynamic one, even when it has no tags of the
    // class.
    if (const auto* declaration = registry().find(identifier)) {
        if (const auto* tags = declaredTags(*declaration, tagClass))
            out.assign(tags->begin(), tags->end());
    } else if (const auto dynamic = decodeDynamic(identifier)) {
        if (dynamic->tagClass == tagClass)
            out.push_back(dynamic->tag);
    }
    // An empty list is turned into absence, so a list that is returned has at least one entry;
    // UTTypeCopyPreferredTagWithClass takes front() on that ground.
    if (out.empty())
        return std::nullopt;
    return out;
}

std::optional<std::string> UTTypeCopyPreferredTagWithClass(std::string_view identifier,
                                                           std::string_view tagClass) {
    auto tags = UTTypeCopyAllTagsWithClass(identifier, tagClass);
    if (!tags)
        return std::nullopt;
    return tags->front();
}

bool UTTypeEqual(std::string_view a, std::string_view b) {
    return a.size() == b.size() && asciiLowercased(a) == asciiLowercased(b);
}

bool UTTypeConformsTo(std::string_view identifier, std::string_view conformsToIdentifier) {
    // Comes before any lookup, so an identifier that is neither declared nor dynamic still
    // conforms to itself.
    if (UTTypeEqual(identifier, conformsToIdentifier))
        return true;
    const Registry& r = registry();
    if (const auto found = r.byIdentifier.find(asciiLowercased(identifier));
        found != r.byIdentifier.end())
        return r.ancestors[found->second].contains(asciiLowercased(conformsToIdentifier));
    // The asked type is tested in its turn, so a dynamic type also conforms to that type's
    // ancestors. The asked type may be dynamic too; the recursion ends because it is shorter than
    // the identifier that encodes it.
    if (const auto dynamic = decodeDynamic(identifier); dynamic && dynamic->conformingTo)
        return UTTypeConformsTo(*dynamic->conformingTo, conformsToIdentifier);
    return false;
}

std::optional<std::string> UTTypeCopyDescription(std::string_view identifier) {
    const auto* declaration = registry().find(identifier);
    if (!declaration || declaration->description.empty())
        return std::nullopt;
    return std::string(declaration->description);
}

std::optional<PropertyListValue> UTTypeCopyDeclaration(std::string_view identifier) {
    PropertyListValue::Dictionary out;
    PropertyListValue::Dictionary tags;
    if (const auto* declaration = registry().find(identifier)) {
        out["UTTypeIdentifier"] = std::string(declaration->identifier);
        if (!declaration->conformsTo.empty()) {
            PropertyListValue::Array parents;
            for (auto parent : declaration->conformsTo)
                parents.emplace_back(std::string(parent));
            out["UTTypeConformsTo"] = parents;
        }
        if (!declaration->description.empty())
            out["UTTypeDescription"] = std::string(declaration->description);
        for (auto tagClass : {kUTTagClassFilenameExtension, kUTTagClassMIMEType}) {
            // Not null here: declaredTags has a list for both classes of this loop.
            const auto* list = declaredTags(*declaration, tagClass);
            if (list->empty())
                continue;
            PropertyListValue::Array values;
            for (auto tag : *list)
                values.emplace_back(std::string(tag));
            tags[std::string(tagClass)] = values;
        }
    } else if (const auto dynamic = decodeDynamic(identifier)) {
        // Gives back the spelling encodeDynamic produces, whatever case the caller used.
        out["UTTypeIdentifier"] = asciiLowercased(identifier);
        if (dynamic->conformingTo)
            out["UTTypeConformsTo"] = PropertyListValue::Array{*dynamic->conformingTo};
        tags[dynamic->tagClass] = PropertyListValue::Array{dynamic->tag};
    } else {
        return std::nullopt;
    }
    if (!tags.empty())
        out["UTTypeTagSpecification"] = tags;
    return PropertyListValue(out);
}

std::optional<URL> UTTypeCopyDeclaringBundleURL(std::string_view) {
    return std::nullopt;
}

// Looks at the prefix alone and does not decode the rest.
bool UTTypeIsDynamic(std::string_view identifier) {
    return identifier.size() >= dynamicPrefix.size() &&
           asciiLowercased(identifier.substr(0, dynamicPrefix.size())) == dynamicPrefix;
}

} // namespace plat
