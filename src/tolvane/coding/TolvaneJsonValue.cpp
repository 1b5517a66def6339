/*
 * Turns a tree of TolvaneJsonValue into the platform's object tree, and from there into a Json.
 * The two container walkers and the per-entry helper call each other down the tree, carrying one
 * flag that decides whether absent entries vanish or become null objects. Leaves go through
 * jsonObjectValue(), which writes dates and URLs as text because neither has a JSON kind. The
 * public functions at the end are thin entries into the same walk.
 */
#include "tolvane/coding/TolvaneJsonValue.hpp"

#include "platform/foundation/DateFormatter.hpp"
#include "platform/foundation/Locale.hpp"
#include "platform/foundation/TimeZone.hpp"

#include <memory>

namespace tz {

namespace {

// Its own formatter, apart from the Json's date formatter.
const plat::DateFormatter& naiveISODateFormatter_withFractionalSeconds() {
    // Built on the first call and shared by later ones. The Z in the pattern is a quoted literal,
    // not a computed offset, so the text is only true while the zone stays GMT; the fixed locale
    // keeps user settings out of the format.
    static const std::shared_ptr<plat::DateFormatter> formatter = [] {
        auto made = plat::DateFormatter::make();
        made->setDateFormat("yyyy-MM-dd'T'HH:mm:ss.SSS'Z'");
        made->setLocale(plat::Locale("en_US_POSIX"));
        made->setTimeZone(plat::TimeZone::gmt());
        return made;
    }();
    return *formatter;
}

// Declared ahead because mapped() and these two are mutually recursive.
plat::NSArray jsonValuesMapSequence(const TolvaneJsonValue::List& values, bool discardNilValues);
plat::NSDictionary jsonValuesMapDictionary(const TolvaneJsonValue::Map& values,
                                           bool discardNilValues);

// One entry; absent when it is to be left out.
std::optional<plat::NSArray::Element> mapped(const std::optional<TolvaneJsonValue>& value,
                                             bool discardNilValues) {
    if (!value) {
        if (discardNilValues)
            return std::nullopt;
        return plat::NSArray::Element(plat::AnyObject(plat::NSNull{}));
    }
    // Containers must be caught before the jsonObjectValue() call below, which walks them with the
    // flag set to false: nested absent entries would then come back as nulls even when the caller
    // asked to discard them.
    if (const auto* list = std::get_if<TolvaneJsonValue::List>(&value->storage()))
        return plat::NSArray::Element(jsonValuesMapSequence(*list, discardNilValues));
    if (const auto* map = std::get_if<TolvaneJsonValue::Map>(&value->storage()))
        return plat::NSArray::Element(jsonValuesMapDictionary(*map, discardNilValues));
    return plat::NSArray::Element(value->jsonObjectValue());
}

// Discarding closes the gap, so later positions shift: 1, absent, 3 gives [1, 3] with the flag and
// [1, null, 3] without it.
plat::NSArray jsonValuesMapSequence(const TolvaneJsonValue::List& values, bool discardNilValues) {
    std::vector<plat::NSArray::Element> elements;
    elements.reserve(values.size());
    for (const auto& value : values)
        if (auto element = mapped(value, discardNilValues))
            elements.push_back(std::move(*element));
    return plat::NSArray(std::move(elements));
}

// A nested container whose entries are all discarded stays as an empty one; its key is not
// dropped.
plat::NSDictionary jsonValuesMapDictionary(const TolvaneJsonValue::Map& values,
                                           bool discardNilValues) {
    plat::NSDictionary out;
    out.reserve(values.size());
    for (const auto& [key, value] : values)
        if (auto member = mapped(value, discardNilValues))
            out.set(key, std::move(*member));
    return out;
}

} // namespace

// Absent entries at any depth become null objects here, so array positions and keys are kept.
plat::AnyObject TolvaneJsonValue::jsonObjectValue() const {
    return std::visit(
        [](const auto& value) -> plat::AnyObject {
            using V = std::decay_t<decltype(value)>;
            if constexpr (std::same_as<V, plat::Date>)
                return naiveISODateFormatter_withFractionalSeconds().string(value);
            else if constexpr (std::same_as<V, plat::URL>)
                return value.absoluteString();
            else if constexpr (std::same_as<V, List>)
                return jsonValuesMapSequence(value, false);
            else if constexpr (std::same_as<V, Map>)
                return jsonValuesMapDictionary(value, false);
            else
                return plat::AnyObject(value);
        },
        value_);
}

plat::NSArray makeJsonNsArray(const TolvaneJsonValue::List& values, bool discardNilValues) {
    return jsonValuesMapSequence(values, discardNilValues);
}

Json makeJson(const TolvaneJsonValue::List& values, bool discardNilValues) {
    return Json(plat::AnyObject(makeJsonNsArray(values, discardNilValues)));
}

plat::NSDictionary makeJsonNsDictionary(const TolvaneJsonValue::Map& values,
                                        bool discardNilValues) {
    return jsonValuesMapDictionary(values, discardNilValues);
}

Json makeJson(const TolvaneJsonValue::Map& values, bool discardNilValues) {
    return Json(plat::AnyObject(makeJsonNsDictionary(values, discardNilValues)));
}

plat::NSDictionary makeJsonNsDictionary(const std::map<std::string, TolvaneJsonValue>& values) {
    TolvaneJsonValue::Map optionals;
    for (const auto& [key, value] : values)
        optionals.emplace(key, value);
    // No top-level value can be absent here, but nested lists and maps may still hold absent
    // entries; false keeps those as nulls.
    return makeJsonNsDictionary(optionals, false);
}

Json makeJson(const std::map<std::string, TolvaneJsonValue>& values) {
    return Json(plat::AnyObject(makeJsonNsDictionary(values)));
}

} // namespace tz
