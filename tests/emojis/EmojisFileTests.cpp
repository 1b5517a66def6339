#include "emojis/database/EmojisFile.hpp"
#include "platform/foundation/FileError.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

using emojis::Emoji;
using emojis::EmojisFile;
using V = std::vector<std::uint32_t>;

namespace {

class EmojisFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = ::testing::TempDir() + "emojisfile-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    std::string path(const char* name) const { return (dir_ / name).string(); }
    static std::string read(const std::string& p) {
        std::ifstream in(p, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    static void write(const std::string& p, const std::string& text) {
        std::ofstream(p, std::ios::binary) << text;
    }
    static std::vector<V> elements(const EmojisFile& f) {
        std::vector<V> out;
        for (const auto& e : f.elements())
            out.push_back(e.uint32s);
        return out;
    }

    std::filesystem::path dir_;
};

TEST_F(EmojisFileTest, WrittenAndReadBackByteForByte) {
    const std::string p = path("list.emojis");
    EmojisFile file =
        EmojisFile::fromEmojis({Emoji(V{0x1F600}), Emoji::fromString("\u2764\uFE0F")});
    file.persistTo(plat::URL::fileURLWithPath(p));
    const std::string text = read(p);
    EXPECT_EQ(text, "\U0001F600 [1F600]\n\u2764\uFE0F [2764 FE0F]");
    EmojisFile back = EmojisFile::from(plat::URL::fileURLWithPath(p));
    EXPECT_EQ(back, file);
    EXPECT_EQ(back.eids()[1].uint32s(), (V{0x2764, 0xFE0F}));
    EXPECT_EQ(back.emojis()[1].eid().uint32s(), V{0x2764});
    back.persistTo(plat::URL::fileURLWithPath(p));
    EXPECT_EQ(read(p), text);
    // Atomic: no temporary file is left beside the target.
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir_))
        ++count;
    EXPECT_EQ(count, 1u);
}

TEST_F(EmojisFileTest, EmptyListGivesAnEmptyFile) {
    const std::string p = path("empty.emojis");
    EmojisFile(std::vector<EmojisFile::Element>{}).persistTo(plat::URL::fileURLWithPath(p));
    EXPECT_EQ(read(p), "");
    EXPECT_TRUE(EmojisFile::from(plat::URL::fileURLWithPath(p)).elements().empty());
}

TEST(EmojisFileText, ReadingRules) {
    struct Case {
        std::string text;
        std::vector<V> expected;
    };
    const Case cases[] = {
        {"\U0001F600", {{0x1F600}}},
        {"\U0001F600 [1F600]\n\n\u2764\uFE0F [2764 fe0f]\n", {{0x1F600}, {0x2764, 0xFE0F}}},
        {"\U0001F600 [zz 1F600]", {{0x1F600}}},
        {"\U0001F600 [1F600  ]", {{0x1F600}}},
        // Two or more " [": the text before the first, unchecked.
        {"a [b [c]", {{0x61}}},
        // Canonically equivalent texts match: e + combining acute against U+00E9.
        {"e\u0301 [E9]", {{0x65, 0x301}}},
        {"", {}},
    };
    for (const Case& c : cases) {
        const EmojisFile file = EmojisFile::fromText(c.text);
        std::vector<V> got;
        for (const auto& e : file.elements())
            got.push_back(e.uint32s);
        EXPECT_EQ(got, c.expected) << c.text;
    }
}

TEST(EmojisFileText, MismatchedHalvesThrowWithTheLine) {
    for (const std::string line : {"\U0001F600 [1F601]", "\U0001F41E [D800]"}) {
        try {
            (void)EmojisFile::fromText("\U0001F600 [1F600]\n" + line);
            ADD_FAILURE() << line;
        } catch (const EmojisFile::Lrror& error) {
            EXPECT_EQ(error.kind(), EmojisFile::Lrror::Kind::nonMatchingCodePoints);
            EXPECT_EQ(error.line(), line);
        }
    }
    // A surrogate is written as the lady beetle and so does not read back.
    EmojisFile withSurrogate({EmojisFile::Element{{0xD800}}});
    EXPECT_EQ(withSurrogate.text(), "\U0001F41E [D800]");
    EXPECT_THROW((void)EmojisFile::fromText(withSurrogate.text()), EmojisFile::Lrror);
}

TEST_F(EmojisFileTest, CrLfLineEndsReadAsLfAndWritingStaysLf) {
    const EmojisFile file = EmojisFile::fromEmojis(
        {Emoji(V{0x1F600}), Emoji::fromString("\u2764\uFE0F"), Emoji(V{0x1F1E9, 0x1F1EA})});
    std::string crLf;
    for (char c : file.text() + "\n")
        crLf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    const std::string p = path("crlf.emojis");
    write(p, crLf);
    const EmojisFile back = EmojisFile::from(plat::URL::fileURLWithPath(p));
    EXPECT_EQ(back, file);
    back.persistTo(plat::URL::fileURLWithPath(p));
    EXPECT_EQ(read(p), file.text());
}

TEST(EmojisFileText, ACarriageReturnThatEndsNoLineIsPartOfIt) {
    struct Case {
        std::string text, line;
    };
    const Case cases[] = {
        {"\U0001F600\r [1F600]", "\U0001F600\r [1F600]"},
        {"\U0001F600 [1F600]\r\r\n", "\U0001F600 [1F600]\r"},
        {"\U0001F600 [1F600]\r", "\U0001F600 [1F600]\r"},
    };
    for (const Case& c : cases) {
        try {
            (void)EmojisFile::fromText(c.text);
            ADD_FAILURE() << c.text;
        } catch (const EmojisFile::Lrror& error) {
            EXPECT_EQ(error.line(), c.line);
        }
    }
}

TEST_F(EmojisFileTest, MissingFileThrowsTheReadError) {
    EXPECT_ANY_THROW((void)EmojisFile::from(plat::URL::fileURLWithPath(path("missing.emojis"))));
}

} // namespace
