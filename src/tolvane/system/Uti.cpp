/*
 * Asks the platform's type services about type identifiers and works out how the identifiers of a
 * fixed case list relate to one another. The tag, conformance and declaration calls forward the
 * stored identifier text and turn a missing answer into an empty value where the return type calls
 * for one. The matrices compare each listed identifier with the others, and thinning then cuts
 * each list down to its direct relations. The listings and the tree print from those matrices,
 * sorting keys and entries first because the map has no order of its own. The matrices are rebuilt
 * on each call, so nothing is cached here.
 */
#include "tolvane/system/Uti.hpp"

#include "tolvane/console/ConsolePrint.hpp"

#include "platform/runtime/TextForms.hpp"
#include "platform/runtime/Unicode.hpp"
#include "platform/uti/UTType.hpp"

#include <algorithm>
#include <set>

namespace tz {
namespace {

// The view points into the caller's Uti, so that optional must outlive the platform call that
// receives it.
std::optional<std::string_view> identifierOf(const std::optional<Uti>& uti) {
    if (!uti)
        return std::nullopt;
    return std::string_view(uti->rawValue());
}

enum class Direction { bottomUp, topDown };

// Tests each ordered pair of listed identifiers, so the number of platform calls grows with the
// square of the case list.
Uti::Matrix matrix(Direction direction) {
    Uti::Matrix out;
    const auto cases = typeIdentifierAllCases();
    std::vector<Uti> utis;
    utis.reserve(cases.size());
    for (auto c : cases)
        utis.push_back(uti(c));
    for (const auto& a : utis) {
        for (const auto& b : utis) {
            // A type conforms to itself; without this skip it would appear in its own list and no
            // type would look like a root.
            if (a == b)
                continue;
            const bool related = direction == Direction::bottomUp ? a.conforms(b) : b.conforms(a);
            if (related)
                out[a].push_back(b);
        }
        // Gives an identifier with no relations an empty list. The listings and the tree look up
        // keys with at(), and the tree finds its roots by their empty lists. An entry already
        // filled is left as it is.
        out.try_emplace(a);
    }
    return out;
}

// Keeps the direct relations: an ancestor of another ancestor goes (bottom up), as does a
// descendant below another descendant (top down).
std::vector<Uti> thinned(const std::vector<Uti>& list, Direction direction) {
    std::vector<Uti> dropped;
    auto isDropped = [&](const Uti& u) {
        return std::find(dropped.begin(), dropped.end(), u) != dropped.end();
    };
    for (const auto& u : list) {
        std::vector<Uti> others = list;
        // Takes out one occurrence of u, which is always found because u comes from this list.
        // Left in, it would conform to itself and be dropped.
        others.erase(std::find(others.begin(), others.end(), u));
        for (const auto& w : others) {
            if (!u.conforms(w))
                continue;
            // Here u conforms to w, so w is the more general one. If png conforms to image and
            // image to data, png's bottom-up list {image, data} loses data, while data's top-down
            // list {image, png} loses png.
            const Uti& drop = direction == Direction::bottomUp ? w : u;
            if (!isDropped(drop))
                dropped.push_back(drop);
        }
    }
    std::vector<Uti> kept;
    // Walks the original list rather than the dropped one, which keeps its order and lets a
    // repeated entry through once.
    for (const auto& u : list)
        if (!isDropped(u) && std::find(kept.begin(), kept.end(), u) == kept.end())
            kept.push_back(u);
    return kept;
}

Uti::Matrix thinnedMatrix(Direction direction) {
    auto out = matrix(direction);
    // Each list is thinned on its own and no key is removed, so a lookup that works on the full
    // matrix works here too.
    for (auto& [key, list] : out)
        list = thinned(list, direction);
    return out;
}

std::vector<Uti> sortedKeys(const Uti::Matrix& m) {
    std::vector<Uti> keys;
    keys.reserve(m.size());
    for (const auto& entry : m)
        keys.push_back(entry.first);
    std::sort(keys.begin(), keys.end());
    return keys;
}

void printListing(const Uti::Matrix& m, std::string_view header, std::string_view middle) {
    // Width counts characters, not bytes, and covers the same keys that are padded below, so the
    // subtraction there cannot go under zero. With a longest key of 12 characters, a key of 10
    // gets 2 spaces.
    std::size_t width = 0;
    for (const auto& entry : m)
        width = std::max(width, plat::unicode::characterCount(entry.first.rawValue()));
    printLine(header);
    for (const auto& key : sortedKeys(m)) {
        std::string line = key.rawValue();
        line += std::string(width - plat::unicode::characterCount(line), ' ');
        line += middle;
        auto list = m.at(key);
        std::sort(list.begin(), list.end());
        if (list.empty()) {
            line += "-";
        } else {
            for (std::size_t i = 0; i < list.size(); ++i)
                line += (i > 0 ? ", " : "") + list[i].rawValue();
        }
        printLine(line);
    }
    printLine(std::string(105, '='));
}

// Prints depth first, one tab per level, and ends at a type whose list is empty or absent. A type
// with several direct parents is printed again, with its own subtree, under each of them.
void printSubtree(const Uti& node, int level, const Uti::Matrix& children) {
    const auto found = children.find(node);
    if (found == children.end())
        return;
    auto list = found->second;
    std::sort(list.begin(), list.end());
    for (const auto& child : list) {
        printLine(std::string(static_cast<std::size_t>(level), '\t') + child.rawValue());
        printSubtree(child, level + 1, children);
    }
}

} // namespace

std::string_view rawValue(Uti::TagClass tagClass) {
    switch (tagClass) {
    case Uti::TagClass::fileExtension:
        return plat::kUTTagClassFilenameExtension;
    case Uti::TagClass::mimeType:
        return plat::kUTTagClassMIMEType;
    case Uti::TagClass::pbType:
        return plat::kUTTagClassNSPboardType;
    case Uti::TagClass::osType:
        return plat::kUTTagClassOSType;
    }
    // Reached only by a value outside the four enumerators, such as one made by a cast.
    return {};
}

std::optional<Uti::TagClass> tagClassFromRawValue(std::string_view text) {
    // Searches through rawValue, so both directions share a single table of texts.
    for (auto c : {Uti::TagClass::fileExtension, Uti::TagClass::mimeType, Uti::TagClass::pbType,
                   Uti::TagClass::osType})
        if (rawValue(c) == text)
            return c;
    return std::nullopt;
}

Uti uti(TypeIdentifierEnum type) {
    return Uti(value(type));
}

Uti Uti::withTagClass(TagClass tagClass, std::string_view value, std::optional<Uti> conformingTo) {
    // The tz:: qualifier is needed: inside the class, the member rawValue() hides the free
    // function.
    return Uti(plat::UTTypeCreatePreferredIdentifierForTag(tz::rawValue(tagClass), value,
                                                           identifierOf(conformingTo)));
}

Uti Uti::withExtension(std::string_view value, std::optional<Uti> conformingTo) {
    return withTagClass(TagClass::fileExtension, value, std::move(conformingTo));
}

Uti Uti::withMimeType(std::string_view value, std::optional<Uti> conformingTo) {
    return withTagClass(TagClass::mimeType, value, std::move(conformingTo));
}

Uti Uti::withPBType(std::string_view value, std::optional<Uti> conformingTo) {
    return withTagClass(TagClass::pbType, value, std::move(conformingTo));
}

Uti Uti::withOSType(std::string_view value, std::optional<Uti> conformingTo) {
    return withTagClass(TagClass::osType, value, std::move(conformingTo));
}

std::vector<Uti> Uti::utis(TagClass for_, std::string_view value, std::optional<Uti> conformingTo) {
    std::vector<Uti> out;
    const auto identifiers = plat::UTTypeCreateAllIdentifiersForTag(tz::rawValue(for_), value,
                                                                    identifierOf(conformingTo));
    // No answer from the platform and an empty answer both give an empty vector.
    if (identifiers)
        for (const auto& identifier : *identifiers)
            out.emplace_back(identifier);
    return out;
}

std::optional<std::string> Uti::tag(TagClass with) const {
    return plat::UTTypeCopyPreferredTagWithClass(rawValue_, tz::rawValue(with));
}

std::vector<std::string> Uti::tags(TagClass with) const {
    return plat::UTTypeCopyAllTagsWithClass(rawValue_, tz::rawValue(with))
        .value_or(std::vector<std::string>{});
}

bool Uti::conforms(const Uti& to) const {
    return plat::UTTypeConformsTo(rawValue_, to.rawValue_);
}

bool Uti::conforms(TypeIdentifierEnum to) const {
    return plat::UTTypeConformsTo(rawValue_, value_cfString(to));
}

std::optional<std::string> Uti::description_uti() const {
    return plat::UTTypeCopyDescription(rawValue_);
}

std::optional<plat::PropertyListValue> Uti::declaration() const {
    auto declaration = plat::UTTypeCopyDeclaration(rawValue_);
    // A declaration of any other property list kind counts as none, so callers can rely on a
    // dictionary.
    if (!declaration || !declaration->isDictionary())
        return std::nullopt;
    return declaration;
}

std::optional<plat::URL> Uti::declaringBundleURL() const {
    return plat::UTTypeCopyDeclaringBundleURL(rawValue_);
}

bool Uti::isDynamic() const {
    return plat::UTTypeIsDynamic(rawValue_);
}

std::string Uti::description() const {
    return "Uti(" + rawValue_ + ", mime type=" + mimeType().value_or("nil") +
           ", ext=" + fileExtension().value_or("nil") + ")";
}

std::vector<Uti> Uti::all() {
    std::vector<Uti> out;
    for (auto c : typeIdentifierAllCases())
        out.push_back(uti(c));
    std::sort(out.begin(), out.end());
    return out;
}

Uti::Matrix Uti::bottomUpMatrix() {
    return matrix(Direction::bottomUp);
}

Uti::Matrix Uti::topDownMatrix() {
    return matrix(Direction::topDown);
}

Uti::Matrix Uti::bottomUpMatrix_thinned() {
    return thinnedMatrix(Direction::bottomUp);
}

Uti::Matrix Uti::topDownMatrix_thinned() {
    return thinnedMatrix(Direction::topDown);
}

void Uti::debug_validate() {
    const auto m = bottomUpMatrix();
    // The set merges identifiers named by several lists, so each is reported at most once.
    std::set<Uti> named;
    for (const auto& [key, list] : m)
        named.insert(list.begin(), list.end());
    for (const auto& uti : named)
        if (!m.contains(uti))
            printLine("📮📮📮 Error: " + uti.description() +
                      " not found in confirmation matrix.keys. Thus we have not included the "
                      "type in TypeIdentifierEnum.allCases");
}

void Uti::debug_printBottomUp(bool thinned) {
    printListing(thinned ? bottomUpMatrix_thinned() : bottomUpMatrix(),
                 std::string(R"(All "confirming to" aka "bottom up" ()") +
                     (thinned ? "thinned" : "all") + "):",
                 " is confirming to ");
}

void Uti::debug_printTopDown(bool thinned) {
    printListing(thinned ? topDownMatrix_thinned() : topDownMatrix(),
                 std::string(R"(All "has confirming children" aka "top down" ()") +
                     (thinned ? "thinned" : "all") + "):",
                 " has confirming children ");
}

// Roots are the types that conform to no other listed type. Children come from the thinned matrix,
// so png appears beneath image and not a second time directly beneath data. The full matrix would
// repeat it under each ancestor.
void Uti::debug_printUtiTree() {
    const auto up = bottomUpMatrix();
    const auto children = topDownMatrix_thinned();
    for (const auto& key : sortedKeys(up)) {
        if (!up.at(key).empty())
            continue;
        printLine("🌲 " + key.rawValue());
        // Direct children of a root start at two tabs, and each further generation adds one.
        printSubtree(key, 2, children);
    }
}

bool operator==(const Uti& a, const Uti& b) {
    return plat::UTTypeEqual(a.rawValue_, b.rawValue_);
}

} // namespace tz

std::size_t std::hash<tz::Uti>::operator()(const tz::Uti& uti) const noexcept {
    // Must agree with operator==, which ignores letter case: "public.PNG" and "public.png" are
    // equal, so they need the same hash or the matrix would hold them as separate keys.
    return std::hash<std::string>{}(plat::asciiLowercased(uti.rawValue()));
}
