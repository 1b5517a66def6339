// The texture manager over the laid-out Twemoji folder and the database's 3,360 fully-qualified
// identifiers, as the saver asks for a brand:
// - coldBuild: decoding, scaling and uploading every image with the cache off, on one worker
//   and on all cores; decodeOnly is the same decoding without drawing or uploading, the part of
//   the work that can spread over the cores.
// - warmStart: a new manager reading the bundle from the disk cache (page cache hot, uploads
//   waited for); rawRead reads the same slice files in blocks of 64 slices, into one reused
//   block or into new memory it holds; mapAndHash maps them and takes their digests on two
//   threads, without the uploads; uploadFromMemory makes the textures and uploads
//   bytes already in memory, or only makes them (llvmpipe zero-fills their storage).
// - arithmeticOnly: work of no memory on one and all cores, the cores the machine gives now.
// - decodeAndDrawLarge: one 8000 x 8000 picture (PNG, JPEG) decoded and drawn into a slice, its
//   peak beside what the decoding budget counts for it (plat::imageDecodingBytes).
// - coldBuildLargePictures: a cold build of a copy of the folder with ten such PNGs, its peak
//   beside that of the shipped folder's cold build, measured in the same entry.
// Every run reports resident memory as ratios to the texture bytes: after the build (textures
// held) and at the peak of the build, for the whole process and for what the build added; the
// raw reads and the mapped hashing report what they added at their peak too. The peak is VmHWM
// of /proc/self/status, started anew from the present resident size before each iteration
// (writing "5" to /proc/self/clear_refs); it counts the mapped files' pages once read.
// At the end the warm start is printed as ratios to the other figures of the same run, its
// added peak as ratios to those of the cold builds and of reading into new memory.
// Caches and preferences live in a temporary folder removed at the end.
#include "emojis/database/BuiltInEmojiDatabase.hpp"
#include "emojis/rendering/MetalHelper.hpp"
#include "emojis/rendering/MetalManager.hpp"
#include "emojis/sources/AssetSourzeDir.hpp"
#include "platform/dispatch/DispatchGroup.hpp"
#include "platform/dispatch/DispatchQueue.hpp"
#include "platform/foundation/FileHandle.hpp"
#include "platform/foundation/MappedFile.hpp"
#include "platform/foundation/XXH3.hpp"
#include "platform/gpu/Metal.hpp"
#include "platform/graphics/CGContext.hpp"
#include "platform/graphics/ImageIO.hpp"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>

