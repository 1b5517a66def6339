#pragma once
// What the saver tests share: the canvas test bundle with the saver's real English strings,
// emoji managers over a few real Twemoji (160) and Noto (64) pictures copied from the built
// bundle, the real bag catalogue and the bundle's shader library, and an offscreen window of a
// chosen size to draw canvases in.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "emojis/database/BuiltInEmojiDatabase.hpp"
#include "emojis/rendering/MetalManager.hpp"
#include "emojis/sources/EmojiManagersHelper.hpp"
#include "platform/appkit/NSWindow.hpp"
#include "platform/appkit/WindowPresenter.hpp"
#include "platform/foundation/Bundle.hpp"
#include "platform/gpu/Metal.hpp"
#include "saver/canvas/CanvasTestSupport.hpp"
#include "saver/canvas/MetalCanvasView.hpp"

namespace floxwyn::testing {

inline std::string fileContents(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

inline std::filesystem::path builtBundleResources() {
    return std::filesystem::path(FLOXWYN_NIMB_BUNDLE) / "Contents" / "Resources";
}

// The real pictures the fixture copies: ➡️ ⬆️ 😀 🐱 🍎 🚀 🌈 (Twemoji) and 😀
// 🐱 (Noto).
inline const std::vector<std::string>& twemojiFiles() {
    static const std::vector<std::string> files{"27a1-fe0f.png", "2b06-fe0f.png", "1f600.png",
                                                "1f431.png",     "1f34e.png",     "1f680.png",
                                                "1f308.png"};
    return files;
}

class SaverTest : public CanvasTestBundle {
protected:
    std::string englishStrings() const override {
        return fileContents(builtBundleResources() / "en.lproj" / "Localizable.strings");
    }

    // The Twemoji pictures the type manager sees.
    virtual std::vector<std::string> pictures() const { return twemojiFiles(); }

    void SetUp() override {
        CanvasTestBundle::SetUp();
        device = plat::MTLCreateSystemDefaultDevice();
        if (!device) {
            GTEST_SKIP() << "no OpenGL 4.5 device";
        }
        const auto sourceAssets = builtBundleResources() / "EmojiAssets";
        for (const auto& file : pictures())
            scratch.write("assets/Twemoji/160/" + file,
                          fileContents(sourceAssets / "Twemoji" / "160" / file));
        for (const char* file : {"1f600.png", "1f431.png"})
            scratch.write(std::string("assets/NotoEmoji/64/") + file,
                          fileContents(sourceAssets / "NotoEmoji" / "64" / file));
        static const auto infos =
            std::make_shared<const emojis::EmojiInfoManager>(emojis::builtInEmojiInfos());
        managers.eim = infos;
        auto tm = std::make_shared<const emojis::TypeManager>(
            std::vector<emojis::EmojiTypeProvider>{emojis::EmojiTypeProvider::emojiAssetsDirectory(
                plat::URL::fileURLWithPath((scratch.path() / "assets").string(), true))},
            emojis::TestWorldBrands(), emojis::Brand::Apple());
        managers.tm = tm;
        managers.bm = emojis::EmojiManagersHelper::createEmojiBagManager(
            plat::URL::fileURLWithPath(std::string(FLOXWYN_EMOJIS_JSONS_DIR) + "/bags", true));
        managers.sm = std::make_shared<const emojis::SacksManager>(
            managers.bm->all_userFacing(), tm->types_brandRepresentatives());
        const auto nimb = plat::Bundle::forPath(FLOXWYN_NIMB_BUNDLE);
        ASSERT_NE(nimb, nullptr);
        // The texture bundles number exactly the fixture's pictures.
        std::vector<emojis::EmojiIdentifier> eids;
        for (const auto& type : tm->types_brandRepresentatives())
            if (const auto sack = managers.sm->_allImagesSack(type.brand()))
                for (const auto& eid : sack->eids)
                    if (std::find(eids.begin(), eids.end(), eid) == eids.end())
                        eids.push_back(eid);
        managers.metalManager = std::make_shared<emojis::MetalManager>(
            device, device->makeDefaultLibrary(*nimb),
            emojis::MetalManager::EmojisConfiguration{82, "NOAPPLE", eids},
            emojis::EmojiManagersHelper::brand2source(*tm), false, "com.floxwyn.SaverTest");
    }

    // An offscreen window of that size at scale 1, for the canvas to draw into.
    void openWindow(double width, double height) {
        window = std::make_shared<plat::NSWindow>(plat::CGRect(0, 0, width, height));
        window->setBackingScaleFactor(1.0);
        presenter = plat::WindowPresenter::makeOffscreen(window, device);
        ASSERT_NE(presenter, nullptr);
    }

    // Every command buffer committed so far on the canvas's queue has completed.
    static void finish(MetalCanvasView& canvas) {
        auto last = canvas.commandQueue->makeCommandBuffer();
        last->commit();
        last->waitUntilCompleted();
    }

    const std::shared_ptr<const emojis::MtlEmojiBrandTextureBundle>&
    bundleOf(const emojis::Brand& brand) {
        bundles.push_back(managers.metalManager->textureBundle(brand));
        return bundles.back();
    }

    static const emojis::Brand& twemoji() { return emojis::Brand::Twemoji(); }

    std::shared_ptr<plat::MTLDevice> device;
    emojis::EmojiManagers managers;
    std::shared_ptr<plat::NSWindow> window;
    std::shared_ptr<plat::WindowPresenter> presenter;
    std::vector<std::shared_ptr<const emojis::MtlEmojiBrandTextureBundle>> bundles;
    plat::testing::ScopedEnvironment cacheHome{"XDG_CACHE_HOME",
                                               (scratch.path() / "cache").string()};
};

} // namespace floxwyn::testing
