/*
 * Checks the unpacking of compressed data and the search for JSON documents that lie in folders
 * either plain or compressed. The helpers supply streams made directly with zlib, stored LZFSE
 * fixtures and temporary folders that vanish after each test. jsonData looks through the folders
 * in order and sends a "jzip" file through the same decompression that the first tests exercise
 * directly. Failures come back as an empty result, and the tests with broken files or too much
 * output also capture the log line that goes with them.
 */
#include "tolvane/coding/DataTolvaneCompression.hpp"

#include "platform/log/Logger.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <zlib.h>

using plat::Data;
using tz::Compression;
namespace fs = std::filesystem;

namespace {

// The path is fixed at compile time by a macro, so moving the fixtures needs a rebuild.
const fs::path fixtures = FLOXWYN_LZFSE_FIXTURES;

// Binary mode keeps the bytes unchanged on every platform. A file that cannot be opened is
// recorded as a failure, but the test goes on with empty data.
Data readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in) << path;
    return Data(std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {}));
}

void writeFile(const fs::path& path, const Data& data) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(data.data()),
              static_cast<std::streamsize>(data.size()));
}

// The running number keeps the lines from being identical while they still compress well. The text
// is cut to the exact size, even in the middle of a line: size 1 gives just "e".
Data text(std::size_t size) {
    std::string s;
    for (int i = 0; s.size() < size; ++i)
        s += "entry " + std::to_string(i) + " of the catalogue\n";
    s.resize(size);
    return Data::fromString(s);
}

// The negative window size makes zlib write a bare deflate stream without header or checksum,
// which is the form that Compression::zlib reads.
Data deflateRaw(const Data& input) {
    z_stream z{};
    EXPECT_EQ(deflateInit2(&z, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY), Z_OK);
    // The bound depends on the settings, so it is asked for after deflateInit2. With that much
    // room a single call with Z_FINISH can complete the stream, and total_out then gives the real
    // length.
    std::vector<std::uint8_t> out(deflateBound(&z, static_cast<uLong>(input.size())));
    z.next_in = const_cast<Bytef*>(input.data());
    z.avail_in = static_cast<uInt>(input.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
    out.resize(z.total_out);
    deflateEnd(&z);
    return Data(std::move(out));
}

// Owns one temporary folder for the length of a test. The destructor removes the whole tree, also
// when a failed ASSERT leaves the test early.
class Scratch {
public:
    Scratch() {
        std::string pattern = (fs::temp_directory_path() / "floxwyn-jzip-XXXXXX").string();
        // mkdtemp replaces the X characters in place, so it needs a writable buffer, and the real
        // path is known only after the call.
        EXPECT_TRUE(::mkdtemp(pattern.data()));
        path_ = pattern;
    }
    ~Scratch() { fs::remove_all(path_); }
    const fs::path& path() const { return path_; }
    // Creates the folder before returning its URL, so a folder that stays empty still exists
    // during the search.
    plat::URL url(const std::string& folder) const {
        fs::create_directories(path_ / folder);
        return plat::URL::fileURLWithPath((path_ / folder).string(), true);
    }

private:
    fs::path path_;
};

} // namespace

TEST(TolvaneCompression, DecodesEveryAlgorithmThroughTheLoop) {
    // Empty input is treated as a failure and not as a stream that unpacks to nothing.
    EXPECT_FALSE(tz::uncompressed(Data(), Compression::zlib));
    EXPECT_FALSE(tz::uncompressed(Data(), Compression::lzfse));
    for (std::size_t size : {4096u, 10000u, 1u, 70000u}) {
        const Data plain = text(size);
        // This stream comes straight from zlib, so the check does not depend on the project's own
        // encoder. The loop below packs and unpacks with the same module.
        EXPECT_EQ(tz::uncompressed(deflateRaw(plain), Compression::zlib), plain) << size;
        for (auto algorithm :
             {Compression::zlib, Compression::lzma, Compression::lz4, Compression::lzfse}) {
            const auto packed = tz::compression_detail::data(
                plain, algorithm, tz::compression_detail::Operation::encode);
            ASSERT_TRUE(packed) << static_cast<int>(algorithm);
            EXPECT_EQ(tz::uncompressed(*packed, algorithm), plain) << static_cast<int>(algorithm);
        }
    }
    for (const char* name : {"gpl3-4096.txt", "gpl3-10000.txt", "emoji-test-300k.txt"}) {
        const Data plain = readFile(fixtures / name);
        EXPECT_EQ(tz::uncompressed(readFile(fixtures / (std::string(name) + ".lzfse")),
                                   Compression::lzfse),
                  plain)
            << name;
    }
}

// Losing even the last byte gives nothing at all: output decoded before the break is not handed
// out as a partial result.
TEST(TolvaneCompression, DamagedAndTruncatedStreamsGiveNothing) {
    const Data stream = readFile(fixtures / "gpl3.txt.lzfse");
    for (std::size_t cut : {std::size_t{2}, std::size_t{40}, stream.size() / 2, stream.size() - 1})
        EXPECT_FALSE(tz::uncompressed(stream.subdata(0, cut), Compression::lzfse)) << cut;
    const Data zlibStream = deflateRaw(text(50000));
    EXPECT_FALSE(tz::uncompressed(zlibStream.subdata(0, zlibStream.size() / 2), Compression::zlib));
    EXPECT_FALSE(tz::uncompressed(Data::fromString("not a stream at all"), Compression::lzfse));
    EXPECT_FALSE(tz::uncompressed(Data::fromString("not a stream at all"), Compression::lzma));
}

