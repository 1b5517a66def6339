/*
 * Checks how query parameters are built, looked up and edited, from bare strings through
 * URLComponents and the Url type to whole URLRequests. Values with URL syntax in them go in raw
 * and are compared both as escaped text and after being read back. The two helpers parse fixed
 * texts and build a filled request. Calls that stop the process sit in death tests.
 */
#include "tolvane/system/QueryParameters.hpp"

#include <gtest/gtest.h>

namespace {

using namespace tz;

// A parse failure is recorded with its text and empty components come back, so a table of cases
// goes on to its next row instead of ending at the first bad one.
plat::URLComponents components(std::string_view text) {
    auto c = plat::URLComponents::fromString(text);
    EXPECT_TRUE(c.has_value()) << text;
    return c.value_or(plat::URLComponents());
}

TEST(TzQuery, QueryStringEncodesNamesAndValuesSoNoParameterCanBeAdded) {
    EXPECT_EQ(tzBuildQueryStringFrom({}), "");
    EXPECT_EQ(tzBuildQueryStringFrom({{"q", "a b"}}), "?q=a%20b");
    EXPECT_EQ(tzBuildQueryStringFrom({{"my name", "x"}}), "?my%20name=x");
    // The characters &, =, +, # and ? become %26, %3D, %2B, %23 and %3F. Left raw, the & would
    // begin a parameter named admin and the # would turn the rest into a fragment.
    const std::string hostile = tzBuildQueryStringFrom({{"v", "1&admin=true+x#f?g"}});
    EXPECT_EQ(hostile, "?v=1%26admin%3Dtrue%2Bx%23f%3Fg");
    auto url = plat::URL::fromString("https://example.org/check" + hostile);
    ASSERT_TRUE(url);
    EXPECT_EQ(queryParameterValue(*url, "v"), "1&admin=true+x#f?g");
    EXPECT_EQ(queryParameterValue(*url, "admin"), std::nullopt);
    // Text that is not UTF-8 cannot be encoded and is left out.
    EXPECT_EQ(tzBuildQueryStringFrom({{"bad", "\xff"}}), "");
    // Either order passes, so nothing here may rely on the order in which the parameters are
    // written.
    const std::string two = tzBuildQueryStringFrom({{"a", "1"}, {"b", "2"}});
    EXPECT_TRUE(two == "?a=1&b=2" || two == "?b=2&a=1") << two;
}

TEST(TzQuery, ParameterLookupIgnoresCase) {
    // Both id=7 and ID=8 match the name asked for, and the first in the URL wins. A name without =
    // has no value and reads the same as a missing one.
    auto url = plat::URL::fromString("https://example.org/?id=7&flag&ID=8");
    ASSERT_TRUE(url);
    EXPECT_EQ(queryParameterValue(*url, "ID"), "7");
    EXPECT_EQ(queryParameterValue(*url, "flag"), std::nullopt);
    EXPECT_EQ(queryParameterValue(*url, "missing"), std::nullopt);
    EXPECT_EQ(queryParameterValue(*plat::URL::fromString("https://example.org/"), "id"),
              std::nullopt);
}

TEST(TzQuery, FlagValues) {
    struct Case {
        std::string query;
        bool expected;
    };
    // A flag counts as set once its name is present, even bare or with an empty value, unless the
    // value is a negative word such as NO, 0 or False. In the last row DEBUG=0 comes first and
    // decides, so debug=1 has no effect.
    for (const Case& c : std::vector<Case>{{"?debug", true},
                                           {"?debug=NO", false},
                                           {"?debug=0", false},
                                           {"?Debug=False", false},
                                           {"?debug=yes", true},
                                           {"?debug=", true},
                                           {"?other=1", false},
                                           {"", false},
                                           {"?", false},
                                           {"?DEBUG=0&debug=1", false}})
        EXPECT_EQ(queryItems_booleanFlagValueFor(components("https://h/p" + c.query), "debug"),
                  c.expected)
            << c.query;
}

TEST(TzQuery, DictionaryAndAppending) {
    auto c = components("https://h/p");
    EXPECT_EQ(queryDictionary(c), QueryDictionary{});
    appendToQueryDictionary(c, "installedVersion", "1.2 beta&x=1");
    ASSERT_TRUE(c.queryItems());
    EXPECT_EQ(c.queryItems()->size(), 1u);
    EXPECT_EQ(queryDictionary(c), (QueryDictionary{{"installedVersion", "1.2 beta&x=1"}}));
    // An item without a value shows up in the dictionary as an empty string, and of two items with
    // the same name the dictionary keeps the first.
    appendQueryItem(c, "bare", std::nullopt);
    appendQueryItem(c, "installedVersion", "second");
    EXPECT_EQ(queryDictionary(c),
              (QueryDictionary{{"installedVersion", "1.2 beta&x=1"}, {"bare", ""}}));
    // Setting an empty dictionary leaves a list with no items, which differs from having no list:
    // queryItems() still holds a value.
    setQueryDictionary(c, {});
    ASSERT_TRUE(c.queryItems());
    EXPECT_TRUE(c.queryItems()->empty());
    setQueryDictionary(c, {{"k", "v"}});
    EXPECT_EQ(c.queryItems(), (std::vector<plat::URLQueryItem>{makeQueryItem("k", "v")}));
}

TEST(TzQuery, UrlVendsOnlyPresentParametersAndDropsTheBaseQuery) {
    // The parameters replace old=1 rather than joining it, and y is dropped because it has no
    // value.
    Url url("https://example.org/api?old=1",
            std::map<std::string, std::optional<std::string>>{{"x", "1"}, {"y", std::nullopt}});
    EXPECT_EQ(url.queryParameters, (QueryDictionary{{"x", "1"}}));
    EXPECT_EQ(url.vendURL().absoluteString(), "https://example.org/api?x=1");
    // With nothing to add the old query still goes, but the question mark stays.
    Url empty("https://example.org/api?old=1", QueryDictionary{});
    EXPECT_EQ(empty.vendURL().absoluteString(), "https://example.org/api?");
}

TEST(TzQueryDeathTest, UrlNeedsAUrlText) {
    EXPECT_DEATH(Url("not a url at all %%", QueryDictionary{}), "Url needs text that is a URL");
}

TEST(TzQuery, CloseCodeNames) {
    EXPECT_EQ(tzCode(1000), ".normalClosure");
    EXPECT_EQ(tzCode(1015), ".tlsHandshakeFailure");
    EXPECT_EQ(tzCode(0), ".invalid");
    EXPECT_EQ(tzCode_withRawValue(1000), ".normalClosure(1000)");
    // A code without a name is printed as @unknown and its number; the raw value form then adds
    // the number in brackets, which is why 1004 appears twice.
    EXPECT_EQ(tzCode_withRawValue(1004), "@unknown 1004(1004)");
    EXPECT_EQ(tzCode(1012), "@unknown 1012");
}

plat::URLRequest requestFor(std::string_view text) {
    auto url = plat::URL::fromString(text);
    EXPECT_TRUE(url.has_value());
    plat::URLRequest request(*url, 12.5);
    request.httpMethod = "POST";
    request.allHTTPHeaderFields["Accept"] = "text/plain";
    request.httpBody = plat::Data::fromString("body");
    return request;
}

TEST(TzRequestQuery, ParametersAreAddedAndTheRestStays) {
    // The appending and inserting forms return a changed copy, so one const request can serve as
    // the start of each check.
    const auto original = requestFor("https://example.org/u?a=1");
    auto appended = appendingQueryParameter(original, "b", "x&c=3");
    ASSERT_TRUE(appended.url);
    EXPECT_EQ(appended.url->absoluteString(), "https://example.org/u?a=1&b=x%26c%3D3");
    EXPECT_EQ(appended.httpMethod, "POST");
    EXPECT_EQ(appended.allHTTPHeaderFields, original.allHTTPHeaderFields);
    EXPECT_EQ(appended.httpBody, original.httpBody);
    EXPECT_EQ(appended.timeoutInterval, 12.5);

    // The name z is given twice and both items survive in the order given.
    auto many = appendingQueryParameters(original, {{"z", "1"}, {"y", "2"}, {"z", "3"}});
    EXPECT_EQ(many.url->query(), "a=1&z=1&y=2&z=3");
    auto inserted = insertingQueryParameter(original, "first", "0", 0);
    EXPECT_EQ(inserted.url->query(), "first=0&a=1");
    // The URL has one item, so index 1 is the position after the last and works as an append.
    auto atEnd = insertingQueryParameter(original, "last", "9", 1);
    EXPECT_EQ(atEnd.url->query(), "a=1&last=9");

    auto changed = original;
    appendQueryParameter(changed, "b", "2");
    // Index 1 counts the items present at this moment, a=1 and b=2, so c lands between them.
    insertQueryParameter(changed, "c", "3", 1);
    appendQueryParameters(changed, {{"d", "4"}});
    EXPECT_EQ(changed.url->query(), "a=1&c=3&b=2&d=4");

    plat::URLRequest noUrl;
    EXPECT_EQ(appendingQueryParameter(noUrl, "a", "1"), noUrl);
}

TEST(TzRequestQueryDeathTest, InsertOutsideTheItemsStops) {
    const auto request = requestFor("https://example.org/u?a=1");
    // One item allows the positions 0 and 1; 2 ends the process.
    EXPECT_DEATH(insertingQueryParameter(request, "x", "1", 2), "index outside the query items");
}

} // namespace
