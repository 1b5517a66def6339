// The binary form of property lists against the XML form of the same value: reading and writing
// an array of n integers and a dictionary of n keys, n from 25,000 to 200,000. Each iteration
// times the binary form and then the XML form; the counter "to_xml" is the binary time as a
// ratio to the XML time of the same iterations, "xml_ms" the XML time of one.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/foundation/PropertyList.hpp"

namespace {

using plat::Data;
using plat::PropertyListFormat;
using plat::PropertyListSerialization;
using Value = plat::PropertyListValue;

Value arrayOf(std::int64_t count) {
    Value::Array items;
    items.reserve(static_cast<std::size_t>(count));
    for (std::int64_t i = 0; i < count; ++i)
        items.emplace_back(i);
    return Value(std::move(items));
}

Value dictionaryOf(std::int64_t count) {
    Value::Dictionary entries;
    for (std::int64_t i = 0; i < count; ++i) {
        char key[32];
        std::snprintf(key, sizeof key, "key%07lld", static_cast<long long>(i));
        entries.try_emplace(key, i);
    }
    return Value(std::move(entries));
}

// Times `binary` and then `xml` once per iteration; the iteration's time is the binary one.
template <class Binary, class Xml>
void beside(benchmark::State& state, Binary&& binary, Xml&& xml) {
    using Clock = std::chrono::steady_clock;
    double binarySeconds = 0;
    double xmlSeconds = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        binary();
        const auto middle = Clock::now();
        xml();
        const auto end = Clock::now();
        const double seconds = std::chrono::duration<double>(middle - start).count();
        binarySeconds += seconds;
        xmlSeconds += std::chrono::duration<double>(end - middle).count();
        state.SetIterationTime(seconds);
    }
    const auto iterations = static_cast<double>(state.iterations());
    state.counters["xml_ms"] = xmlSeconds / iterations * 1e3;
    state.counters["to_xml"] = xmlSeconds > 0 ? binarySeconds / xmlSeconds : 0.0;
}

void read(benchmark::State& state, const Value& value) {
    const Data binary = PropertyListSerialization::data(value, PropertyListFormat::binary);
    const Data xml = PropertyListSerialization::data(value, PropertyListFormat::xml);
    beside(
        state, [&] { benchmark::DoNotOptimize(PropertyListSerialization::propertyList(binary)); },
        [&] { benchmark::DoNotOptimize(PropertyListSerialization::propertyList(xml)); });
    state.counters["binary_bytes"] = static_cast<double>(binary.size());
}

void write(benchmark::State& state, const Value& value) {
    beside(
        state,
        [&] {
            benchmark::DoNotOptimize(
                PropertyListSerialization::data(value, PropertyListFormat::binary));
        },
        [&] {
            benchmark::DoNotOptimize(
                PropertyListSerialization::data(value, PropertyListFormat::xml));
        });
}

void readArray(benchmark::State& state) {
    read(state, arrayOf(state.range(0)));
}
void writeArray(benchmark::State& state) {
    write(state, arrayOf(state.range(0)));
}
void readDictionary(benchmark::State& state) {
    read(state, dictionaryOf(state.range(0)));
}
void writeDictionary(benchmark::State& state) {
    write(state, dictionaryOf(state.range(0)));
}

void sizes(benchmark::internal::Benchmark* b) {
    for (const std::int64_t n : {25'000, 50'000, 100'000, 200'000})
        b->Arg(n);
    b->UseManualTime()->Unit(benchmark::kMillisecond);
}

BENCHMARK(readArray)->Apply(sizes);
BENCHMARK(writeArray)->Apply(sizes);
BENCHMARK(readDictionary)->Apply(sizes);
BENCHMARK(writeDictionary)->Apply(sizes);

} // namespace

BENCHMARK_MAIN();
