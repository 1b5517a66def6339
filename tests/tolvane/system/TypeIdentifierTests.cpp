/*
 * Checks the type identifier enum and the Uti value built on it, from single lookups up to the
 * whole conformance graph. The tests go from enum cases to strings and back, then through tags,
 * equality and ordering, and end with the matrices and printed listings, which follow the current
 * case list. That list is shared state that can be replaced, so a test that shortens it has to put
 * it back. Listings are captured from standard output and compared with literals or with golden
 * files.
 */
#include "tolvane/system/TypeIdentifierEnum.hpp"
#include "tolvane/system/Uti.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <unordered_set>
#include <vector>

using tz::TypeIdentifierEnum;
using tz::Uti;
namespace fs = std::filesystem;

namespace {

const fs::path golden = FLOXWYN_UTI_GOLDEN;

// Binary mode leaves line endings untranslated, so the comparison is byte for byte. A file that
// cannot be opened reads as an empty string, which then shows up as a difference instead of an
// exception.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// What a listing prints, beside the committed text; FLOXWYN_UPDATE_GOLDEN=1 rewrites that.
void expectGolden(const std::string& printed, const char* file) {
    // Only the presence of the variable counts, so a value of 0 rewrites the files too. Nothing is
    // compared in this mode.
    if (std::getenv("FLOXWYN_UPDATE_GOLDEN")) {
        std::ofstream(golden / file, std::ios::binary) << printed;
        return;
    }
    // Comparing inside EXPECT_TRUE keeps gtest from printing both long texts; the message gives
    // the printed one once.
    EXPECT_TRUE(printed == readFile(golden / file)) << file << " differs; printed:\n" << printed;
}

// Runs the body with standard output captured and returns what it wrote. gtest allows one stdout
// capture at a time, so the body must not start its own.
template <class Body>
std::string printed(Body body) {
    testing::internal::CaptureStdout();
    body();
    return testing::internal::GetCapturedStdout();
}

} // namespace

TEST(TypeIdentifierEnum, TheCasesAndTheirIdentifiers) {
    const auto cases = tz::typeIdentifierAllCases();
    // An ASSERT, because front() and back() on an empty list would be undefined.
    ASSERT_EQ(cases.size(), 129u);
    EXPECT_EQ(cases.front(), TypeIdentifierEnum::_3DContent);
    EXPECT_EQ(cases.back(), TypeIdentifierEnum::heic);
    struct Case {
        TypeIdentifierEnum type;
        const char* name;
        const char* identifier;
    };
    // Names and identifiers spelled out by hand. The loop further down proves only that the
    // mappings agree with each other, so it would still pass if an identifier were changed
    // consistently.
    const std::vector<Case> telling = {
        {TypeIdentifierEnum::_3DContent, "_3DContent", "public.3d-content"},
        {TypeIdentifierEnum::pphScript, "pphScript", "public.php-script"},
        {TypeIdentifierEnum::heic, "heic", "public.heic"},
        {TypeIdentifierEnum::aliasFile, "aliasFile", "com.apple.alias-file"},
        {TypeIdentifierEnum::bMP, "bMP", "com.microsoft.bmp"},
        {TypeIdentifierEnum::mp3, "mp3", "public.mp3"},
        {TypeIdentifierEnum::pkcS12, "pkcS12", "com.rsa.pkcs-12"},
        {TypeIdentifierEnum::zipArchive, "zipArchive", "public.zip-archive"},
        {TypeIdentifierEnum::png, "png", "public.png"},
        {TypeIdentifierEnum::utf8PlainText, "utf8PlainText", "public.utf8-plain-text"},
    };
    for (const auto& c : telling) {
        EXPECT_EQ(tz::caseName(c.type), c.name);
        EXPECT_EQ(tz::value(c.type), c.identifier) << c.name;
    }
    // Every case: a distinct identifier that leads back to it, its value as a Uti.
    std::set<std::string> identifiers;
    for (auto type : cases) {
        const std::string identifier = tz::value(type);
        identifiers.insert(identifier);
        EXPECT_EQ(tz::typeIdentifierFrom(identifier), type) << identifier;
        EXPECT_EQ(tz::value_cfString(type), identifier);
        EXPECT_EQ(tz::uti(type).rawValue(), identifier);
        // Conformance includes the type itself.
        EXPECT_TRUE(tz::uti(type).conforms(type));
    }
    // The set drops repeats, so it reaches the number of cases only if no two share an identifier.
    EXPECT_EQ(identifiers.size(), 129u);
    EXPECT_FALSE(tz::typeIdentifierFrom("PUBLIC.PNG")); // case-sensitive
    // Nothing is trimmed, and an identifier outside the enum gives an empty result.
    EXPECT_FALSE(tz::typeIdentifierFrom("public.png "));
    EXPECT_FALSE(tz::typeIdentifierFrom("org.example.none"));
}

