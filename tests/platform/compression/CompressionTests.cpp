/*
 * Runs the platform's streaming compression interface against zlib, xz, LZ4 and LZFSE data, taken
 * from real encoders, fixture files and hand-assembled bytes. Helpers build the input, run()
 * drives one stream from init to destroy and reports how it ended, and decode() and encode()
 * reduce that report to the output alone. The tests cover round trips, awkward buffer sizes,
 * truncated and damaged input, output limits and memory limits. The xz cases need the xz command
 * and a writable temporary directory.
 */
#include "platform/compression/Compression.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <lz4.h>
#include <zlib.h>

namespace {

using Bytes = std::vector<std::uint8_t>;
using plat::compression_algorithm;

// ASSERT can't be used in a function that returns a value, so a file that won't open is recorded
// as a failure and the caller goes on with empty bytes.
Bytes readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in) << path;
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

Bytes bytesOf(std::string_view text) {
    return Bytes(text.begin(), text.end());
}

const std::filesystem::path fixtures = FLOXWYN_LZFSE_FIXTURES;

// Tells apart the ways a stream can finish: at its end with output, with an error status in last,
// or stalled while last is still OK.
struct Run {
    std::optional<Bytes> output; // absent unless the stream ended
    plat::compression_status last = plat::COMPRESSION_STATUS_OK;
    bool stalled = false;
    bool limitExceeded = false;
    std::size_t unread = 0; // input left after the end
};

// The caller's loop: a destination of `room` bytes emptied whenever it fills, input handed over
// `feed` bytes at a time; a step that consumes and produces nothing with no input left stalls.
Run run(compression_algorithm algorithm, plat::compression_stream_operation operation,
        const Bytes& input, std::size_t room = 4096,
        std::size_t feed = std::numeric_limits<std::size_t>::max(),
        std::uint64_t limit = std::numeric_limits<std::uint64_t>::max()) {
    Run result;
    plat::compression_stream stream;
    EXPECT_EQ(plat::compression_stream_init(&stream, operation, algorithm),
              plat::COMPRESSION_STATUS_OK);
    plat::compression_stream_set_output_limit(&stream, limit);
    Bytes output;
    Bytes buffer(room);
    // Counts the input bytes handed over so far, whether or not the stream has consumed them. With
    // the default feed it covers the whole input from the start.
    std::size_t given = std::min(feed, input.size());
    stream.src_ptr = input.data();
    stream.src_size = given;
    stream.dst_ptr = buffer.data();
    stream.dst_size = room;
    // FINALIZE is set from the first step, so an encoding run has to hand over all its input at
    // once, as encode() does by keeping the default feed.
    const int flags =
        operation == plat::COMPRESSION_STREAM_ENCODE ? plat::COMPRESSION_STREAM_FINALIZE : 0;
    for (;;) {
        const std::size_t srcBefore = stream.src_size;
        const std::size_t dstBefore = stream.dst_size;
        const auto status = plat::compression_stream_process(&stream, flags);
        result.last = status;
        if (status == plat::COMPRESSION_STATUS_END) {
            // The stream moves dst_ptr forward as it writes, so the bytes from the start of the
            // buffer up to dst_ptr are the last, partly filled piece.
            output.insert(output.end(), buffer.data(), stream.dst_ptr);
            result.output = output;
            break;
        }
        if (status != plat::COMPRESSION_STATUS_OK)
            break;
        // Emptying comes before the stall check, because a full buffer can keep the stream from
        // moving although it has more to give. With a room of 1, output passes through here a byte
        // at a time.
        if (stream.dst_size == 0) {
            output.insert(output.end(), buffer.begin(), buffer.end());
            stream.dst_ptr = buffer.data();
            stream.dst_size = room;
            continue;
        }
        // The next piece is given only when the previous one is used up, so src_ptr can jump to
        // input.data() + given without skipping bytes.
        if (stream.src_size == 0 && given < input.size()) {
            const std::size_t more = std::min(feed, input.size() - given);
            stream.src_ptr = input.data() + given;
            stream.src_size = more;
            given += more;
            continue;
        }
        // Reached only with room in the buffer and no fresh input to give. Without this exit a
        // truncated stream would loop forever.
        if (stream.src_size == srcBefore && stream.dst_size == dstBefore) {
            result.stalled = true;
            break;
        }
    }
    // Has to be asked before the stream is destroyed.
    result.limitExceeded = plat::compression_stream_output_limit_exceeded(&stream);
    // Adds what the stream left of the current piece to what it was never given.
    result.unread = stream.src_size + (input.size() - given);
    plat::compression_stream_destroy(&stream);
    return result;
}

