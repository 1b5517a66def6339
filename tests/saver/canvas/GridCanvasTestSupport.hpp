#pragma once
// What the tile-canvas tests share: a texture manager over the bundle's real Twemoji artwork
// and a brand "Marked" of two synthetic pictures for exact pixels, an offscreen window, and
// helpers that run frames and read the picture back.
//
// The configured identifiers (their emoji numbers are their positions): ten Twemoji emoji, the
// keycap "#" (U+0023 U+20E3), the keycap "A" (no Twemoji picture: the keycap brand has it),
// the marked picture U+E000 and the green one U+E001 (only "Marked" has them).

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "emojis/database/BuiltInEmojiDatabase.hpp"
#include "emojis/rendering/MetalManager.hpp"
#include "emojis/sources/AssetSourzeDir.hpp"
#include "platform/appkit/NSWindow.hpp"
#include "platform/appkit/WindowPresenter.hpp"
#include "platform/dispatch/RunLoop.hpp"
#include "platform/foundation/Bundle.hpp"
#include "platform/gpu/Metal.hpp"
#include "saver/canvas/MetalCanvasView.hpp"

#include "CanvasTestSupport.hpp"

namespace floxwyn::testing {

using Pixel = std::array<std::uint8_t, 4>;

inline const emojis::Brand twemoji("Twemoji");
inline const emojis::Brand marked("Marked");

inline emojis::EmojiIdentifier eid(std::initializer_list<std::uint32_t> values) {
    return emojis::EmojiIdentifier(std::vector<std::uint32_t>(values));
}

inline const emojis::EmojiIdentifier grinning = eid({0x1F600});
inline const emojis::EmojiIdentifier duck = eid({0x1F986});
inline const emojis::EmojiIdentifier pizza = eid({0x1F355});
inline const emojis::EmojiIdentifier rocket = eid({0x1F680});
inline const emojis::EmojiIdentifier pointing = eid({0x1F449});
inline const emojis::EmojiIdentifier rainbow = eid({0x1F308});
inline const emojis::EmojiIdentifier cat = eid({0x1F431});
inline const emojis::EmojiIdentifier sunflower = eid({0x1F33B});
inline const emojis::EmojiIdentifier doughnut = eid({0x1F369});
inline const emojis::EmojiIdentifier tomato = eid({0x1F345});
inline const emojis::EmojiIdentifier keycapHash = eid({0x23, 0x20E3});
inline const emojis::EmojiIdentifier keycapA = eid({0x41, 0x20E3});
// Not configured, yet the keycap brand has it.
inline const emojis::EmojiIdentifier keycapB = eid({0x42, 0x20E3});
inline const emojis::EmojiIdentifier markedPicture = eid({0xE000});
inline const emojis::EmojiIdentifier greenPicture = eid({0xE001});
// In no bundle at all.
inline const emojis::EmojiIdentifier nowhere = eid({0xE0FF});

inline const std::vector<emojis::EmojiIdentifier>& configuredEids() {
    static const std::vector<emojis::EmojiIdentifier> list{
        grinning,  duck,     pizza,  rocket,     pointing, rainbow,       cat,
        sunflower, doughnut, tomato, keycapHash, keycapA,  markedPicture, greenPicture};
    return list;
}

constexpr Pixel markRed{230, 30, 30, 255};
constexpr Pixel markBlue{30, 60, 230, 255};
constexpr Pixel green{20, 200, 60, 255};

// U+E000: blue with its top-left quarter red; U+E001: green.
class MarkedSource final : public emojis::AssetSource {
public:
    MarkedSource() {
        eids_ = {markedPicture, greenPicture};
        set_.insert(eids_.begin(), eids_.end());
    }
    std::string info() const override { return "Marked"; }
    std::string code() const override { return "marked"; }
    bool isStoredAsIndividualFiles() const override { return false; }
    const std::vector<emojis::EmojiIdentifier>& eids() const override { return eids_; }
    const std::unordered_set<emojis::EmojiIdentifier>& eids_set() const override { return set_; }
    std::int64_t count() const override { return 2; }
    const std::vector<std::string>& excessFilenames() const override { return excess_; }
    bool hasImage(const emojis::EmojiIdentifier& e) const override { return set_.contains(e); }
    plat::NSImageRef image(const emojis::EmojiIdentifier&) const override { return nullptr; }
    plat::CGImageRef cgImage(const emojis::EmojiIdentifier& e) const override {
        if (!hasImage(e))
            return nullptr;
        constexpr std::size_t side = 16;
        std::vector<std::uint8_t> bytes;
        for (std::size_t y = 0; y < side; ++y)
            for (std::size_t x = 0; x < side; ++x) {
                const Pixel& p =
                    e == greenPicture ? green : (x < side / 2 && y < side / 2 ? markRed : markBlue);
                bytes.insert(bytes.end(), p.begin(), p.end());
            }
        return plat::CGImage::fromPremultipliedRGBA(side, side, std::move(bytes));
    }
    plat::URL url(const emojis::EmojiIdentifier&) const override {
        throw emojis::AssetSourceError::assetsNotStoredAsIndividualFiles();
    }
    std::optional<plat::Data> pngData(const emojis::EmojiIdentifier&) const override {
        return std::nullopt;
    }

private:
    std::vector<emojis::EmojiIdentifier> eids_;
    std::unordered_set<emojis::EmojiIdentifier> set_;
    std::vector<std::string> excess_;
};

// The emoji database and a texture manager over the two brands, without its disk cache.
inline emojis::EmojiManagers gridManagers(const std::shared_ptr<plat::MTLDevice>& device) {
    const auto nimb = plat::Bundle::forPath(FLOXWYN_NIMB_BUNDLE);
    EXPECT_NE(nimb, nullptr);
    const std::string assets =
        std::string(FLOXWYN_NIMB_BUNDLE) + "/Contents/Resources/EmojiAssets/Twemoji/160";
    static const auto infos =
        std::make_shared<const emojis::EmojiInfoManager>(emojis::builtInEmojiInfos());
    emojis::EmojiManagers managers;
    managers.eim = infos;
    managers.metalManager = std::make_shared<emojis::MetalManager>(
        device, device->makeDefaultLibrary(*nimb),
        emojis::MetalManager::EmojisConfiguration{82, "NOAPPLE", configuredEids()},
        std::unordered_map<emojis::Brand, emojis::AnyAssetSource>{
            {twemoji, emojis::AnyAssetSource(
                          emojis::AssetSourze::Dir(plat::URL::fileURLWithPath(assets, true)))},
            {marked, emojis::AnyAssetSource(MarkedSource())}},
        false, "com.floxwyn.GridCanvasTest");
    return managers;
}

class GridCanvasTest : public CanvasTestBundle {
protected:
    void SetUp() override {
        CanvasTestBundle::SetUp();
        device = plat::MTLCreateSystemDefaultDevice();
        if (!device) {
            GTEST_SKIP() << "no OpenGL 4.5 device";
        }
        makeManagers();
    }