TEST(Uti, TagsAndConformance) {
    const Uti png = Uti::withExtension("png");
    EXPECT_EQ(png.rawValue(), "public.png");
    EXPECT_EQ(Uti::withMimeType("image/png"), png);
    EXPECT_TRUE(png.conforms(TypeIdentifierEnum::image));
    // Conformance is transitive: the direct parent of public.png is public.image, and public.data
    // lies further up.
    EXPECT_TRUE(png.conforms(Uti("public.data")));
    EXPECT_FALSE(png.conforms(TypeIdentifierEnum::text));
    EXPECT_EQ(png.mimeType(), "image/png");
    EXPECT_EQ(png.fileExtension(), "png");
    EXPECT_FALSE(png.pbType());
    EXPECT_FALSE(png.osType());
    EXPECT_EQ(png.description(), "Uti(public.png, mime type=image/png, ext=png)");
    EXPECT_EQ(png.description_uti(), "PNG image");
    EXPECT_FALSE(png.isDynamic());
    EXPECT_FALSE(png.declaringBundleURL());
    // Stops the test here if there is no declaration, since the next line dereferences it.
    ASSERT_TRUE(png.declaration());
    EXPECT_EQ(*png.declaration()->dictionary()->at("UTTypeIdentifier").string(), "public.png");
    // A tag the type lacks is printed as nil; public.folder has a MIME type but no extension.
    EXPECT_EQ(Uti("public.folder").description(),
              "Uti(public.folder, mime type=inode/directory, ext=nil)");
    EXPECT_EQ(Uti("public.item").description(), "Uti(public.item, mime type=nil, ext=nil)");
    // The extension selects the type, and the type then gives its whole list, so jpeg and jpe come
    // back for jpg.
    EXPECT_EQ(Uti::withExtension("jpg").tags(Uti::TagClass::fileExtension),
              (std::vector<std::string>{"jpg", "jpeg", "jpe"}));

    // An extension without a declared type still yields a value, a dynamic one. The same extension
    // gives an equal value each time and can be read back from it, but the value does not conform
    // even to public.data.
    const Uti unknown = Uti::withExtension("floxwyn-unknown");
    EXPECT_TRUE(unknown.isDynamic());
    EXPECT_EQ(unknown, Uti::withExtension("floxwyn-unknown"));
    EXPECT_EQ(unknown.fileExtension(), "floxwyn-unknown");
    EXPECT_FALSE(unknown.conforms(TypeIdentifierEnum::data));
    // The second argument demands conformance to a type. The declared public.png is not text, so
    // it is passed over and a dynamic type that conforms to public.text is made instead.
    const Uti asText = Uti::withExtension("png", tz::uti(TypeIdentifierEnum::text));
    EXPECT_TRUE(asText.isDynamic());
    EXPECT_TRUE(asText.conforms(TypeIdentifierEnum::text));
    EXPECT_TRUE(Uti::withPBType("NSStringPboardType").isDynamic());
    EXPECT_TRUE(Uti::withOSType("PNGf").isDynamic());
    EXPECT_EQ(Uti::withTagClass(Uti::TagClass::mimeType, "text/html").rawValue(), "public.html");

    EXPECT_EQ(Uti::utis(Uti::TagClass::mimeType, "image/png"), std::vector<Uti>{png});
    // The list form gives an empty list for an empty tag, not a dynamic type.
    EXPECT_TRUE(Uti::utis(Uti::TagClass::mimeType, "").empty());
    EXPECT_TRUE(Uti("public.item").tags(Uti::TagClass::mimeType).empty());
}

TEST(Uti, EqualityHashingOrderAndTagClasses) {
    const Uti upper("PUBLIC.PNG");
    const Uti lower("public.png");
    EXPECT_EQ(upper, lower);
    // Equality ignores letter case but the order does not: 'P' sorts before 'p'. Equal values can
    // therefore still be ordered, so a sorted container would keep both where the hash set below
    // keeps one.
    EXPECT_TRUE(upper < lower); // the strings order
    EXPECT_FALSE(lower < upper);
    EXPECT_TRUE(upper <= lower && lower >= upper && lower > upper);
    std::unordered_set<Uti> set = {upper, lower};
    // Holds only while the hash ignores letter case as equality does.
    EXPECT_EQ(set.size(), 1u);
    EXPECT_NE(Uti("public.png"), Uti("public.jpeg"));

    EXPECT_EQ(tz::tagClassFromRawValue("public.filename-extension"), Uti::TagClass::fileExtension);
    EXPECT_EQ(tz::tagClassFromRawValue("public.mime-type"), Uti::TagClass::mimeType);
    EXPECT_EQ(tz::tagClassFromRawValue("com.apple.nspboard-type"), Uti::TagClass::pbType);
    EXPECT_EQ(tz::tagClassFromRawValue("com.apple.ostype"), Uti::TagClass::osType);
    EXPECT_FALSE(tz::tagClassFromRawValue("PUBLIC.MIME-TYPE"));
    EXPECT_EQ(tz::rawValue(Uti::TagClass::osType), "com.apple.ostype");

    const auto all = Uti::all();
    EXPECT_EQ(all.size(), 129u);
    EXPECT_TRUE(std::is_sorted(all.begin(), all.end()));
    // The order is that of the identifier strings, so the first entry differs from the first enum
    // case, public.3d-content.
    EXPECT_EQ(all.front().rawValue(), "com.adobe.pdf");
}

