/*
 * Runs the link detector over short texts and checks which stretch of each text it marks and which
 * URL it attaches. The tests about links go through linksIn, which turns matches into text and URL
 * pairs that gtest can compare and print. Table-driven cases cover order, trimmed punctuation,
 * percent-encoding and texts that must give no match. The range test and the type test call the
 * detector directly, because linksIn hides raw offsets and uses one fixed type.
 */
#include "platform/foundation/DataDetector.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using plat::DataDetectorError;
using plat::NSDataDetector;
using plat::NSRange;

namespace {

struct Link {
    std::string text; // the part of the searched text the result's range covers
    std::string url;  // the result's URL, "<none>" when absent
    friend bool operator==(const Link&, const Link&) = default;
};

// gtest finds this by argument-dependent lookup, so it must stay in the same namespace as Link.
// Without it a failed comparison would print raw bytes instead of the two strings.
std::ostream& operator<<(std::ostream& out, const Link& link) {
    return out << "{" << link.text << " -> " << link.url << "}";
}

// Keeps the detector's order and copies each piece of text into its own string, so the returned
// links do not depend on the view passed in.
std::vector<Link> linksIn(std::string_view text) {
    const auto detector = NSDataDetector::make(NSDataDetector::link);
    std::vector<Link> links;
    for (const auto& result : detector->matches(text)) {
        EXPECT_EQ(result.resultType, NSDataDetector::link);
        // The result's range counts UTF-16 units while the text is UTF-8 bytes, so it has to be
        // converted before substr. A range that cannot be converted becomes "<bad range>" and
        // shows up as a mismatch, instead of reading an empty optional.
        const auto bytes = plat::stringRange(result.range, text);
        links.push_back(
            Link{bytes ? std::string(text.substr(bytes->lowerBound, bytes->size())) : "<bad range>",
                 result.url ? result.url->absoluteString() : "<none>"});
    }
    return links;
}

} // namespace

