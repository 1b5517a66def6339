// The dynamic Json value against nlohmann-json on the same bytes: parsing a generated 20 MB
// document, a path lookup into a 100,000- and a 1,000-element array, and writing the parsed
// document. Compare each figure with its reference from the same run.
#include "tolvane/coding/JsonWriter.hpp"
#include "tolvane/coding/TolvaneJson.hpp"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <string>

namespace {

// {"items": [{record}, ...], "count": n}; a record is about 200 bytes of mixed kinds.
std::string document(std::size_t items) {
    std::string out = "{\"items\": [";
    for (std::size_t i = 0; i < items; ++i) {
        if (i > 0)
            out += ",\n";
        const std::string n = std::to_string(i);
        out += "{\"id\": " + n + ", \"name\": \"item " + n +
               " \\\"quoted\\\" caf\\u00e9 \xF0\x9F\x98\x80\", \"score\": " + n +
               ".25, \"ratio\": 0.1, \"active\": " + (i % 2 ? "true" : "false") +
               ", \"tags\": [\"red\", \"green\", \"blue\"], \"pos\": {\"x\": -" + n +
               ", \"y\": 1e-05, \"z\": null}, \"note\": \"line one\\nline two\"}";
    }
    return out + "], \"count\": " + std::to_string(items) + "}";
}

const std::string& twentyMegabytes() {
    static const std::string text = [] {
        std::size_t items = 1000;
        while (document(items).size() < 20'000'000)
            items += items / 2;
        std::string doc = document(items);
        return doc;
    }();
    return text;
}

void tolvaneParse(benchmark::State& state) {
    const std::string& text = twentyMegabytes();
    for (auto _ : state) {
        tz::Json json = tz::Json::fromParseString(text);
        benchmark::DoNotOptimize(json.count());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(tolvaneParse)->Unit(benchmark::kMillisecond);

void nlohmannParse(benchmark::State& state) {
    const std::string& text = twentyMegabytes();
    for (auto _ : state) {
        nlohmann::json json = nlohmann::json::parse(text);
        benchmark::DoNotOptimize(json.size());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(nlohmannParse)->Unit(benchmark::kMillisecond);

// The same lookup, three steps deep, into arrays of different lengths: its cost must not grow
// with the array (no subtree is copied).
void pathLookup(benchmark::State& state) {
    const tz::Json json =
        tz::Json::fromParseString(document(static_cast<std::size_t>(state.range(0))));
    for (auto _ : state) {
        tz::Json name = json[{"items", 500, "name"}];
        benchmark::DoNotOptimize(name.type());
    }
}
BENCHMARK(pathLookup)->Arg(1000)->Arg(100'000);

// Lookups scattered over the array: beside the above, this adds the memory latency of a large
// document.
void pathLookupScattered(benchmark::State& state) {
    const auto items = static_cast<std::size_t>(state.range(0));
    const tz::Json json = tz::Json::fromParseString(document(items));
    std::int64_t position = 0;
    for (auto _ : state) {
        tz::Json name = json[{"items", position, "name"}];
        benchmark::DoNotOptimize(name.type());
        position = (position + 7919) % static_cast<std::int64_t>(items);
    }
}
BENCHMARK(pathLookupScattered)->Arg(1000)->Arg(100'000);

void tolvaneWriterCompact(benchmark::State& state) {
    const plat::AnyObject root = tz::Json::fromParseString(twentyMegabytes()).managedJsonObject();
    for (auto _ : state) {
        std::string text = tz::JsonWriter(std::nullopt, true).string(root);
        benchmark::DoNotOptimize(text.size());
    }
}
BENCHMARK(tolvaneWriterCompact)->Unit(benchmark::kMillisecond);

void nlohmannDumpCompact(benchmark::State& state) {
    const nlohmann::json json = nlohmann::json::parse(twentyMegabytes());
    for (auto _ : state) {
        std::string text = json.dump();
        benchmark::DoNotOptimize(text.size());
    }
}
BENCHMARK(nlohmannDumpCompact)->Unit(benchmark::kMillisecond);

void tolvaneWriterTabs(benchmark::State& state) {
    const plat::AnyObject root = tz::Json::fromParseString(twentyMegabytes()).managedJsonObject();
    for (auto _ : state) {
        std::string text = tz::JsonWriter::stringFrom(root);
        benchmark::DoNotOptimize(text.size());
    }
}
BENCHMARK(tolvaneWriterTabs)->Unit(benchmark::kMillisecond);

void nlohmannDumpTabs(benchmark::State& state) {
    const nlohmann::json json = nlohmann::json::parse(twentyMegabytes());
    for (auto _ : state) {
        std::string text = json.dump(1, '\t');
        benchmark::DoNotOptimize(text.size());
    }
}
BENCHMARK(nlohmannDumpTabs)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
