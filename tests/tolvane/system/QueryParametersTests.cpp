#include "tolvane/system/QueryParameters.hpp"

#include <gtest/gtest.h>

namespace {

using namespace tz;

plat::URLComponents components(std::string_view text) {
    auto c = plat::URLComponents::fromString(text);
    EXPECT_TRUE(c.has_value()) << text;
    return c.value_or(plat::URLComponents());
}

TEST(TzQuery, QueryStringEncodesNamesAndValuesSoNoParameterCanBeAdded) {
    EXPECT_EQ(tzBuildQueryStringFrom({}), "");
    EXPECT_EQ(tzBuildQueryStringFrom({{"q", "a b"}}), "?q=a%20b");
    EXPECT_EQ(tzBuildQueryStringFrom({{"my name", "x"}}), "?my%20name=x");
    const std::string hostile = tzBuildQueryStringFrom({{"v", "1&admin=true+x#f?g"}});
    EXPECT_EQ(hostile, "?v=1%26admin%3Dtrue%2Bx%23f%3Fg");
    auto url = plat::URL::fromString("https://example.org/check" + hostile);
    ASSERT_TRUE(url);
    EXPECT_EQ(queryParameterValue(*url, "v"), "1&admin=true+x#f?g");
    EXPECT_EQ(queryParameterValue(*url, "admin"), std::nullopt);
    // Text that is not UTF-8 cannot be encoded and is left out.
    EXPECT_EQ(tzBuildQueryStringFrom({{"bad", "\xff"}}), "");
    const std::string two = tzBuildQueryStringFrom({{"a", "1"}, {"b", "2"}});
    EXPECT_TRUE(two == "?a=1&b=2" || two == "?b=2&a=1") << two;
}

TEST(TzQuery, ParameterLookupIgnoresCase) {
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
    appendQueryItem(c, "bare", std::nullopt);
    appendQueryItem(c, "installedVersion", "second");
    EXPECT_EQ(queryDictionary(c),
              (QueryDictionary{{"installedVersion", "1.2 beta&x=1"}, {"bare", ""}}));
    setQueryDictionary(c, {});
    ASSERT_TRUE(c.queryItems());
    EXPECT_TRUE(c.queryItems()->empty());
    setQueryDictionary(c, {{"k", "v"}});
    EXPECT_EQ(c.queryItems(), (std::vector<plat::URLQueryItem>{makeQueryItem("k", "v")}));
}

TEST(TzQuery, UrlVendsOnlyPresentParametersAndDropsTheBaseQuery) {
    Url url("https://example.org/api?old=1",
            std::map<std::string, std::optional<std::string>>{{"x", "1"}, {"y", std::nullopt}});
    EXPECT_EQ(url.queryParameters, (QueryDictionary{{"x", "1"}}));
    EXPECT_EQ(url.vendURL().absoluteString(), "https://example.org/api?x=1");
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
    EXPECT_EQ(tzCode_withRawValue(1004), "@unknown 1004(1004)");
    EXPECT_EQ(tzCode(1012), "@unknown 1012");
}

} // namespace