namespace {

namespace fs = std::filesystem;

const emojis::Brand twemojiBrand("Twemoji");
constexpr const char* subfolder = "com.floxwyn.Bench";
// Slices read at a time by rawRead and uploaded at a time by uploadFromMemory.
constexpr std::size_t blockSlices = 64;

// The folders, made before the first manager reads the environment.
struct Folders {
    fs::path root;
    Folders() {
        std::string pattern = (fs::temp_directory_path() / "floxwyn-bench-XXXXXX").string();
        root = ::mkdtemp(pattern.data());
        ::setenv("XDG_CACHE_HOME", (root / "cache").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
    }
    ~Folders() {
        std::error_code error;
        fs::remove_all(root, error);
    }
    fs::path cache() const { return root / "cache" / "floxwyn" / subfolder; }
};
const Folders& folders() {
    static const Folders made;
    return made;
}

const std::vector<emojis::EmojiIdentifier>& configured() {
    static const auto list = [] {
        std::vector<emojis::EmojiIdentifier> eids;
        for (const auto& info : emojis::builtInEmojiInfos())
            if (info.status() == emojis::EmojiInfo3::Status::fullyQualified)
                eids.push_back(info.emoji().eid());
        return eids;
    }();
    return list;
}

const emojis::AnyAssetSource& twemoji() {
    static const emojis::AnyAssetSource source(emojis::AssetSourze::Dir(
        plat::URL::fileURLWithPath(std::string(FLOXWYN_EMOJI_ASSETS) + "/Twemoji/160", true)));
    return source;
}

std::shared_ptr<plat::MTLDevice> device() {
    static const auto made = plat::MTLCreateSystemDefaultDevice();
    return made;
}

std::unique_ptr<emojis::MetalManager> makeManager(bool useDiskCache) {
    folders();
    return std::make_unique<emojis::MetalManager>(
        device(), nullptr, emojis::MetalManager::EmojisConfiguration{82, "NOAPPLE", configured()},
        std::unordered_map<emojis::Brand, emojis::AnyAssetSource>{{twemojiBrand, twemoji()}},
        useDiskCache, subfolder);
}

double textureBytes() {
    return static_cast<double>(configured().size()) * 160 * 160 * 4;
}

std::int64_t statusKilobytes(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.starts_with(field))
            return std::atoll(line.c_str() + std::strlen(field));
    return 0;
}
double residentBytes() {
    return static_cast<double>(statusKilobytes("VmRSS:")) * 1024;
}
double peakBytes() {
    return static_cast<double>(statusKilobytes("VmHWM:")) * 1024;
}
// Starts the peak anew from the present resident size.
void resetPeak() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

// Freed textures go on the GPU thread; wait for it.
void settle() {
    auto buffer = device()->makeCommandQueue()->makeCommandBuffer();
    buffer->commit();
    buffer->waitUntilCompleted();
}

// One request for the brand per iteration, the memory counters from the last.
void requestBrand(benchmark::State& state, bool useDiskCache) {
    double before = 0, after = 0, peak = 0;
    for (auto _ : state) {
        state.PauseTiming();
        settle();
        resetPeak();
        before = residentBytes();
        state.ResumeTiming();
        {
            auto manager = makeManager(useDiskCache);
            const auto bundle = manager->textureBundle(twemojiBrand);
            benchmark::DoNotOptimize(bundle->totalEmojisCount());
            state.PauseTiming();
            after = residentBytes();
            peak = peakBytes();
            if (bundle->eids_notMissing().size() != configured().size())
                state.SkipWithError("images are missing");
        }
        settle();
        state.ResumeTiming();
    }
    const double bytes = textureBytes();
    state.counters["rss_after"] = after / bytes;
    state.counters["rss_peak"] = peak / bytes;
    state.counters["added_after"] = (after - before) / bytes;
    state.counters["added_peak"] = (peak - before) / bytes;
    state.counters["before_MB"] = before / 1e6;
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(configured().size()));
}

void coldBuild(benchmark::State& state) {
    plat::DispatchQueue::setConcurrentPerformWidth(static_cast<std::size_t>(state.range(0)));
    requestBrand(state, false);
    plat::DispatchQueue::setConcurrentPerformWidth(0);
}

void decodeOnly(benchmark::State& state) {
    plat::DispatchQueue::setConcurrentPerformWidth(static_cast<std::size_t>(state.range(0)));
    const auto& eids = configured();
    for (auto _ : state)
        plat::DispatchQueue::concurrentPerform(eids.size(), [&](std::size_t i) {
            benchmark::DoNotOptimize(twemoji().cgImage(eids[i]));
        });
    plat::DispatchQueue::setConcurrentPerformWidth(0);
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(eids.size()));
}

// Writes the cache once, with the cache on.
void ensureCache() {
    static const bool written = [] {
        makeManager(true)->textureBundle(twemojiBrand);
        settle();
        return true;
    }();
    benchmark::DoNotOptimize(written);
}

void warmStart(benchmark::State& state) {
    ensureCache();
    requestBrand(state, true);
}

plat::URL sliceFile(int k) {
    return plat::URL::fileURLWithPath(
        (folders().cache() / ("sTwemoji_texture" + std::to_string(k) + ".bin")).string(), false);
}

