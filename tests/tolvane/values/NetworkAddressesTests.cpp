/*
 * Checks the network value types where they meet text, raw bytes and JSON. Addresses are parsed
 * three ways: an optional result, a thrown error that carries the input text, and a literal form
 * that stops the process. The tables run the same texts through the first two so that they cannot
 * drift apart. The host tests go further and build URLs from a host and port, take them back out
 * of a URL, and check which hosts the builders refuse. The last test fixes the lines that describe
 * a network path.
 */
#include "tolvane/values/HostAndPort.hpp"
#include "tolvane/values/IpFourAddress.hpp"
#include "tolvane/values/MacAddress.hpp"
#include "tolvane/values/NWPath.hpp"

#include "platform/runtime/JSONCoding.hpp"
#include "tolvane/system/SimpleError.hpp"

#include <gtest/gtest.h>

#include <unordered_set>

using tz::IpFourAddress;
using tz::MacAddress;

namespace {

// The text is copied into a string because the encoded data is a temporary, and a view into it
// would dangle after the return.
template <class T>
std::string json(const T& value) {
    return std::string(plat::JSONEncoder().encode(value).asStringView());
}

// T appears only in the result, so callers must name it; decoding errors pass straight through to
// the test.
template <class T>
T fromJson(std::string_view text) {
    return plat::JSONDecoder().decode<T>(plat::Data::fromString(text));
}

} // namespace

TEST(IpFourAddress, ParseTable) {
    const std::pair<const char*, std::optional<std::uint64_t>> cases[] = {
        {"0.0.1.2", 258},
        {"010.000.0.1", 0x0A000001},
        {"+1.2.3.4", 0x01020304},
        {"-0.2.3.4", 0x00020304},
        {"255.255.255.255", 4294967295u},
        {"1.2.3", std::nullopt},
        {"1.2.3.4.5", std::nullopt},
        {"1..2.3", std::nullopt},
        {"256.0.0.1", std::nullopt},
        {"1.2.3.a", std::nullopt},
        {" 1.2.3.4", std::nullopt},
        {"1.2.3.4 ", std::nullopt},
        {"-1.2.3.4", std::nullopt},
        {"1.2.3.", std::nullopt},
        {"", std::nullopt},
        {"0x1.2.3.4", std::nullopt},
    };
    for (const auto& [text, value] : cases) {
        const auto address = IpFourAddress::fromString(text);
        EXPECT_EQ(address ? std::optional(address->value()) : std::nullopt, value) << text;
        if (value) {
            EXPECT_EQ(IpFourAddress::fromThr(text).value(), *value);
        } else {
            // Reaching ADD_FAILURE means nothing was thrown. The error must hold the rejected text
            // unchanged, spaces included.
            try {
                IpFourAddress::fromThr(text);
                ADD_FAILURE() << text;
            } catch (const IpFourAddress::Lrror& error) {
                EXPECT_EQ(error.kind(), IpFourAddress::Lrror::Case::invalidIpFourAddress);
                EXPECT_EQ(error.text(), text);
            }
        }
    }
    EXPECT_EQ(IpFourAddress::fromOptionalString(std::nullopt), std::nullopt);
    EXPECT_EQ(IpFourAddress::fromOptionalString(std::string("1.2.3.4")), IpFourAddress(1, 2, 3, 4));
}

