// Expanding the type providers: the asset tree with its odd folders, the sprite-map folder with
// its odd names, the emoji font, duplicates and order.

#include "emojis/rendering/SpriteMapTestSupport.hpp"
#include "emojis/sources/EmojiTypeProvider.hpp"
#include "emojis/sources/FontTestSupport.hpp"
#include "emojis/sources/SourceTestSupport.hpp"
#include "emojis/sources/TypeManager.hpp"
#include "support/HiddenPrivateValues.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace emojis {
namespace {

using namespace emojis::testing;
namespace fs = std::filesystem;
using Codes = std::vector<std::string>;

Codes codesOf(const std::vector<EmojiType>& types) {
    Codes codes;
    for (const auto& type : types)
        codes.push_back(type.code().value());
    return codes;
}

// factor() reports the types it keeps as whole types but the duplicates as bare codes, hence the
// second overload.
Codes codesOf(const std::vector<EmojiType::Code>& list) {
    Codes codes;
    for (const auto& code : list)
        codes.push_back(code.value());
    return codes;
}

// Narrowed to one category and level, so that messages from other parts do not disturb the exact
// comparisons.
std::vector<std::string> typeManagerLines(const plat::LogCapture& capture, plat::LogLevel level) {
    return linesOf(capture, "TypeManager", level);
}

// Returns a reference into the given vector, which must therefore outlive the result; a temporary
// would leave it dangling. With no match there is nothing to refer to, so the whole test program
// stops after the failure is recorded.
const EmojiType& typeOf(const std::vector<EmojiType>& types, const std::string& code) {
    for (const auto& type : types)
        if (type.code().value() == code)
            return type;
    ADD_FAILURE() << "no type " << code;
    std::abort();
}

// The tree of the odd cases, with the sprite-map names in its root.
struct OddTree {
    ScratchFolder scratch;
    // Initialised from the scratch folder, so it has to stay declared after it.
    fs::path root = scratch.path() / "EmojiAssets";