TEST(TolvaneCompression, OutputOverTheCapGivesNothingWithALogLine) {
    const Data zeros(std::vector<std::uint8_t>(200000, 0));
    const Data packed = deflateRaw(zeros);
    // Capturing starts after the packing, so the single expected entry can only come from the
    // decoding below.
    plat::LogCapture capture;
    EXPECT_FALSE(tz::compression_detail::data(packed, Compression::zlib,
                                              tz::compression_detail::Operation::decode, 100000));
    ASSERT_EQ(capture.entries().size(), 1u);
    EXPECT_EQ(capture.entries()[0].level, plat::LogLevel::error);
    EXPECT_NE(capture.entries()[0].message.find("100000"), std::string::npos);
    // The cap is inclusive: 200000 bytes pass a cap of 200000, while a cap of 100000 stops the
    // same stream.
    EXPECT_EQ(tz::compression_detail::data(packed, Compression::zlib,
                                           tz::compression_detail::Operation::decode, 200000),
              zeros);
    static_assert(tz::maximumUncompressedSize == 256ull * 1024 * 1024);
}

// The folder order counts before the file type: each folder is tried for "json" and then "jzip"
// before the next one is looked at.
TEST(TolvaneCompression, JsonFilesFolderByFolderJsonBeforeJzip) {
    Scratch scratch;
    const Data json = readFile(fixtures / "drama.json");
    const Data jzip = readFile(fixtures / "drama.json.lzfse");
    // Differs from the fixture, so the returned bytes tell which file was picked.
    const Data other = Data::fromString(R"({"other":true})");
    const auto a = scratch.url("a");
    const auto b = scratch.url("b");
    const auto c = scratch.url("c");

    // Both in one folder: the plain file wins.
    writeFile(scratch.path() / "a/both.json", other);
    writeFile(scratch.path() / "a/both.jzip", jzip);
    EXPECT_EQ(tz::jsonData("both", {a}), other);
    // Only compressed in the first folder, plain in the second: the first folder's wins.
    writeFile(scratch.path() / "a/drama.jzip", jzip);
    writeFile(scratch.path() / "b/drama.json", other);
    EXPECT_EQ(tz::jsonData("drama", {a, b}), json);
    EXPECT_EQ(tz::jsonData("drama", {b, a}), other);
    // The extension follows the whole name.
    writeFile(scratch.path() / "c/fonts.big.json", other);
    // The extension is appended to the name and does not replace the part after the dot, so
    // "fonts.big" finds "fonts.big.json" and "fonts" does not.
    EXPECT_EQ(tz::jsonData("fonts.big", {a, c}), other);
    EXPECT_FALSE(tz::jsonData("fonts", {c}));
    // The vector type is spelled out because an empty brace list would not say which kind of
    // folder list is meant.
    EXPECT_FALSE(tz::jsonData("drama", std::vector<plat::URL>{}));
    EXPECT_FALSE(tz::jsonData("missing", {a, b, c}));
}

// A file that exists but is unusable ends the search. Folder b holds a good file for each of the
// three names, yet the result stays empty instead of silently falling back to it.
TEST(TolvaneCompression, BrokenFilesStopTheSearchWithALogLine) {
    Scratch scratch;
    const auto a = scratch.url("a");
    const auto b = scratch.url("b");
    writeFile(scratch.path() / "b/doc.json", Data::fromString("{}"));
    struct Case {
        const char* name;
        const char* message;
    };
    // A corrupt "jzip", and "json" and "jzip" entries that exist but cannot be read (folders).
    writeFile(scratch.path() / "a/doc.jzip", Data::fromString("bvx2 but nothing else"));
    fs::create_directories(scratch.path() / "a/dir.json");
    fs::create_directories(scratch.path() / "a/packed.jzip");
    writeFile(scratch.path() / "b/dir.json", Data::fromString("{}"));
    writeFile(scratch.path() / "b/packed.json", Data::fromString("{}"));
    for (const Case& c : {Case{"doc", "Could not decompress"}, Case{"dir", "Could not read"},
                          Case{"packed", "Could not read"}}) {
        // A fresh capture for each case keeps the count of one from including earlier messages.
        plat::LogCapture capture;
        EXPECT_FALSE(tz::jsonData(c.name, {a, b})) << c.name;
        ASSERT_EQ(capture.entries().size(), 1u) << c.name;
        EXPECT_EQ(capture.entries()[0].level, plat::LogLevel::error);
        EXPECT_NE(capture.entries()[0].message.find(c.message), std::string::npos) << c.name;
        // The message has to name the path in folder a, which shows that the broken file is the
        // one reported.
        EXPECT_NE(capture.entries()[0].message.find(std::string("/a/") + c.name), std::string::npos)
            << capture.entries()[0].message;
    }
}

TEST(TolvaneCompression, SymbolicFoldersResolveBelowTheirBase) {
    Scratch scratch;
    const char* home = std::getenv("HOME");
    // Copied at once, because the pointer from getenv may become invalid when setenv changes the
    // variable.
    const std::string savedHome = home ? home : "";
    ::setenv("HOME", scratch.path().c_str(), 1);
    writeFile(scratch.path() / "jsons/inner/cat.jzip", readFile(fixtures / "drama.json.lzfse"));
    // The first folder does not exist and is simply passed over. The second resolves to
    // jsons/inner below HOME, which points into the scratch folder during this test.
    const std::vector<tz::Pascription> folders = {
        tz::Pascription(tz::Pascription::Base::Kind::home, "nowhere"),
        tz::Pascription(tz::Pascription::Base::Kind::home, "jsons", "inner"),
    };
    EXPECT_EQ(tz::jsonData("cat", folders), readFile(fixtures / "drama.json"));
    EXPECT_FALSE(fs::exists(scratch.path() / "nowhere")); // nothing is created
    ::setenv("HOME", savedHome.c_str(), 1);
}