TEST(DataDetectorTest, FindsWebAndMailAddressesInOrder) {
    struct Case {
        std::string text;
        std::vector<Link> links;
    };
    const std::vector<Case> cases = {
        {"see https://example.com/a/b?x=1#top.",
         {{"https://example.com/a/b?x=1#top", "https://example.com/a/b?x=1#top"}}},
        {"🎉 Visit www.example.org, then ü http://a.example/c!",
         {{"www.example.org", "http://www.example.org"},
          {"http://a.example/c", "http://a.example/c"}}},
        {"HTTPS://EXAMPLE.COM/Path", {{"HTTPS://EXAMPLE.COM/Path", "HTTPS://EXAMPLE.COM/Path"}}},
        {"at http://user@host.example:8080/p; ok",
         {{"http://user@host.example:8080/p", "http://user@host.example:8080/p"}}},
        {"Écrivez à jean.dupont@example.fr ou mailto:Info@Example.COM;",
         {{"jean.dupont@example.fr", "mailto:jean.dupont@example.fr"},
          {"mailto:Info@Example.COM", "mailto:Info@Example.COM"}}},
        {"mail john@www.example.com or go to www.example.com/john@x",
         {{"john@www.example.com", "mailto:john@www.example.com"},
          {"www.example.com/john@x", "http://www.example.com/john@x"}}},
        {"localhost: http://localhost:631/jobs",
         {{"http://localhost:631/jobs", "http://localhost:631/jobs"}}},
        // A host ends at the first character a host cannot hold.
        {"http://example.com,next", {{"http://example.com", "http://example.com"}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(linksIn(c.text), c.links) << c.text;
}

TEST(DataDetectorTest, LeavesOutSentencePunctuationAndUnopenedParentheses) {
    struct Case {
        std::string text;
        std::string link;
    };
    const std::vector<Case> cases = {
        {"Read http://example.com/a.", "http://example.com/a"},
        {"Read http://example.com/a?!", "http://example.com/a"},
        {"Read http://example.com/a/;", "http://example.com/a/"},
        {"Read www.example.com.", "www.example.com"},
        {"Read http://example.com:", "http://example.com"},
        {"(see http://example.com/x).", "http://example.com/x"},
        {"(http://en.example.org/wiki/Foo_(bar))", "http://en.example.org/wiki/Foo_(bar)"},
        {"http://example.com/a_(b)c)", "http://example.com/a_(b)c"},
        {"he said \"http://example.com/x\" loudly", "http://example.com/x"},
        {"'https://example.com/y'", "https://example.com/y"},
        {"«http://example.com/z»", "http://example.com/z"},
        {"“http://example.com/q”", "http://example.com/q"},
        {"http://example.com/a,b,", "http://example.com/a,b"},
    };
    for (const auto& c : cases) {
        const auto links = linksIn(c.text);
        // The fatal form is needed because links[0] is read next, which would be out of bounds for
        // an empty result.
        ASSERT_EQ(links.size(), 1u) << c.text;
        EXPECT_EQ(links[0].text, c.link) << c.text;
    }
}

TEST(DataDetectorTest, NonAsciiPartsArePercentEncodedInTheUrl) {
    struct Case {
        std::string text;
        Link link;
    };
    // The covered text keeps its original spelling; only the URL is encoded, byte by byte in
    // UTF-8, so "é" becomes %C3%A9. A lone "%" turns into %25, but the valid escape %20 is not
    // escaped again. The first "#" starts the fragment, so a second one becomes %23.
    const std::vector<Case> cases = {
        {"https://example.com/café?q=naïve 🙂",
         {"https://example.com/café?q=naïve", "https://example.com/caf%C3%A9?q=na%C3%AFve"}},
        {"http://example.com/Москва.",
         {"http://example.com/Москва", "http://example.com/%D0%9C%D0%BE%D1%81%D0%BA%D0%B2%D0%B0"}},
        // Emoji and other symbols end a link.
        {"http://example.com/path🎉more", {"http://example.com/path", "http://example.com/path"}},
        {"http://example.com/100%", {"http://example.com/100%", "http://example.com/100%25"}},
        {"http://example.com/a%20b", {"http://example.com/a%20b", "http://example.com/a%20b"}},
        {"http://example.com/#a#b", {"http://example.com/#a#b", "http://example.com/#a%23b"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(linksIn(c.text), std::vector<Link>{c.link}) << c.text;
}

TEST(DataDetectorTest, TextsWithoutLinksGiveNothing) {
    // The texts without a trailing comment are the plain ones: empty, ordinary words, and
    // non-Latin script with emoji.
    const std::vector<std::string> texts = {
        "",
        "plain text without any address",
        "日本語のテキスト😀👍🏽",
        "www.example",                 // a bare host needs two labels after "www."
        "foo.www.example.com",         // and must not stand inside another name
        "xhttp://example.com",         // a scheme glued to a word
        "ftp://example.com",           // another scheme
        "http://",                     // no host
        "http://.",                    // an empty label
        "http://a..b/c",               // another one
        "http://exämple.com",          // an internationalised host
        "a@b",                         // no domain
        "name@host.c",                 // a one-letter top-level domain
        "name@host.c0m",               // a digit in it
        ".name.@example.com is not it" // dots around the local part
    };
    for (const auto& text : texts)
        EXPECT_EQ(linksIn(text), std::vector<Link>{}) << text;
}

TEST(DataDetectorTest, RangesCountUtf16Units) {
    // The first link starts at 2 + 1 + 1 = 4 units, though at byte 7. It is 16 units long and ends
    // at 20, and the five units of " and " put the second link at 25.
    const std::string text = "😀é http://a.example and me@x.example";
    const auto detector = NSDataDetector::make(NSDataDetector::link);
    const auto results = detector->matches(text);
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[0].range, (NSRange{4, 16})); // two units of the emoji, "é", the blank
    EXPECT_EQ(results[1].range, (NSRange{25, 12}));
}

TEST(DataDetectorTest, OnlyTheLinkTypeIsKnown) {
    EXPECT_THROW(NSDataDetector::make(0), DataDetectorError);
    // One extra bit makes the whole request fail; it is not quietly reduced to the link type.
    EXPECT_THROW(NSDataDetector::make(NSDataDetector::link | 1u), DataDetectorError);
    EXPECT_EQ(NSDataDetector::make(NSDataDetector::link)->checkingTypes(),
              static_cast<std::uint64_t>(NSDataDetector::link));
}
