#include <gtest/gtest.h>

#include <filesystem>
#include <unordered_set>

#include "platform/foundation/CharacterSet.hpp"
#include "platform/foundation/PercentEncoding.hpp"
#include "platform/foundation/URL.hpp"
#include "platform/foundation/URLComponents.hpp"

namespace fs = std::filesystem;
using plat::CharacterSet;
using plat::URL;
using plat::URLComponents;
using plat::URLQueryItem;

namespace {

URL url(std::string_view text) {
    auto parsed = URL::fromString(text);
    EXPECT_TRUE(parsed.has_value()) << text;
    return parsed.value_or(URL::fileURLWithPath("/", true));
}

struct ParseCase {
    const char* text;
    std::optional<std::string> scheme, user, password, host;
    std::optional<int> port;
    std::string path;
    std::optional<std::string> query, fragment;
    const char* written = nullptr; // when the absolute string differs from the text
};

TEST(URLTest, ParsesEveryComponent) {
    const ParseCase cases[] = {
        {"https://user:pw@example.com:8443/a/b%20c?x=1&y#top", "https", "user", "pw", "example.com",
         8443, "/a/b c", "x=1&y", "top"},
        {"http://example.com", "http", {}, {}, "example.com", {}, "", {}, {}},
        {"http://example.com:/p",
         "http",
         {},
         {},
         "example.com",
         {},
         "/p",
         {},
         {},
         "http://example.com/p"},
        {"file:///tmp/x%25y/", "file", {}, {}, "", {}, "/tmp/x%y", {}, {}},
        {"http://[::1]:80/", "http", {}, {}, "::1", 80, "/", {}, {}},
        {"mailto:someone@example.com", "mailto", {}, {}, {}, {}, "someone@example.com", {}, {}},
        {"relative/path?q", {}, {}, {}, {}, {}, "relative/path", "q", {}},
        {"http://h/?", "http", {}, {}, "h", {}, "/", "", {}},
        {"http://h/#", "http", {}, {}, "h", {}, "/", {}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const URL u = url(c.text);
        EXPECT_EQ(u.scheme(), c.scheme);
        EXPECT_EQ(u.user(), c.user);
        EXPECT_EQ(u.password(), c.password);
        EXPECT_EQ(u.host(), c.host);
        EXPECT_EQ(u.port(), c.port);
        EXPECT_EQ(u.path(), c.path);
        EXPECT_EQ(u.query(), c.query);
        EXPECT_EQ(u.fragment(), c.fragment);
        EXPECT_EQ(u.absoluteString(), c.written ? c.written : c.text);
    }
}

TEST(URLTest, RejectsTextThatIsNotAURL) {
    for (const char* text : {"", "http://exa mple.com/", "http://h/a b", "http://h:99999/",
                             "http://h:8x/", "http://h/%zz", "http://h/%4", "1http://h/",
                             "http://[::1/", "http://h/\xC3\xA9", "a<b", "a:b:c\"d"}) {
        EXPECT_FALSE(URL::fromString(text).has_value()) << text;
    }
}

TEST(URLTest, FileURLsForPaths) {
    EXPECT_EQ(URL::fileURLWithPath("/tmp/a b#c?d;e%f", false).absoluteString(),
              "file:///tmp/a%20b%23c%3Fd%3Be%25f");
    EXPECT_EQ(URL::fileURLWithPath("/tmp/a b#c?d;e%f", false).path(), "/tmp/a b#c?d;e%f");
    EXPECT_EQ(URL::fileURLWithPath("/tmp/dir", true).absoluteString(), "file:///tmp/dir/");
    EXPECT_EQ(URL::fileURLWithPath("/tmp/dir", true).path(), "/tmp/dir");
    EXPECT_EQ(URL::fileURLWithPath("/", true).path(), "/");
    EXPECT_EQ(URL::fileURLWithPath("/tmp/\xF0\x9F\x98\x80.png", false).absoluteString(),
              "file:///tmp/%F0%9F%98%80.png");
    EXPECT_TRUE(URL::fileURLWithPath("/x", false).isFileURL());
    EXPECT_FALSE(url("https://h/").isFileURL());

    const std::string cwd = fs::current_path().string();
    EXPECT_EQ(URL::fileURLWithPath("rel/f.txt", false).path(), cwd + "/rel/f.txt");
    // The one-argument form asks the disk.
    EXPECT_TRUE(URL::fileURLWithPath(fs::temp_directory_path().string()).hasDirectoryPath());
    EXPECT_FALSE(URL::fileURLWithPath("/no/such/thing/here").hasDirectoryPath());
}

TEST(URLTest, FileURLRoundTripsThroughItsString) {
    const URL u = URL::fileURLWithPath("/tmp/x y/\xC3\xA9t\xC3\xA9 100%.txt", false);
    const auto back = URL::fromString(u.absoluteString());
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, u);
    EXPECT_EQ(back->path(), "/tmp/x y/\xC3\xA9t\xC3\xA9 100%.txt");
}

struct PathCase {
    const char* text;
    std::vector<std::string> components;
    const char* last;
    const char* extension;
    const char* deletingLast;
    const char* deletingExtension;
};

TEST(URLTest, PathOperations) {
    const PathCase cases[] = {
        {"file:///a/b/c.tar.gz",
         {"/", "a", "b", "c.tar.gz"},
         "c.tar.gz",
         "gz",
         "file:///a/b/",
         "file:///a/b/c.tar"},
        {"file:///a/b/", {"/", "a", "b"}, "b", "", "file:///a/", "file:///a/b/"},
        {"file:///a/.hidden",
         {"/", "a", ".hidden"},
         ".hidden",
         "",
         "file:///a/",
         "file:///a/.hidden"},
        {"file:///a/name.", {"/", "a", "name."}, "name.", "", "file:///a/", "file:///a/name."},
        {"file:///a/pkg.saver/",
         {"/", "a", "pkg.saver"},
         "pkg.saver",
         "saver",
         "file:///a/",
         "file:///a/pkg/"},
        {"file:///", {"/"}, "/", "", "file:///", "file:///"},
        {"file:///a//b", {"/", "a", "b"}, "b", "", "file:///a//", "file:///a//b"},
        {"http://h/x%20y.png?q#f",
         {"/", "x y.png"},
         "x y.png",
         "png",
         "http://h/?q#f",
         "http://h/x%20y?q#f"},
        {"http://h", {}, "", "", "http://h", "http://h"},
        {"a", {"a"}, "a", "", "./", "a"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const URL u = url(c.text);
        EXPECT_EQ(u.pathComponents(), c.components);
        EXPECT_EQ(u.lastPathComponent(), c.last);
        EXPECT_EQ(u.pathExtension(), c.extension);
        EXPECT_EQ(u.deletingLastPathComponent().absoluteString(), c.deletingLast);
        EXPECT_EQ(u.deletingPathExtension().absoluteString(), c.deletingExtension);
    }
}

TEST(URLTest, AppendingComponentsAndExtensions) {
    const URL dir = URL::fileURLWithPath("/base", true);
    const URL file = URL::fileURLWithPath("/base/f", false);
    EXPECT_EQ(dir.appendingPathComponent("x y", false).absoluteString(), "file:///base/x%20y");
    EXPECT_EQ(file.appendingPathComponent("g", false).absoluteString(), "file:///base/f/g");
    EXPECT_EQ(dir.appendingPathComponent("sub", true).absoluteString(), "file:///base/sub/");
    EXPECT_EQ(dir.appendingPathComponent("/lead", false).absoluteString(), "file:///base/lead");
    EXPECT_EQ(dir.appendingPathComponent("a/b", false).pathComponents(),
              (std::vector<std::string>{"/", "base", "a", "b"}));
    EXPECT_EQ(dir.appendingPathComponent("q?#", false).lastPathComponent(), "q?#");
    EXPECT_EQ(url("http://h").appendingPathComponent("p", false).absoluteString(), "http://h/p");
    EXPECT_EQ(url("http://h/a?q=1").appendingPathComponent("b", false).absoluteString(),
              "http://h/a/b?q=1");

    EXPECT_EQ(file.appendingPathExtension("png").absoluteString(), "file:///base/f.png");
    EXPECT_EQ(dir.appendingPathExtension("saver").absoluteString(), "file:///base.saver/");
    EXPECT_EQ(file.appendingPathExtension("").absoluteString(), "file:///base/f");
    EXPECT_EQ(URL::fileURLWithPath("/", true).appendingPathExtension("x").absoluteString(),
              "file:///");
}

TEST(URLTest, OneArgumentAppendAsksTheDisk) {
    const fs::path root = fs::temp_directory_path() / "plat_url_append_test";
    fs::remove_all(root);
    fs::create_directories(root / "sub");
    const URL base = URL::fileURLWithPath(root.string(), true);
    EXPECT_TRUE(base.appendingPathComponent("sub").hasDirectoryPath());
    EXPECT_FALSE(base.appendingPathComponent("missing").hasDirectoryPath());
    fs::remove_all(root);
}

TEST(URLTest, StandardizedRemovesDotSegments) {
    const std::pair<const char*, const char*> cases[] = {
        {"file:///a/./b/../c", "file:///a/c"},
        {"file:///a/b/..", "file:///a/"},
        {"file:///a/b/.", "file:///a/b/"},
        {"file:///../a", "file:///a"},
        {"http://h/a/b/../../../c?x", "http://h/c?x"},
        {"file:///a/..b/c", "file:///a/..b/c"},
        {"file:///plain", "file:///plain"},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(url(in).standardized().absoluteString(), out) << in;
}

TEST(URLTest, ResolvingSymlinks) {
    const fs::path root = fs::canonical(fs::temp_directory_path()) / "plat_url_link_test";
    fs::remove_all(root);
    fs::create_directories(root / "real" / "inner");
    fs::create_directory_symlink(root / "real", root / "link");
    const URL viaLink = URL::fileURLWithPath((root / "link" / "inner").string(), true);
    EXPECT_EQ(viaLink.resolvingSymlinksInPath().path(), (root / "real" / "inner").string());
    EXPECT_TRUE(viaLink.resolvingSymlinksInPath().hasDirectoryPath());
    // The part that does not exist is kept, after the resolved part.
    const URL missing = URL::fileURLWithPath((root / "link" / "nope" / "f").string(), false);
    EXPECT_EQ(missing.resolvingSymlinksInPath().path(), (root / "real" / "nope" / "f").string());
    fs::remove_all(root);
}

TEST(URLTest, EqualityAndHashFollowTheString) {
    EXPECT_EQ(url("http://h/a"), url("http://h/a"));
    EXPECT_NE(url("http://h/a"), url("http://h/a/"));
    EXPECT_EQ(URL::fileURLWithPath("/a b", false), url("file:///a%20b"));
    std::unordered_set<URL> set{url("http://h/a"), url("http://h/a"), url("http://h/b")};
    EXPECT_EQ(set.size(), 2u);
    EXPECT_EQ(url("http://h/a").description(), "http://h/a");
}

TEST(URLComponentsTest, QueryValuesWithDelimitersRoundTrip) {
    auto components = URLComponents::fromString("https://example.com/check");
    ASSERT_TRUE(components);
    const std::vector<URLQueryItem> items{
        {"installedVersion", "1.2&admin=1#x"},
        {"a=b", "c+d ?e/f"},
        {"flag", std::nullopt},
        {"empty", ""},
        {"\xC3\xA9", "\xF0\x9F\x98\x80"},
    };
    components->setQueryItems(items);
    const auto url = components->url();
    ASSERT_TRUE(url);
    EXPECT_EQ(url->query(), "installedVersion=1.2%26admin%3D1%23x&a%3Db=c%2Bd%20%3Fe/f&flag&"
                            "empty=&%C3%A9=%F0%9F%98%80");
    EXPECT_FALSE(url->fragment().has_value());
    const auto reparsed = URLComponents::fromString(url->absoluteString());
    ASSERT_TRUE(reparsed);
    EXPECT_EQ(reparsed->queryItems(), items);
}

TEST(URLComponentsTest, QueryItemsFromText) {
    using Items = std::optional<std::vector<URLQueryItem>>;
    EXPECT_EQ(URLComponents::fromString("http://h/")->queryItems(), Items());
    EXPECT_EQ(URLComponents::fromString("http://h/?")->queryItems(),
              Items(std::vector<URLQueryItem>{}));
    EXPECT_EQ(URLComponents::fromString("http://h/?a=1&b&c=x%20y&d=e=f&a=2")->queryItems(),
              Items({{"a", "1"}, {"b", std::nullopt}, {"c", "x y"}, {"d", "e=f"}, {"a", "2"}}));
    URLComponents c;
    c.setQueryItems(std::vector<URLQueryItem>{});
    EXPECT_EQ(c.percentEncodedQuery(), "");
    c.setQueryItems(std::nullopt);
    EXPECT_FALSE(c.percentEncodedQuery().has_value());
}

TEST(URLComponentsTest, BuildsURLsFromParts) {
    URLComponents c;
    c.setScheme("https");
    c.setHost("example.com");
    c.setPort(8080);
    c.setPath("/a b/c");
    c.setFragment("sec 1");
    c.setUser("me@home");
    c.setPassword("p:w");
    EXPECT_EQ(c.string(), "https://me%40home:p%3Aw@example.com:8080/a%20b/c#sec%201");
    const auto u = c.url();
    ASSERT_TRUE(u);
    EXPECT_EQ(u->user(), "me@home");
    EXPECT_EQ(u->password(), "p:w");
    EXPECT_EQ(u->path(), "/a b/c");

    URLComponents badPath;
    badPath.setHost("h");
    badPath.setPath("relative");
    EXPECT_FALSE(badPath.url().has_value());
    URLComponents doubleSlash;
    doubleSlash.setPath("//x");
    EXPECT_FALSE(doubleSlash.url().has_value());
    URLComponents colon;
    colon.setPath("a:b");
    EXPECT_FALSE(colon.url().has_value());

    URLComponents fromURL(URL::fileURLWithPath("/tmp/f", false));
    EXPECT_EQ(fromURL.scheme(), "file");
    EXPECT_EQ(fromURL.path(), "/tmp/f");
    EXPECT_EQ(fromURL.url(), URL::fileURLWithPath("/tmp/f", false));
}

TEST(URLComponentsDeathTest, RejectsBadPartsAsCallerErrors) {
    URLComponents c;
    EXPECT_DEATH(c.setScheme("ht tp"), "invalid characters in scheme");
    EXPECT_DEATH(c.setPort(-1), "port out of range");
    EXPECT_DEATH(c.setPercentEncodedQuery("a b"), "percent-encoded query");
    EXPECT_DEATH(c.setPercentEncodedPath("/%zz"), "percent-encoded path");
}

TEST(PercentEncodingTest, EncodesOutsideTheAllowedSet) {
    EXPECT_EQ(plat::addingPercentEncoding("a b&c=d/e?f#g", CharacterSet::urlQueryAllowed()),
              "a%20b&c=d/e?f%23g");
    EXPECT_EQ(plat::addingPercentEncoding("a b;c?d/e", CharacterSet::urlPathAllowed()),
              "a%20b%3Bc%3Fd/e");
    EXPECT_EQ(plat::addingPercentEncoding("u:s@r", CharacterSet::urlUserAllowed()), "u%3As%40r");
    EXPECT_EQ(plat::addingPercentEncoding("[::1]", CharacterSet::urlHostAllowed()), "[::1]");
    EXPECT_EQ(plat::addingPercentEncoding("\xC3\xA9", CharacterSet::urlFragmentAllowed()),
              "%C3%A9");
    EXPECT_EQ(plat::addingPercentEncoding("100%", CharacterSet::urlPasswordAllowed()), "100%25");
    EXPECT_FALSE(plat::addingPercentEncoding("\xFF", CharacterSet::urlPathAllowed()));
}

TEST(PercentEncodingTest, DecodingInvalidInputGivesNothing) {
    EXPECT_EQ(plat::removingPercentEncoding("a%20b%2fc%C3%A9"), "a b/c\xC3\xA9");
    EXPECT_EQ(plat::removingPercentEncoding(""), "");
    for (const char* bad : {"%", "%2", "a%g0", "%%", "%FF", "%C3", "%C3%28", "%ED%A0%80"})
        EXPECT_FALSE(plat::removingPercentEncoding(bad).has_value()) << bad;
}

TEST(CharacterSetTest, StandardSetsFollowUnicodeCategories) {
    struct Case {
        const CharacterSet& set;
        std::vector<char32_t> in, out;
    };
    const Case cases[] = {
        {CharacterSet::alphanumerics(),
         {U'a', U'Z', U'5', U'\u00E9', U'\u0663', U'\u0301'},
         {U' ', U'-', U'\U0001F600'}},
        {CharacterSet::letters(), {U'q', U'\u03A9', U'\u4E2D'}, {U'1', U'_'}},
        {CharacterSet::decimalDigits(), {U'0', U'9', U'\u0663'}, {U'a', U'\u00BD'}},
        {CharacterSet::whitespaces(), {U' ', U'\t', U'\u00A0', U'\u3000'}, {U'\n', U'x'}},
        {CharacterSet::whitespacesAndNewlines(),
         {U' ', U'\n', U'\r', U'\u2028', U'\u0085'},
         {U'x'}},
        {CharacterSet::newlines(), {U'\n', U'\r', U'\u2029'}, {U' ', U'\t'}},
        {CharacterSet::punctuationCharacters(), {U'!', U'-', U'\u00BF'}, {U'+', U'a'}},
        {CharacterSet::symbols(), {U'+', U'$', U'\U0001F600'}, {U'!', U'a'}},
        {CharacterSet::uppercaseLetters(), {U'A', U'\u01C5'}, {U'a', U'1'}},
        {CharacterSet::lowercaseLetters(), {U'a', U'\u00DF'}, {U'A'}},
        {CharacterSet::controlCharacters(), {U'\0', U'\x1F', U'\u200D'}, {U'a', U' '}},
        {CharacterSet::illegalCharacters(), {U'\uFFFF', U'\U0010FFFF'}, {U'a', U'\U0001F600'}},
    };
    for (const auto& c : cases) {
        for (char32_t s : c.in)
            EXPECT_TRUE(c.set.contains(s)) << std::hex << static_cast<unsigned>(s);
        for (char32_t s : c.out)
            EXPECT_FALSE(c.set.contains(s)) << std::hex << static_cast<unsigned>(s);
    }
}

TEST(CharacterSetTest, UnionInversionAndSubtraction) {
    const CharacterSet abc = CharacterSet::fromCharactersIn("abc");
    const CharacterSet digits = CharacterSet::fromRange(U'0', U'9');
    const CharacterSet both = abc.unioned(digits);
    EXPECT_TRUE(both.contains(U'b'));
    EXPECT_TRUE(both.contains(U'7'));
    EXPECT_FALSE(both.contains(U'd'));
    const CharacterSet inverse = both.inverted();
    EXPECT_FALSE(inverse.contains(U'a'));
    EXPECT_TRUE(inverse.contains(U'd'));
    EXPECT_TRUE(inverse.contains(0));
    EXPECT_TRUE(inverse.contains(CharacterSet::maxScalar));
    EXPECT_EQ(inverse.inverted(), both);
    EXPECT_EQ(both.subtracting(digits), abc);
    EXPECT_EQ(both.intersected(digits), digits);
    EXPECT_TRUE(CharacterSet().inverted().contains(U'\U0001F600'));
    CharacterSet adjacent = CharacterSet::fromCharactersIn("ab");
    adjacent.insert(U'c');
    EXPECT_EQ(adjacent.ranges().size(), 1u);
    EXPECT_EQ(adjacent, abc);
}

} // namespace
