/*
 * Follows a font file down to its raw tables: a URL gives one descriptor per face, a descriptor
 * gives a font, the font its graphics font, and that the bytes of a table by its tag. The expected
 * bytes are read straight from the same fixture file, so they do not come from the code under
 * test. A descriptor made from a family name joins the same path once an installed face is found
 * for it. Damaged collections, absent files, face numbers a file does not have and files cut short
 * must give empty results.
 */
#include <gtest/gtest.h>

#include "platform/graphics/CTFont.hpp"
#include "support/TestFonts.hpp"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace plat {
namespace {

using floxwyn::testing::InstalledTestFonts;
using floxwyn::testing::testFont;
using plat::testing::ScratchFolder;

URL fileURL(const std::filesystem::path& path) {
    return URL::fileURLWithPath(path.string(), false);
}

std::string fileBytes(const std::filesystem::path& path) {
    return plat::testing::readWholeFile(path);
}

// Packs four characters with the first in the highest byte, so "head" becomes 0x68656164. The
// inner cast to an unsigned byte keeps a character above 0x7F from spreading its sign over the
// higher bytes. The text must have at least four characters.
std::uint32_t tag(const char* text) {
    return (std::uint32_t(std::uint8_t(text[0])) << 24) |
           (std::uint32_t(std::uint8_t(text[1])) << 16) |
           (std::uint32_t(std::uint8_t(text[2])) << 8) | std::uint32_t(std::uint8_t(text[3]));
}

TEST(CTFont, AFileListsItsFacesWhenFreeTypeCanOpenThemAll) {
    struct Case {
        const char* file;
        std::vector<std::string> families;
    };
    // Families stand in face order. An empty list means that the whole file is refused: one bad
    // face leaves none of the collection's faces listed.
    const Case cases[] = {
        {"fixture.ttf", {"Apple Color Emoji"}},
        {"collection.ttc", {"Floxwyn Zero", "Apple Color Emoji"}},
        // The second face's offset lies past the end: the collection is damaged.
        {"collection-face-past-end.ttc", {}},
        {"no-such-font.ttf", {}},
    };
    for (const auto& c : cases) {
        const auto faces = CTFontManagerCreateFontDescriptorsFromURL(fileURL(testFont(c.file)));
        std::vector<std::string> families;
        for (std::size_t i = 0; i < faces.size(); ++i) {
            families.push_back(faces[i].family());
            EXPECT_EQ(faces[i].faceIndex(), static_cast<std::int64_t>(i)) << c.file;
            EXPECT_EQ(faces[i].url(), fileURL(testFont(c.file)));
            EXPECT_EQ(faces[i].displayName(), faces[i].family()) << "the style is Regular";
            // A font file sets no size, so the optional stays empty instead of holding zero.
            EXPECT_FALSE(faces[i].size());
        }
        // Compared after the loop, so a file that lists no face at all still fails here, though
        // the loop's own checks never ran.
        EXPECT_EQ(families, c.families) << c.file;
    }
    ScratchFolder scratch;
    // The suffix promises a font and the content is not one: the content has to decide. A folder
    // in place of a file gives an empty list as well.
    const auto text = scratch.write("notes.ttf", "not a font at all");
    EXPECT_TRUE(CTFontManagerCreateFontDescriptorsFromURL(fileURL(text)).empty());
    EXPECT_TRUE(CTFontManagerCreateFontDescriptorsFromURL(fileURL(scratch.path())).empty());
}

TEST(CTFont, AttributesAndDescriptions) {
    const auto faces =
        CTFontManagerCreateFontDescriptorsFromURL(fileURL(testFont("collection.ttc")));
    ASSERT_EQ(faces.size(), 2u);
    // The attribute comes back as an optional variant. Taking the wrong alternative throws, so
    // this checks the type as well as the value.
    EXPECT_EQ(std::get<URL>(*CTFontDescriptorCopyAttribute(faces[1], kCTFontURLAttribute)),
              fileURL(testFont("collection.ttc")));
    EXPECT_EQ(std::get<std::string>(
                  *CTFontDescriptorCopyAttribute(faces[1], kCTFontDisplayNameAttribute)),
              "Apple Color Emoji");
    EXPECT_FALSE(CTFontDescriptorCopyAttribute(faces[1], kCTFontSizeAttribute));
    EXPECT_EQ(faces[1].description(), "CTFontDescriptor(file \"" +
                                          testFont("collection.ttc").string() +
                                          "\" face 1, family \"Apple Color Emoji\", name \"Apple "
                                          "Color Emoji\", size none)");

    const auto named = CTFontDescriptorCreateWithNameAndSize("Apple Color Emoji", 40.0);
    // A descriptor made by name is tied to no file yet, so its description leaves out the file,
    // face and name parts.
    EXPECT_FALSE(named.isFace());
    EXPECT_EQ(std::get<double>(*CTFontDescriptorCopyAttribute(named, kCTFontSizeAttribute)), 40.0);
    EXPECT_EQ(named.description(), "CTFontDescriptor(family \"Apple Color Emoji\", size 40)");
}

TEST(CTFont, TablesAreTheFilesBytesAtTheirRecords) {
    const auto path = testFont("collection.ttc");
    const std::string bytes = fileBytes(path);
    const auto faces = CTFontManagerCreateFontDescriptorsFromURL(fileURL(path));
    ASSERT_EQ(faces.size(), 2u);
    // Gathered over both faces and compared after the loop, to show that a lookup does not give
    // the first face's table for the second.
    std::vector<Data> sbixOfFace;
    for (const auto& face : faces) {
        const auto font = CTFontCreateWithFontDescriptor(face, 0.0, nullptr);
        ASSERT_TRUE(font);
        const auto graphics = CTFontCopyGraphicsFont(font, nullptr);
        ASSERT_TRUE(graphics);
        EXPECT_EQ(graphics->face(), face);
        for (const auto& record : graphics->tables()) {
            const auto table = CGFontCopyTableForTag(graphics, record.tag);
            ASSERT_TRUE(table);
            // A record's offset counts from the start of the file, also for a face inside a
            // collection, so it indexes the whole file's bytes directly.
            EXPECT_EQ(table->asStringView(),
                      std::string_view(bytes).substr(record.offset, record.length));
        }
        const auto head = CGFontCopyTableForTag(graphics, tag("head"));
        ASSERT_TRUE(head);
        // The sfnt format fixes the head table at 54 bytes and puts its magic number 0x5F0F3CF5 at
        // byte 12, highest byte first. This holds without trusting the records that the loop above
        // relied on.
        EXPECT_EQ(head->count(), 54u);
        EXPECT_EQ(head->asStringView().substr(12, 4), "\x5F\x0F\x3C\xF5");
        EXPECT_FALSE(CGFontCopyTableForTag(graphics, tag("CBDT")));
        sbixOfFace.push_back(*CGFontCopyTableForTag(graphics, tag("sbix")));
    }
    EXPECT_NE(sbixOfFace[0], sbixOfFace[1]) << "each face has its own strikes";
    EXPECT_FALSE(CGFontCopyTableForTag(nullptr, tag("head")));
}

TEST(CTFont, AFaceWithoutAReadableDirectoryMakesNoFont) {
    // These descriptors are put together by hand, so the refusal has to come when the font is made
    // and not when the file is listed.
    const auto pastEnd =
        CTFontDescriptor::forFace(fileURL(testFont("collection-face-past-end.ttc")), 1,
                                  "Apple Color Emoji", "Apple Color Emoji");
    EXPECT_FALSE(CTFontCreateWithFontDescriptor(pastEnd, 0, nullptr));
    // The collection has faces 0 and 1, so 2 is the first number past its end.
    const auto noFace = CTFontDescriptor::forFace(fileURL(testFont("collection.ttc")), 2, "x", "x");
    EXPECT_FALSE(CTFontCreateWithFontDescriptor(noFace, 0, nullptr));
    // A file that is no collection has face 0 alone.
    const auto notCollection =
        CTFontDescriptor::forFace(fileURL(testFont("fixture.ttf")), 1, "x", "x");
    EXPECT_FALSE(CTFontCreateWithFontDescriptor(notCollection, 0, nullptr));
    const auto missing = CTFontDescriptor::forFace(fileURL(testFont("missing.ttf")), 0, "x", "x");
    EXPECT_FALSE(CTFontCreateWithFontDescriptor(missing, 0, nullptr));
}

TEST(CTFont, ACutFileKeepsOnlyTheTablesThatLieWithinIt) {
    ScratchFolder scratch;
    for (const char* name : {"fixture.ttf", "collection.ttc"}) {
        const std::string bytes = fileBytes(testFont(name));
        const std::int64_t face = std::string_view(name).ends_with(".ttc") ? 1 : 0;
        const auto whole = detail::sfntTableRecords(testFont(name).string(), face);
        ASSERT_TRUE(whole);
        EXPECT_EQ(whole->size(), 11u) << name;
        const auto cut = scratch.path() / name;
        std::filesystem::copy_file(testFont(name), cut);
        // Tries every length from one byte short down to zero. The decrement sits in the condition
        // because an unsigned length could never fall below zero to end the loop.
        for (std::size_t length = bytes.size(); length-- > 0;) {
            // The copy only ever shrinks, so what is left is always the original's leading bytes;
            // growing it again would fill the end with zeros.
            std::filesystem::resize_file(cut, length);
            const auto records = detail::sfntTableRecords(cut.string(), face);
            if (!records)
                continue;
            // Exactly the records of the whole file whose tables end within the cut.
            std::vector<SfntTableRecord> expected;
            // A table at offset 100 of length 20 stays at a cut of 120 bytes and goes at 119.
            for (const auto& record : *whole)
                if (record.offset + record.length <= length)
                    expected.push_back(record);
            ASSERT_EQ(*records, expected) << name << " cut at " << length;
        }
    }
}

TEST(CTFont, AFamilyNameResolvesToTheFirstInstalledFaceWithAnSbixTable) {
    const auto named = CTFontDescriptorCreateWithNameAndSize("Apple Color Emoji", 40.0);
    {
        // The family without sbix, a longer family and the collection's first face are passed
        // over; of the two matching faces the first file wins.
        const InstalledTestFonts installed(
            {"no-sbix.ttf", "other-family.ttf", "fixture.ttf", "collection.ttc"});
        // The lookup happens at each call and not when the descriptor is made: the same descriptor
        // finds a face here and none in the next block.
        const auto face = named.resolved();
        ASSERT_TRUE(face);
        EXPECT_EQ(face->url()->path(), (installed.folder() / "collection.ttc").string());
        // Face 0 of the collection belongs to another family, so the match is face 1.
        EXPECT_EQ(face->faceIndex(), 1);
        EXPECT_EQ(face->size(), 40.0);
        // A size of 0 leaves the descriptor's own 40 in force.
        const auto font = CTFontCreateWithFontDescriptor(named, 0, nullptr);
        ASSERT_TRUE(font);
        EXPECT_EQ(font->size(), 40.0);
        EXPECT_TRUE(CGFontCopyTableForTag(CTFontCopyGraphicsFont(font, nullptr), tag("sbix")));
        EXPECT_FALSE(CTFontDescriptorCreateWithNameAndSize("apple color emoji", 40).resolved())
            << "the family must match exactly";
    }
    {
        const InstalledTestFonts installed({"no-sbix.ttf", "other-family.ttf"});
        EXPECT_FALSE(named.resolved());
        EXPECT_FALSE(CTFontCreateWithFontDescriptor(named, 0, nullptr));
        // The file and display name belong to the face found, so without one these attributes are
        // empty too.
        EXPECT_FALSE(CTFontDescriptorCopyAttribute(named, kCTFontURLAttribute));
        EXPECT_FALSE(CTFontDescriptorCopyAttribute(named, kCTFontDisplayNameAttribute));
    }
}

} // namespace
} // namespace plat
