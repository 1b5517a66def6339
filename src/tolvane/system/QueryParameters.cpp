/*
 * Reads and edits the query of an address as a list of items, builds query strings, and names
 * WebSocket close codes. Edits follow one path: take the item list out of the components, change
 * it, and write the whole list back. The request functions all end in withItems, and their
 * in-place forms assign the result of the copying forms. Going through a QueryDictionary loses
 * item order and repeated names; appending or inserting items keeps both.
 */
#include "tolvane/system/QueryParameters.hpp"

#include "platform/foundation/PercentEncoding.hpp"
#include "platform/runtime/Fatal.hpp"
#include "platform/runtime/Unicode.hpp"

namespace tz {

const plat::CharacterSet& queryItemAllowedCharacters() {
    // Built once, on the first call. The general query set describes a whole query, where "&" and
    // "=" are separators; within one name or value they must be encoded, so "a&b" becomes "a%26b".
    static const plat::CharacterSet allowed = [] {
        auto set = plat::CharacterSet::urlQueryAllowed();
        set.removeCharactersIn("&=+#?");
        return set;
    }();
    return allowed;
}

std::string tzBuildQueryStringFrom(const QueryDictionary& parameters) {
    std::string out;
    for (const auto& [name, value] : parameters) {
        auto encodedName = plat::addingPercentEncoding(name, queryItemAllowedCharacters());
        auto encodedValue = plat::addingPercentEncoding(value, queryItemAllowedCharacters());
        if (!encodedName || !encodedValue)
            continue;
        // The test is for text already written, not for the first entry visited, so a skipped
        // entry cannot leave a result that starts with "&". One entry q with value "a&b" gives
        // "?q=a%26b".
        out += (out.empty() ? "?" : "&") + *encodedName + "=" + *encodedValue;
    }
    return out;
}

namespace {

bool sameIgnoringCase(std::string_view a, std::string_view b) {
    return plat::unicode::lowercased(a) == plat::unicode::lowercased(b);
}

} // namespace

std::optional<std::string> queryParameterValue(const plat::URL& url, std::string_view name) {
    auto components = plat::URLComponents::fromString(url.absoluteString());
    if (!components)
        return std::nullopt;
    auto items = components->queryItems();
    if (!items)
        return std::nullopt;
    // The first matching name ends the search even when it has no value: asking for "a" in "a&A=1"
    // gives nothing, not "1".
    for (const auto& item : *items)
        if (sameIgnoringCase(item.name, name))
            return item.value;
    return std::nullopt;
}

QueryDictionary queryDictionary(const plat::URLComponents& components) {
    QueryDictionary dictionary;
    if (auto items = components.queryItems())
        for (const auto& item : *items)
            dictionary.emplace(item.name, item.value.value_or(""));
    return dictionary;
}

// Replaces every item of the components. A dictionary cannot express a missing value, so a bare
// flag read by queryDictionary and written back here has an empty value instead.
void setQueryDictionary(plat::URLComponents& components, const QueryDictionary& dictionary) {
    std::vector<plat::URLQueryItem> items;
    for (const auto& [name, value] : dictionary)
        items.push_back({name, value});
    components.setQueryItems(std::move(items));
}

// Adds an item without looking for the key. Appending a = 2 to "a=1" leaves both items, and
// queryDictionary then still reports 1.
void appendToQueryDictionary(plat::URLComponents& components, const std::string& key,
                             const std::string& value) {
    appendQueryItem(components, key, value);
}

void appendQueryItem(plat::URLComponents& components, const std::string& name,
                     const std::optional<std::string>& value) {
    // Components without a query start from an empty list, so the new item becomes their first.
    auto items = components.queryItems().value_or(std::vector<plat::URLQueryItem>{});
    items.push_back({name, value});
    components.setQueryItems(std::move(items));
}

plat::URLQueryItem makeQueryItem(std::string name, std::optional<std::string> value) {
    return {std::move(name), std::move(value)};
}

bool queryItems_booleanFlagValueFor(const plat::URLComponents& components, std::string_view name) {
    auto items = components.queryItems();
    if (!items)
        return false;
    // The first item with the name decides and later ones are not read: "debug&debug=0" gives
    // true. Whatever is not one of the three false words counts as true, empty text included.
    for (const auto& item : *items) {
        if (!sameIgnoringCase(item.name, name))
            continue;
        if (!item.value)
            return true;
        const std::string value = plat::unicode::lowercased(*item.value);
        return !(value == "false" || value == "0" || value == "no");
    }
    return false;
}

namespace {

// The index is checked against the items (an index past the end is a caller error).
plat::URLRequest withItems(const plat::URLRequest& request,
                           const std::vector<plat::URLQueryItem>& added,
                           std::optional<std::size_t> index) {
    if (!request.url)
        return request;
    plat::URLComponents components(*request.url, false);
    auto items = components.queryItems().value_or(std::vector<plat::URLQueryItem>{});
    if (index) {
        // An index equal to the size is allowed and appends: with two items, 0, 1 and 2 are valid.
        // The check must come before the iterator arithmetic, which is undefined past the end.
        plat::precondition(*index <= items.size(),
                           "insertingQueryParameter: index outside the query items");
        items.insert(items.begin() + static_cast<std::ptrdiff_t>(*index), added.begin(),
                     added.end());
    } else {
        items.insert(items.end(), added.begin(), added.end());
    }
    components.setQueryItems(std::move(items));
    auto url = components.url();
    if (!url)
        return request;
    // The request is copied only once the new address exists; the copy then differs from the
    // original in its address alone.
    plat::URLRequest changed = request;
    changed.url = std::move(*url);
    return changed;
}

} // namespace

plat::URLRequest insertingQueryParameter(const plat::URLRequest& request, const std::string& name,
                                         const std::string& value, std::size_t index) {
    return withItems(request, {{name, value}}, index);
}

void insertQueryParameter(plat::URLRequest& request, const std::string& name,
                          const std::string& value, std::size_t index) {
    request = insertingQueryParameter(request, name, value, index);
}

plat::URLRequest appendingQueryParameter(const plat::URLRequest& request, const std::string& name,
                                         const std::string& value) {
    return withItems(request, {{name, value}}, std::nullopt);
}

void appendQueryParameter(plat::URLRequest& request, const std::string& name,
                          const std::string& value) {
    request = appendingQueryParameter(request, name, value);
}

plat::URLRequest
appendingQueryParameters(const plat::URLRequest& request,
                         const std::vector<std::pair<std::string, std::string>>& parameters) {
    std::vector<plat::URLQueryItem> items;
    for (const auto& [name, value] : parameters)
        items.push_back({name, value});
    return withItems(request, items, std::nullopt);
}

void appendQueryParameters(plat::URLRequest& request,
                           const std::vector<std::pair<std::string, std::string>>& parameters) {
    request = appendingQueryParameters(request, parameters);
}

// Entries without a value are dropped before the other constructor runs, while empty text is kept:
// a = "1", b = nothing, c = "" leaves a and c.
Url::Url(std::string_view urlString,
         const std::map<std::string, std::optional<std::string>>& parameters)
    : Url(urlString, [&] {
        QueryDictionary kept;
        for (const auto& [name, value] : parameters)
            if (value)
                kept.emplace(name, *value);
        return kept;
    }()) {}

Url::Url(std::string_view urlString, QueryDictionary parameters)
    : baseUrl([&] {
        auto url = plat::URL::fromString(urlString);
        // Must precede the dereference below, which needs a value.
        plat::precondition(url.has_value(), "Url needs text that is a URL");
        return *url;
    }())
    , queryParameters(std::move(parameters)) {}

// The base's own query does not survive: base query "x=1" with parameter y = 2 gives "y=2". If the
// parts make no address, the base comes back as it is, own query included.
plat::URL Url::vendURL() const {
    plat::URLComponents components(baseUrl, false);
    setQueryDictionary(components, queryParameters);
    return components.url().value_or(baseUrl);
}

// A code without a case, such as 1004 or 4000, keeps its number in the text: "@unknown 4000".
std::string tzCode(std::int64_t closeCode) {
    switch (closeCode) {
    case 0:
        return ".invalid";
    case 1000:
        return ".normalClosure";
    case 1001:
        return ".goingAway";
    case 1002:
        return ".protocolError";
    case 1003:
        return ".unsupportedData";
    case 1005:
        return ".noStatusReceived";
    case 1006:
        return ".abnormalClosure";
    case 1007:
        return ".invalidFramePayloadData";
    case 1008:
        return ".policyViolation";
    case 1009:
        return ".messageTooBig";
    case 1010:
        return ".mandatoryExtensionMissing";
    case 1011:
        return ".internalServerError";
    case 1015:
        return ".tlsHandshakeFailure";
    default:
        return "@unknown " + std::to_string(closeCode);
    }
}

// Adds the number to the name: 1000 gives ".normalClosure(1000)".
std::string tzCode_withRawValue(std::int64_t closeCode) {
    return tzCode(closeCode) + "(" + std::to_string(closeCode) + ")";
}

} // namespace tz
