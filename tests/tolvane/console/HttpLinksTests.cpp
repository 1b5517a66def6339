/*
 * Checks two ways of finding links in a text: extractHttpLinksCustomRegEx, which reports its steps
 * on standard output, and extractHttpLinks, which also finds mail addresses and stays silent.
 * Tables pair a text with the absolute addresses expected from it, and a helper turns the returned
 * URLs into strings so that the two can be compared. For the first function the printed lines are
 * compared too, so changing their wording breaks the test.
 */
#include "tolvane/console/StringRegex.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

std::optional<std::vector<std::string>>
addresses(const std::optional<std::vector<plat::URL>>& urls) {
    // A missing result stays missing instead of becoming an empty list, so the tests can tell the
    // two apart.
    if (!urls)
        return std::nullopt;
    std::vector<std::string> out;
    for (const auto& url : *urls)
        out.push_back(url.absoluteString());
    return out;
}

using Addresses = std::optional<std::vector<std::string>>;

} // namespace

TEST(HttpLinksTest, CustomPatternTakesEveryHttpRunUpToWhiteSpaceAndPrintsItsSteps) {
    struct Case {
        std::string text;
        Addresses links;
        std::string printed;
    };
    // The printed ranges count UTF-16 units, not bytes or visible characters: in the first text
    // the emoji takes two units, so the address starts at 9 and is 21 long. A text whose matches
    // yield no address gives nullopt, not an empty list, even though the match itself was printed.
    const std::vector<Case> cases = {
        {"Go 🎉 to HTTPS://example.com/x now", std::vector<std::string>{"HTTPS://example.com/x"},
         "match <TextCheckingResult: {9, 21}{9, 21}>\n"
         "subString = HTTPS://example.com/x\n"},
        // The last segment is percent-encoded when the address does not parse as it is.
        {"ünïcödé http://example.com/dir/naïve|x end",
         std::vector<std::string>{"http://example.com/dir/na%C3%AFve%7Cx"},
         "match <TextCheckingResult: {8, 30}{8, 30}>\n"
         "subString = http://example.com/dir/naïve|x\n"},
        // White space ends the match, so a blank in the last segment cuts the address there;
        // the sentence's full stop stays part of it.
        {"http://example.com/my file.txt and http://example.com/b.",
         std::vector<std::string>{"http://example.com/my", "http://example.com/b."},
         "match <TextCheckingResult: {0, 21}{0, 21}>\n"
         "subString = http://example.com/my\n"
         "match <TextCheckingResult: {35, 21}{35, 21}>\n"
         "subString = http://example.com/b.\n"},
        // Only the last segment is repaired: a bad character before it leaves no address.
        {"http://example.com/a|b/naïve", std::nullopt,
         "match <TextCheckingResult: {0, 28}{0, 28}>\n"
         "subString = http://example.com/a|b/naïve\n"
         "Cannot create NSURL from \"http://example.com/a|b/naïve\"\n"},
        {"x http:%zz y https://a.example/", std::vector<std::string>{"https://a.example/"},
         "match <TextCheckingResult: {2, 8}{2, 8}>\n"
         "subString = http:%zz\n"
         "Cannot create NSURL from \"http:%zz\"\n"
         "match <TextCheckingResult: {13, 18}{13, 18}>\n"
         "subString = https://a.example/\n"},
        {"no links here 😀", std::nullopt, ""},
        {"the http protocol", std::nullopt, ""},
        {"", std::nullopt, ""},
    };
    for (const auto& c : cases) {
        testing::internal::CaptureStdout();
        const auto links = tz::extractHttpLinksCustomRegEx(c.text);
        // Reading the output also ends the capture. It has to happen before the expectations, or
        // their failure messages would land in the captured text.
        const std::string printed = testing::internal::GetCapturedStdout();
        EXPECT_EQ(addresses(links), c.links) << c.text;
        EXPECT_EQ(printed, c.printed) << c.text;
    }
}

TEST(HttpLinksTest, DetectorFindsWebAndMailAddressesAmongOtherText) {
    struct Case {
        std::string text;
        Addresses links;
    };
    const std::vector<Case> cases = {
        {"Schau 👉 www.beispiel.de/über, oder schreib an anna@beispiel.de!",
         std::vector<std::string>{"http://www.beispiel.de/%C3%BCber", "mailto:anna@beispiel.de"}},
        {"🎉🎉 https://example.com/a_(b) (and http://example.org/x).",
         std::vector<std::string>{"https://example.com/a_(b)", "http://example.org/x"}},
        {"См. http://example.com/a.", std::vector<std::string>{"http://example.com/a"}},
        {"", std::nullopt},
        {"no links at all, только текст 😀👍🏽", std::nullopt},
        {"www.example and name@host", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(addresses(tz::extractHttpLinks(c.text)), c.links) << c.text;
}

TEST(HttpLinksTest, DetectorPrintsNothing) {
    testing::internal::CaptureStdout();
    EXPECT_TRUE(tz::extractHttpLinks("see http://example.com/x"));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}
