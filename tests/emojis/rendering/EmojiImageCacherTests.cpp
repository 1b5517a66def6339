// The emoji image cacher over a source that counts what it is asked: one picture made per key,
// no negative entries, two separate caches, the newest cacher current, eviction at the limits.

#include "emojis/rendering/EmojiImageCacher.hpp"

#include "platform/log/Logger.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

namespace emojis {
namespace {

// Pictures of a given size in points for its identifiers; the broken ones it claims and never
// delivers.
class CountingSource final : public AssetSource {
public:
    // Held through a shared pointer, so the const methods of the source can increment the counters
    // and a test can read them after the source has moved into its type.
    struct Counts {
        std::atomic<int> hasImage{0}, image{0}, cgImage{0};
    };

    // The set is filled from the member and not from the parameter, which has been moved from by
    // then. This works because eids_ is declared before set_, and members are initialised in order
    // of declaration.
    CountingSource(std::vector<EmojiIdentifier> eids, plat::CGSize size = {160, 160},
                   std::unordered_set<EmojiIdentifier> broken = {})
        : eids_(std::move(eids))
        , set_(eids_.begin(), eids_.end())
        , broken_(std::move(broken))
        , size_(size) {}

    std::string info() const override { return "counting"; }
    std::string code() const override { return "counting"; }
    bool isStoredAsIndividualFiles() const override { return false; }
    const std::vector<EmojiIdentifier>& eids() const override { return eids_; }
    const std::unordered_set<EmojiIdentifier>& eids_set() const override { return set_; }
    std::int64_t count() const override { return static_cast<std::int64_t>(eids_.size()); }
    const std::vector<std::string>& excessFilenames() const override { return none_; }
    // Says yes for broken identifiers too. Those are not in set_, so image and cgImage then return
    // null for them, which is the contradiction the reporting test needs.
    bool hasImage(const EmojiIdentifier& eid) const override {
        ++counts->hasImage;
        return set_.contains(eid) || broken_.contains(eid);
    }
    // One pixel stands behind any size in points. The cost is reckoned from the points, so a test
    // can fill the cache with 1000 by 1000 pictures while holding little memory.
    plat::NSImageRef image(const EmojiIdentifier& eid) const override {
        ++counts->image;
        if (!set_.contains(eid))
            return nullptr;
        return plat::NSImage::withCGImage(pixel(), size_);
    }
    // Unlike image, this allocates the full bitmap at four bytes a pixel: 160 by 160 takes 102,400
    // bytes, all zero and so transparent.
    plat::CGImageRef cgImage(const EmojiIdentifier& eid) const override {
        ++counts->cgImage;
        if (!set_.contains(eid))
            return nullptr;
        return plat::CGImage::fromPremultipliedRGBA(
            static_cast<std::size_t>(size_.width), static_cast<std::size_t>(size_.height),
            std::vector<std::uint8_t>(static_cast<std::size_t>(size_.width * size_.height * 4)));
    }
    // Agrees with isStoredAsIndividualFiles, which returns false: there is no file to point to.
    plat::URL url(const EmojiIdentifier&) const override {
        throw AssetSourceError::assetsNotStoredAsIndividualFiles();
    }
    std::optional<plat::Data> pngData(const EmojiIdentifier&) const override {
        return std::nullopt;
    }