    OddTree() {
        const std::string png = pngBytes(4, 4);
        // One small PNG serves as content even for the .txt and .svg names, since the scans choose
        // by name. Twemoji/72 and Twemoji/072 name the same height, and so do the text forms 72
        // and +72, while 72px is not a number. Twemoji/48 holds a hidden file only.
        for (const char* file :
             {"Twemoji/72/1f600.png", "Twemoji/072/1f601.png", "Twemoji/160/1f600.png",
              "Twemoji/svg/1f600.svg", "Twemoji/48/.DS_Store", "Noto/72px/1f600.png",
              "Noto/+72/1f600.png", ".git/72/1f600.png", ".cache/72/1f600.png",
              "FilesOnly/readme.txt", "SvgOnly/svg/1f600.svg", "Twemoji/LICENSE.txt",
              // Only plane 0 is looked at, and the scan loads nothing.
              "MoTwemoji_72.0.png", "MoTwemoji_72.1.png", "MoTwemoji72.0.png", "MoTwemoji_.0.png",
              "MoTwemoji_72.0.PNG", "MoNoto_Emoji_56.0.png", "notes.png"})
            scratch.write(fs::path("EmojiAssets") / file, png);
        // Left without any entry, next to Twemoji/48 with its hidden one: both have to be reported
        // as holding no visible file.
        fs::create_directories(root / "Twemoji" / "40");
        // Two sets the reader takes; the other plane-0 files hold no metadata.
        writeOnePlaneSet(scratch, "EmojiAssets/MoTwemoji_72", someEids(3), "Twemoji");
        // Overwrites the plain PNG that the loop put under this name, so this write has to come
        // after the loop.
        writePlane(scratch, "EmojiAssets/MoTwemoji_72.1.png", planeImage(5, 5, 4, 4),
                   planeTexts("5x5", someEids(2, 0x1F680), "Twemoji"));
        writeOnePlaneSet(scratch, "EmojiAssets/MoNoto_Emoji_56", someEids(4), "Noto_Emoji");
    }
    plat::URL url() const { return folderURL(root); }
    // Goes through the URL, as the scans do, so that the text matches the paths in their messages.
    std::string path(const std::string& relative) const {
        return folderURL(root / relative).path();
    }
};

TEST(EmojiTypeProviders, TheAssetTreeGivesATypePerHeightFolderAndSaysWhatItSkips) {
    OddTree tree;
    plat::LogCapture capture;
    // Calls the scan alone, before any duplicates are removed, which is why Twemoji_72 appears
    // twice in the result.
    const auto types = EmojiTypeProviderContainer::_parseEmojiAssetsTree(tree.url());
    // Listing order: by name, so 072 before 72; ".cache" is a brand like any other.
    EXPECT_EQ(codesOf(types),
              (Codes{".cache_72", "Noto_72", "Twemoji_72", "Twemoji_160", "Twemoji_72"}));
    // The type's code holds the parsed number, 72, while the source keeps the folder's own
    // spelling, 072. That is how the two types with equal codes can be told apart here.
    EXPECT_EQ(types[2].source().code(), "dir_Twemoji_072");
    EXPECT_EQ(types[2].source().eids(), (std::vector<EmojiIdentifier>{eid({0x1F601})}));
    EXPECT_EQ(types[1].source().code(), "dir_Noto_+72");
    // Only the folder that is no number is mentioned. The svg folders and .git are passed over
    // without a word, so adding a message for them would fail this comparison.
    EXPECT_EQ(typeManagerLines(capture, plat::LogLevel::info),
              (std::vector<std::string>{"Strange dir " + tree.path("Noto/72px") +
                                        " while parsing for assets."}));
    EXPECT_EQ(typeManagerLines(capture, plat::LogLevel::error),
              (std::vector<std::string>{
                  "☢️ Brand dir does not contain any subdirs: " + tree.path("FilesOnly"),
                  "☢️ Skipping the height dir " + tree.path("Twemoji/40") +
                      ": it holds no visible file.",
                  "☢️ Skipping the height dir " + tree.path("Twemoji/48") +
                      ": it holds no visible file.",
              }));
}

TEST(EmojiTypeProviders, TheSpriteMapFolderGivesATypePerPlaneZero) {
    OddTree tree;
    plat::LogCapture capture;
    // Besides the two good sets, the folder holds two plane-0 names that do not fit the pattern
    // and are logged. Plane 1, the name ending in .PNG and notes.png are not considered at all and
    // leave no message. Unlike in the picture folders, the extension's case matters.
    const auto types = EmojiTypeProviderContainer::_parseSpriteMaps(tree.url());
    // The brand takes as much as it can: MoNoto_Emoji_56 is brand Noto_Emoji.
    EXPECT_EQ(codesOf(types), (Codes{"Noto_Emoji_56", "Twemoji_72"}));
    EXPECT_EQ(typeOf(types, "Twemoji_72").source().code(), "sm_MoTwemoji_72.0.png");
    // The size follows the 72 in the file name.
    EXPECT_EQ(typeOf(types, "Twemoji_72").size(), (plat::CGSize{72, 72}));
    EXPECT_EQ(typeManagerLines(capture, plat::LogLevel::error),
              (std::vector<std::string>{
                  "Invalid file (regex not matching) MoTwemoji72.0.png in = " + tree.url().path(),
                  "Invalid file (regex not matching) MoTwemoji_.0.png in = " + tree.url().path(),
              }));
    EXPECT_TRUE(typeManagerLines(capture, plat::LogLevel::info).empty());
}

TEST(EmojiTypeProviders, OneFolderServesBothScansAndTheFirstOfEachCodeWins) {
    OddTree tree;
    // Has to be in force while factor() logs. It affects the plain message of an entry;
    // revealedMessage still shows the codes, so both forms can be checked on one run.
    plat::testing::HiddenPrivateValues hidden;
    plat::LogCapture capture;
    const auto factored =
        EmojiTypeProviderContainer::fromDirs({tree.url()}, {}, std::nullopt).factor();
    // The result is sorted by brand and then by height as a number, so 72 stands before 160. The
    // raw scan, which follows folder names, has them the other way round.
    EXPECT_EQ(codesOf(factored.types),
              (Codes{".cache_72", "Noto_72", "Noto_Emoji_56", "Twemoji_72", "Twemoji_160"}));
    // The tree's second 72 and the sprite map's come later than the tree's 072.
    EXPECT_EQ(codesOf(factored.duplicates), (Codes{"Twemoji_72", "Twemoji_72"}));
    EXPECT_EQ(typeOf(factored.types, "Twemoji_72").source().code(), "dir_Twemoji_072");
    const auto errors = typeManagerLines(capture, plat::LogLevel::error);
    EXPECT_EQ(std::count(errors.begin(), errors.end(),
                         "☢️ Found duplicate types! [\"Twemoji_72\", \"Twemoji_72\"]"),
              1);
    // The codes are plain text, hidden when the log hides private values.
    std::size_t shownHidden = 0;
    // Adds one for each entry whose hidden form matches, the comparison's true counting as 1.
    for (const auto& entry : capture.entries())
        shownHidden += entry.message == "☢️ Found duplicate types! <private>";
    EXPECT_EQ(shownHidden, 1u);
}

// A sheet the reader refuses (no metadata) makes a source without pictures: its type is not
// registered, so it can be no brand and no default, however its name sorts.
TEST(EmojiTypeProviders, ATypeWithoutPicturesIsNotRegistered) {
    ScratchFolder scratch;
    folderOfPngs(scratch, "EmojiAssets/Twemoji/72", {"1f600.png"});
    // A plain picture under a valid plane-0 name. Aaa sorts before every other brand here, so it
    // would come first if it were registered.
    scratch.write("EmojiAssets/MoAaa_160.0.png", pngBytes(8, 8));
    // A folder of other files makes no picture either.
    scratch.write("EmojiAssets/Abc/72/notes.txt", "x");
    writeOnePlaneSet(scratch, "EmojiAssets/MoZed_64", someEids(2), "Zed");
    const auto root = folderURL(scratch.path() / "EmojiAssets");
    plat::LogCapture capture;
    const TypeManager tm(
        {EmojiTypeProvider::emojiAssetsDirectory(root), EmojiTypeProvider::spriteMaps(root)}, {},
        Brand::Apple());
    EXPECT_EQ(codesOf(tm.types()), (Codes{"Twemoji_72", "Zed_64"}));
    // Neither Aaa nor Abc may become the default although both sort first, and the Apple brand
    // passed to the constructor has no type here to be chosen.
    EXPECT_EQ(tm.brand_goodDefault(), Brand("Twemoji"));
    // The two messages are counted one at a time, so further errors in this category do not
    // matter.
    const auto errors = typeManagerLines(capture, plat::LogLevel::error);
    for (const auto& [code, info] :
         {std::pair<std::string, std::string>{"Aaa_160",
                                              "SpriteMap " + root.path() + "/MoAaa_160.0.png"},
          {"Abc_72", "Dir " + folderURL(scratch.path() / "EmojiAssets" / "Abc" / "72").path()}})
        EXPECT_EQ(std::count(errors.begin(), errors.end(),
                             "☢️ The type " + code + " has no picture (" + info +
                                 "); it is not registered."),
                  1)
            << code;
}

TEST(EmojiTypeProviders, TheFontsTypesComeFirstAndWinTheirDuplicates) {
    ScratchFolder scratch;
    folderOfPngs(scratch, "tree/Apple/64", {"1f600.png"});
    folderOfPngs(scratch, "tree/Twemoji/72", {"1f600.png"});
    const EmojiType direct = EmojiType::vospel(20, {Emoji::fromString("🍅")});
    // The arguments give one provider each for the font, the folder and the direct type; the empty
    // second list adds none.
    const auto container = EmojiTypeProviderContainer::from({folderURL(scratch.path() / "tree")},
                                                            {}, {direct}, faceOf("fixture.ttf"));
    ASSERT_EQ(container.array.size(), 3u);
    EXPECT_EQ(container.array[0].kind(), EmojiTypeProvider::Case::appleColorEmoji);
    const auto factored = container.factor();
    // The font supplies 20, 40 and 64. The folder's Apple/64 arrives later under a code that is
    // taken, so it ends up as the duplicate, and the source's code below confirms that the font's
    // type was kept.
    EXPECT_EQ(codesOf(factored.types),
              (Codes{"Apple_20", "Apple_40", "Apple_64", "Twemoji_72", "Vospel_20"}));
    EXPECT_EQ(codesOf(factored.duplicates), (Codes{"Apple_64"}));
    EXPECT_EQ(typeOf(factored.types, "Apple_64").source().code(), "ace_64");
    EXPECT_EQ(typeOf(factored.types, "Apple_20").size(), (plat::CGSize{20, 20}));
    ASSERT_TRUE(factored.bridge);
    EXPECT_EQ(factored.bridge->ace().ppems(), (std::vector<std::int64_t>{20, 40, 64}));
}

TEST(EmojiTypeProviders, TheLastReadableFontGivesTheBridge) {
    // An empty bridgePpems means that no bridge is expected. With two readable fonts the types of
    // both are merged but the bridge belongs to the later one, so its sizes are 16 alone. A
    // damaged font adds no type and does not displace the bridge of an earlier good one.
    const struct {
        const char* name;
        std::vector<std::string> fonts;
        Codes codes;
        std::optional<std::vector<std::int64_t>> bridgePpems;
    } cases[] = {
        {"none", {}, {}, std::nullopt},
        // The collection's first face has one strike, 16.
        {"two fonts",
         {"fixture.ttf", "collection.ttc"},
         {"Apple_16", "Apple_20", "Apple_40", "Apple_64"},
         std::vector<std::int64_t>{16}},
        {"damaged after a good one",
         {"fixture.ttf", "bad-head-magic.ttf"},
         {"Apple_20", "Apple_40", "Apple_64"},
         std::vector<std::int64_t>{20, 40, 64}},
        {"damaged only", {"bad-head-magic.ttf"}, {}, std::nullopt},
    };
    for (const auto& c : cases) {
        std::vector<EmojiTypeProvider> providers;
        for (const auto& font : c.fonts)
            providers.push_back(EmojiTypeProvider::appleColorEmoji(faceOf(font)));
        const auto factored = EmojiTypeProviderContainer(providers).factor();
        EXPECT_EQ(codesOf(factored.types), c.codes) << c.name;
        EXPECT_TRUE(factored.duplicates.empty()) << c.name;
        // Ensures that both sides agree on whether there is a bridge, so the expected sizes can be
        // dereferenced below whenever one exists.
        ASSERT_EQ(factored.bridge.has_value(), c.bridgePpems.has_value()) << c.name;
        if (factored.bridge) {
            EXPECT_EQ(factored.bridge->ace().ppems(), *c.bridgePpems) << c.name;
        }
    }
}

TEST(EmojiTypeProviders, WithoutAnInstalledEmojiFontTheFontProviderGivesNothing) {
    // Replaces the set of installed fonts with an empty one, so the outcome does not depend on the
    // machine.
    InstalledTestFonts none({});
    plat::LogCapture capture;
    const auto factored =
        EmojiTypeProviderContainer({EmojiTypeProvider::appleColorEmoji(std::nullopt)}).factor();
    EXPECT_TRUE(factored.types.empty());
    EXPECT_FALSE(factored.bridge);
    // The provider without a face looks for an installed font when it is expanded. A fixture
    // installed after the first, empty search must be found, so that result may not be remembered.
    InstalledTestFonts fixture({"fixture.ttf"});
    EXPECT_EQ(codesOf(EmojiTypeProviderContainer({EmojiTypeProvider::appleColorEmoji(std::nullopt)})
                          .factor()
                          .types),
              (Codes{"Apple_20", "Apple_40", "Apple_64"}));
}

TEST(EmojiTypeProviders, MissingFoldersGiveNothingSilently) {
    ScratchFolder scratch;
    const auto missing = folderURL(scratch.path() / "missing");
    // An existing path of the wrong kind must be treated like a missing one by both scans.
    const auto notAFolder = plat::URL::fileURLWithPath(scratch.write("file", "x").string(), false);
    plat::LogCapture capture;
    const auto factored =
        EmojiTypeProviderContainer({
                                       EmojiTypeProvider::emojiAssetsDirectory(missing),
                                       EmojiTypeProvider::spriteMaps(missing),
                                       EmojiTypeProvider::emojiAssetsDirectory(notAFolder),
                                       EmojiTypeProvider::spriteMaps(notAFolder),
                                   })
            .factor();
    EXPECT_TRUE(factored.types.empty());
    // Checks the entire log, whatever the category or level: an absent folder is an ordinary case
    // and not worth a message.
    EXPECT_TRUE(capture.entries().empty());
    // A default container has no providers, not even one for the font, so it yields neither types
    // nor a bridge.
    EXPECT_TRUE(EmojiTypeProviderContainer().factor().types.empty());
    EXPECT_FALSE(EmojiTypeProviderContainer().factor().bridge);
}

TEST(EmojiTypeProviders, HeightsThatAreNoPositiveNumberAreSkipped) {
    ScratchFolder scratch;
    const std::string png = pngBytes(4, 4);
    // Twenty nines exceed a 64-bit integer, so that name fails to parse and is reported as a
    // strange folder, like one with letters. 0 and -72 do parse and are refused for not being
    // positive. 0072 parses to 72 and is accepted.
    for (const char* file : {"tree/Twemoji/0/1f600.png", "tree/Twemoji/-72/1f600.png",
                             "tree/Twemoji/99999999999999999999/1f600.png",
                             "tree/Twemoji/0072/1f600.png", "tree/MoTwemoji_0.0.png"})
        scratch.write(file, png);
    plat::LogCapture capture;
    const auto root = folderURL(scratch.path() / "tree");
    const auto factored = EmojiTypeProviderContainer({EmojiTypeProvider::emojiAssetsDirectory(root),
                                                      EmojiTypeProvider::spriteMaps(root)})
                              .factor();
    EXPECT_EQ(codesOf(factored.types), (Codes{"Twemoji_72"}));
    const auto path = [&](const std::string& relative) {
        return folderURL(scratch.path() / "tree" / relative).path();
    };
    // In listing order, where '-' sorts before '0'. The sprite map comes last because its provider
    // is second in the container.
    EXPECT_EQ(typeManagerLines(capture, plat::LogLevel::error),
              (std::vector<std::string>{
                  "☢️ " + path("Twemoji/-72") + " names no positive height; skipped.",
                  "☢️ " + path("Twemoji/0") + " names no positive height; skipped.",
                  "☢️ " + path("MoTwemoji_0.0.png") + " names no positive height; skipped.",
              }));
    EXPECT_EQ(typeManagerLines(capture, plat::LogLevel::info),
              (std::vector<std::string>{"Strange dir " + path("Twemoji/99999999999999999999") +
                                        " while parsing for assets."}));
}

// Permissions bind root only through another user: as root the test lists as nobody.
class AsUnprivileged {
public:
    // Changes only the effective user, so that root can be taken back later. For any other user
    // nothing happens, and switched_ stays false if the change fails, which keeps the destructor
    // from restoring what was never given up.
    AsUnprivileged() {
        if (::geteuid() == 0)
            switched_ = ::seteuid(65534) == 0;
    }
    // Without this the rest of the test program would go on as the unprivileged user. A failure to
    // return is recorded, since a destructor cannot report it otherwise.
    ~AsUnprivileged() {
        if (switched_) {
            EXPECT_EQ(::seteuid(0), 0);
        }
    }
    // A copy would switch back a second time, possibly while the first object still needs the
    // other user.
    AsUnprivileged(const AsUnprivileged&) = delete;
    AsUnprivileged& operator=(const AsUnprivileged&) = delete;

private:
    bool switched_ = false;
};

// Takes every right from the folders while alive, and gives the owner's back.
class Locked {
public:
    explicit Locked(std::vector<fs::path> folders)
        : folders_(std::move(folders)) {
        for (const auto& folder : folders_)
            fs::permissions(folder, fs::perms::none);
    }
    // The folders need their rights back before the scratch folder can be cleared. They get the
    // owner's full rights, not the mode they had before.
    ~Locked() {
        for (const auto& folder : folders_)
            fs::permissions(folder, fs::perms::owner_all);
    }
    Locked(const Locked&) = delete;
    Locked& operator=(const Locked&) = delete;

private:
    std::vector<fs::path> folders_;
};

TEST(EmojiTypeProviders, FoldersThatCannotBeListedCostOnlyThemselves) {
    ScratchFolder scratch;
    const std::string png = pngBytes(4, 4);
    // The three folders locked below sit at the three levels of a scan: a brand, a height and the
    // asset root itself. Twemoji/72 is the one that has to survive.
    for (const char* file : {"tree/Locked/72/1f600.png", "tree/Twemoji/72/1f600.png",
                             "tree/Twemoji/160/1f600.png", "locked/Twemoji/72/1f600.png"})
        scratch.write(file, png);
    // Everyone may walk the scratch folder, so that nobody meets only the locked folders.
    // (Its group is root's, which nobody keeps as the effective group.)
    const auto open = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                      fs::perms::others_read | fs::perms::others_exec;
    fs::permissions(scratch.path(), open);
    // To reach a folder, the other user needs the right to walk each one above it, so every step
    // down to Twemoji/72 is opened.
    for (const char* folder : {"tree", "tree/Twemoji", "tree/Twemoji/72"})
        fs::permissions(scratch.path() / folder, open);
    // Changing modes takes the owner's rights, so this comes before the switch of user. Declared
    // after the scratch folder, it is destroyed first and unlocks the folders in time for the
    // removal.
    const Locked locked({scratch.path() / "tree/Locked", scratch.path() / "tree/Twemoji/160",
                         scratch.path() / "locked"});
    plat::LogCapture capture;
    // Declared outside the block, so that the results remain once the original user is back.
    std::vector<EmojiType> fromTree, fromLocked;
    {
        // The block ends the switch before the checks run and before the folders are unlocked,
        // which the unprivileged user could not do.
        AsUnprivileged nobody;
        // AT_EACCESS asks for the effective user; a plain access() would ask for the real one,
        // which is still root after the switch. If the locked folder can be read anyway, the test
        // has nothing to show and is skipped.
        if (::faccessat(AT_FDCWD, (scratch.path() / "locked").c_str(), R_OK, AT_EACCESS) == 0)
            GTEST_SKIP() << "this user reads every folder";
        fromTree =
            EmojiTypeProviderContainer::_parseEmojiAssetsTree(folderURL(scratch.path() / "tree"));
        fromLocked =
            EmojiTypeProviderContainer::_parseEmojiAssetsTree(folderURL(scratch.path() / "locked"));
    }
    EXPECT_EQ(codesOf(fromTree), (Codes{"Twemoji_72"}));
    EXPECT_TRUE(fromLocked.empty());
    const auto errors = typeManagerLines(capture, plat::LogLevel::error);
    // Guards the three indexed reads below. One message per locked folder also means that no
    // failure is reported twice.
    ASSERT_EQ(errors.size(), 3u) << ::testing::PrintToString(errors);
    const auto path = [&](const std::string& relative) {
        return folderURL(scratch.path() / relative).path();
    };
    // rfind with position 0 tests for a prefix. The text after the colon is the reason for the
    // failure, which is left unchecked.
    EXPECT_EQ(errors[0].rfind("☢️ Cannot list the brand dir " + path("tree/Locked") + ": ", 0),
              0u)
        << errors[0];
    EXPECT_EQ(
        errors[1].rfind("☢️ Skipping the height dir " + path("tree/Twemoji/160") + ": ", 0), 0u)
        << errors[1];
    EXPECT_EQ(errors[2].rfind("☢️ Cannot list the asset folder " + path("locked") + ": ", 0),
              0u)
        << errors[2];
}

TEST(EmojiTypeProviders, DirStringsResolveTheHomeFolder) {
    ScratchFolder home;
    // Points "~" at the scratch folder for the length of this test. The folder is declared first,
    // so it still exists when the variable is put back.
    plat::testing::ScopedEnvironment environment("HOME", home.path().string());
    folderOfPngs(home, "assets/Twemoji/72", {"1f600.png"});
    const auto container =
        EmojiTypeProviderContainer::fromDirStrings({"~/assets"}, {}, std::nullopt);
    ASSERT_EQ(container.array.size(), 3u);
    EXPECT_EQ(container.array[1].kind(), EmojiTypeProvider::Case::emojiAssetsDirectory);
    EXPECT_EQ(container.array[2].kind(), EmojiTypeProvider::Case::spriteMaps);
    // Scans the resolved URL directly, which shows that it leads to the folder in the replaced
    // home without expanding the font provider too.
    EXPECT_EQ(codesOf(EmojiTypeProviderContainer::_parseEmojiAssetsTree(container.array[1].url())),
              (Codes{"Twemoji_72"}));
}

} // namespace
} // namespace emojis
