// Texture-atlas property lists: what is written, what reads back, what is refused.

#include "emojis/rendering/TextureAtlasPlistHelper.hpp"
#include "platform/foundation/PropertyList.hpp"

#include <gtest/gtest.h>

#include <functional>

namespace emojis {
namespace {

using Value = plat::PropertyListValue;
using Dictionary = Value::Dictionary;

// Gives a subimage without aliases, offset or flags. The source size is fixed at 160 by 160
// whatever rect holds, so a test that passes a 64-point rect still gets 160 there.
TextureAtlasSubimageDesc sub(std::string name, plat::CGRect rect) {
    return {std::move(name), {}, {0, 0}, {160, 160}, rect, false, false};
}

// Reads the generic tree without parsePlist, so a test can look at the written keys and values
// even where writer and reader share a mistake. The format check does not stop the test, and the
// value is returned either way.
Value parsed(const plat::Data& data) {
    plat::PropertyListFormat format;
    Value value = plat::PropertyListSerialization::propertyList(data, &format);
    EXPECT_EQ(format, plat::PropertyListFormat::binary);
    return value;
}

TEST(TextureAtlasPlist, AnEmptyListIsWrittenWithVersionAndFormatAndReadsBackEmpty) {
    // No images still gives a complete dictionary with an empty array, not empty data.
    const auto data = TextureAtlasPlistHelper::plistData({});
    EXPECT_EQ(data.asStringView().substr(0, 8), "bplist00");
    EXPECT_EQ(parsed(data),
              Value(Dictionary{{"version", 1}, {"format", "APPL"}, {"images", Value::Array{}}}));
    // The expected value is an optional that holds an empty vector: an empty atlas list is a
    // success and must stay distinct from the empty optional that refused data gives.
    EXPECT_EQ(
        TextureAtlasPlistHelper::parsePlist(data),
        std::optional<std::vector<TextureAtlasImageDesc>>(std::vector<TextureAtlasImageDesc>{}));
}

TEST(TextureAtlasPlist, ImagesAndSubimagesSurviveAWriteAndRead) {
    // This subimage carries aliases and the opaque flag, the next one the offset and the rotation
    // flag, so two flags swapped in writing or reading would show.
    auto aliased = sub("1f468-1f469", {160, 0, 160, 160});
    aliased.aliases = {"couple", "pair"};
    aliased.isFullyOpaque = true;
    // Rectangles are stored as text, so these numbers test the formatting: 1.0 / 3.0 has no finite
    // decimal form, 0.1 no exact binary one, and 1e-7 is small enough to vanish under a fixed
    // number of decimals.
    auto odd = sub("1f600", {0.1, 1.0 / 3.0, 160.25, 1e-7});
    odd.spriteOffset = {-2.5, 3};
    odd.textureRotated = true;
    // The second image has a folder in its path and no subimages, so the slash and the empty array
    // have to survive as well.
    const std::vector<TextureAtlasImageDesc> images{
        {"MoApple_160.0.png", {4000, 4000}, {sub("2764", {0, 0, 160, 160}), aliased, odd}},
        {"sub/MoApple_160.1.png", {4000, 4000}, {}},
    };
    const auto data = TextureAtlasPlistHelper::plistData(images);
    // Aliases are always written empty.
    const Value list = parsed(data);
    // This reference points into the tree that list owns, so list must stay a named value for as
    // long as written is used.
    const auto& written = list.dictionary()->at("images").array()->front();
    EXPECT_EQ(written.dictionary()->at("subimages").array()->at(1).dictionary()->at("aliases"),
              Value(Value::Array{}));
    // Whole numbers are written without a decimal point: 4000.0 becomes 4000.
    EXPECT_EQ(*written.dictionary()->at("size").string(), "{4000, 4000}");
    EXPECT_EQ(*written.dictionary()
                   ->at("subimages")
                   .array()
                   ->at(1)
                   .dictionary()
                   ->at("textureRect")
                   .string(),
              "{{160, 0}, {160, 160}}");

    // Subimage 1 of the first image is the one that was given aliases, so clearing them there is
    // the whole difference between what went in and what comes back.
    auto expected = images;
    expected[0].subimages[1].aliases.clear();
    EXPECT_EQ(TextureAtlasPlistHelper::parsePlist(data), expected);
}

TEST(TextureAtlasPlist, OptionalKeysAndTheXmlFormReadLikeTheBinaryForm) {
    // The aliases key is left out and an unknown key, extra, is put in: the first must read as an
    // empty list and the second must be ignored.
    const Dictionary subimage{{"name", "1f600"},
                              {"isFullyOpaque", false},
                              {"textureRotated", false},
                              {"spriteOffset", "{0, 0}"},
                              {"spriteSourceSize", "{64, 64}"},
                              {"textureRect", "{{64, 0}, {64, 64}}"},
                              {"extra", 7}};
    // The top level has neither version nor format, though plistData writes both; reading needs
    // images alone.
    const Value bare(
        Dictionary{{"images", Value::Array{Dictionary{{"path", "a.png"},
                                                      {"size", "{128, 64}"},
                                                      {"subimages", Value::Array{subimage}}}}}});
    const std::vector<TextureAtlasImageDesc> expected{
        {"a.png", {128, 64}, {{"1f600", {}, {0, 0}, {64, 64}, {64, 0, 64, 64}, false, false}}}};
    // One tree is serialised in both forms and parsePlist is not told which it gets, so it has to
    // recognise the form from the bytes.
    for (const auto format : {plat::PropertyListFormat::binary, plat::PropertyListFormat::xml})
        EXPECT_EQ(TextureAtlasPlistHelper::parsePlist(
                      plat::PropertyListSerialization::data(bare, format)),
                  expected);
}

TEST(TextureAtlasPlist, DataThatIsNoAtlasListGivesNoResult) {
    // Complete apart from the optional aliases. Each subimage case below spoils one key of a copy,
    // so a refusal can be put down to that key.
    const Dictionary goodSubimage{{"name", "1f600"},
                                  {"isFullyOpaque", false},
                                  {"textureRotated", false},
                                  {"spriteOffset", "{0, 0}"},
                                  {"spriteSourceSize", "{64, 64}"},
                                  {"textureRect", "{{0, 0}, {64, 64}}"}};
    const Dictionary goodImage{
        {"path", "a.png"}, {"size", "{64, 64}"}, {"subimages", Value::Array{goodSubimage}}};
    // Starts from an image with an empty subimages array, which is valid in itself, and applies
    // one change to a fresh dictionary, so no case affects the next.
    const auto withImage = [](const std::function<void(Dictionary&)>& change) {
        Dictionary image{{"path", "a.png"}, {"size", "{64, 64}"}, {"subimages", Value::Array{}}};
        change(image);
        return Value(Dictionary{{"images", Value::Array{image}}});
    };
    // Changes a copy of the good subimage and puts it alone into a copy of the good image; the
    // captured originals stay as they are.
    const auto withSubimage = [&](const std::function<void(Dictionary&)>& change) {
        Dictionary s = goodSubimage;
        change(s);
        Dictionary image = goodImage;
        image["subimages"] = Value::Array{s};
        return Value(Dictionary{{"images", Value::Array{image}}});
    };
    // The name is printed when a case fails, since the loop would otherwise not tell which list
    // was accepted.
    struct Case {
        const char* name;
        Value list;
    };
    // A value of the wrong type counts like a missing key: the number 1 is no substitute for a
    // Boolean, and data holding the text {} is none for a string. One bad subimage refuses the
    // whole list; it is not skipped.
    const Case cases[] = {
        {"a top level that is an array",
         Value(Value::Array{Dictionary{{"images", Value::Array{}}}})},
        {"no images", Value(Dictionary{{"version", 1}})},
        {"images a dictionary", Value(Dictionary{{"images", Dictionary{}}})},
        {"an image that is a string", Value(Dictionary{{"images", Value::Array{"a.png"}}})},
        {"no path", withImage([](Dictionary& d) { d.erase("path"); })},
        {"a path that is a number", withImage([](Dictionary& d) { d["path"] = 3; })},
        {"no size", withImage([](Dictionary& d) { d.erase("size"); })},
        {"no subimages", withImage([](Dictionary& d) { d.erase("subimages"); })},
        {"subimages a string", withImage([](Dictionary& d) { d["subimages"] = "none"; })},
        {"a subimage that is an array",
         withImage([](Dictionary& d) { d["subimages"] = Value::Array{Value::Array{}}; })},
        {"no name", withSubimage([](Dictionary& d) { d.erase("name"); })},
        {"no isFullyOpaque", withSubimage([](Dictionary& d) { d.erase("isFullyOpaque"); })},
        {"isFullyOpaque a number", withSubimage([](Dictionary& d) { d["isFullyOpaque"] = 1; })},
        {"no textureRotated", withSubimage([](Dictionary& d) { d.erase("textureRotated"); })},
        {"no spriteOffset", withSubimage([](Dictionary& d) { d.erase("spriteOffset"); })},
        {"no spriteSourceSize", withSubimage([](Dictionary& d) { d.erase("spriteSourceSize"); })},
        {"no textureRect", withSubimage([](Dictionary& d) { d.erase("textureRect"); })},
        {"a textureRect that is data",
         withSubimage([](Dictionary& d) { d["textureRect"] = plat::Data::fromString("{}"); })},
    };
    // Each case is first serialised as a valid binary property list, so the refusal comes from its
    // shape and not from unreadable bytes.
    for (const auto& c : cases)
        EXPECT_FALSE(TextureAtlasPlistHelper::parsePlist(
            plat::PropertyListSerialization::data(c.list, plat::PropertyListFormat::binary)))
            << c.name;
    // These two are no property lists at all. They too must give an empty optional, as an
    // exception that got out would fail the test.
    EXPECT_FALSE(TextureAtlasPlistHelper::parsePlist(plat::Data::fromString("not a list")));
    EXPECT_FALSE(TextureAtlasPlistHelper::parsePlist(plat::Data()));
    // The good forms of the two makers read.
    EXPECT_TRUE(TextureAtlasPlistHelper::parsePlist(plat::PropertyListSerialization::data(
        withSubimage([](Dictionary&) {}), plat::PropertyListFormat::binary)));
}

// The texts name the path or name and the geometry; an image reports the number of its subimages,
// here 2, without listing them.
TEST(TextureAtlasPlist, Descriptions) {
    const auto s = sub("1f600", {64, 0, 64, 64});
    EXPECT_EQ(s.description(),
              "TextureAtlasSubimageDesc(name=1f600, textureRect={{64, 0}, {64, 64}})");
    const TextureAtlasImageDesc image{"MoApple_64.0.png", {1600, 1600}, {s, s}};
    EXPECT_EQ(image.description(),
              "TextureAtlasImageDesc(path=MoApple_64.0.png, size={1600, 1600}, subimages.count=2)");
}

} // namespace
} // namespace emojis