    std::shared_ptr<Counts> counts = std::make_shared<Counts>();

private:
    static plat::CGImageRef pixel() {
        return plat::CGImage::fromPremultipliedRGBA(1, 1, {0, 0, 0, 255});
    }
    // Keep this before set_, whose initialiser reads it.
    std::vector<EmojiIdentifier> eids_;
    std::unordered_set<EmojiIdentifier> set_;
    std::unordered_set<EmojiIdentifier> broken_;
    std::vector<std::string> none_;
    plat::CGSize size_;
};

// Ties a type to the counters of the source inside it, which the tests read through this pointer.
struct Counted {
    EmojiType type;
    std::shared_ptr<CountingSource::Counts> counts;
};

Counted countedType(const std::string& brand, std::int64_t heidth,
                    std::vector<EmojiIdentifier> eids, plat::CGSize size = {160, 160},
                    std::unordered_set<EmojiIdentifier> broken = {}) {
    CountingSource source(std::move(eids), size, std::move(broken));
    // The pointer must be copied before the source is moved on the next line, as the move would
    // leave source.counts empty.
    auto counts = source.counts;
    return {EmojiType(EmojiType::Code(Brand(brand), heidth), std::move(source)), counts};
}

// The second has two code points, so its key shows how they are joined. The third is in no
// source's list; a test that wants it claimed passes it as broken.
const EmojiIdentifier grinning({0x1F600});
const EmojiIdentifier thumbsUpMedium({0x1F44D, 0x1F3FD});
const EmojiIdentifier absent({0x1F4A9});

// Calling make is enough to set the current cacher; no separate registration is needed.
TEST(EmojiImageCacher, IsConfiguredAsTheProcessCacheAndMakesItselfCurrent) {
    const auto cacher = EmojiImageCacher::make();
    EXPECT_EQ(EmojiImageCacher::current(), cacher);
    EXPECT_EQ(cacher->cache1.name(), "WombrelImageCache1");
    EXPECT_EQ(cacher->cache2.name(), "WombrelImageCache2");
    for (const std::int64_t limit : {cacher->cache1.countLimit(), cacher->cache2.countLimit()})
        EXPECT_EQ(limit, 5000);
    // For 160 by 160 pictures the count limit is reached first: 5000 of them at 256 each cost
    // 1,280,000, far below this.
    for (const std::int64_t limit :
         {cacher->cache1.totalCostLimit(), cacher->cache2.totalCostLimit()})
        EXPECT_EQ(limit, 13'429'760);
}

// The code points are written in lower-case hexadecimal and joined by hyphens after the type code,
// which is the brand, an underscore and the height.
TEST(EmojiImageCacher, KeysAreTheTypeCodeAndTheFileName) {
    const auto apple = countedType("Apple", 160, {grinning});
    EXPECT_EQ(EmojiImageCacher::key(thumbsUpMedium, apple.type), "Apple_160-1f44d-1f3fd");
    EXPECT_EQ(EmojiImageCacher::key(grinning, apple.type), "Apple_160-1f600");
}

TEST(EmojiImageCacher, EachKeyIsMadeOnceAndBothCachesKeepTheirOwn) {
    const auto cacher = EmojiImageCacher::make();
    const auto apple = countedType("Apple", 160, {grinning, thumbsUpMedium});
    const auto first = cacher->image(thumbsUpMedium, apple.type);
    ASSERT_NE(first, nullptr);
    // Compares pointers: the second request returns the very same object, and the counter below
    // confirms that the source was not asked twice.
    EXPECT_EQ(cacher->image(thumbsUpMedium, apple.type), first);
    EXPECT_EQ(apple.counts->image, 1);
    EXPECT_EQ(cacher->cache1.object("Apple_160-1f44d-1f3fd"), first);
    // A 160 by 160 picture costs 256.
    EXPECT_EQ(cacher->cache1.totalCost(), 256);
    // The CGImage cache has not seen it.
    EXPECT_EQ(cacher->cache2.count(), 0);
    const auto cg = cacher->cgImage(thumbsUpMedium, apple.type);
    ASSERT_NE(cg, nullptr);
    EXPECT_EQ(cacher->cgImage(thumbsUpMedium, apple.type), cg);
    EXPECT_EQ(apple.counts->cgImage, 1);
    EXPECT_EQ(cacher->cache2.object("Apple_160-1f44d-1f3fd"), cg);
    EXPECT_EQ(cacher->cache2.totalCost(), 256);
    // Still one, so the CGImage was not derived through the source's image method.
    EXPECT_EQ(apple.counts->image, 1);
}

TEST(EmojiImageCacher, TwoHeightsOfOneBrandAreTwoEntries) {
    const auto cacher = EmojiImageCacher::make();
    // The brand and identifier are equal and only the height differs, so the type code alone has
    // to keep the two keys apart.
    const auto small = countedType("Apple", 72, {grinning}, {72, 72});
    const auto large = countedType("Apple", 160, {grinning});
    EXPECT_NE(cacher->image(grinning, small.type), cacher->image(grinning, large.type));
    EXPECT_NE(cacher->cache1.object("Apple_72-1f600"), nullptr);
    EXPECT_NE(cacher->cache1.object("Apple_160-1f600"), nullptr);
    EXPECT_EQ(cacher->cache1.count(), 2);
    // 72 × 72 / 100 = 51 (the remainder dropped), plus 256.
    EXPECT_EQ(cacher->cache1.totalCost(), 51 + 256);
    EXPECT_EQ(small.counts->image, 1);
    EXPECT_EQ(large.counts->image, 1);
}

TEST(EmojiImageCacher, AMissingImageIsAskedForAgainAndNeverCached) {
    const auto cacher = EmojiImageCacher::make();
    const auto apple = countedType("Apple", 160, {grinning});
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(cacher->image(absent, apple.type), nullptr);
        EXPECT_EQ(cacher->cgImage(absent, apple.type), nullptr);
    }
    // Three rounds of two requests each ask hasImage once. Its no ends the request, so neither
    // image nor cgImage of the source is reached.
    EXPECT_EQ(apple.counts->hasImage, 6);
    EXPECT_EQ(apple.counts->image, 0);
    EXPECT_EQ(apple.counts->cgImage, 0);
    EXPECT_EQ(cacher->cache1.count(), 0);
    EXPECT_EQ(cacher->cache2.count(), 0);
}

TEST(EmojiImageCacher, ASourceThatClaimsAndDeliversNothingIsReportedOncePerKey) {
    const auto cacher = EmojiImageCacher::make();
    const auto broken = countedType("Apple", 160, {grinning}, {160, 160}, {absent});
    // Another height gives another key for the same identifier, so it must get a report of its
    // own.
    const auto otherHeight = countedType("Apple", 40, {grinning}, {40, 40}, {absent});
    plat::LogCapture capture;
    // Nine requests in all, from which three reports are expected.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(cacher->image(absent, broken.type), nullptr);
        EXPECT_EQ(cacher->cgImage(absent, broken.type), nullptr);
        EXPECT_EQ(cacher->image(absent, otherHeight.type), nullptr);
    }
    // Asked again every time: nothing negative is kept.
    EXPECT_EQ(broken.counts->image, 3);
    EXPECT_EQ(broken.counts->cgImage, 3);
    EXPECT_EQ(cacher->cache1.count(), 0);
    EXPECT_EQ(cacher->cache2.count(), 0);
    std::vector<std::string> errors;
    // Filters by category and level, so that unrelated log lines cannot break the comparison.
    for (const auto& entry : capture.entries())
        if (entry.category == "EmojiImageCacher" && entry.level == plat::LogLevel::error)
            errors.push_back(entry.message);
    // Image and CGImage are reported separately even though they share the key Apple_160-1f4a9.
    // The order is that of the first round.
    EXPECT_EQ(errors, (std::vector<std::string>{
                          "☢️ Apple_160 has an image for EID[1F4A9] but delivers none",
                          "☢️ Apple_160 has a CGImage for EID[1F4A9] but delivers none",
                          "☢️ Apple_40 has an image for EID[1F4A9] but delivers none",
                      }));
}

