/*
 * Tests the functions that map file extensions, MIME types and other tags to type identifiers and
 * back. Two tests run the Python generator as a child process: one compares fresh output with the
 * files in the source folder, the other feeds the generator's list of pairs through the lookups in
 * both directions. The remaining tests need no child process for their lookups; they compare fixed
 * inputs with expected identifiers, tags, conformance answers and declarations. When the MIME
 * database file is absent, the two generator tests are skipped and the rest still run.
 */
#include "platform/uti/UTType.hpp"

#include "support/TestLocales.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace std::string_literals;

// Binary mode keeps line ends and every other byte as stored, so comparing two results compares
// the files exactly. A file that cannot be opened gives an empty string, not an error.
std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Runs the command through the shell and collects its standard output. The exit status is dropped,
// so a caller has to judge success by the text; a pipe that could not be opened gives an empty
// string.
std::string commandOutput(const std::string& command) {
    // pclose also waits for the child to end. A unique_ptr does not call its deleter for a null
    // pointer, so a failed popen never reaches pclose.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
    std::string out;
    char buffer[4096];
    // One call reads at most 4095 characters plus the terminator; a longer line arrives in pieces
    // that the appending joins again.
    while (pipe && std::fgets(buffer, sizeof buffer, pipe.get()))
        out += buffer;
    return out;
}

const std::string mimeDatabase = FLOXWYN_MIME_DATABASE;

} // namespace

TEST(UTTypeTable, GeneratorReproducesTheCommittedFiles) {
    if (!std::filesystem::exists(mimeDatabase))
        GTEST_SKIP() << mimeDatabase << " is missing: run scripts/setup";
    const auto out = std::filesystem::path(::testing::TempDir()) / "uti-generated";
    // Accepts a folder that already exists, as one does when an earlier run stopped at the
    // assertion below and never reached remove_all.
    std::filesystem::create_directories(out);
    // The s suffix makes the first operand a std::string; without it, + between string literals
    // would not compile.
    const std::string command =
        "/usr/bin/python3 "s + FLOXWYN_UTI_GENERATOR + " " + mimeDatabase + " " + out.string();
    // Stops here on failure, because the folder could still hold files of an earlier run and the
    // comparison would then judge those.
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    // Comparing inside EXPECT_TRUE reports only the file name on a mismatch; EXPECT_EQ would print
    // the contents of both files.
    for (const char* file : {"UTCoreTypes.hpp", "UTTypeTable.cpp"})
        EXPECT_TRUE(readFile(out / file) ==
                    readFile(std::filesystem::path(FLOXWYN_UTI_SOURCES) / file))
            << "tools/gen_uti_table.py no longer reproduces src/platform/uti/" << file;
    std::filesystem::remove_all(out);
}

TEST(UTTypeTable, EveryMimeTypeTakenFromTheDatabaseLeadsToItsType) {
    if (!std::filesystem::exists(mimeDatabase))
        GTEST_SKIP() << mimeDatabase << " is missing: run scripts/setup";
    // The list has one pair on each line: identifier, tab, MIME type.
    std::istringstream pairs(
        commandOutput("/usr/bin/python3 "s + FLOXWYN_UTI_GENERATOR + " --list " + mimeDatabase));
    std::string line;
    int count = 0;
    while (std::getline(pairs, line)) {
        const auto tab = line.find('\t');
        // Must hold before the line is split: with npos, tab + 1 wraps to 0, and both halves would
        // become the whole line.
        ASSERT_NE(tab, std::string::npos) << line;
        const std::string identifier = line.substr(0, tab);
        const std::string mimeType = line.substr(tab + 1);
        // Asks for all identifiers and not just the preferred one, so the test still holds when
        // several types share a MIME type: the listed one only has to be among them.
        const auto all = plat::UTTypeCreateAllIdentifiersForTag(plat::kUTTagClassMIMEType, mimeType,
                                                                std::nullopt);
        ASSERT_TRUE(all) << mimeType;
        EXPECT_NE(std::find(all->begin(), all->end(), identifier), all->end())
            << mimeType << " should lead to " << identifier;
        // The way back: the type found for the MIME type must itself name that MIME type among its
        // tags.
        const auto tags = plat::UTTypeCopyAllTagsWithClass(identifier, plat::kUTTagClassMIMEType);
        ASSERT_TRUE(tags) << identifier;
        EXPECT_NE(std::find(tags->begin(), tags->end(), mimeType), tags->end()) << identifier;
        ++count;
    }
    // An empty list would pass through the loop without one check. As commandOutput() hides a
    // failed command, this count is what notices it.
    EXPECT_GT(count, 100);
}

