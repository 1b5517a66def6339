// Decoding through the library's 4,096-byte stream loop, beside references in the same run:
// - a 64 MB raw DEFLATE stream: the loop against one inflate call over the whole buffer;
// - the largest LZFSE fixture (300,000 bytes of emoji-test.txt from the reference encoder):
//   our decoder against zlib inflating the same text, through the same loop and in one call.
#include "tolvane/coding/DataTolvaneCompression.hpp"

#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <zlib.h>

namespace {

using plat::Data;

Data deflateRaw(const Data& input) {
    z_stream z{};
    deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    std::vector<std::uint8_t> out(deflateBound(&z, static_cast<uLong>(input.size())));
    z.next_in = const_cast<Bytef*>(input.data());
    z.avail_in = static_cast<uInt>(input.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return Data(std::move(out));
}

// One inflate call into a buffer of the known size.
std::size_t inflateOnce(const Data& packed, std::vector<std::uint8_t>& out) {
    z_stream z{};
    inflateInit2(&z, -15);
    z.next_in = const_cast<Bytef*>(packed.data());
    z.avail_in = static_cast<uInt>(packed.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    inflate(&z, Z_FINISH);
    const std::size_t made = z.total_out;
    inflateEnd(&z);
    return made;
}

Data readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Data(std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {}));
}

// 64 MB of log-like lines: compresses about 5:1, as text does.
const Data& bigText() {
    static const Data text = [] {
        std::string s;
        s.reserve(64u << 20);
        for (unsigned i = 0; s.size() < (64u << 20); ++i)
            s += "2024-06-04 12:" + std::to_string(i % 60) + " event " + std::to_string(i * 7919u) +
                 " category " + std::to_string(i % 13) + " payload ok\n";
        s.resize(64u << 20);
        return Data::fromString(s);
    }();
    return text;
}

const Data& bigStream() {
    static const Data packed = deflateRaw(bigText());
    return packed;
}

const std::string fixtures = FLOXWYN_LZFSE_FIXTURES;

const Data& fixtureText() {
    static const Data text = readFile(fixtures + "/emoji-test-300k.txt");
    return text;
}

// The reference: one call into a new buffer of the known size, as a call that hands the bytes
// back must make; and, faster still, into one buffer kept across calls.
void zlib64MB_oneInflate(benchmark::State& state) {
    for (auto _ : state) {
        std::vector<std::uint8_t> out(bigText().size());
        benchmark::DoNotOptimize(inflateOnce(bigStream(), out));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bigText().size()));
}
BENCHMARK(zlib64MB_oneInflate)->Unit(benchmark::kMillisecond);

void zlib64MB_oneInflateReusedBuffer(benchmark::State& state) {
    std::vector<std::uint8_t> out(bigText().size());
    for (auto _ : state)
        benchmark::DoNotOptimize(inflateOnce(bigStream(), out));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bigText().size()));
}
BENCHMARK(zlib64MB_oneInflateReusedBuffer)->Unit(benchmark::kMillisecond);

// A quarter of the text through the same loop: the time grows with the size, not faster.
void zlib16MB_streamLoop(benchmark::State& state) {
    static const Data quarter = bigText().subdata(0, bigText().size() / 4);
    static const Data packed = deflateRaw(quarter);
    for (auto _ : state) {
        auto out = tz::uncompressed(packed, tz::Compression::zlib);
        if (!out || out->size() != quarter.size())
            state.SkipWithError("zlib stream did not decode");
        benchmark::DoNotOptimize(out);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * quarter.size()));
}
BENCHMARK(zlib16MB_streamLoop)->Unit(benchmark::kMillisecond);

void zlib64MB_streamLoop(benchmark::State& state) {
    for (auto _ : state) {
        auto out = tz::uncompressed(bigStream(), tz::Compression::zlib);
        if (!out || out->size() != bigText().size())
            state.SkipWithError("zlib stream did not decode");
        benchmark::DoNotOptimize(out);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bigText().size()));
}
BENCHMARK(zlib64MB_streamLoop)->Unit(benchmark::kMillisecond);

void fixture_lzfseStreamLoop(benchmark::State& state) {
    const Data packed = readFile(fixtures + "/emoji-test-300k.txt.lzfse");
    for (auto _ : state) {
        auto out = tz::uncompressed(packed, tz::Compression::lzfse);
        if (!out || *out != fixtureText())
            state.SkipWithError("LZFSE fixture did not decode");
        benchmark::DoNotOptimize(out);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * fixtureText().size()));
}
BENCHMARK(fixture_lzfseStreamLoop)->Unit(benchmark::kMicrosecond);

void fixture_zlibStreamLoop(benchmark::State& state) {
    const Data packed = deflateRaw(fixtureText());
    for (auto _ : state) {
        auto out = tz::uncompressed(packed, tz::Compression::zlib);
        if (!out || *out != fixtureText())
            state.SkipWithError("zlib stream did not decode");
        benchmark::DoNotOptimize(out);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * fixtureText().size()));
}
BENCHMARK(fixture_zlibStreamLoop)->Unit(benchmark::kMicrosecond);

void fixture_zlibOneInflate(benchmark::State& state) {
    const Data packed = deflateRaw(fixtureText());
    for (auto _ : state) {
        std::vector<std::uint8_t> out(fixtureText().size());
        benchmark::DoNotOptimize(inflateOnce(packed, out));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * fixtureText().size()));
}
BENCHMARK(fixture_zlibOneInflate)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
