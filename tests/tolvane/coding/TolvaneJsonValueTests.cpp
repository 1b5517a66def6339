/*
 * Checks how C++ literals, nested lists and maps turn into Json values and platform containers.
 * Inputs go through makeJson, makeJsonNsArray or makeJsonNsDictionary, and the results are
 * compared as compact text, through typed accessors or by count. The flag passed as second
 * argument tells whether an absent entry is dropped or kept as null. The date test also changes
 * process-wide zone settings, which ScopedTZ and the platform's guard put back after each round.
 */
#include "tolvane/coding/TolvaneJsonValue.hpp"

#include "tolvane/coding/JsonWriter.hpp"

#include "platform/foundation/TimeZone.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

using plat::AnyObject;
using tz::Json;
using tz::JsonType;
using tz::TolvaneJsonValue;
using List = tz::TolvaneJsonValue::List;
using Map = tz::TolvaneJsonValue::Map;

namespace {

// Sets TZ for the process while it lives, as a user's environment would.
class ScopedTZ {
public:
    explicit ScopedTZ(const char* zone) {
        // The old value is copied into a string before setenv runs, because setenv may invalidate
        // the pointer that getenv returned.
        if (const char* old = std::getenv("TZ"))
            previous_ = old;
        ::setenv("TZ", zone, 1);
        ::tzset();
    }
    // An unset TZ and an empty one mean different things, so a variable that was absent is removed
    // again rather than set to an empty text.
    ~ScopedTZ() {
        if (previous_)
            ::setenv("TZ", previous_->c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }

private:
    std::optional<std::string> previous_;
};

} // namespace

TEST(TolvaneJsonValue, AbsentEntriesKeptAsNullOrLeftOut) {
    const List list{1, std::nullopt, "a"};
    EXPECT_EQ(tz::makeJson(list, false).makeStringCompact(), R"([1,null,"a"])");
    EXPECT_EQ(tz::makeJson(list, true).makeStringCompact(), R"([1,"a"])");
    EXPECT_EQ(tz::makeJsonNsArray(list, false).count(), 3u);
    EXPECT_TRUE(tz::makeJsonNsArray(list, false)[1]->isNull());

    const Map map{{"x", std::nullopt}, {"y", 2}};
    EXPECT_EQ(tz::makeJson(map, false).makeStringCompact(), R"({"x": null,"y": 2})");
    EXPECT_EQ(tz::makeJson(map, true).makeStringCompact(), R"({"y": 2})");
    EXPECT_FALSE(tz::makeJsonNsDictionary(map, true).contains("x"));
}

TEST(TolvaneJsonValue, NestedContainersConvertAllTheWayDown) {
    const List list{Map{{"inner", List{1, std::nullopt, Map{{"deep", std::nullopt}}}}},
                    std::nullopt};
    EXPECT_EQ(tz::makeJson(list, false).makeStringCompact(),
              R"([{"inner": [1,null,{"deep": null}]},null])");
    // Dropping works at each level: the nulls in the inner and the outer list vanish, while the
    // map that held only "deep" stays as {}.
    EXPECT_EQ(tz::makeJson(list, true).makeStringCompact(), R"([{"inner": [1,{}]}])");
    EXPECT_TRUE(tz::makeJson(list, true).isValid());
}

TEST(TolvaneJsonValue, EveryConformingType) {
    const std::map<std::string, TolvaneJsonValue> values{
        {"text", "t"},
        {"signed", -5},
        {"unsigned", 18446744073709551615u},
        {"double", 2.5},
        {"bool", true},
        {"date", plat::Date{0.25}},
        {"url", *plat::URL::fromString("https://example.org/a?b=c")},
        {"null", plat::NSNull{}},
    };
    const Json json = tz::makeJson(values);
    EXPECT_EQ(json["text"].string(), "t");
    EXPECT_EQ(json["signed"].int_(), -5);
    EXPECT_EQ(json["unsigned"].uInt64(), 18446744073709551615u);
    EXPECT_EQ(json["double"].double_(), 2.5);
    EXPECT_EQ(json["bool"].type(), JsonType::bool_);
    EXPECT_EQ(json["date"].string(), "2001-01-01T00:00:00.250Z");
    EXPECT_EQ(json["url"].string(), "https://example.org/a?b=c");
    EXPECT_EQ(json["null"].type(), JsonType::null);
    EXPECT_EQ(tz::makeJsonNsDictionary(values).count(), 8u);

    // true is the Boolean number, which the writer prints as true.
    EXPECT_TRUE(TolvaneJsonValue(true).jsonObjectValue().number()->isBoolean());
    EXPECT_EQ(tz::JsonWriter(std::nullopt, true).string(tz::makeJsonNsArray({true, 1}, false)),
              "[true,1]\n");
}

TEST(TolvaneJsonValue, DatesInUtcWhateverTheLocalZone) {
    for (const char* zone :
         {"UTC", "America/Los_Angeles", "Asia/Kathmandu", "Pacific/Kiritimati", "Europe/Berlin"}) {
        ScopedTZ tz(zone);
        // The C library and the platform each keep their own default zone, so both are moved.
        plat::ScopedDefaultTimeZone defaultZone(*plat::TimeZone::fromIdentifier(zone));
        EXPECT_EQ(*TolvaneJsonValue(plat::Date{0}).jsonObjectValue().string(),
                  "2001-01-01T00:00:00.000Z")
            << zone;
        // 2001 has 365 days, so this lands on the first instant of 2002 plus 999 ms; rounding to
        // whole seconds would show .000Z or a second more.
        EXPECT_EQ(*TolvaneJsonValue(plat::Date{86400 * 365 + 0.999}).jsonObjectValue().string(),
                  "2002-01-01T00:00:00.999Z")
            << zone;
        EXPECT_EQ(Json::fromJoWithAdditions(AnyObject(plat::Date{0})).string(),
                  "2001-01-01T00:00:00.000Z")
            << zone;
    }
}