// Reads the slice files in blocks: with range 0 into one reused block (reading alone), with 1
// into new memory held until both files are read, as textures hold their bytes.
void rawRead(benchmark::State& state) {
    ensureCache();
    const std::size_t block = blockSlices * 160 * 160 * 4;
    const bool hold = state.range(0) != 0;
    std::size_t total = 0;
    double before = 0, peak = 0;
    for (auto _ : state) {
        state.PauseTiming();
        resetPeak();
        before = residentBytes();
        state.ResumeTiming();
        total = 0;
        std::vector<plat::Data> held;
        for (int k = 0; k < 2; ++k) {
            auto file = plat::FileHandle::forReadingFrom(sliceFile(k));
            for (;;) {
                plat::Data data = file->read(block);
                if (data.empty())
                    break;
                total += data.size();
                benchmark::DoNotOptimize(data.data());
                if (hold)
                    held.push_back(std::move(data));
            }
        }
        state.PauseTiming();
        peak = peakBytes();
        held.clear();
        state.ResumeTiming();
    }
    if (static_cast<double>(total) != textureBytes())
        state.SkipWithError("the slice files are not the texture bytes");
    state.counters["added_peak"] = (peak - before) / textureBytes();
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(total));
}

// What the cache read does with the files: maps both and hashes them, one thread each.
void mapAndHash(benchmark::State& state) {
    ensureCache();
    std::size_t total = 0;
    double before = 0, peak = 0;
    for (auto _ : state) {
        state.PauseTiming();
        resetPeak();
        before = residentBytes();
        state.ResumeTiming();
        std::uint64_t digests[2] = {};
        total = 0;
        const auto group = std::make_shared<plat::DispatchGroup>();
        for (int k = 0; k < 2; ++k) {
            const auto file = plat::MappedFile::map(sliceFile(k));
            total += file->size();
            plat::DispatchQueue::global()->async(
                group, [file, &digests, k] { digests[k] = plat::xxh3(file->bytes()); });
        }
        group->wait();
        benchmark::DoNotOptimize(digests);
        state.PauseTiming();
        peak = peakBytes();
        state.ResumeTiming();
    }
    if (static_cast<double>(total) != textureBytes())
        state.SkipWithError("the slice files are not the texture bytes");
    state.counters["added_peak"] = (peak - before) / textureBytes();
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(total));
}

// About as long per item as a decode, touching no shared state: how many cores the machine
// gives at the moment (a loaded machine caps every figure alike).
void arithmeticOnly(benchmark::State& state) {
    plat::DispatchQueue::setConcurrentPerformWidth(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state)
        plat::DispatchQueue::concurrentPerform(configured().size(), [](std::size_t i) {
            std::uint64_t h = 0xcbf29ce484222325ULL ^ i;
            for (int k = 0; k < 400000; ++k)
                h = (h ^ static_cast<std::uint64_t>(k)) * 0x100000001b3ULL;
            benchmark::DoNotOptimize(h);
        });
    plat::DispatchQueue::setConcurrentPerformWidth(0);
}

// The GPU side alone: making the two textures and uploading the same bytes from memory in the
// same blocks.
void uploadFromMemory(benchmark::State& state) {
    const auto lengths =
        emojis::MetalHelper::chunkLengths(static_cast<std::int64_t>(configured().size()));
    const std::size_t sliceBytes = 160 * 160 * 4;
    const std::size_t block = blockSlices;
    const std::vector<std::uint8_t> bytes(block * sliceBytes, 77);
    const bool upload = state.range(0) != 0;
    for (auto _ : state) {
        std::vector<std::shared_ptr<plat::MTLTexture>> textures;
        for (const auto length : lengths) {
            plat::MTLTextureDescriptor descriptor;
            descriptor.textureType = plat::MTLTextureType::type2DArray;
            descriptor.width = descriptor.height = 160;
            descriptor.arrayLength = static_cast<std::size_t>(length);
            textures.push_back(device()->makeTexture(descriptor));
            for (std::size_t first = 0; upload && first < descriptor.arrayLength; first += block) {
                const std::size_t n = std::min(block, descriptor.arrayLength - first);
                textures.back()->replaceSlices(plat::makeRegion2D(0, 0, 160, 160), 0, first, n,
                                               plat::Data(std::vector<std::uint8_t>(
                                                   bytes.begin(), bytes.begin() + n * sliceBytes)),
                                               640, sliceBytes);
            }
        }
        settle();
        state.PauseTiming();
        textures.clear();
        settle();
        state.ResumeTiming();
    }
}