TEST(EmojiImageCacher, TheNewestCacherIsCurrentAndTheOlderKeepsWorking) {
    const auto older = EmojiImageCacher::make();
    const auto newer = EmojiImageCacher::make();
    EXPECT_EQ(EmojiImageCacher::current(), newer);
    const auto apple = countedType("Apple", 160, {grinning});
    // The free functions take no cacher and go to the current one, so the entries land in the
    // newer and the older stays empty.
    EXPECT_NE(image(grinning, apple.type), nullptr);
    EXPECT_NE(cgImage(grinning, apple.type), nullptr);
    EXPECT_EQ(newer->cache1.count(), 1);
    EXPECT_EQ(newer->cache2.count(), 1);
    EXPECT_EQ(older->cache1.count(), 0);
    EXPECT_NE(older->image(grinning, apple.type), nullptr);
    EXPECT_EQ(older->cache1.count(), 1);
    // One picture for each cacher: they share no entries, although the type is the same.
    EXPECT_EQ(apple.counts->image, 2);
}

// Gives n distinct identifiers of one code point each. For n = 5001 the last is 0x101388, well
// inside the Unicode range that ends at 0x10FFFF.
std::vector<EmojiIdentifier> manyEids(std::size_t n) {
    std::vector<EmojiIdentifier> eids;
    for (std::size_t i = 0; i < n; ++i)
        eids.push_back(EmojiIdentifier({0x100000 + static_cast<std::uint32_t>(i)}));
    return eids;
}

