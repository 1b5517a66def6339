/*
 * Lets duck animators be driven without a GPU and duck canvases be drawn offscreen. The provider
 * steps through four fixed emoji, and the transmitter helper joins it to a bundle without
 * textures, so a test holding the provider can read how far the animator advanced it. For
 * canvases, the fixture builds device, managers, window and presenter in SetUp, each step using
 * the results of earlier ones. A test then makes its canvas from those shared managers and calls
 * finish before looking at what was drawn.
 */
#pragma once
// What the duck tests share: a transmitter without GPU for the animators, and managers for the
// canvases: brand "Test" with four emoji whose slices are known two-tone squares (the
// texture tests' counting source), its type and sacks over the real bag catalogue, and a small
// offscreen window.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "emojis/catalogues/EmojiBagManager.hpp"
#include "emojis/database/BuiltInEmojiDatabase.hpp"
#include "emojis/database/EmojiHelper.hpp"
#include "emojis/rendering/MetalManager.hpp"
#include "emojis/rendering/TextureTestSupport.hpp"
#include "emojis/sources/AssetSourzeVospel.hpp"
#include "emojis/sources/SacksManager.hpp"
#include "emojis/sources/TypeManager.hpp"
#include "platform/appkit/NSWindow.hpp"
#include "platform/appkit/WindowPresenter.hpp"
#include "platform/foundation/Bundle.hpp"
#include "saver/metal/RandomEmojiProvider.hpp"
#include "saver/metal/Transmitter.hpp"
#include "saver/savers/duck/DuckCanvasView.hpp"

#include "../canvas/CanvasTestSupport.hpp"

namespace floxwyn::testing {

// Hands out 😀, 😁, 😂, 😃 in turn and counts the steps.
class CountingProvider final : public EmojiProvider {
public:
    emojis::EmojiIdentifier nextEmojiIdentifier() override {
        // Reads the current emoji before stepping, so the first call returns 0x1F600 and leaves
        // steps at 1.
        auto eid = queue0EmojiIdentifier();
        advanceToNextEmoji();
        return eid;
    }
    emojis::EmojiIdentifier queue0EmojiIdentifier() override {
        // Wraps after four: with steps at 5 this gives 0x1F601.
        return emojis::testing::eid(0x1F600 + static_cast<std::uint32_t>(steps % 4));
    }
    void advanceToNextEmoji() override { ++steps; }
    // Leaves steps alone, so the counter reflects emoji steps only.
    void advanceToNextSack() override {}
    std::int64_t steps = 0;
};

// A transmitter over the counting provider and a bundle of the four emoji without textures.
inline std::shared_ptr<Transmitter> countingTransmitter(
    std::shared_ptr<CountingProvider> provider,
    TransmitterSettings settings = {std::nullopt, EmojiProgressInterval::eachEmoji}) {
    auto bundle = std::make_shared<const emojis::MtlEmojiBrandTextureBundle>(
        std::vector<std::shared_ptr<plat::MTLTexture>>{}, emojis::Brand("Test"),
        emojis::testing::eids(4), std::unordered_set<emojis::EmojiIdentifier>{});
    return std::make_shared<Transmitter>(std::move(provider), std::move(bundle), settings);
}

// The same brand keys the asset source, the type and the canvas settings below; they have to
// agree.
inline const emojis::Brand testBrand{"Test"};

class DuckCanvasTest : public CanvasTestBundle {
protected:
    void SetUp() override {
        CanvasTestBundle::SetUp();
        device = plat::MTLCreateSystemDefaultDevice();
        // Skipping returns from SetUp and keeps the test body from running, so the members below
        // may stay null.
        if (!device)
            GTEST_SKIP() << "no OpenGL 4.5 device";
        const auto nimb = plat::Bundle::forPath(FLOXWYN_NIMB_BUNDLE);
        ASSERT_NE(nimb, nullptr);
        const auto list = emojis::testing::eids(4);
        // Static, so the table is built once per process and shared by the tests.
        static const auto infos =
            std::make_shared<const emojis::EmojiInfoManager>(emojis::builtInEmojiInfos());
        managers.eim = infos;
        managers.metalManager = std::make_shared<emojis::MetalManager>(
            device, device->makeDefaultLibrary(*nimb),
            emojis::MetalManager::EmojisConfiguration{82, "NOAPPLE", list},
            std::unordered_map<emojis::Brand, emojis::AnyAssetSource>{
                {testBrand, emojis::AnyAssetSource(emojis::testing::CountingSource(list))}},
            false, "com.floxwyn.Test");
        const emojis::EmojiType type(
            emojis::EmojiType::Code(testBrand, 40),
            emojis::AssetSourze::Vospel(emojis::makeEmojis("😀,😁,😂,😃"), 40));
        managers.tm = std::make_shared<const emojis::TypeManager>(
            std::vector<emojis::EmojiTypeProvider>{
                emojis::EmojiTypeProvider::existingEmojiType(type)},
            std::vector<emojis::Brand>{}, testBrand);
        managers.bm = std::make_shared<const emojis::EmojiBagManager>(
            plat::URL::fileURLWithPath(std::string(FLOXWYN_EMOJIS_JSONS_DIR) + "/bags", true));
        // Needs bm from the step above, because its bags are read here.
        managers.sm = std::make_shared<const emojis::SacksManager>(
            managers.bm->all(), std::vector<emojis::EmojiType>{type});
        window = std::make_shared<plat::NSWindow>(plat::CGRect(0, 0, 64, 48));
        // At scale 1 the 64x48 points of the window are also 64x48 pixels.
        window->setBackingScaleFactor(1.0);
        presenter = plat::WindowPresenter::makeOffscreen(window, device);
        ASSERT_NE(presenter, nullptr);
    }

    // The canvas is not added to the window here; the default size matches the window's.
    std::shared_ptr<DuckCanvasView> makeCanvas(std::shared_ptr<DuckAnimator> animator,
                                               plat::CGSize size = {64, 48}) {
        return std::static_pointer_cast<DuckCanvasView>(CanvasView::make<DuckCanvasView>(
            plat::CGRect(plat::CGPoint::zero, size), CanvasViewType::screenSaverRegular, "Test",
            managers, DuckCanvasViewSettings{testBrand, {}, std::nullopt}, std::move(animator)));
    }

    // Commits an empty buffer behind the canvas's own work. A queue runs its buffers in commit
    // order, so once this one completes the earlier ones have too.
    static void finish(MetalCanvasView& canvas) {
        auto last = canvas.commandQueue->makeCommandBuffer();
        last->commit();
        last->waitUntilCompleted();
    }

    std::shared_ptr<plat::MTLDevice> device;
    emojis::EmojiManagers managers;
    std::shared_ptr<plat::NSWindow> window;
    std::shared_ptr<plat::WindowPresenter> presenter;
    emojis::testing::ScratchFolder caches;
    // Must stay declared after caches, whose path it reads on construction. Members are destroyed
    // in reverse, so this one goes first, while the folder object still exists. Both exist before
    // SetUp builds the managers.
    plat::testing::ScopedEnvironment cacheHome{"XDG_CACHE_HOME", caches.path().string()};
};

} // namespace floxwyn::testing