constexpr std::size_t largeSide = 8000;

// A picture of largeSide pixels a side, magenta above and cyan below, written once.
const fs::path& largePicture(std::string_view type) {
    static std::map<std::string, fs::path, std::less<>> written;
    if (const auto found = written.find(type); found != written.end())
        return found->second;
    std::vector<std::uint8_t> pixels(largeSide * largeSide * 4, 255);
    for (std::size_t i = 0; i < largeSide * largeSide; ++i)
        pixels[i * 4 + (i < largeSide * largeSide / 2 ? 1 : 0)] = 0;
    const auto path =
        folders().root / (std::string("large.") + (type == plat::kUTTypePNG ? "png" : "jpg"));
    auto destination = plat::CGImageDestination::createWithURL(
        plat::URL::fileURLWithPath(path.string(), false), type, 1);
    destination->addImage(
        plat::CGImage::fromPremultipliedRGBA(largeSide, largeSide, std::move(pixels)));
    if (!destination->finalize())
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
    return written.emplace(std::string(type), path).first->second;
}

// Range 0 a PNG, 1 a JPEG: read, decoded and drawn into a 160 x 160 bitmap as a build does.
void decodeAndDrawLarge(benchmark::State& state) {
    const auto url = plat::URL::fileURLWithPath(
        largePicture(state.range(0) == 0 ? plat::kUTTypePNG : plat::kUTTypeJPEG).string(), false);
    const auto context = plat::CGContext::bitmap(160, 160, 8, 640, plat::CGColorSpace::deviceRGB(),
                                                 plat::kCGImageAlphaPremultipliedLast);
    double before = 0, peak = 0;
    for (auto _ : state) {
        state.PauseTiming();
        resetPeak();
        before = residentBytes();
        state.ResumeTiming();
        {
            const auto source = plat::CGImageSource::createWithURL(url);
            const auto image = source ? source->createImageAtIndex(0) : nullptr;
            if (!image) {
                state.SkipWithError("no image");
                break;
            }
            context->draw(*image, plat::CGRect(0, 0, 160, 160));
        }
        state.PauseTiming();
        peak = peakBytes();
        state.ResumeTiming();
    }
    const double estimate = static_cast<double>(plat::imageDecodingBytes(url));
    const double pixels = static_cast<double>(largeSide * largeSide * 4);
    state.counters["added_peak_MiB"] = (peak - before) / (1 << 20);
    state.counters["estimate_MiB"] = estimate / (1 << 20);
    state.counters["peak_per_estimate"] = (peak - before) / estimate;
    state.counters["peak_per_pixels"] = (peak - before) / pixels;
}

// The Twemoji folder as links, its first ten pictures in the build's order replaced by links to
// the large PNG: drawn at once, one on each worker, they would hold ten decoded pictures.
const emojis::AnyAssetSource& twemojiWithLargePictures() {
    static const emojis::AnyAssetSource source = [] {
        const fs::path shipped = std::string(FLOXWYN_EMOJI_ASSETS) + "/Twemoji/160";
        const fs::path copy = folders().root / "large" / "Twemoji" / "160";
        fs::create_directories(copy);
        for (const auto& entry : fs::directory_iterator(shipped))
            fs::create_symlink(entry.path(), copy / entry.path().filename());
        std::size_t replaced = 0;
        for (const auto& eid : configured()) {
            const fs::path file = copy / fs::path(twemoji().url(eid).path()).filename();
            if (replaced == 10 || !fs::is_symlink(file))
                continue;
            fs::remove(file);
            fs::create_symlink(largePicture(plat::kUTTypePNG), file);
            ++replaced;
        }
        return emojis::AnyAssetSource(
            emojis::AssetSourze::Dir(plat::URL::fileURLWithPath(copy.string(), true)));
    }();
    return source;
}