TEST(IpFourAddress, TextsBytesAndOrder) {
    const IpFourAddress address = IpFourAddress::literal("0.0.1.2");
    EXPECT_EQ(address.makeString(), "0.0.1.2");
    EXPECT_EQ(address.description(), "IpFourAddress(0.0.1.2)");
    EXPECT_EQ(address.makeData(), (plat::Data{0, 0, 1, 2}));
    EXPECT_EQ(address.makeArray(), (std::array<std::uint8_t, 4>{0, 0, 1, 2}));

    const IpFourAddress zero;
    EXPECT_TRUE(zero.isAllZero());
    // Only the all-zero address turns into a dash here; other addresses read the same in both
    // forms.
    EXPECT_EQ(zero.makeString_zero(), "-");
    EXPECT_EQ(zero.makeString(), "0.0.0.0");
    EXPECT_EQ(address.makeString_zero(), "0.0.1.2");

    EXPECT_LT(IpFourAddress(9, 255, 255, 255), IpFourAddress(10, 0, 0, 0));
    EXPECT_EQ(IpFourAddress::fromData(plat::Data{1, 2, 3, 4}), IpFourAddress(1, 2, 3, 4));
    EXPECT_EQ(IpFourAddress::fromBytes({1, 2, 3}), std::nullopt);
    EXPECT_EQ(IpFourAddress::fromBytes({1, 2, 3, 4, 5}), std::nullopt);
    EXPECT_EQ(IpFourAddress::invalid(), IpFourAddress(2, 9, 1, 2));
    EXPECT_EQ((std::unordered_set<IpFourAddress>{address, IpFourAddress(0, 0, 1, 2)}).size(), 1u);
}

TEST(IpFourAddress, ValueAboveThirtyTwoBitsIsRefused) {
    IpFourAddress address;
    address.setValue(4294967295u);
    EXPECT_EQ(address.makeString(), "255.255.255.255");
    // 4294967296 is 2^32, one past the limit. The setter has to take a wider type to notice it,
    // since a 32-bit parameter would wrap it to 0.
    EXPECT_DEATH(address.setValue(4294967296u), "IpFourAddress value above 4294967295");
    EXPECT_DEATH(IpFourAddress::literal("1.2.3"), "Invalid IPv4 address constant: 1.2.3");
}

TEST(IpFourAddress, StoredForm) {
    EXPECT_EQ(json(IpFourAddress(0, 0, 1, 2)), "{\"value\":258}");
    EXPECT_EQ(fromJson<IpFourAddress>("{\"value\":258}"), IpFourAddress(0, 0, 1, 2));
    EXPECT_EQ(fromJson<IpFourAddress>("{\"value\":4294967295}").makeString(), "255.255.255.255");
    // The stored form is an object with a numeric value. The dotted text is refused here although
    // fromString reads it.
    for (const char* bad : {"{\"value\":4294967296}", "{\"value\":-1}", "{}", "\"1.2.3.4\""})
        EXPECT_THROW(fromJson<IpFourAddress>(bad), plat::DecodingError) << bad;
    try {
        // This is 2^64 - 1, which still fits an unsigned 64-bit integer, so only the 32-bit range
        // check can reject it, and that must surface as corrupted data.
        fromJson<IpFourAddress>("{\"value\":18446744073709551615}");
        ADD_FAILURE();
    } catch (const plat::DecodingError& error) {
        EXPECT_EQ(error.kind(), plat::DecodingError::Kind::dataCorrupted);
    }
}

TEST(MacAddress, ParseTable) {
    // The accepted rows are 17 characters long and split into six hex groups of at most 0xFF, but
    // a group need not have two digits. "a:0bb:cc:dd:ee:ff" passes because the short and the long
    // group even out, while "aaa:b:cc:dd:ee:ff" has the right length and fails on 0xAAA.
    // "aa:bb:cc:dd:e:f:f" also has 17 characters but seven groups.
    const std::pair<const char*, std::optional<MacAddress>> cases[] = {
        {"AA:BB:CC:DD:EE:FF", MacAddress(0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF)},
        {"a:0bb:cc:dd:ee:ff", MacAddress(0x0A, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF)},
        {"00:00:00:00:00:00", MacAddress()},
        {"+a:bb:cc:dd:ee:ff", MacAddress(0x0A, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF)},
        {"aa-bb-cc-dd-ee-ff", std::nullopt},
        {"aa:bb:cc:dd:ee:f", std::nullopt},
        {"aa:bb:cc:dd:ee:fff", std::nullopt},
        {"aa:bb:cc:dd:ee:gg", std::nullopt},
        {"aaa:b:cc:dd:ee:ff", std::nullopt},
        {"aa:bb:cc:dd:eeff:", std::nullopt},
        {"aa:bb:cc:dd::e:ff", std::nullopt},
        {"aa:bb:cc:dd:e:f:f", std::nullopt},
        {" a:bb:cc:dd:ee:ff", std::nullopt},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(MacAddress::fromString(text), expected) << text;
        if (!expected) {
            try {
                MacAddress::fromThr(text);
                ADD_FAILURE() << text;
            } catch (const MacAddress::Lrror& error) {
                EXPECT_EQ(error.text(), text);
            }
        }
    }
    EXPECT_EQ(MacAddress::fromOptionalString(std::nullopt), std::nullopt);
}

