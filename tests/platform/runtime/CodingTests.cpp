/*
 * Drives JSONEncoder and JSONDecoder over small types and compares the exact JSON text, the
 * decoded values and the errors. A type takes part through an encode member and a static decode,
 * or through a Codable specialization; either way it asks the coder for a container and codes its
 * fields there. Failing input goes through decodeError, which hands the caught DecodingError back
 * so that a test can check its kind, coding path and description.
 */
#include "platform/runtime/Coding.hpp"
#include "platform/runtime/JSONCoding.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace {

using plat::Data;
using plat::DecodingError;

struct Point {
    int x = 0;
    int y = 0;
    friend bool operator==(const Point&, const Point&) = default;
    void encode(plat::Encoder& encoder) const {
        auto c = encoder.container();
        c.encode(x, "x");
        c.encode(y, "y");
    }
    static Point decode(plat::Decoder& decoder) {
        auto c = decoder.container();
        return {c.decode<int>("x"), c.decode<int>("y")};
    }
};

struct Shape {
    std::string name;
    std::vector<Point> points;
    std::optional<double> scale;
    std::map<std::string, std::vector<int>> tags;
    std::optional<Point> anchor;
    friend bool operator==(const Shape&, const Shape&) = default;
    void encode(plat::Encoder& encoder) const {
        auto c = encoder.container();
        c.encode(name, "name");
        c.encode(points, "points");
        // encodeIfPresent leaves the key out when scale is empty, while encode writes an empty
        // anchor as null. The decode below mirrors this: decodeIfPresent for scale, decode of an
        // optional for anchor.
        c.encodeIfPresent(scale, "scale");
        c.encode(tags, "tags");
        c.encode(anchor, "anchor");
    }
    static Shape decode(plat::Decoder& decoder) {
        auto c = decoder.container();
        // Shape is filled as an aggregate, so these values must stay in the order of its members.
        // Braced values are also evaluated from left to right, which fixes the order in which the
        // keys are read.
        return {c.decode<std::string>("name"), c.decode<std::vector<Point>>("points"),
                c.decodeIfPresent<double>("scale"),
                c.decode<std::map<std::string, std::vector<int>>>("tags"),
                c.decode<std::optional<Point>>("anchor")};
    }
};

// A type coded through a specialization instead of members.
struct Celsius {
    double degrees;
};

std::string text(const Data& data) {
    return std::string(data.asStringView());
}
Data json(std::string_view text) {
    return Data::fromString(text);
}

// Returns the error that decoding the input as T throws. If nothing is thrown it records a test
// failure and returns a made-up dataCorrupted error so that the caller can go on; the caller's own
// checks mean nothing then. An exception of another type passes through.
template <class T>
DecodingError decodeError(std::string_view input) {
    try {
        (void)plat::JSONDecoder().decode<T>(json(input));
    } catch (const DecodingError& error) {
        return error;
    }
    ADD_FAILURE() << "decoding " << input << " did not fail";
    return DecodingError(DecodingError::Kind::dataCorrupted, {}, "");
}

} // namespace

// The specialization has to stand outside the anonymous namespace, in a scope that encloses plat,
// and before the first use of Celsius in coding. Hence the anonymous namespace closes above and
// opens again below.
template <>
struct plat::Codable<Celsius> {
    static void encode(const Celsius& value, plat::Encoder& encoder) {
        // A single value container writes the bare number with no object around it: Celsius{21.5}
        // becomes 21.5.
        encoder.singleValueContainer().encode(value.degrees);
    }
    static Celsius decode(plat::Decoder& decoder) {
        return {decoder.singleValueContainer().decode<double>()};
    }
};