// What a cold build adds at its peak, in bytes, with the cache off.
double coldBuildAddedPeak(const emojis::AnyAssetSource& source) {
    settle();
    resetPeak();
    const double before = residentBytes();
    {
        emojis::MetalManager manager(
            device(), nullptr,
            emojis::MetalManager::EmojisConfiguration{82, "NOAPPLE", configured()},
            std::unordered_map<emojis::Brand, emojis::AnyAssetSource>{{twemojiBrand, source}},
            false, subfolder);
        benchmark::DoNotOptimize(manager.textureBundle(twemojiBrand)->totalEmojisCount());
    }
    const double peak = peakBytes();
    settle();
    return peak - before;
}

void coldBuildLargePictures(benchmark::State& state) {
    const auto& source = twemojiWithLargePictures();
    double shipped = 0, large = 0;
    for (auto _ : state) {
        state.PauseTiming();
        shipped = coldBuildAddedPeak(twemoji());
        state.ResumeTiming();
        large = coldBuildAddedPeak(source);
    }
    state.counters["added_peak_MiB"] = large / (1 << 20);
    state.counters["shipped_added_peak_MiB"] = shipped / (1 << 20);
    state.counters["excess_MiB"] = (large - shipped) / (1 << 20);
}

void widths(benchmark::internal::Benchmark* b) {
    b->Arg(1)->Arg(static_cast<std::int64_t>(std::max(1u, std::thread::hardware_concurrency())));
}

BENCHMARK(decodeOnly)->Apply(widths)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(coldBuild)->Apply(widths)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(uploadFromMemory)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(10);
BENCHMARK(arithmeticOnly)
    ->Apply(widths)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(2);
BENCHMARK(rawRead)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK(mapAndHash)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK(warmStart)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK(decodeAndDrawLarge)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);
BENCHMARK(coldBuildLargePictures)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// Keeps every run's time per iteration, by name with its argument, for the ratios, and the
// resident memory it added at its peak.
class RatioReporter final : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& run : runs)
            if (run.run_type == Run::RT_Iteration) {
                const std::string name = run.run_name.function_name +
                                         (run.run_name.args.empty() ? "" : "/" + run.run_name.args);
                times[name] = run.GetAdjustedRealTime();
                if (const auto peak = run.counters.find("added_peak"); peak != run.counters.end())
                    addedPeaks[name] = peak->second.value;
            }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
    std::map<std::string, double> addedPeaks;
};

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto& t = reporter.times;
    const auto warm = t.find("warmStart");
    if (warm != t.end())
        for (const char* reference :
             {"rawRead/0", "rawRead/1", "mapAndHash", "uploadFromMemory/0", "uploadFromMemory/1"})
            if (const auto r = t.find(reference); r != t.end() && r->second > 0)
                std::printf("warmStart %8.2fx %s\n", warm->second / r->second, reference);
    const auto& p = reporter.addedPeaks;
    if (const auto warmPeak = p.find("warmStart"); warmPeak != p.end())
        for (const auto& [name, peak] : p)
            if (name != "warmStart" && peak > 0)
                std::printf("warmStart added peak %6.2fx %s (%.2fx against %.2fx the texture "
                            "bytes)\n",
                            warmPeak->second / peak, name.c_str(), warmPeak->second, peak);
    benchmark::Shutdown();
    return 0;
}
