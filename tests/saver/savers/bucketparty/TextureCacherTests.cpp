// Scene textures of emoji images: keys, costs, the fallback chain and sources that fail.
#include <gtest/gtest.h>

#include <memory>
#include <unordered_set>
#include <vector>

#include "emojis/database/EmojiIdentifier.hpp"
#include "saver/savers/bucketparty/SpriteKitEmojiTextureCacher.hpp"

namespace floxwyn {
namespace {

using emojis::AnyAssetSource;
using emojis::EmojiIdentifier;

// Lists its identifiers; some have no image, some claim one but deliver none.
class FakeSource final : public emojis::AssetSource {
public:
    // withoutImage holds identifiers whose missing image is admitted by hasImage; undelivered
    // holds those that hasImage still promises although cgImage returns null.
    FakeSource(std::string code, std::vector<EmojiIdentifier> listed,
               std::unordered_set<EmojiIdentifier> withoutImage = {},
               std::unordered_set<EmojiIdentifier> undelivered = {}, std::size_t side = 160)
        : code_(std::move(code))
        , eids_(std::move(listed))
        , withoutImage_(std::move(withoutImage))
        , undelivered_(std::move(undelivered))
        , side_(side) {
        // Filled from eids_ and not from listed, which has been moved from by the time the body
        // runs.
        set_.insert(eids_.begin(), eids_.end());
    }
    std::string info() const override { return "Fake"; }
    std::string code() const override { return code_; }
    bool isStoredAsIndividualFiles() const override { return false; }
    const std::vector<EmojiIdentifier>& eids() const override { return eids_; }
    const std::unordered_set<EmojiIdentifier>& eids_set() const override { return set_; }
    std::int64_t count() const override { return static_cast<std::int64_t>(eids_.size()); }
    const std::vector<std::string>& excessFilenames() const override { return excess_; }
    // Identifiers in undelivered_ are deliberately not looked at here, so a caller that trusts
    // this answer alone will meet a null image.
    bool hasImage(const EmojiIdentifier& e) const override {
        return set_.contains(e) && !withoutImage_.contains(e);
    }
    plat::NSImageRef image(const EmojiIdentifier&) const override { return nullptr; }
    plat::CGImageRef cgImage(const EmojiIdentifier& e) const override {
        if (!hasImage(e) || undelivered_.contains(e)) {
            return nullptr;
        }
        // Four bytes per pixel, so the default side of 160 needs 160 x 160 x 4 = 102,400 bytes.
        return plat::CGImage::fromPremultipliedRGBA(
            side_, side_, std::vector<std::uint8_t>(side_ * side_ * 4, 200));
    }
    // Goes with isStoredAsIndividualFiles returning false: there is no file to point to.
    plat::URL url(const EmojiIdentifier&) const override {
        throw emojis::AssetSourceError::assetsNotStoredAsIndividualFiles();
    }
    std::optional<plat::Data> pngData(const EmojiIdentifier&) const override {
        return std::nullopt;
    }

private:
    std::string code_;
    std::vector<EmojiIdentifier> eids_;
    std::unordered_set<EmojiIdentifier> set_;
    std::unordered_set<EmojiIdentifier> withoutImage_;
    std::unordered_set<EmojiIdentifier> undelivered_;
    std::vector<std::string> excess_;
    std::size_t side_;
};

const EmojiIdentifier grin({0x1F600});
const EmojiIdentifier whale({0x1F433});
// Two code points in one identifier, which lets the key test show how they are joined.
const EmojiIdentifier flag({0x1F1E9, 0x1F1EA});
// Taken from the library and not spelled out, so the chain test follows if the fallback is
// changed.
const EmojiIdentifier& bouquet = EmojiIdentifier::goodFallback();

TEST(TextureCacher, KeysCostsAndTheCacheItLivesIn) {
    SpriteKitEmojiTextureCacher cacher(true);
    EXPECT_EQ(cacher.cache().name(), "WombrelTextureCache");
    EXPECT_EQ(cacher.cache().countLimit(), 5000);
    EXPECT_EQ(cacher.cache().totalCostLimit(), 13'429'760);
    EXPECT_EQ(cacher.scaleFactor(), 2.0);
    // The constructor's flag selects the scale: true gives 2.0 and false 1.0.
    EXPECT_EQ(SpriteKitEmojiTextureCacher(false).scaleFactor(), 1.0);

    const AnyAssetSource a(FakeSource("apple-160", {grin, flag}));
    const AnyAssetSource b(FakeSource("noto-160", {grin}));
    // The key is the source's code followed by each code point in lower-case hexadecimal, joined
    // by hyphens.
    EXPECT_EQ(SpriteKitEmojiTextureCacher::cacheKey(flag, a), "apple-160-1f1e9-1f1ea");
    auto first = cacher.texture(grin, a);
    ASSERT_NE(first, nullptr);
    // The pointers are compared, so an equal but newly made texture would fail.
    EXPECT_EQ(cacher.texture(grin, a), first) << "made once";
    EXPECT_EQ(cacher.cache().totalCost(), 256) << "160 x 160 / 100";
    // The same emoji under another source code has another key, so it gets its own entry and the
    // count rises to 2.
    auto other = cacher.texture(grin, b);
    EXPECT_NE(other, first) << "one texture per source";
    EXPECT_EQ(cacher.cache().count(), 2);
    EXPECT_EQ(cacher.texture(whale, a), nullptr);
    EXPECT_EQ(cacher.cache().count(), 2) << "a missing image is not cached";
    // 15 x 15 / 100 is 2.25, and the cost is the whole number 2: the fraction is dropped, not
    // rounded up.
    EXPECT_EQ(SpriteKitEmojiTextureCacher::cost(*plat::CGImage::fromPremultipliedRGBA(
                  15, 15, std::vector<std::uint8_t>(15 * 15 * 4, 0))),
              2);
}

TEST(TextureCacher, TheFallbackChain) {
    SpriteKitEmojiTextureCacher cacher(true);
    struct Case {
        const char* name;
        FakeSource source;
        std::optional<EmojiIdentifier> expected; // absent: the placeholder
    };
    // The chain tries the wanted emoji, then the bouquet, then the source's first identifier. In
    // s2 grin is listed first and the bouquet still wins; in s3 neither whale nor bouquet is
    // listed, so flag is used. Each source needs its own code because one cacher serves all rows
    // and its keys start with that code: if s4 were called s1, the whale cached in the first row
    // could be returned.
    const Case cases[] = {
        {"itself", FakeSource("s1", {whale, grin, bouquet}), whale},
        {"the bouquet", FakeSource("s2", {grin, bouquet}), bouquet},
        {"the first identifier", FakeSource("s3", {flag, grin}), flag},
        {"an undelivered image counts as missing",
         FakeSource("s4", {whale, bouquet, grin}, {}, {whale}), bouquet},
        {"nothing at all", FakeSource("s5", {}), std::nullopt},
        {"nothing delivered", FakeSource("s6", {grin}, {}, {grin}), std::nullopt},
    };
    std::shared_ptr<plat::SKTexture> placeholder;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const AnyAssetSource source(c.source);
        auto texture = cacher.texture_fallback(whale, source);
        ASSERT_NE(texture, nullptr);
        if (c.expected) {
            // Works by pointer because the cacher keeps what it made: asking directly for the
            // expected emoji returns the very texture the chain found.
            EXPECT_EQ(texture, cacher.texture(*c.expected, source));
        } else {
            // Null on the first row without an image, s5, which only stores its texture. Row s6 is
            // then compared with it.
            if (placeholder) {
                EXPECT_EQ(texture, placeholder) << "one shared placeholder";
            }
            placeholder = texture;
            EXPECT_GT(texture->size().width, 0);
        }
    }
}

TEST(TextureCacherDeathTest, ThePlainInitialiserStops) {
    // The pattern is a regular expression matched against the error output, so the parentheses are
    // escaped.
    EXPECT_DEATH(SpriteKitEmojiTextureCacher(), "init\\(\\) has not been implemented");
}

} // namespace
} // namespace floxwyn
