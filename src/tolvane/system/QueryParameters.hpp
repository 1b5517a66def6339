#pragma once
// Reading and writing the query of web addresses, an address-with-parameters value and the
// names of WebSocket close codes.
//
// Names and values are always percent-encoded so that "&", "=", "+", "#" and "?" in outside
// text cannot add or change parameters. Items made from a dictionary come out in the
// dictionary's order, which callers must not rely on.

#include "platform/foundation/CharacterSet.hpp"
#include "platform/foundation/URL.hpp"
#include "platform/foundation/URLComponents.hpp"
#include "platform/foundation/URLRequest.hpp"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace tz {

using QueryDictionary = std::unordered_map<std::string, std::string>;

// What may stand unencoded in a query name or value.
const plat::CharacterSet& queryItemAllowedCharacters();

// "?" + name=value pairs joined by "&", or "" when nothing is left; entries whose text cannot be
// encoded are left out.
std::string tzBuildQueryStringFrom(const QueryDictionary& parameters);
// The value of the first item whose name matches ignoring case; nothing for a missing item or
// one without value.
std::optional<std::string> queryParameterValue(const plat::URL& url, std::string_view name);

// A repeated name keeps its first value; an item without value gives "".
QueryDictionary queryDictionary(const plat::URLComponents& components);
void setQueryDictionary(plat::URLComponents& components, const QueryDictionary& dictionary);
void appendToQueryDictionary(plat::URLComponents& components, const std::string& key,
                             const std::string& value);
void appendQueryItem(plat::URLComponents& components, const std::string& name,
                     const std::optional<std::string>& value);
plat::URLQueryItem makeQueryItem(std::string name, std::optional<std::string> value);
// A bare flag is true; "false", "0" and "no" in any case are false; a missing item is false.
bool queryItems_booleanFlagValueFor(const plat::URLComponents& components, std::string_view name);

// Query parameters added to a request's address; everything else of the request stays. A request
// without an address, or one whose changed parts make no address, comes back unchanged. The
// forms without -ing change the request they are given.
plat::URLRequest insertingQueryParameter(const plat::URLRequest& request, const std::string& name,
                                         const std::string& value, std::size_t index);
void insertQueryParameter(plat::URLRequest& request, const std::string& name,
                          const std::string& value, std::size_t index);
plat::URLRequest appendingQueryParameter(const plat::URLRequest& request, const std::string& name,
                                         const std::string& value);
void appendQueryParameter(plat::URLRequest& request, const std::string& name,
                          const std::string& value);
plat::URLRequest
appendingQueryParameters(const plat::URLRequest& request,
                         const std::vector<std::pair<std::string, std::string>>& parameters);
void appendQueryParameters(plat::URLRequest& request,
                           const std::vector<std::pair<std::string, std::string>>& parameters);

// A base address and parameters; vendURL replaces the base's query with them.
struct Url {
    Url(std::string_view urlString,
        const std::map<std::string, std::optional<std::string>>& parameters);
    Url(std::string_view urlString, QueryDictionary parameters);
    plat::URL vendURL() const;

    plat::URL baseUrl;
    QueryDictionary queryParameters;
};

// WebSocket close codes.
std::string tzCode(std::int64_t closeCode);
std::string tzCode_withRawValue(std::int64_t closeCode);

} // namespace tz