TEST(MacAddress, TextsBytesOrderAndStoredForm) {
    const MacAddress address = MacAddress::literal("AA:BB:CC:DD:EE:FF");
    EXPECT_EQ(address.makeString(), "aa:bb:cc:dd:ee:ff");
    EXPECT_EQ(MacAddress(1, 2, 3, 4, 5, 0x60).description(), "Mac(01:02:03:04:05:60)");
    EXPECT_EQ(address.makeData(), (plat::Data{0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF}));
    EXPECT_EQ(MacAddress::fromBytes({1, 2, 3, 4, 5, 6}), MacAddress(1, 2, 3, 4, 5, 6));
    EXPECT_EQ(MacAddress::fromData(plat::Data{1, 2, 3, 4, 5}), std::nullopt);
    EXPECT_EQ(MacAddress::invalid(), MacAddress(0, 0, 0x77, 0x77, 0x29, 0x12));
    // The last byte weighs least: 00:ff is 255 and 01:00 is 256.
    EXPECT_LT(MacAddress::literal("00:00:00:00:00:ff"), MacAddress::literal("00:00:00:00:01:00"));
    EXPECT_EQ(
        (std::unordered_set<MacAddress>{address, MacAddress::literal("aa:bb:cc:dd:ee:ff")}).size(),
        1u);
    EXPECT_DEATH(MacAddress::literal("aa:bb"), "Invalid mac address constant: aa:bb");

    // The stored form is a bare lower-case string. Reading accepts either case, so upper-case
    // input does not survive a round trip as text, only as a value.
    EXPECT_EQ(json(address), "\"aa:bb:cc:dd:ee:ff\"");
    EXPECT_EQ(fromJson<MacAddress>("\"AA:BB:CC:DD:EE:FF\""), address);
    // Malformed text inside a JSON string raises SimpleError with its own message, while a JSON
    // value of another type, such as the number below, raises DecodingError.
    try {
        fromJson<MacAddress>("\"aa-bb-cc-dd-ee-ff\"");
        ADD_FAILURE();
    } catch (const tz::SimpleError& error) {
        EXPECT_EQ(error.message(), "Invalid mac address: aa-bb-cc-dd-ee-ff");
    }
    EXPECT_THROW(fromJson<MacAddress>("12"), plat::DecodingError);
}