TEST(EmojiImageCacher, TheCountLimitEvictsTheLeastRecentlyUsed) {
    const auto cacher = EmojiImageCacher::make();
    // One more than the count limit, so exactly one entry has to go.
    const auto eids = manyEids(5001);
    // 9 × 9 points cost nothing, so only the count binds.
    const auto tiny = countedType("Tiny", 9, eids, {9, 9});
    for (const auto& eid : eids)
        ASSERT_NE(cacher->image(eid, tiny.type), nullptr);
    EXPECT_EQ(cacher->cache1.count(), 5000);
    // The first picture was made earliest and not asked for since, so it is the one evicted. The
    // second is still there.
    EXPECT_EQ(cacher->cache1.object(EmojiImageCacher::key(eids.front(), tiny.type)), nullptr);
    EXPECT_NE(cacher->cache1.object(EmojiImageCacher::key(eids[1], tiny.type)), nullptr);
    // The evicted one is made again.
    ASSERT_NE(cacher->image(eids.front(), tiny.type), nullptr);
    // 5001 from the loop and one more for the evicted picture.
    EXPECT_EQ(tiny.counts->image, 5002);
}

TEST(EmojiImageCacher, TheCostLimitEvictsTheLeastRecentlyUsed) {
    const auto cacher = EmojiImageCacher::make();
    // 1000 × 1000 points cost 10,000: 1342 fit into 13,429,760.
    const auto eids = manyEids(1343);
    // The last picture would bring the total to 13,430,000, which is 240 over the limit, so the
    // first one goes. With 1343 entries the count limit of 5000 plays no part.
    const auto huge = countedType("Huge", 1000, eids, {1000, 1000});
    for (const auto& eid : eids)
        ASSERT_NE(cacher->image(eid, huge.type), nullptr);
    EXPECT_EQ(cacher->cache1.count(), 1342);
    EXPECT_EQ(cacher->cache1.totalCost(), 13'420'000);
    EXPECT_EQ(cacher->cache1.object(EmojiImageCacher::key(eids.front(), huge.type)), nullptr);
    EXPECT_NE(cacher->cache1.object(EmojiImageCacher::key(eids.back(), huge.type)), nullptr);
}

// Other tests in the same process may already have made a cacher. The threadsafe style starts the
// test program anew for each death statement and runs this test from its beginning, so the type is
// built again in the child before the request stops it.
TEST(EmojiImageCacherDeathTest, AskingBeforeAnyCacherExistsStops) {
    // A fresh process, in which no cacher has been made yet.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto apple = countedType("Apple", 160, {grinning});
    EXPECT_DEATH((void)image(grinning, apple.type),
                 "An emoji image was asked for before any EmojiImageCacher exists");
    EXPECT_DEATH((void)cgImage(grinning, apple.type),
                 "An emoji image was asked for before any EmojiImageCacher exists");
}

} // namespace
} // namespace emojis