TEST(Uti, MatricesHoldEveryIdentifier) {
    const auto up = Uti::bottomUpMatrix();
    const auto down = Uti::topDownMatrix();
    const auto upThin = Uti::bottomUpMatrix_thinned();
    const auto downThin = Uti::topDownMatrix_thinned();
    for (const auto* m : {&up, &down, &upThin, &downThin}) {
        // A type without relatives still has a key, with an empty list, so at() can be used for
        // any case.
        EXPECT_EQ(m->size(), 129u);
        for (auto type : tz::typeIdentifierAllCases())
            EXPECT_TRUE(m->contains(tz::uti(type))) << tz::value(type);
    }
    // Ancestors in case-list order; the thinned list keeps the direct parents.
    EXPECT_EQ(up.at(Uti("public.png")),
              (std::vector<Uti>{Uti("public.content"), Uti("public.data"), Uti("public.image"),
                                Uti("public.item")}));
    EXPECT_EQ(upThin.at(Uti("public.png")), std::vector<Uti>{Uti("public.image")});
    EXPECT_TRUE(up.at(Uti("public.item")).empty());
    const auto& imageChildren = downThin.at(Uti("public.image"));
    EXPECT_NE(std::find(imageChildren.begin(), imageChildren.end(), Uti("public.png")),
              imageChildren.end());
    // public.png is missing under public.data here because it is reached through public.image.
    EXPECT_EQ(std::find(downThin.at(Uti("public.data")).begin(),
                        downThin.at(Uti("public.data")).end(), Uti("public.png")),
              downThin.at(Uti("public.data")).end());
}

TEST(Uti, ValidationAndListings) {
    // Validation reports by printing, so empty output means it found nothing to report.
    EXPECT_EQ(printed([] { Uti::debug_validate(); }), "");
    expectGolden(printed([] { Uti::debug_printBottomUp(false); }), "bottom-up-all.txt");
    expectGolden(printed([] { Uti::debug_printBottomUp(true); }), "bottom-up-thinned.txt");
    expectGolden(printed([] { Uti::debug_printTopDown(false); }), "top-down-all.txt");
    expectGolden(printed([] { Uti::debug_printTopDown(true); }), "top-down-thinned.txt");
    expectGolden(printed([] { Uti::debug_printUtiTree(); }), "tree.txt");
}

TEST(Uti, AShorterCaseListChangesTheWalks) {
    // A copy, so it outlives the replacement of the list below.
    const auto saved = tz::typeIdentifierAllCases();
    tz::setTypeIdentifierAllCases({TypeIdentifierEnum::png, TypeIdentifierEnum::image});
    EXPECT_EQ(Uti::all().size(), 2u);
    // The walk keeps only ancestors that are in the list, so the four of the full list shrink to
    // one.
    EXPECT_EQ(Uti::bottomUpMatrix().at(Uti("public.png")), std::vector<Uti>{Uti("public.image")});
    // public.png names public.image, a key; a list without public.image would name nothing.
    EXPECT_EQ(printed([] { Uti::debug_validate(); }), "");
    const std::string listing = printed([] { Uti::debug_printBottomUp(false); });
    // Rows are sorted by identifier although png was listed first. Names are padded to the
    // longest, so the 10 characters of public.png get two spaces to match the 12 of public.image,
    // and a dash stands for no ancestors.
    EXPECT_EQ(listing, "All \"confirming to\" aka \"bottom up\" (all):\n"
                       "public.image is confirming to -\n"
                       "public.png   is confirming to public.image\n" +
                           std::string(105, '=') + "\n");
    EXPECT_EQ(printed([] { Uti::debug_printUtiTree(); }), "🌲 public.image\n\t\tpublic.png\n");
    // Failed EXPECT checks let the test go on, so this line is still reached. An ASSERT above it
    // would return early and leave the short list to later tests.
    tz::setTypeIdentifierAllCases(saved);
    EXPECT_EQ(tz::typeIdentifierAllCases().size(), 129u);
}
