/*
 * Archives colours, reads them back, and feeds the unarchiver archives that were altered on
 * purpose. An archive is a binary property list in which "root" under $top is an index into
 * $objects, and the object there names its class by a second index, $class. parsed() opens those
 * bytes as values, a test changes copies of them, and written() turns them back into bytes. Two
 * kinds of refusal are kept apart: a sound archive of another class gives null, while a damaged
 * one throws.
 */
#include "platform/graphics/NSKeyedArchiver.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "platform/foundation/PropertyList.hpp"

namespace {

using plat::NSColor;
using plat::NSKeyedArchiver;
using plat::NSKeyedArchiverError;
using plat::NSKeyedUnarchiver;
using Value = plat::PropertyListValue;

// The format starts as xml so that finding binary afterwards proves the parser set it.
Value parsed(const plat::Data& data) {
    plat::PropertyListFormat format = plat::PropertyListFormat::xml;
    auto value = plat::PropertyListSerialization::propertyList(data, &format);
    EXPECT_EQ(format, plat::PropertyListFormat::binary);
    return value;
}

plat::Data written(const Value& value) {
    return plat::PropertyListSerialization::data(value, plat::PropertyListFormat::binary);
}

TEST(NSKeyedArchiver, WritesTheArchiverFrameWithTheColourAsRoot) {
    const auto plist = parsed(NSKeyedArchiver::archivedData(*NSColor::colorWithRed(1, 0.5, 0, 1)));
    const auto& top = *plist.dictionary();
    EXPECT_EQ(*top.at("$archiver").string(), "NSKeyedArchiver");
    EXPECT_TRUE(top.at("$version").int64Value().has_value());
    const auto& objects = *top.at("$objects").array();
    // At least the null entry, the colour and its class record. Fatal, because the first entry is
    // indexed next.
    ASSERT_GE(objects.size(), 3u);
    EXPECT_EQ(*objects[0].string(), "$null");
    const auto root = top.at("$top").dictionary()->at("root").int64Value();
    ASSERT_TRUE(root);
    // at() throws on an index past the end, so a bad reference fails the test instead of reading
    // outside the array.
    const auto& colour = *objects.at(static_cast<std::size_t>(*root)).dictionary();
    const auto classIndex = colour.at("$class").int64Value();
    ASSERT_TRUE(classIndex);
    const auto& record = *objects.at(static_cast<std::size_t>(*classIndex)).dictionary();
    EXPECT_EQ(*record.at("$classname").string(), "NSColor");
}

TEST(NSKeyedArchiver, ColoursOfEachModelComeBackExactly) {
    // Values such as 0.1 and 1.0 / 3 have no exact binary form, so they compare equal only if the
    // components are stored at full double precision. The last colour lies outside 0 to 1 and must
    // not be clamped.
    const std::vector<plat::NSColorRef> colours = {
        NSColor::colorWithRed(0.1, 1.0 / 3, 0.7, 0.25),
        NSColor::colorWithWhite(0.5, 0.75),
        NSColor::black(),
        NSColor::white(),
        NSColor::clear(),
        NSColor::colorWithRed(-0.5, 2, 0, 1), // extended range survives too
    };
    for (const auto& colour : colours) {
        const auto data = NSKeyedArchiver::archivedData(*colour, true);
        EXPECT_EQ(NSKeyedUnarchiver::rootClassName(data), "NSColor");
        const auto back = NSKeyedUnarchiver::unarchivedColor(data);
        ASSERT_TRUE(back);
        EXPECT_EQ(*back, *colour);
        // A grey written as RGB could show the same colour, so the model is compared as well.
        EXPECT_EQ(back->colorSpaceModel(), colour->colorSpaceModel());
    }
}

TEST(NSKeyedArchiver, AnotherRootClassGivesNoColour) {
    // Copies the dictionary out, since the parsed value is a temporary that ends with this
    // statement.
    auto top = *parsed(NSKeyedArchiver::archivedData(*NSColor::red())).dictionary();
    auto objects = *top.at("$objects").array();
    const auto root =
        static_cast<std::size_t>(*top.at("$top").dictionary()->at("root").int64Value());
    const auto classIndex =
        static_cast<std::size_t>(*objects[root].dictionary()->at("$class").int64Value());
    auto record = *objects[classIndex].dictionary();
    // Only the class name changes and the colour's own fields stay valid, so the name alone has to
    // cause the null.
    record["$classname"] = Value("NSString");
    // The record and the array are copies, so each must be put back into its parent before
    // writing.
    objects[classIndex] = Value(record);
    top["$objects"] = Value(objects);
    const auto data = written(Value(top));
    EXPECT_EQ(NSKeyedUnarchiver::rootClassName(data), "NSString");
    EXPECT_EQ(NSKeyedUnarchiver::unarchivedColor(data), nullptr);
}

TEST(NSKeyedArchiver, DamagedArchivesThrow) {
    const auto good = *parsed(NSKeyedArchiver::archivedData(*NSColor::red())).dictionary();
    const auto rootIndex =
        static_cast<std::size_t>(*good.at("$top").dictionary()->at("root").int64Value());
    // Applies one change to the root colour of a fresh copy of the good archive, so no case
    // inherits damage from another. The copies go back from the inside out: colour, objects, top.
    const auto withRoot = [&](const std::function<void(Value::Dictionary&)>& change) {
        auto top = good;
        auto objects = *top.at("$objects").array();
        auto colour = *objects[rootIndex].dictionary();
        change(colour);
        objects[rootIndex] = Value(colour);
        top["$objects"] = Value(objects);
        return written(Value(top));
    };
    const struct {
        const char* what;
        plat::Data data;
    } cases[] = {
        {"no property list", plat::Data::fromString("not a plist")},
        {"empty", plat::Data()},
        {"not a dictionary", written(Value(Value::Array{Value("x")}))},
        {"another archiver",
         [&] {
             auto top = good;
             top["$archiver"] = Value("SomethingElse");
             return written(Value(top));
         }()},
        {"no objects",
         [&] {
             auto top = good;
             top.erase("$objects");
             return written(Value(top));
         }()},
        {"root out of range",
         [&] {
             // Far past the few objects that one colour needs.
             auto top = good;
             top["$top"] = Value(Value::Dictionary{{"root", Value(std::int64_t{99})}});
             return written(Value(top));
         }()},
        {"root is $null",
         [&] {
             // Index 0 is a valid position but holds the "$null" string. A root that is no object
             // counts as damage and throws, unlike an object of another class.
             auto top = good;
             top["$top"] = Value(Value::Dictionary{{"root", Value(std::int64_t{0})}});
             return written(Value(top));
         }()},
        {"bad class reference",
         withRoot([](Value::Dictionary& c) { c["$class"] = Value(std::int64_t{42}); })},
        {"unknown colour space",
         withRoot([](Value::Dictionary& c) { c["NSColorSpace"] = Value(std::int64_t{7}); })},
        {"too few components", withRoot([](Value::Dictionary& c) {
             // One component where the red colour has four, as in the next two cases.
             c["NSComponents"] = Value(Value::Array{Value(0.5)});
         })},
        {"component not a number", withRoot([](Value::Dictionary& c) {
             // The count is right here, so only the type of the first entry can be the reason.
             c["NSComponents"] =
                 Value(Value::Array{Value("a"), Value(0.0), Value(0.0), Value(1.0)});
         })},
        {"non-finite component", withRoot([](Value::Dictionary& c) {
             // A binary property list stores a real as its floating-point bits, so infinity gets
             // through the writing and has to be refused on reading.
             c["NSComponents"] = Value(Value::Array{Value(std::numeric_limits<double>::infinity()),
                                                    Value(0.0), Value(0.0), Value(1.0)});
         })},
    };
    for (const auto& c : cases)
        EXPECT_THROW(NSKeyedUnarchiver::unarchivedColor(c.data), NSKeyedArchiverError) << c.what;
    // Reading just the class name has to report unreadable bytes with the same error type.
    EXPECT_THROW(NSKeyedUnarchiver::rootClassName(plat::Data::fromString("x")),
                 NSKeyedArchiverError);
}

} // namespace