namespace {

TEST(CodingTest, StructWithNestedContainersRoundTrips) {
    // tags is a std::map, so "b", given first, is still written after "a". The slash in the name
    // comes out escaped.
    const Shape shape{"tri/angle", {{1, 2}, {-3, 4}}, 0.5, {{"b", {1}}, {"a", {}}}, std::nullopt};
    const Data encoded = plat::JSONEncoder().encode(shape);
    EXPECT_EQ(text(encoded), R"({"name":"tri\/angle","points":[{"x":1,"y":2},{"x":-3,"y":4}],)"
                             R"("scale":0.5,"tags":{"a":[],"b":[1]},"anchor":null})");
    EXPECT_EQ(plat::JSONDecoder().decode<Shape>(encoded), shape);

    Shape bare = shape;
    bare.scale.reset();
    bare.anchor = Point{7, 8};
    const std::string bareText = text(plat::JSONEncoder().encode(bare));
    // An empty scale must leave no key behind, not even one with null; the decoder then reads the
    // absent key as an empty optional.
    EXPECT_EQ(bareText.find("scale"), std::string::npos);
    EXPECT_EQ(plat::JSONDecoder().decode<Shape>(json(bareText)), bare);
}

TEST(CodingTest, SpecializedCodableAndTopLevelFragments) {
    EXPECT_EQ(text(plat::JSONEncoder().encode(Celsius{21.5})), "21.5");
    // A whole number in the text is accepted where a double is wanted.
    EXPECT_EQ(plat::JSONDecoder().decode<Celsius>(json("-4")).degrees, -4);
    EXPECT_EQ(text(plat::JSONEncoder().encode(std::string("a\"b"))), R"("a\"b")");
    // The escape stands for one character, which becomes the two UTF-8 bytes C3 A9.
    EXPECT_EQ(plat::JSONDecoder().decode<std::string>(json(R"("\u00e9")")), "\xC3\xA9");
    EXPECT_EQ(plat::JSONDecoder().decode<std::optional<int>>(json("null")), std::nullopt);
}

TEST(CodingTest, MissingKeyNamesTheKeyAndThePath) {
    // The second point lacks y. The path stops at the object that was searched, points[1], and the
    // missing key is reported apart from it through key().
    const auto error = decodeError<Shape>(R"({"name":"a","points":[{"x":1,"y":2},{"x":1}],)"
                                          R"("tags":{},"anchor":null})");
    EXPECT_EQ(error.kind(), DecodingError::Kind::keyNotFound);
    ASSERT_TRUE(error.key());
    EXPECT_EQ(error.key()->stringValue, "y");
    EXPECT_EQ(plat::describeCodingPath(error.codingPath()), "points[1]");
    EXPECT_STREQ(error.what(), R"(keyNotFound at "points[1]": No value associated with key "y".)");
}

TEST(CodingTest, TypeMismatchAndNullNameThePath) {
    const auto mismatch = decodeError<Shape>(R"({"name":"a","points":[{"x":"1","y":2}],)"
                                             R"("tags":{},"anchor":null})");
    EXPECT_EQ(mismatch.kind(), DecodingError::Kind::typeMismatch);
    // With a wrong type the path goes down to the value itself, x included, unlike the path for a
    // missing key.
    EXPECT_EQ(plat::describeCodingPath(mismatch.codingPath()), "points[0].x");
    // Messages name types in their own way: int appears as Int32, and std::int64_t, in a later
    // test, as plain Int.
    EXPECT_EQ(mismatch.debugDescription(), "Expected to decode Int32 but found a string instead.");

    const auto null = decodeError<Shape>(R"({"name":null,"points":[],"tags":{},"anchor":null})");
    // A null where a string is needed counts as a missing value, not as a wrong type.
    EXPECT_EQ(null.kind(), DecodingError::Kind::valueNotFound);
    EXPECT_EQ(plat::describeCodingPath(null.codingPath()), "name");

    const auto notObject = decodeError<Point>("[1,2]");
    EXPECT_EQ(notObject.kind(), DecodingError::Kind::typeMismatch);
    // The mismatch is at the top of the input, so there are no steps to name.
    EXPECT_TRUE(notObject.codingPath().empty());

    const auto notJSON = decodeError<Point>("{\"x\":1,");
    EXPECT_EQ(notJSON.kind(), DecodingError::Kind::dataCorrupted);
}

TEST(CodingTest, IntegersAreExactAtTheirLimits) {
    constexpr auto max = std::numeric_limits<std::int64_t>::max();
    constexpr auto min = std::numeric_limits<std::int64_t>::min();
    constexpr auto umax = std::numeric_limits<std::uint64_t>::max();
    // A double has 53 bits of precision, so max passed through one would come back as
    // 9223372036854775808. Equality here shows that integers take a path of their own.
    const std::vector<std::int64_t> extremes{min, max, 0, -1};
    const Data encoded = plat::JSONEncoder().encode(extremes);
    EXPECT_EQ(text(encoded), "[-9223372036854775808,9223372036854775807,0,-1]");
    EXPECT_EQ(plat::JSONDecoder().decode<std::vector<std::int64_t>>(encoded), extremes);
    EXPECT_EQ(text(plat::JSONEncoder().encode(umax)), "18446744073709551615");
    // This is above the int64_t range, so reading integers as signed would not be enough.
    EXPECT_EQ(plat::JSONDecoder().decode<std::uint64_t>(json("18446744073709551615")), umax);
    EXPECT_EQ(plat::JSONDecoder().decode<std::int8_t>(json("-128")), -128);
    // 3.0 has a fraction of zero and is taken as the integer 3; 1.5 is refused in the next test.
    EXPECT_EQ(plat::JSONDecoder().decode<int>(json("3.0")), 3);
}

TEST(CodingTest, NumbersThatDoNotFitAreCorrupted) {
    const auto check = [](const DecodingError& error, const char* description) {
        EXPECT_EQ(error.kind(), DecodingError::Kind::dataCorrupted) << description;
        EXPECT_EQ(error.debugDescription(), description);
    };
    check(decodeError<std::int8_t>("300"), "Parsed JSON number <300> does not fit in Int8.");
    check(decodeError<std::uint32_t>("-1"), "Parsed JSON number <-1> does not fit in UInt32.");
    check(decodeError<std::int64_t>("9223372036854775808"),
          "Parsed JSON number <9223372036854775808> does not fit in Int.");
    // 2^64 is one past the uint64_t range and appears in the message in a double's form, whereas
    // 2^63 above is still printed digit by digit.
    check(decodeError<std::uint64_t>("18446744073709551616"),
          "Parsed JSON number <1.8446744073709552e+19> does not fit in UInt.");
    check(decodeError<int>("1.5"), "Parsed JSON number <1.5> does not fit in Int32.");
    // The largest float is about 3.4e38, so 1e300 is refused rather than turned into infinity.
    check(decodeError<float>("1e300"), "Parsed JSON number <1e+300> does not fit in Float.");
    // Numbers and booleans do not convert into each other, in either direction.
    EXPECT_EQ(decodeError<bool>("1").kind(), DecodingError::Kind::typeMismatch);
    EXPECT_EQ(decodeError<int>("true").kind(), DecodingError::Kind::typeMismatch);
}

TEST(CodingTest, DictionariesAndIndexesInPaths) {
    const auto error =
        decodeError<std::map<std::string, std::vector<int>>>(R"({"first":[1,2],"second":[3,"x"]})");
    EXPECT_EQ(error.kind(), DecodingError::Kind::typeMismatch);
    // A dictionary key enters the path like a member name and an array element by its index from
    // zero, so "x" is element 1 of second.
    EXPECT_EQ(plat::describeCodingPath(error.codingPath()), "second[1]");
    const auto values = plat::JSONDecoder().decode<std::unordered_map<std::string, bool>>(
        json(R"({"on":true,"off":false})"));
    EXPECT_EQ(values.at("on"), true);
    EXPECT_EQ(values.at("off"), false);
}

TEST(CodingTest, KeyedContainerQueries) {
    struct Probe {
        std::vector<std::string> keys;
        bool hasA = false, nilB = false;
        std::optional<int> missing;
        static Probe decode(plat::Decoder& decoder) {
            auto c = decoder.container();
            return {c.allKeys(), c.contains("a"), c.decodeNil("b"),
                    c.decodeIfPresent<int>("missing")};
        }
        void encode(plat::Encoder&) const {}
    };
    const auto probe = plat::JSONDecoder().decode<Probe>(json(R"({"z":1,"a":2,"b":null})"));
    // The keys come in the order of the text; sorted they would be a, b, z.
    EXPECT_EQ(probe.keys, (std::vector<std::string>{"z", "a", "b"}));
    EXPECT_TRUE(probe.hasA);
    EXPECT_TRUE(probe.nilB);
    // For an absent key decodeIfPresent gives an empty optional, where decode throws keyNotFound.
    EXPECT_FALSE(probe.missing);
}

TEST(CodingTest, UUIDDataAndDateBuiltIns) {
    const auto id = *plat::UUID::fromString("e621e1f8-c36c-495a-93fc-0c247a3e6e5f");
    // Lower case is accepted on reading, but the text written is in upper case.
    EXPECT_EQ(text(plat::JSONEncoder().encode(id)), R"("E621E1F8-C36C-495A-93FC-0C247A3E6E5F")");
    EXPECT_EQ(
        plat::JSONDecoder().decode<plat::UUID>(json(R"("e621e1f8-c36c-495a-93fc-0c247a3e6e5f")")),
        id);
    EXPECT_EQ(decodeError<plat::UUID>(R"("nope")").kind(), DecodingError::Kind::dataCorrupted);

    const Data bytes{0x66, 0x6f, 0x6f};
    EXPECT_EQ(text(plat::JSONEncoder().encode(bytes)), R"("Zm9v")");
    EXPECT_EQ(plat::JSONDecoder().decode<Data>(json(R"("Zm9v")")), bytes);
    // Three characters do not make a full Base64 group, and the missing padding is not made up
    // for.
    EXPECT_EQ(decodeError<Data>(R"("Zm9")").kind(), DecodingError::Kind::dataCorrupted);

    // The default date form is seconds since 2001-01-01.
    const plat::Date date{86400.5};
    EXPECT_EQ(text(plat::JSONEncoder().encode(date)), "86400.5");
    // Negative numbers are valid: -1 is the second before 2001 began.
    EXPECT_EQ(plat::JSONDecoder().decode<plat::Date>(json("-1")), plat::Date{-1});
}

TEST(CodingTest, EncodingTwiceKeepsTheLastValueInTheFirstPlace) {
    struct Twice {
        void encode(plat::Encoder& encoder) const {
            auto c = encoder.container();
            c.encode(1, "a");
            c.encode(2, "b");
            c.encode(3, "a");
            // nested stays tied to the array placed under "list". What is added through it after c
            // has moved on to another key still lands in that array, as "late" shows.
            auto nested = c.nestedUnkeyedContainer("list");
            nested.encode(true);
            nested.encodeNil();
            c.encode(4, "c");
            nested.encode("late");
        }
        static Twice decode(plat::Decoder&) { return {}; }
    };
    EXPECT_EQ(text(plat::JSONEncoder().encode(Twice{})),
              R"({"a":3,"b":2,"list":[true,null,"late"],"c":4})");
}

TEST(CodingTest, TopLevelValueThatEncodesNothingIsAnError) {
    struct Nothing {
        void encode(plat::Encoder&) const {}
        static Nothing decode(plat::Decoder&) { return {}; }
    };
    // Nothing asks for no container, so the encoder is left without a value for the top level.
    EXPECT_THROW(plat::JSONEncoder().encode(Nothing{}), plat::EncodingError);
    // Nested, it is an empty object.
    EXPECT_EQ(text(plat::JSONEncoder().encode(std::vector<Nothing>(2))), "[{},{}]");
}

TEST(CodingTest, UnkeyedContainerPastTheEnd) {
    // An array where an int is wanted is a mismatch, even though its one element would fit.
    const auto error = decodeError<Point>("{\"x\":[1],\"y\":2}");
    EXPECT_EQ(error.kind(), DecodingError::Kind::typeMismatch);
    struct Pair {
        int a, b;
        void encode(plat::Encoder&) const {}
        static Pair decode(plat::Decoder& decoder) {
            auto c = decoder.unkeyedContainer();
            const int a = c.decode<int>();
            return {a, c.decode<int>()};
        }
    };
    // The second decode runs past the single element. The path names the index that was wanted, 1,
    // although no such element exists.
    const auto short_ = decodeError<Pair>("[1]");
    EXPECT_EQ(short_.kind(), DecodingError::Kind::valueNotFound);
    EXPECT_EQ(plat::describeCodingPath(short_.codingPath()), "[1]");
}

TEST(CodingTest, DeeplyNestedInputIsRefused) {
    // A hundred thousand levels could exhaust the stack of a parser that recursed without a limit;
    // the test wants an ordinary error instead.
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    EXPECT_EQ(decodeError<std::vector<int>>(deep).kind(), DecodingError::Kind::dataCorrupted);
}

} // namespace
