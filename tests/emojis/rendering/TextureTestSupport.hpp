#pragma once
// Sources, folders and read-back helpers for the texture tests: a source of generated images
// that counts its calls, temporary XDG folders, and the bytes of every slice of a texture set.

#include "emojis/rendering/MetalManager.hpp"
#include "emojis/sources/AssetSource.hpp"
#include "platform/foundation/ProcessInfo.hpp"
#include "platform/foundation/ScratchFolder.hpp"
#include "platform/gpu/Metal.hpp"
#include "platform/graphics/CGImage.hpp"
#include "platform/log/Logger.hpp"
#include "tolvane/system/UserDefaultsTolvane.hpp"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace emojis::testing {

using plat::testing::ScopedEnvironment;
using plat::testing::ScratchFolder;

inline std::shared_ptr<plat::MTLDevice> device() {
    auto device = plat::MTLCreateSystemDefaultDevice();
    EXPECT_NE(device, nullptr) << "no OpenGL 4.5 core context through EGL";
    return device;
}

inline EmojiIdentifier eid(std::uint32_t value) {
    return EmojiIdentifier({value});
}

// n identifiers U+1F600, U+1F601, ...
inline std::vector<EmojiIdentifier> eids(std::size_t n, std::uint32_t first = 0x1F600) {
    std::vector<EmojiIdentifier> result;
    for (std::size_t i = 0; i < n; ++i)
        result.push_back(eid(first + static_cast<std::uint32_t>(i)));
    return result;
}

// An opaque image whose top half and bottom half are two colours.
inline plat::CGImageRef twoToneImage(std::size_t width, std::size_t height,
                                     std::array<std::uint8_t, 4> top,
                                     std::array<std::uint8_t, 4> bottom) {
    std::vector<std::uint8_t> bytes;
    bytes.reserve(width * height * 4);
    for (std::size_t y = 0; y < height; ++y)
        for (std::size_t x = 0; x < width; ++x)
            bytes.insert(bytes.end(), (y < height / 2 ? top : bottom).begin(),
                         (y < height / 2 ? top : bottom).end());
    return plat::CGImage::fromPremultipliedRGBA(width, height, std::move(bytes));
}

// A colour made from a number, so that every identifier gets its own.
inline std::array<std::uint8_t, 4> colourOf(std::uint32_t n) {
    return {static_cast<std::uint8_t>(n * 37), static_cast<std::uint8_t>(n * 91 + 7),
            static_cast<std::uint8_t>(n * 13 + 100), 255};
}

// Takes back a request to end the program that the test made.
struct TerminationRequestReset {
    ~TerminationRequestReset() { plat::ProcessInfo::setTerminationRequested(false); }
};

// Answers images for its identifiers (an identifier can be listed yet lack an image) and counts
// every hasImage call, from any thread: the texture manager asks it once per identifier it
// draws, before asking for the image; whenCalled sees the count after each call.
class CountingSource final : public AssetSource {
public:
    explicit CountingSource(std::vector<EmojiIdentifier> listed,
                            std::unordered_set<EmojiIdentifier> withoutImage = {})
        : eids_(std::move(listed))
        , withoutImage_(std::move(withoutImage))
        , calls_(std::make_shared<std::atomic<std::int64_t>>(0)) {
        set_.insert(eids_.begin(), eids_.end());
    }
    std::string info() const override { return "Counting"; }
    std::string code() const override { return "counting"; }
    bool isStoredAsIndividualFiles() const override { return false; }
    const std::vector<EmojiIdentifier>& eids() const override { return eids_; }
    const std::unordered_set<EmojiIdentifier>& eids_set() const override { return set_; }
    std::int64_t count() const override { return static_cast<std::int64_t>(eids_.size()); }
    const std::vector<std::string>& excessFilenames() const override { return excess_; }
    bool hasImage(const EmojiIdentifier& e) const override {
        const auto called = ++*calls_;
        if (*whenCalled_)
            (*whenCalled_)(called);
        return has(e);
    }
    plat::NSImageRef image(const EmojiIdentifier&) const override { return nullptr; }
    plat::CGImageRef cgImage(const EmojiIdentifier& e) const override {
        if (!has(e))
            return nullptr;
        const std::uint32_t n = e.uint32s().back();
        return twoToneImage(8, 8, colourOf(n), colourOf(n + 1));
    }
    plat::URL url(const EmojiIdentifier&) const override {
        throw AssetSourceError::assetsNotStoredAsIndividualFiles();
    }
    std::optional<plat::Data> pngData(const EmojiIdentifier&) const override {
        return std::nullopt;
    }
    // Shared by every copy.
    std::int64_t calls() const { return *calls_; }
    void whenCalled(std::function<void(std::int64_t calls)> f) { *whenCalled_ = std::move(f); }

private:
    bool has(const EmojiIdentifier& e) const {
        return set_.contains(e) && !withoutImage_.contains(e);
    }
    std::vector<EmojiIdentifier> eids_;
    std::unordered_set<EmojiIdentifier> set_;
    std::unordered_set<EmojiIdentifier> withoutImage_;
    std::vector<std::string> excess_;
    std::shared_ptr<std::atomic<std::int64_t>> calls_;
    std::shared_ptr<std::function<void(std::int64_t)>> whenCalled_ =
        std::make_shared<std::function<void(std::int64_t)>>();
};