TEST(UTType, TagsLeadToDeclaredTypes) {
    // A conformingTo of nullopt asks without any restriction; otherwise the type found must
    // conform to the one given.
    struct Case {
        std::string_view tagClass;
        const char* tag;
        std::optional<std::string_view> conformingTo;
        const char* expected;
    };
    // Parameters of a MIME type count: "text/plain" leads to public.plain-text, but with
    // ";charset=utf-8" it leads to public.utf8-plain-text. Extensions and MIME types match in
    // either case.
    const std::vector<Case> cases = {
        {plat::kUTTagClassFilenameExtension, "png", std::nullopt, "public.png"},
        {plat::kUTTagClassFilenameExtension, "PNG", std::nullopt, "public.png"},
        {plat::kUTTagClassFilenameExtension, "jpeg", std::nullopt, "public.jpeg"},
        {plat::kUTTagClassFilenameExtension, "png", plat::kUTTypeImage, "public.png"},
        {plat::kUTTagClassMIMEType, "image/png", std::nullopt, "public.png"},
        {plat::kUTTagClassMIMEType, "IMAGE/PNG", std::nullopt, "public.png"},
        {plat::kUTTagClassMIMEType, "text/plain", std::nullopt, "public.plain-text"},
        {plat::kUTTagClassMIMEType, "text/plain;charset=utf-8", std::nullopt,
         "public.utf8-plain-text"},
        {plat::kUTTagClassMIMEType, "text/plain;charset=utf-16", std::nullopt,
         "public.utf16-plain-text"},
        {plat::kUTTagClassMIMEType, "image/heic", std::nullopt, "public.heic"},
        {plat::kUTTagClassMIMEType, "text/javascript", std::nullopt,
         "com.netscape.javascript-source"},
        {plat::kUTTagClassFilenameExtension, "py", plat::kUTTypeScript, "public.python-script"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(plat::UTTypeCreatePreferredIdentifierForTag(c.tagClass, c.tag, c.conformingTo),
                  c.expected)
            << c.tag;
    // Several tags can lead to one type, but only one is preferred: "jpeg" finds public.jpeg
    // above, while the way back gives "jpg".
    EXPECT_EQ(
        plat::UTTypeCopyPreferredTagWithClass("public.jpeg", plat::kUTTagClassFilenameExtension),
        "jpg");
    EXPECT_EQ(plat::UTTypeCopyPreferredTagWithClass("PUBLIC.JPEG", plat::kUTTagClassMIMEType),
              "image/jpeg");
    EXPECT_EQ(plat::UTTypeCopyDescription("public.png"), "PNG image");
    // A known type may lack a description, a tag of some class or a bundle; the answer is then
    // empty, the same outcome as for something not found.
    EXPECT_FALSE(plat::UTTypeCopyDescription("public.item"));
    EXPECT_FALSE(plat::UTTypeCopyPreferredTagWithClass("public.png", plat::kUTTagClassOSType));
    EXPECT_FALSE(plat::UTTypeCopyAllTagsWithClass("public.item", plat::kUTTagClassMIMEType));
    EXPECT_FALSE(plat::UTTypeCopyDeclaringBundleURL("public.png"));
}

// Tags and identifiers ignore the case of ASCII letters alike in every locale (in a single-byte
// Turkish one, the C library lowers "I" to a dotless ı).
TEST(UTType, CaseIsIgnoredAlikeInEveryLocale) {
    plat::testing::ProcessLocale turkish(plat::testing::turkishSingleByteLocale);
    // Fails instead of skipping: under another locale the lookups below would pass without testing
    // the Turkish rule.
    ASSERT_TRUE(turkish.active()) << "localedef could not make the Turkish locale";
    // The inputs below all contain a capital I. Lowered by the C library in this locale, "GIF"
    // would no longer match "gif".
    const auto extension = plat::kUTTagClassFilenameExtension;
    EXPECT_EQ(plat::UTTypeCreatePreferredIdentifierForTag(extension, "GIF", std::nullopt),
              "com.compuserve.gif");
    EXPECT_EQ(plat::UTTypeCreatePreferredIdentifierForTag(extension, "TIFF", std::nullopt),
              "public.tiff");
    EXPECT_EQ(plat::UTTypeCreatePreferredIdentifierForTag(plat::kUTTagClassMIMEType, "IMAGE/GIF",
                                                          std::nullopt),
              "com.compuserve.gif");
    EXPECT_EQ(plat::UTTypeCopyPreferredTagWithClass("PUBLIC.JPEG", plat::kUTTagClassMIMEType),
              "image/jpeg");
}

// Conformance includes the type itself, passes through intermediate types and runs one way: PNG
// conforms to image, but image does not conform to PNG. An undeclared identifier conforms to
// itself, whatever its case, yet not even to public.item.
TEST(UTType, ConformanceFollowsThePublishedHierarchy) {
    struct Case {
        std::string_view type;
        std::string_view to;
        bool conforms;
    };
    const std::vector<Case> cases = {
        {plat::kUTTypePNG, plat::kUTTypePNG, true},
        {plat::kUTTypePNG, plat::kUTTypeImage, true},
        {plat::kUTTypePNG, plat::kUTTypeData, true},
        {plat::kUTTypePNG, plat::kUTTypeItem, true},
        {plat::kUTTypePNG, plat::kUTTypeContent, true},
        {plat::kUTTypePNG, plat::kUTTypeText, false},
        {plat::kUTTypeImage, plat::kUTTypePNG, false},
        {plat::kUTTypePythonScript, plat::kUTTypePlainText, true},
        {plat::kUTTypeJavaArchive, plat::kUTTypeArchive, true}, // through com.pkware.zip-archive
        {plat::kUTTypeAudioInterchangeFileFormat, plat::kUTTypeAudio, true},
        {plat::kUTTypeUTF8TabSeparatedText, plat::kUTTypeUTF8PlainText, true},
        {"public.heic", plat::kUTTypeImage, true},
        {"PUBLIC.PNG", "Public.Image", true},
        {"org.example.unknown", plat::kUTTypeItem, false},
        {"org.example.unknown", "ORG.EXAMPLE.UNKNOWN", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(plat::UTTypeConformsTo(c.type, c.to), c.conforms) << c.type << " " << c.to;
    EXPECT_TRUE(plat::UTTypeEqual("PUBLIC.PNG", "public.png"));
    // Equality covers the whole identifier; a shared beginning is not enough.
    EXPECT_FALSE(plat::UTTypeEqual("public.png", "public.pngx"));
}

TEST(UTType, UnknownTagsGetDeterministicDynamicIdentifiers) {
    const auto xyz = plat::UTTypeCreatePreferredIdentifierForTag(plat::kUTTagClassFilenameExtension,
                                                                 "xyz", std::nullopt);
    // Searching backwards from position 0 can match only at the start, so the result is 0 for an
    // identifier beginning with "dyn." and npos otherwise.
    EXPECT_EQ(xyz.rfind("dyn.", 0), 0u) << xyz;
    EXPECT_TRUE(plat::UTTypeIsDynamic(xyz));
    EXPECT_FALSE(plat::UTTypeIsDynamic("public.png"));
    // The case of an extension must be evened out before the identifier is made, or "xyz" and
    // "XYZ" would get two identifiers.
    EXPECT_EQ(xyz, plat::UTTypeCreatePreferredIdentifierForTag(plat::kUTTagClassFilenameExtension,
                                                               "XYZ", std::nullopt));
    // The identifier carries its own tag class and tag: the extension can be read back from it,
    // while a MIME type was never put in.
    EXPECT_EQ(plat::UTTypeCopyPreferredTagWithClass(xyz, plat::kUTTagClassFilenameExtension),
              "xyz");
    EXPECT_FALSE(plat::UTTypeCopyPreferredTagWithClass(xyz, plat::kUTTagClassMIMEType));
    // Made without a conformingTo type, so it conforms to nothing further, not even to
    // public.data.
    EXPECT_FALSE(plat::UTTypeConformsTo(xyz, plat::kUTTypeData));

    // Conforming to the asked type only; a declared type that does not conform is passed over.
    const auto pngAsText = plat::UTTypeCreatePreferredIdentifierForTag(
        plat::kUTTagClassFilenameExtension, "png", plat::kUTTypeText);
    EXPECT_TRUE(plat::UTTypeIsDynamic(pngAsText));
    EXPECT_TRUE(plat::UTTypeConformsTo(pngAsText, plat::kUTTypeText));
    // Reached through the declared hierarchy: the identifier names text, and text in turn conforms
    // to data.
    EXPECT_TRUE(plat::UTTypeConformsTo(pngAsText, plat::kUTTypeData));
    EXPECT_FALSE(plat::UTTypeConformsTo(pngAsText, plat::kUTTypeImage));
    // The asked type is part of the identifier, so the same "png" gives one identifier for text
    // and another for audio.
    EXPECT_NE(pngAsText, plat::UTTypeCreatePreferredIdentifierForTag(
                             plat::kUTTagClassFilenameExtension, "png", plat::kUTTypeAudio));

    // Pasteboard types and OSTypes are never declared; their case matters.
    const auto board = plat::UTTypeCreatePreferredIdentifierForTag(
        plat::kUTTagClassNSPboardType, "NSStringPboardType", std::nullopt);
    EXPECT_TRUE(plat::UTTypeIsDynamic(board));
    EXPECT_EQ(plat::UTTypeCopyPreferredTagWithClass(board, plat::kUTTagClassNSPboardType),
              "NSStringPboardType");
    EXPECT_NE(board, plat::UTTypeCreatePreferredIdentifierForTag(
                         plat::kUTTagClassNSPboardType, "nsstringpboardtype", std::nullopt));
    const auto osType =
        plat::UTTypeCreateAllIdentifiersForTag(plat::kUTTagClassOSType, "PNGf", std::nullopt);
    ASSERT_TRUE(osType);
    // With no declared type to find, the list holds just the dynamic identifier.
    ASSERT_EQ(osType->size(), 1u);
    EXPECT_TRUE(plat::UTTypeIsDynamic(osType->front()));
    EXPECT_FALSE(plat::UTTypeCreateAllIdentifiersForTag(plat::kUTTagClassOSType, "", std::nullopt));
    // Damaged dynamic identifiers are no type at all.
    for (const char* bad : {"dyn.", "dyn.1", "dyn.aaaa", "dyn.!!"})
        EXPECT_FALSE(plat::UTTypeCopyDeclaration(bad)) << bad;
}

TEST(UTType, Declarations) {
    const auto png = plat::UTTypeCopyDeclaration("PUBLIC.PNG");
    ASSERT_TRUE(png && png->dictionary());
    // Refers into png, which must stay alive as long as d is used.
    const auto& d = *png->dictionary();
    // The declaration gives the identifier in its declared spelling, not in the capitals it was
    // asked with.
    EXPECT_EQ(*d.at("UTTypeIdentifier").string(), "public.png");
    EXPECT_EQ(*d.at("UTTypeDescription").string(), "PNG image");
    ASSERT_TRUE(d.at("UTTypeConformsTo").array());
    EXPECT_EQ(*d.at("UTTypeConformsTo").array()->at(0).string(), "public.image");
    // Maps each tag class to an array of tags, even where there is a single tag.
    const auto& tags = *d.at("UTTypeTagSpecification").dictionary();
    EXPECT_EQ(*tags.at("public.filename-extension").array()->at(0).string(), "png");
    EXPECT_EQ(*tags.at("public.mime-type").array()->at(0).string(), "image/png");

    const auto item = plat::UTTypeCopyDeclaration(plat::kUTTypeItem);
    ASSERT_TRUE(item);
    EXPECT_EQ(item->dictionary()->size(), 1u); // the identifier alone

    EXPECT_FALSE(plat::UTTypeCopyDeclaration("org.example.unknown"));
    // No table entry stands behind this type: its conformance and its MIME type must both be
    // rebuilt from the identifier's own text.
    const auto dynamic = plat::UTTypeCopyDeclaration(plat::UTTypeCreatePreferredIdentifierForTag(
        plat::kUTTagClassMIMEType, "application/x-floxwyn", plat::kUTTypeData));
    ASSERT_TRUE(dynamic);
    EXPECT_EQ(*dynamic->dictionary()->at("UTTypeConformsTo").array()->at(0).string(),
              "public.data");
    EXPECT_EQ(*dynamic->dictionary()
                   ->at("UTTypeTagSpecification")
                   .dictionary()
                   ->at("public.mime-type")
                   .array()
                   ->at(0)
                   .string(),
              "application/x-floxwyn");
}
