/*
 * Checks that AnyAssetSource answers as the source it wraps, and that copypersist puts one emoji's
 * PNG into a folder. The function ask turns a source's answers for three fixed identifiers into a
 * comparable value, so a source can be held against its once and twice wrapped forms.
 * SwitchedSource changes its answers while it is wrapped, which tells what the wrapper keeps from
 * what it asks for again. The copy tests share a scratch folder whose out directory is made before
 * each of them.
 */
#include "emojis/database/EmojiHelper.hpp"
#include "emojis/sources/AssetSource.hpp"
#include "emojis/sources/AssetSourzeDir.hpp"
#include "emojis/sources/AssetSourzeVospel.hpp"
#include "emojis/sources/SourceTestSupport.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace emojis {
namespace {

using testing::folderOfPngs;
using testing::ScratchFolder;

// Chosen by who has them: the first is in the folder and in the Vospel source, the second in the
// Vospel source alone, the third in neither. The second also has two scalars, which matters for
// file names.
const EmojiIdentifier grinning({0x1F600});
const EmojiIdentifier germany({0x1F1E9, 0x1F1EA});
const EmojiIdentifier whale({0x1F433});

// A source of one identifier whose answers follow a switch the test holds, so a wrapper that
// cached anything would be caught.
class SwitchedSource final : public AssetSource {
public:
    // The test keeps the other reference to this flag and can flip it after the source has been
    // wrapped or copied. It must not be null, as info and hasImage read through it.
    explicit SwitchedSource(std::shared_ptr<bool> on)
        : on_(std::move(on)) {}
    // Follows the switch too, so a wrapper that holds an older text can be told from one that asks
    // again.
    std::string info() const override { return "Switched " + std::string(*on_ ? "on" : "off"); }
    std::string code() const override { return "switched"; }
    bool isStoredAsIndividualFiles() const override { return false; }
    const std::vector<EmojiIdentifier>& eids() const override { return eids_; }
    const std::unordered_set<EmojiIdentifier>& eids_set() const override { return set_; }
    std::int64_t count() const override { return 1; }
    const std::vector<std::string>& excessFilenames() const override { return excess_; }
    bool hasImage(const EmojiIdentifier& eid) const override { return *on_ && eid == grinning; }
    plat::NSImageRef image(const EmojiIdentifier&) const override { return nullptr; }
    plat::CGImageRef cgImage(const EmojiIdentifier&) const override { return nullptr; }
    plat::URL url(const EmojiIdentifier&) const override {
        throw AssetSourceError::assetsNotStoredAsIndividualFiles();
    }
    // Depends on the switch through hasImage: switched off, even the listed identifier has no
    // bytes. The bytes need not be a real PNG, because copypersist writes them without decoding.
    std::optional<plat::Data> pngData(const EmojiIdentifier& eid) const override {
        if (!hasImage(eid))
            return std::nullopt;
        return plat::Data::fromString("not really a png");
    }

private:
    std::shared_ptr<bool> on_;
    std::vector<EmojiIdentifier> eids_{grinning};
    std::unordered_set<EmojiIdentifier> set_{grinning};
    std::vector<std::string> excess_{"notes.txt"};
};

// What a source answers, asked through any interface.
struct Answers {
    // The vectors from has onwards get one entry per identifier asked, in the order used by ask:
    // index 0 grinning, 1 germany, 2 whale.
    std::string info, code;
    bool files;
    std::vector<EmojiIdentifier> eids;
    std::int64_t count;
    std::vector<std::string> excess;
    std::vector<bool> has;
    std::vector<bool> images, cgImages, pngs;
    std::vector<std::string> urls; // the path, or the error's text
    // Compares every member, so a field added here takes part in the wrapper comparison without
    // further work.
    friend bool operator==(const Answers&, const Answers&) = default;
};

Answers ask(const AssetSource& source) {
    Answers a{source.info(),
              source.code(),
              source.isStoredAsIndividualFiles(),
              source.eids(),
              source.count(),
              source.excessFilenames(),
              {},
              {},
              {},
              {},
              {}};
    for (const auto& eid : {grinning, germany, whale}) {
        a.has.push_back(source.hasImage(eid));
        // Pictures are recorded as present or absent; their pixels are not compared.
        a.images.push_back(source.image(eid) != nullptr);
        a.cgImages.push_back(source.cgImage(eid) != nullptr);
        a.pngs.push_back(source.pngData(eid).has_value());
        // A source without files throws here. Keeping the error's text in place of a path makes
        // the throw part of the comparison and keeps urls at three entries; an exception of
        // another type would end the test.
        try {
            a.urls.push_back(source.url(eid).path());
        } catch (const AssetSourceError& error) {
            a.urls.push_back(error.what());
        }
    }
    return a;
}

TEST(AnyAssetSource, AnswersAsTheSourceOnceAndTwiceWrapped) {
    ScratchFolder scratch;
    const AssetSourze::Dir dir(folderOfPngs(scratch, "Twemoji/72", {"1f600.png", "notes.txt"}));
    const AssetSourze::Vospel vospel(makeEmojis("😀,🇩🇪"), 24);
    // Each maker returns a new source behind the common interface, so the loop can treat the three
    // types alike.
    const std::function<std::shared_ptr<const AssetSource>()> makers[] = {
        [&] { return std::make_shared<const AssetSourze::Dir>(dir); },
        [&] { return std::make_shared<const AssetSourze::Vospel>(vospel); },
        [&] { return std::make_shared<const SwitchedSource>(std::make_shared<bool>(true)); },
    };
    for (const auto& make : makers) {
        const auto source = make();
        const Answers direct = ask(*source);
        const AnyAssetSource once(source);
        // The inner wrapper is passed as a shared source on purpose: constructing from once
        // directly would copy it and add no second layer.
        const AnyAssetSource twice(std::make_shared<const AnyAssetSource>(once));
        EXPECT_EQ(ask(once), direct) << direct.info;
        EXPECT_EQ(ask(twice), direct) << direct.info;
        EXPECT_EQ(twice.description(), once.description());
        const AnyAssetSource copy = twice;
        // Compares addresses, not contents: the reference must lead through both layers and the
        // copy to the original vector, so a table copied on the way would fail.
        EXPECT_EQ(&copy.eids(), &source->eids()) << "copies share the tables";
    }
    // Directory sources name a file even for identifiers they lack; the others never do.
    const Answers d = ask(AnyAssetSource(dir));
    EXPECT_EQ(d.has, (std::vector<bool>{true, false, false}));
    // The folder has no 1f433.png; the path is formed from the identifier without a look at the
    // disk.
    EXPECT_EQ(d.urls[2], scratch.path().string() + "/Twemoji/72/1f433.png");
    const Answers v = ask(AnyAssetSource(vospel));
    EXPECT_EQ(v.has, (std::vector<bool>{true, true, false}));
    EXPECT_EQ(v.images, (std::vector<bool>{true, true, false}));
    EXPECT_EQ(v.urls, std::vector<std::string>(3, "assetsNotStoredAsIndividualFiles"));
}

TEST(AnyAssetSource, ReadsInfoAndCodeOnceAndEverythingElseAtEachCall) {
    const auto on = std::make_shared<bool>(true);
    const AnyAssetSource wrapped(std::make_shared<const SwitchedSource>(on));
    EXPECT_TRUE(wrapped.hasImage(grinning));
    *on = false;
    // The same question was answered with true before the switch, so a stored answer would show
    // here.
    EXPECT_FALSE(wrapped.hasImage(grinning));
    EXPECT_FALSE(wrapped.pngData(grinning));
    // The source itself would now say off. The wrapper read the text before the switch changed,
    // and its description is built from that kept text.
    EXPECT_EQ(wrapped.info(), "Switched on");
    EXPECT_EQ(wrapped.description(), "AnyAssetSource(1 eids, Switched on)");
}

TEST(AnyAssetSource, DescriptionOfAnEmptySource) {
    const AnyAssetSource empty(AssetSourze::Vospel({}, 16));
    // The list of emojis after the colon is empty, which leaves the space at the end.
    EXPECT_EQ(empty.description(), "AnyAssetSource(0 eids, Vospel 0 emojis: )");
}

class CopyPersist : public ::testing::Test {
protected:
    ScratchFolder scratch;
    plat::URL target() const { return testing::folderURL(scratch.path() / "out"); }
    std::string targetFile(const char* name) const {
        return plat::testing::readWholeFile(scratch.path() / "out" / name);
    }
    // The directory has to exist before a test writes to it or asks whether it is empty.
    void SetUp() override { std::filesystem::create_directories(scratch.path() / "out"); }
};

TEST_F(CopyPersist, TargetNamesAreTheIdentifiersFilenames) {
    const AssetSourze::Vospel vospel(makeEmojis("😀,🇩🇪"), 8);
    copypersist(AnyAssetSource(vospel), grinning, target());
    // Passes the source unwrapped, where the call before passes it wrapped; both must work. Two
    // scalars are joined by a hyphen, giving 1f1e9-1f1ea.png.
    copypersist(vospel, germany, target());
    EXPECT_TRUE(std::filesystem::exists(scratch.path() / "out" / "1f600.png"));
    EXPECT_TRUE(std::filesystem::exists(scratch.path() / "out" / "1f1e9-1f1ea.png"));
    EXPECT_EQ(targetFile("1f600.png"), std::string(vospel.pngData(grinning)->asStringView()));
}

TEST_F(CopyPersist, ASourceWithoutBytesFailsAndWritesNothing) {
    const SwitchedSource source(std::make_shared<bool>(false));
    try {
        copypersist(AnyAssetSource(source), grinning, target());
        // Reached only if nothing was thrown; without it a silent success would pass.
        ADD_FAILURE() << "no error";
    } catch (const AssetSourceError& error) {
        EXPECT_EQ(error.kind(), AssetSourceError::Case::sourceHasNoPngData);
        EXPECT_EQ(error.eid(), grinning);
    }
    EXPECT_TRUE(std::filesystem::is_empty(scratch.path() / "out"));
}

TEST_F(CopyPersist, BytesReplaceATargetAndFileCopiesNever) {
    scratch.write("out/1f600.png", "old");
    copypersist(SwitchedSource(std::make_shared<bool>(true)), grinning, target());
    EXPECT_EQ(targetFile("1f600.png"), "not really a png");

    // The call above replaced the content, so the old text is put back before the file copy is
    // tried.
    scratch.write("out/1f600.png", "old");
    const AssetSourze::Dir dir(folderOfPngs(scratch, "in", {"1f600.png"}));
    // A source stored as files is copied file to file, and that copy refuses an existing target,
    // unlike the write of bytes above.
    EXPECT_THROW(copypersist(dir, grinning, target()), plat::FileError);
    EXPECT_EQ(targetFile("1f600.png"), "old");
    // Missing source file: the copy's error, nothing written.
    EXPECT_THROW(copypersist(dir, whale, target()), plat::FileError);
    EXPECT_FALSE(std::filesystem::exists(scratch.path() / "out" / "1f433.png"));
    // With the target gone the same call succeeds, which shows that the existing file was the
    // cause of the first refusal.
    std::filesystem::remove(scratch.path() / "out" / "1f600.png");
    copypersist(dir, grinning, target());
    EXPECT_EQ(targetFile("1f600.png"),
              plat::testing::readWholeFile(scratch.path() / "in/1f600.png"));
}

} // namespace
} // namespace emojis
