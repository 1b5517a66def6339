/*
 * Writes base records as one JSON document and reads them back in the wanted order. On writing,
 * persist sorts a copy of the records by their own ordering and keeps the caller's order beside
 * them as a list of emoji texts. On reading, basesFromJsonData turns that list into a map from
 * identifier to index, looks up each record's index there and sorts by it. A repeated entry or a
 * record without an entry ends the reading with an Lrror; an entry without a record merely leaves
 * a gap in the indexes.
 */
#include "emojis/database/Base3Persistence.hpp"

#include "tolvane/coding/FeskCodable.hpp"

#include <algorithm>
#include <unordered_map>

namespace emojis {

Base3Persistence::Lrror::Lrror(Kind kind, std::string emoji, const std::string& message)
    : std::runtime_error(message)
    , kind_(kind)
    , emoji_(std::move(emoji)) {}

Base3Persistence::Lrror Base3Persistence::Lrror::repeatedInSortOrder(std::string emoji) {
    // The message must be built before the next line moves the emoji text away.
    const std::string message = "The emoji " + emoji + " is listed more than once in \"sortOrder\"";
    return Lrror(Kind::repeatedInSortOrder, std::move(emoji), message);
}

Base3Persistence::Lrror Base3Persistence::Lrror::missingFromSortOrder(std::string emoji) {
    const std::string message = "The emoji " + emoji + " is missing from \"sortOrder\"";
    return Lrror(Kind::missingFromSortOrder, std::move(emoji), message);
}

void Base3Persistence::BasesJsonContainer::encode(plat::Encoder& encoder) const {
    auto container = encoder.container();
    container.encode(emojis, "emojis");
    container.encode(sortOrder, "sortOrder");
    container.encode(count, "count");
    container.encodeIfPresent(_description, "_description");
}

Base3Persistence::BasesJsonContainer
Base3Persistence::BasesJsonContainer::decode(plat::Decoder& decoder) {
    const auto container = decoder.container();
    BasesJsonContainer result;
    result.emojis = container.decode<std::vector<Base3>>("emojis");
    result.sortOrder = container.decode<std::vector<std::string>>("sortOrder");
    result.count = container.decode<std::int64_t>("count");
    result._description = container.decodeIfPresent<std::string>("_description");
    return result;
}

const std::string& Base3Persistence::description() {
    static const std::string text =
        "The records in \"emojis\" are sorted by their code points; the Unicode sort order of "
        "the emojis is given by the array \"sortOrder\".";
    return text;
}

void Base3Persistence::persist(const std::vector<Base3>& sortedBases, const plat::URL& to) {
    BasesJsonContainer container;
    container.emojis = sortedBases;
    // Only the copy is sorted; sortedBases stays in the wanted order, which the loop below
    // records.
    std::stable_sort(container.emojis.begin(), container.emojis.end());
    for (const Base3& base : sortedBases)
        container.sortOrder.push_back(Emoji(base.uint32s()).string());
    container.count = static_cast<std::int64_t>(sortedBases.size());
    container._description = description();
    tz::feskEncode(container, tz::FeskEncodableStyle::nice, to);
}

std::vector<Base3> Base3Persistence::basesFromJsonData(const plat::Data& data) {
    auto container = tz::feskDecode<BasesJsonContainer>(data, tz::FeskDecodableStyle::default_);
    std::unordered_map<EmojiIdentifier, std::size_t> positions;
    for (std::size_t i = 0; i < container.sortOrder.size(); ++i) {
        const Emoji emoji = Emoji::fromString(container.sortOrder[i]);
        // emplace keeps the first entry and reports false for a known identifier, so two texts
        // that differ only in U+FE0F also count as a repetition.
        if (!positions.emplace(emoji.eid(), i).second)
            throw Lrror::repeatedInSortOrder(emoji.desc());
    }
    // Pairs of wanted index and record. The pointers stay valid because container.emojis is not
    // resized after this point. With sortOrder B, A and records A, B the pairs are (1, A) and (0,
    // B), which sort to B, A.
    std::vector<std::pair<std::size_t, Base3*>> order;
    order.reserve(container.emojis.size());
    for (Base3& base : container.emojis) {
        const Emoji emoji(base.uint32s());
        const auto found = positions.find(emoji.eid());
        if (found == positions.end())
            throw Lrror::missingFromSortOrder(emoji.desc());
        order.emplace_back(found->second, &base);
    }
    // Only the indexes are compared; records sharing an identifier get the same index and keep
    // their stored order.
    std::stable_sort(order.begin(), order.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<Base3> sorted;
    sorted.reserve(order.size());
    for (const auto& [position, base] : order)
        sorted.push_back(std::move(*base));
    return sorted;
}

} // namespace emojis