std::optional<Bytes> decode(compression_algorithm algorithm, const Bytes& input,
                            std::size_t room = 4096,
                            std::size_t feed = std::numeric_limits<std::size_t>::max()) {
    return run(algorithm, plat::COMPRESSION_STREAM_DECODE, input, room, feed).output;
}

std::optional<Bytes> encode(compression_algorithm algorithm, const Bytes& input) {
    return run(algorithm, plat::COMPRESSION_STREAM_ENCODE, input).output;
}

// Raw DEFLATE as zlib writes it.
Bytes deflateRaw(const Bytes& input, int level = Z_BEST_COMPRESSION) {
    // Negative window bits make zlib write bare DEFLATE data, with neither the zlib header nor its
    // checksum. The buffer has deflateBound() bytes, so a single Z_FINISH call can complete the
    // stream, and it is then cut to the bytes really written.
    z_stream z{};
    EXPECT_EQ(deflateInit2(&z, level, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY), Z_OK);
    Bytes out(deflateBound(&z, static_cast<uLong>(input.size())));
    z.next_in = const_cast<Bytef*>(input.data());
    z.avail_in = static_cast<uInt>(input.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

// The .xz file Debian's xz writes.
Bytes xzFile(const Bytes& input, const std::string& options = "-6") {
    const auto dir = std::filesystem::temp_directory_path();
    // The process id keeps test processes that run at the same time from overwriting each other's
    // files.
    const auto plain = dir / ("floxwyn-xz-" + std::to_string(::getpid()));
    {
        // The inner scope closes the file, so its bytes are flushed before xz opens it.
        std::ofstream out(plain, std::ios::binary);
        out.write(reinterpret_cast<const char*>(input.data()),
                  static_cast<std::streamsize>(input.size()));
    }
    // -k keeps the plain file, which is why both files are removed below, and -f overwrites a
    // leftover result.
    const std::string command = "xz -z -k -f " + options + " " + plain.string();
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    auto packed = readFile(plain.string() + ".xz");
    std::filesystem::remove(plain);
    std::filesystem::remove(plain.string() + ".xz");
    return packed;
}

// Writes the low byte first, whatever the host's byte order: 5 becomes 05 00 00 00.
void appendLE32(Bytes& out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

void appendText(Bytes& out, std::string_view text) {
    out.insert(out.end(), text.begin(), text.end());
}

// LZ4 blocks of `blockSize` input bytes in the platform's framing; linked blocks let each one
// match into the 64 KiB before it.
Bytes lz4Frames(const Bytes& input, std::size_t blockSize, bool linked) {
    // A block is "bv41", the decoded size, the encoded size and the payload, and "bv4$" closes the
    // stream. An input of 10,000 bytes in blocks of 4,000 gives blocks of 4,000, 4,000 and 2,000.
    Bytes out;
    LZ4_stream_t* state = LZ4_createStream();
    for (std::size_t at = 0; at < input.size(); at += blockSize) {
        const std::size_t n = std::min(blockSize, input.size() - at);
        std::vector<char> packed(static_cast<std::size_t>(LZ4_compressBound(static_cast<int>(n))));
        const auto* source = reinterpret_cast<const char*>(input.data() + at);
        // The linked form looks for matches in earlier input at its original address, so source
        // must point into input, which stays in place for the whole loop. The unlinked form
        // ignores state.
        const int size =
            linked ? LZ4_compress_fast_continue(state, source, packed.data(), static_cast<int>(n),
                                                static_cast<int>(packed.size()), 1)
                   : LZ4_compress_default(source, packed.data(), static_cast<int>(n),
                                          static_cast<int>(packed.size()));
        // LZ4 returns 0 when it can't compress into the given space.
        EXPECT_GT(size, 0);
        appendText(out, "bv41");
        appendLE32(out, static_cast<std::uint32_t>(n));
        appendLE32(out, static_cast<std::uint32_t>(size));
        out.insert(out.end(), packed.begin(), packed.begin() + size);
    }
    LZ4_freeStream(state);
    appendText(out, "bv4$");
    return out;
}

// A text that compresses but not to nothing: numbered lines.
Bytes sampleText(std::size_t size) {
    std::string text;
    // The loop overshoots by up to one line, and the resize then cuts the text to exactly size
    // bytes.
    for (int line = 0; text.size() < size; ++line)
        text += "line " + std::to_string(line) + ": the quick brown fox jumps over the lazy dog\n";
    text.resize(size);
    return bytesOf(text);
}

// Pairs a plain file with its encoded stream; firstBlock is the magic the stream must open with,
// which pins the block kind a fixture stands for.
struct Fixture {
    const char* text;
    const char* stream;
    const char* firstBlock;
};

// gpl3-10000.txt appears twice, as a "bvx2" and as a "bvx1" stream, so both header forms must
// decode to the same text.
const std::vector<Fixture> lzfseFixtures = {
    {"hello.txt", "hello.txt.lzfse", "bvx-"},
    {"noise.bin", "noise.bin.lzfse", "bvx-"},
    {"gpl3-1000.txt", "gpl3-1000.txt.lzfse", "bvxn"},
    {"drama.json", "drama.json.lzfse", "bvxn"},
    {"gpl3-4096.txt", "gpl3-4096.txt.lzfse", "bvx2"},
    {"gpl3-10000.txt", "gpl3-10000.txt.lzfse", "bvx2"},
    {"gpl3-10000.txt", "gpl3-10000.txt.v1.lzfse", "bvx1"},
    {"gpl3.txt", "gpl3.txt.lzfse", "bvx2"},
    {"emoji-test-300k.txt", "emoji-test-300k.txt.lzfse", "bvx2"},
};

} // namespace

TEST(LzfseDecoding, ReferenceEncoderStreamsOfEveryBlockKind) {
    for (const auto& f : lzfseFixtures) {
        const Bytes text = readFile(fixtures / f.text);
        const Bytes stream = readFile(fixtures / f.stream);
        // Without four bytes, the magic comparison below would read past the end.
        ASSERT_GE(stream.size(), 4u);
        EXPECT_EQ(std::string(stream.begin(), stream.begin() + 4), f.firstBlock) << f.stream;
        EXPECT_EQ(decode(plat::COMPRESSION_LZFSE, stream), text) << f.stream;
        // Input in pieces that split headers and payloads, output one byte at a time.
        EXPECT_EQ(decode(plat::COMPRESSION_LZFSE, stream, 4096, 7), text) << f.stream;
        // A room of 1 makes the decoder stop and resume after each byte of output, even in the
        // middle of a match.
        EXPECT_EQ(decode(plat::COMPRESSION_LZFSE, stream, 1, 1000), text) << f.stream;
    }
}

TEST(LzfseDecoding, TheLargestFixtureHasMatchesAcrossBlocks) {
    const Bytes stream = readFile(fixtures / "emoji-test-300k.txt.lzfse");
    int blocks = 0;
    // Looks at every byte offset instead of walking from block to block. The bound i + 4 <= size
    // keeps the last four-byte window inside the stream.
    for (std::size_t i = 0; i + 4 <= stream.size(); ++i)
        blocks += std::string(stream.begin() + static_cast<std::ptrdiff_t>(i),
                              stream.begin() + static_cast<std::ptrdiff_t>(i) + 4) == "bvx2";
    EXPECT_GE(blocks, 2);
}

TEST(LzfseDecoding, HandAssembledStoredAndLzvnBlocks) {
    struct Case {
        const char* name;
        Bytes stream;
        const char* expected;
    };
    std::vector<Case> cases;
    {
        // "bvx-", raw size 5, the five bytes, "bvx$".
        Bytes s;
        appendText(s, "bvx-");
        appendLE32(s, 5);
        appendText(s, "hello");
        appendText(s, "bvx$");
        cases.push_back({"stored", s, "hello"});
    }
    {
        // "bvxn", raw size 12, payload size 14:
        //   C8 03 'a' 'b' 'c'  small distance, 11 001 000: 3 literals, match length 1 + 3 = 4,
        //                      distance 000 << 8 | 03 = 3: "abc" then "abca"
        //   F5                 small match, 1111 0101: 5 more bytes at distance 3: "bcabc"
        //   06 00 x7           end of stream (eight bytes)
        Bytes s;
        appendText(s, "bvxn");
        // The raw size comes first, then the payload size. The 12 is 3 + 4 + 5 bytes of output;
        // the 14 is five bytes for the first opcode with its literals, one for F5 and eight for
        // the end of stream.
        appendLE32(s, 12);
        appendLE32(s, 14);
        s.insert(s.end(), {0xC8, 0x03, 'a', 'b', 'c', 0xF5, 0x06, 0, 0, 0, 0, 0, 0, 0});
        appendText(s, "bvx$");
        cases.push_back({"small distance and small match", s, "abcabcabcabc"});
    }
    {
        // "bvxn", raw size 24, payload size 23:
        //   E5 "hello"   small literal, 1110 0101: five literals         hello
        //   0E           no operation
        //   07 05 00     large distance, 00 000 111 + 0x0005: no literal, match length 0 + 3
        //                at distance 5                                   hel
        //   A0 10 00     medium distance, 101 00 000 + 0x0010: no literal, match length
        //                (000 << 2 | 0x10 & 3) + 3 = 3 at distance 0x10 >> 2 = 4   ohe
        //   F9 F4        small matches of 9 and 4 at the same distance   lohelohel ohel
        //   06 00 x7     end of stream
        Bytes s;
        appendText(s, "bvxn");
        // Output adds up as 5 + 3 + 3 + 9 + 4 = 24, and the payload as 6 + 1 + 3 + 3 + 2 + 8 = 23.
        appendLE32(s, 24);
        appendLE32(s, 23);
        s.insert(s.end(), {0xE5, 'h',  'e',  'l',  'l', 'o', 0x0E, 0x07, 0x05, 0x00, 0xA0, 0x10,
                           0x00, 0xF9, 0xF4, 0x06, 0,   0,   0,    0,    0,    0,    0});
        appendText(s, "bvx$");
        cases.push_back(
            {"literals, no operation, large and medium distances", s, "hellohelohelohelohelohel"});
    }
    {
        // "bvxn" with no output: raw size 0, payload the end-of-stream opcode alone.
        Bytes s;
        appendText(s, "bvxn");
        appendLE32(s, 0);
        appendLE32(s, 8);
        s.insert(s.end(), {0x06, 0, 0, 0, 0, 0, 0, 0});
        appendText(s, "bvx$");
        cases.push_back({"an empty LZVN block", s, ""});
    }
    for (const auto& c : cases) {
        const auto out = decode(plat::COMPRESSION_LZFSE, c.stream);
        // An absent result must stop the test here, since the next line dereferences it.
        ASSERT_TRUE(out) << c.name;
        EXPECT_EQ(std::string(out->begin(), out->end()), c.expected) << c.name;
    }
}

TEST(Compression, RealEncodersOfEveryAlgorithm) {
    // 4095, 4096 and 4097 lie just around run()'s default room. In blocks of 65,536, the 300,000
    // bytes make four full LZ4 blocks and one of 37,856.
    for (std::size_t size : {1u, 4095u, 4096u, 4097u, 10000u, 300000u}) {
        const Bytes text = sampleText(size);
        EXPECT_EQ(decode(plat::COMPRESSION_ZLIB, deflateRaw(text)), text) << size;
        EXPECT_EQ(decode(plat::COMPRESSION_LZMA, xzFile(text)), text) << size;
        EXPECT_EQ(decode(plat::COMPRESSION_LZ4, lz4Frames(text, 65536, false)), text) << size;
        EXPECT_EQ(decode(plat::COMPRESSION_LZ4, lz4Frames(text, 4000, true)), text) << size;
    }
    // The loop's edge: one full buffer, and two full buffers with a last one of 1,808 bytes.
    for (std::size_t size : {4096u, 10000u}) {
        // If the step that fills the buffer also ends the stream, run() saves the full buffer in
        // its END branch. If the end comes one step later, the buffer has already been emptied and
        // that branch adds nothing. Both paths must give the same text.
        const Bytes text = sampleText(size);
        const auto out =
            run(plat::COMPRESSION_ZLIB, plat::COMPRESSION_STREAM_DECODE, deflateRaw(text));
        EXPECT_EQ(out.output, text);
        EXPECT_EQ(out.last, plat::COMPRESSION_STATUS_END);
    }
}

TEST(Compression, OurEncodersRoundTrip) {
    for (auto algorithm : {plat::COMPRESSION_ZLIB, plat::COMPRESSION_LZMA, plat::COMPRESSION_LZ4,
                           plat::COMPRESSION_LZFSE}) {
        for (std::size_t size : {1u, 4096u, 10000u, 200000u}) {
            const Bytes text = sampleText(size);
            const auto packed = encode(algorithm, text);
            ASSERT_TRUE(packed) << algorithm;
            EXPECT_EQ(decode(algorithm, *packed), text) << algorithm << " " << size;
        }
    }
    // LZFSE: stored blocks only, so the stream is the text with eight bytes a block and the end.
    const Bytes text = sampleText(100);
    const auto packed = encode(plat::COMPRESSION_LZFSE, text);
    ASSERT_TRUE(packed);
    // For 100 bytes of text that is 112: four for the magic, four for the raw size, the text, and
    // four for "bvx$".
    EXPECT_EQ(packed->size(), 8 + text.size() + 4);
    EXPECT_EQ(std::string(packed->begin(), packed->begin() + 4), "bvx-");
}

TEST(Compression, TruncatedInputStallsAndBytesAfterTheEndStayUnread) {
    const Bytes text = sampleText(20000);
    const std::vector<std::pair<compression_algorithm, Bytes>> streams = {
        {plat::COMPRESSION_ZLIB, deflateRaw(text)},
        {plat::COMPRESSION_LZMA, xzFile(text)},
        {plat::COMPRESSION_LZ4, lz4Frames(text, 65536, false)},
        {plat::COMPRESSION_LZFSE, readFile(fixtures / "gpl3.txt.lzfse")},
    };
    for (const auto& [algorithm, stream] : streams) {
        // Cuts of 1 and 3 end inside the first magic of the framed formats, 11 is one byte short
        // of the 12-byte "bv41" header, and size - 1 loses only the last byte of the stream.
        for (std::size_t cut : {std::size_t{1}, std::size_t{3}, std::size_t{11}, stream.size() / 2,
                                stream.size() - 1}) {
            const Bytes part(stream.begin(), stream.begin() + static_cast<std::ptrdiff_t>(cut));
            const auto out = run(algorithm, plat::COMPRESSION_STREAM_DECODE, part);
            EXPECT_FALSE(out.output) << algorithm << " cut at " << cut;
            // A decoder may wait for more input or reject what it has; both count, as long as no
            // output is reported as complete.
            EXPECT_TRUE(out.stalled || out.last == plat::COMPRESSION_STATUS_ERROR)
                << algorithm << " cut at " << cut;
        }
        Bytes longer = stream;
        appendText(longer, "tail");
        const auto out = run(algorithm, plat::COMPRESSION_STREAM_DECODE, longer);
        EXPECT_TRUE(out.output) << algorithm;
        // The whole input was handed over in one piece, so the decoder must leave exactly the four
        // bytes of "tail" in src_size.
        EXPECT_EQ(out.unread, 4u) << algorithm;
    }
}

TEST(Compression, DamagedHeadersFailBeforeAllocating) {
    struct Case {
        const char* name;
        compression_algorithm algorithm;
        Bytes stream;
        // Separates a block refused because its size passes the output limit from one that fails
        // for another reason.
        bool limitExceeded;
    };
    std::vector<Case> cases;
    const std::uint32_t huge = 0xFFFFFFFF;
    {
        Bytes s;
        appendText(s, "bvx-");
        appendLE32(s, huge);
        appendText(s, "abc");
        cases.push_back({"stored size 2^32 - 1", plat::COMPRESSION_LZFSE, s, true});
    }
    {
        Bytes s;
        appendText(s, "bvxn");
        appendLE32(s, huge);
        appendLE32(s, 16);
        // 0x0E is the no-operation opcode. The payload has the 16 bytes its size field promises,
        // which leaves the raw size as the absurd value.
        s.resize(s.size() + 16, 0x0E);
        cases.push_back({"LZVN raw size 2^32 - 1", plat::COMPRESSION_LZFSE, s, false});
    }
    {
        Bytes s;
        appendText(s, "bvxn");
        appendLE32(s, 10);
        appendLE32(s, huge);
        // Only 64 payload bytes follow, far fewer than the header claims.
        s.resize(s.size() + 64, 0x0E);
        cases.push_back({"LZVN payload size 2^32 - 1", plat::COMPRESSION_LZFSE, s, false});
    }
    {
        // The v2 header's own size is the low 32 bits of the third packed field.
        Bytes s = readFile(fixtures / "gpl3.txt.lzfse");
        // The magic and the raw size take bytes 0 to 7 and the first two packed fields of eight
        // bytes take 8 to 23, so the third begins at 24.
        for (int i = 0; i < 4; ++i)
            s[24 + static_cast<std::size_t>(i)] = 0xFF;
        cases.push_back({"LZFSE header size 2^32 - 1", plat::COMPRESSION_LZFSE, s, false});
    }
    {
        Bytes s = readFile(fixtures / "gpl3.txt.lzfse");
        // Bytes 4 to 7 hold the raw size, directly after the magic.
        for (int i = 0; i < 4; ++i)
            s[4 + static_cast<std::size_t>(i)] = 0xFF;
        cases.push_back({"LZFSE raw size 2^32 - 1", plat::COMPRESSION_LZFSE, s, false});
    }
    {
        // C8 01 'a' 'b' 'c': three literals and four bytes from distance 1 ("abccccc"), then
        // 0B 09: no literal, match length 4 from distance 0x309, before the start of the output.
        Bytes s;
        appendText(s, "bvxn");
        appendLE32(s, 11);
        appendLE32(s, 15);
        // The sizes agree with the opcodes, 7 + 4 = 11 raw bytes and 5 + 2 + 8 = 15 payload bytes,
        // so the fault lies in the distance alone: 0x309 is 777 with only 7 bytes written.
        s.insert(s.end(), {0xC8, 0x01, 'a', 'b', 'c', 0x0B, 0x09, 0x06, 0, 0, 0, 0, 0, 0, 0});
        appendText(s, "bvx$");
        cases.push_back({"LZVN match before the start", plat::COMPRESSION_LZFSE, s, false});
    }
    {
        // The very first opcode matches: there is no output to reach back into.
        Bytes s;
        appendText(s, "bvxn");
        appendLE32(s, 4);
        appendLE32(s, 10);
        // 08 01 is a small distance opcode with no literal and a match of 1 + 3 = 4 at distance 1.
        // Even the shortest distance reaches too far while nothing has been written.
        s.insert(s.end(), {0x08, 0x01, 0x06, 0, 0, 0, 0, 0, 0, 0});
        appendText(s, "bvx$");
        cases.push_back({"LZVN match with no output yet", plat::COMPRESSION_LZFSE, s, false});
    }
    {
        Bytes s;
        appendText(s, "bvxq");
        appendLE32(s, 1);
        cases.push_back({"unknown block", plat::COMPRESSION_LZFSE, s, false});
    }
    {
        Bytes s;
        appendText(s, "bv41");
        appendLE32(s, huge);
        appendLE32(s, 8);
        s.resize(s.size() + 8, 0);
        cases.push_back({"LZ4 decoded size 2^32 - 1", plat::COMPRESSION_LZ4, s, false});
    }
    {
        Bytes s;
        appendText(s, "bv41");
        appendLE32(s, 100);
        appendLE32(s, huge);
        s.resize(s.size() + 8, 0);
        cases.push_back({"LZ4 encoded size 2^32 - 1", plat::COMPRESSION_LZ4, s, false});
    }
    {
        Bytes s;
        appendText(s, "bv4-");
        // A stored block has a single size field, where "bv41" has two.
        appendLE32(s, huge);
        appendText(s, "abc");
        cases.push_back({"LZ4 stored size 2^32 - 1", plat::COMPRESSION_LZ4, s, true});
    }
    {
        // An LZ4 sequence whose match offset reaches before the block and no dictionary.
        Bytes s;
        appendText(s, "bv41");
        appendLE32(s, 20);
        appendLE32(s, 5);
        // The token 1F means one literal and a match of 15 + 4 bytes, extended by the final 00 to
        // 19 in all. That makes the 20 bytes claimed, but the offset 10 00 is 16 and only 'a'
        // precedes the match.
        s.insert(s.end(), {0x1F, 'a', 0x10, 0x00, 0x00});
        appendText(s, "bv4$");
        cases.push_back({"LZ4 match before the start", plat::COMPRESSION_LZ4, s, false});
    }
    for (const auto& c : cases) {
        // The limit of 256 MiB is about a sixteenth of 2^32 - 1. Only the two stored blocks must
        // report it as exceeded; the compressed blocks with huge sizes have to fail without that
        // flag.
        const auto out = run(c.algorithm, plat::COMPRESSION_STREAM_DECODE, c.stream, 4096,
                             std::numeric_limits<std::size_t>::max(), 256ull * 1024 * 1024);
        EXPECT_FALSE(out.output) << c.name;
        EXPECT_EQ(out.limitExceeded, c.limitExceeded) << c.name;
    }
}

TEST(Compression, OutputBeyondTheLimitFails) {
    // A megabyte of zeros in each format, against a limit of 100,000 bytes.
    const Bytes zeros(1 << 20, 0);
    Bytes lzvnBomb;
    {
        // 'a', then 4,000 large matches of 271 bytes at distance 1 (F0 FF), claiming all of it.
        Bytes payload = {0xE1, 'a'};
        for (int i = 0; i < 4000; ++i)
            payload.insert(payload.end(), {0xF0, 0xFF});
        payload.insert(payload.end(), {0x06, 0, 0, 0, 0, 0, 0, 0});
        // The first match needs a distance: a small-distance opcode of length 3 at distance 1.
        payload.insert(payload.begin() + 2, {0x00, 0x01});
        appendText(lzvnBomb, "bvxn");
        // One literal, the match of three and 4,000 matches of 271 come to 1,084,004 bytes, out of
        // a payload of 8,012.
        appendLE32(lzvnBomb, 1 + 3 + 4000 * 271);
        appendLE32(lzvnBomb, static_cast<std::uint32_t>(payload.size()));
        lzvnBomb.insert(lzvnBomb.end(), payload.begin(), payload.end());
        appendText(lzvnBomb, "bvx$");
        // Decoding without a limit first proves the stream is well formed, so the failure below
        // can only come from the limit.
        ASSERT_EQ(decode(plat::COMPRESSION_LZFSE, lzvnBomb)->size(), 1 + 3 + 4000 * 271u);
    }
    const std::vector<std::pair<compression_algorithm, Bytes>> bombs = {
        {plat::COMPRESSION_ZLIB, deflateRaw(zeros)},
        {plat::COMPRESSION_LZMA, xzFile(zeros)},
        {plat::COMPRESSION_LZ4, lz4Frames(zeros, 65536, true)},
        {plat::COMPRESSION_LZFSE, lzvnBomb},
    };
    for (const auto& [algorithm, stream] : bombs) {
        const auto out = run(algorithm, plat::COMPRESSION_STREAM_DECODE, stream, 4096,
                             std::numeric_limits<std::size_t>::max(), 100000);
        EXPECT_FALSE(out.output) << algorithm;
        EXPECT_EQ(out.last, plat::COMPRESSION_STATUS_ERROR) << algorithm;
        EXPECT_TRUE(out.limitExceeded) << algorithm;
        // Exactly the limit passes.
        const auto size = decode(algorithm, stream)->size();
        // The limit is inclusive: a stream that decodes to 1,084,004 bytes must pass with a limit
        // of 1,084,004.
        EXPECT_TRUE(run(algorithm, plat::COMPRESSION_STREAM_DECODE, stream, 4096,
                        std::numeric_limits<std::size_t>::max(), size)
                        .output)
            << algorithm;
    }
}

TEST(Compression, XzStreamsAskingForTooMuchMemoryFail) {
    // A dictionary of 192 MiB needs more working memory than the decoder allows.
    const Bytes text = sampleText(1000);
    // The stream declares its dictionary size up front, so the decoder's memory need follows the
    // declared 192 MiB and not the 1,000 bytes of text. The 64 MiB case below must still pass,
    // which brackets the allowance from both sides.
    const auto out = run(plat::COMPRESSION_LZMA, plat::COMPRESSION_STREAM_DECODE,
                         xzFile(text, "--lzma2=preset=6,dict=192MiB"));
    EXPECT_FALSE(out.output);
    EXPECT_EQ(out.last, plat::COMPRESSION_STATUS_ERROR);
    EXPECT_TRUE(decode(plat::COMPRESSION_LZMA, xzFile(text, "--lzma2=preset=6,dict=64MiB")));
}

TEST(Compression, SeededBitFlipsNeverCrash) {
    const Bytes text = sampleText(30000);
    const std::vector<std::pair<compression_algorithm, Bytes>> streams = {
        {plat::COMPRESSION_ZLIB, deflateRaw(text)},
        {plat::COMPRESSION_LZMA, xzFile(text)},
        {plat::COMPRESSION_LZ4, lz4Frames(text, 8000, true)},
        {plat::COMPRESSION_LZFSE, readFile(fixtures / "gpl3.txt.lzfse")},
        {plat::COMPRESSION_LZFSE, readFile(fixtures / "gpl3-10000.txt.v1.lzfse")},
        {plat::COMPRESSION_LZFSE, readFile(fixtures / "gpl3-1000.txt.lzfse")},
        {plat::COMPRESSION_LZFSE, readFile(fixtures / "emoji-test-300k.txt.lzfse")},
    };
    // A fixed seed gives the same flips on every run, so a failure can be repeated.
    std::mt19937 random(45);
    for (const auto& [algorithm, stream] : streams) {
        int absent = 0;
        for (int round = 0; round < 300; ++round) {
            Bytes damaged = stream;
            const int flips = 1 + static_cast<int>(random() % 4);
            for (int i = 0; i < flips; ++i) {
                // Picks a bit across the whole stream: bit 19 is in byte 2 under the mask 1 << 3 =
                // 0x08. Two flips in one round can hit the same bit and cancel out.
                const std::size_t bit = random() % (damaged.size() * 8);
                damaged[bit / 8] ^= static_cast<std::uint8_t>(1u << (bit % 8));
            }
            // The limit of 4 MiB keeps a damaged size or match length from producing huge output
            // in any of the 300 rounds.
            const auto out = run(algorithm, plat::COMPRESSION_STREAM_DECODE, damaged, 4096,
                                 std::numeric_limits<std::size_t>::max(), 4 * 1024 * 1024);
            absent += !out.output;
        }
        // Formats without checksums may decode a flipped payload to other bytes; most flips
        // still break something.
        EXPECT_GT(absent, 0) << algorithm;
    }
    // Flips in a block's magic always break the stream.
    for (const auto& f : lzfseFixtures) {
        Bytes damaged = readFile(fixtures / f.stream);
        // Byte 1 is the 'v' of the magic, 0x76, which becomes 0x36, the digit 6, so "bvx2" turns
        // into "b6x2".
        damaged[1] ^= 0x40;
        EXPECT_FALSE(decode(plat::COMPRESSION_LZFSE, damaged)) << f.stream;
    }
}

// The casts produce values that no enumerator names, so init has to check both arguments at run
// time. Processing a null stream must give an error status too.
TEST(Compression, UnknownAlgorithmOrOperation) {
    plat::compression_stream stream;
    EXPECT_EQ(plat::compression_stream_init(&stream, plat::COMPRESSION_STREAM_DECODE,
                                            static_cast<compression_algorithm>(0x999)),
              plat::COMPRESSION_STATUS_ERROR);
    EXPECT_EQ(plat::compression_stream_init(&stream,
                                            static_cast<plat::compression_stream_operation>(7),
                                            plat::COMPRESSION_ZLIB),
              plat::COMPRESSION_STATUS_ERROR);
    EXPECT_EQ(plat::compression_stream_process(nullptr, 0), plat::COMPRESSION_STATUS_ERROR);
}