    void makeManagers() { managers = gridManagers(device); }

    // An offscreen window of that size in points and that backing scale.
    void openWindow(double width, double height, double scale) {
        window = std::make_shared<plat::NSWindow>(plat::CGRect(0, 0, width, height));
        window->setBackingScaleFactor(scale);
        presenter = plat::WindowPresenter::makeOffscreen(window, device);
        ASSERT_NE(presenter, nullptr);
    }

    // Every command buffer committed so far on the canvas's queue has completed.
    static void finish(MetalCanvasView& canvas) {
        auto last = canvas.commandQueue->makeCommandBuffer();
        last->commit();
        last->waitUntilCompleted();
    }

    // n frames, then the window's picture (row 0 at the top).
    std::shared_ptr<plat::CGImage> frames(MetalCanvasView& canvas, int n) {
        for (int i = 0; i < n; ++i)
            canvas.mtkView->draw();
        finish(canvas);
        presenter->present();
        return presenter->frameImage();
    }

    // With FLOXWYN_IMAGE_SAMPLES=<folder> the picture stays there under that name.
    void keep(const std::string& name) {
        const char* dir = std::getenv("FLOXWYN_IMAGE_SAMPLES");
        const auto folder = dir ? std::filesystem::path(dir) : scratch.path();
        std::filesystem::create_directories(folder);
        EXPECT_TRUE(presenter->writePNG((folder / name).string())) << name;
    }

    std::shared_ptr<plat::MTLDevice> device;
    emojis::EmojiManagers managers;
    std::shared_ptr<plat::NSWindow> window;
    std::shared_ptr<plat::WindowPresenter> presenter;
    plat::testing::ScratchFolder caches;
    plat::testing::ScopedEnvironment cacheHome{"XDG_CACHE_HOME", caches.path().string()};
};

// Colour channels within the tolerance.
inline bool near(const Pixel& a, const Pixel& b, int tolerance = 8) {
    for (std::size_t i = 0; i < 3; ++i)
        if (std::abs(int(a[i]) - int(b[i])) > tolerance)
            return false;
    return true;
}

} // namespace floxwyn::testing