TEST(HostAndPort, DescriptionUrlsAndStoredForm) {
    const tz::HostAndPort value("example.org", 8080);
    EXPECT_EQ(value.description(), "example.org:8080");
    EXPECT_EQ(value.baseUrl_https()->absoluteString(), "https://example.org:8080");
    EXPECT_EQ(value.baseUrl_http()->absoluteString(), "http://example.org:8080");
    EXPECT_EQ(value.baseUrl_ws()->absoluteString(), "ws://example.org:8080");
    EXPECT_EQ(value.baseUrl_wss()->absoluteString(), "wss://example.org:8080");
    EXPECT_EQ(value.baseUrl_https()->host(), "example.org");
    EXPECT_EQ(value.baseUrl_https()->port(), 8080);

    EXPECT_EQ(json(value), "{\"serverAddress\":\"example.org\",\"webServerPort\":8080}");
    EXPECT_EQ(fromJson<tz::HostAndPort>(json(value)), value);
    // Both keys are required, and 65536 is one more than a 16-bit port can hold.
    for (const char* bad : {"{\"serverAddress\":\"a\"}", "{\"webServerPort\":1}",
                            "{\"serverAddress\":\"a\",\"webServerPort\":65536}"})
        EXPECT_THROW(fromJson<tz::HostAndPort>(bad), plat::DecodingError) << bad;
    EXPECT_NE(value, tz::HostAndPort("example.org", 8081));
}

TEST(HostAndPort, BuildersAcceptOnlyAHost) {
    // IPv6 hosts must come in brackets, since their colons would otherwise read as the port
    // separator. The host must appear in the URL exactly as given.
    for (const char* host : {"example.org", "10.0.0.1", "[::1]", "[fe80::1:2]", "my-host_1",
                             "xn--bcher-kva.example"}) {
        EXPECT_TRUE(tz::isValidServerAddress(host)) << host;
        const auto url = tz::HostAndPort(host, 443).baseUrl_https();
        ASSERT_TRUE(url) << host;
        EXPECT_EQ(url->absoluteString(), std::string("https://") + host + ":443");
    }
    // Refused hosts include those with characters that end the host or begin another part of a
    // URL: a slash, "@", "#", "?" or a colon outside brackets. Non-ASCII text is refused too,
    // though its "xn--" spelling is accepted above. For each of these the builder returns nothing
    // rather than a URL that points elsewhere.
    for (const char* host : {"", "evil.org/path", "user@evil.org", "a#b", "a?b", "a b", " a",
                             "a:80", "[::1", "[zz::1]", "[]", "a%2", "a%zz", "\xC3\xA9", "a\nb"}) {
        EXPECT_FALSE(tz::isValidServerAddress(host)) << host;
        EXPECT_EQ(tz::HostAndPort(host, 443).baseUrl_https(), std::nullopt) << host;
    }
}

TEST(HostAndPort, FromUrl) {
    const auto withPort = tz::hap(*plat::URL::fromString("https://example.org:8080/a?b"));
    ASSERT_TRUE(withPort);
    EXPECT_EQ(*withPort, tz::HostAndPort("example.org", 8080));
    // A URL without an explicit port gives nothing; the usual 443 for https is not filled in. An
    // explicit port 0, as in the last check, is kept.
    EXPECT_EQ(tz::hap(*plat::URL::fromString("https://example.org/a")), std::nullopt);
    EXPECT_EQ(tz::hap(*plat::URL::fromString("file:///tmp/x")), std::nullopt);
    EXPECT_EQ(tz::hap(*plat::URL::fromString("http://h:0")), tz::HostAndPort("h", 0));
}

TEST(NWPath, StateDescription) {
    // isExpensive and supportsIPv6 are left unset to show that they default to false. The lines
    // come in a fixed order, with the interface names joined into one entry.
    tz::NWPath path;
    path.status = tz::NWPath::Status::satisfied;
    path.supportsDNS = true;
    path.supportsIPv4 = true;
    path.availableInterfaces = {{"eth0"}, {"lo"}};
    EXPECT_EQ(tz::tzStateDescription(path),
              (std::vector<std::string>{"status=satisfied", "isExpensive=false", "supportsDNS=true",
                                        "supportsIPv4=true", "supportsIPv6=false",
                                        "availableInterfaces=[eth0, lo]"}));
    EXPECT_EQ(tz::tzStateDescription(tz::NWPath{}).back(), "availableInterfaces=[]");
    EXPECT_EQ(tz::tzStateDescription(tz::NWPath{}).front(), "status=unsatisfied");
}