// Every slice of every texture, in order.
inline std::vector<std::vector<std::uint8_t>>
slicesOf(const std::vector<std::shared_ptr<plat::MTLTexture>>& textures) {
    std::vector<std::vector<std::uint8_t>> slices;
    for (const auto& texture : textures) {
        const std::size_t w = texture->width(), h = texture->height();
        for (std::size_t s = 0; s < texture->arrayLength(); ++s) {
            std::vector<std::uint8_t> bytes(w * h * 4);
            texture->getBytes(bytes.data(), w * 4, w * h * 4, plat::makeRegion2D(0, 0, w, h), 0, s);
            slices.push_back(std::move(bytes));
        }
    }
    return slices;
}

inline bool allZero(const std::vector<std::uint8_t>& bytes) {
    for (auto b : bytes)
        if (b != 0)
            return false;
    return true;
}

// The same identifiers, missing ones and slices.
inline ::testing::AssertionResult sameBundle(const MtlEmojiBrandTextureBundle& a,
                                             const MtlEmojiBrandTextureBundle& b) {
    if (a.eids() != b.eids())
        return ::testing::AssertionFailure() << "other identifiers";
    if (a.eids_missing() != b.eids_missing())
        return ::testing::AssertionFailure() << "other missing identifiers";
    if (a.metalTextures().size() != b.metalTextures().size())
        return ::testing::AssertionFailure() << "another number of textures";
    if (slicesOf(a.metalTextures()) != slicesOf(b.metalTextures()))
        return ::testing::AssertionFailure() << "other slices";
    return ::testing::AssertionSuccess();
}

// Caches and preferences in a scratch folder; the crash flag starts cleared.
class TextureCacheFixture : public ::testing::Test {
protected:
    ScratchFolder scratch;
    ScopedEnvironment cacheHome{"XDG_CACHE_HOME", (scratch.path() / "cache").string()};
    ScopedEnvironment configHome{"XDG_CONFIG_HOME", (scratch.path() / "config").string()};
    // Death tests keep their capture files in the temporary folder: it must exist.
    bool tempMade = std::filesystem::create_directories(scratch.path() / "tmp");
    ScopedEnvironment temp{"TMPDIR", (scratch.path() / "tmp").string()};

    void SetUp() override {
        tz::TolvaneUserDefaults::setBool(std::nullopt, "CrashedOnCacheAccess");
    }

    std::filesystem::path cacheDir(const std::string& sub = "com.floxwyn.Test") const {
        return scratch.path() / "cache" / "floxwyn" / sub;
    }

    static MetalManager::EmojisConfiguration configuration(std::vector<EmojiIdentifier> list,
                                                           std::int64_t version = 82,
                                                           std::string font = "NOAPPLE") {
        return {version, std::move(font), std::move(list)};
    }

    std::unique_ptr<MetalManager> manager(MetalManager::EmojisConfiguration config,
                                          std::unordered_map<Brand, AnyAssetSource> sources,
                                          bool useDiskCache = true,
                                          const std::string& sub = "com.floxwyn.Test") const {
        return std::make_unique<MetalManager>(device(), nullptr, std::move(config),
                                              std::move(sources), useDiskCache, sub);
    }

    // The messages of the manager's own log lines, private values shown.
    static std::vector<std::string> managerLines(const plat::LogCapture& capture) {
        std::vector<std::string> lines;
        for (const auto& entry : capture.entries())
            if (entry.category == "MetalManager")
                lines.push_back(entry.revealedMessage);
        return lines;
    }

public:
    // The names directly in the folder, sorted.
    static std::vector<std::string> namesIn(const std::filesystem::path& folder) {
        std::vector<std::string> names;
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(folder, error))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
};

} // namespace emojis::testing
