/*
 * Covers small helpers: values attached to shared objects, pointers shown as text or emoji,
 * closure-based building and copying, raw-value texts, and the splitting of option sets into
 * single bits. Attached values are reached through the object plus the address of a key, and come
 * back only under the type they were stored with. The option set tests funnel their sequences
 * through one helper that widens raw values to 64 bits. Those sequences are single pass: a walk
 * uses up the state that all iterators of the sequence share.
 */
#include "tolvane/values/ObjectAssociation.hpp"
#include "tolvane/values/OptionSetElements.hpp"
#include "tolvane/values/SmallValues.hpp"

#include "platform/runtime/Unicode.hpp"

#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Only the address of this variable serves as the key; its value plays no part.
const char sizeKey = 0;

struct Node {
    int id = 0;
};

TEST(ObjectAssociation, TypedReadBack) {
    auto node = std::make_shared<Node>();
    EXPECT_EQ(tz::objc_getAssociated<std::int64_t>(node, &sizeKey), std::nullopt);
    tz::objc_setAssociated(node, std::int64_t{12}, &sizeKey);
    // Asking for another type gives nullopt instead of a conversion, and the stored 12 survives
    // the failed read.
    EXPECT_EQ(tz::objc_getAssociated<std::string>(node, &sizeKey), std::nullopt);
    EXPECT_EQ(tz::objc_getAssociated<std::int64_t>(node, &sizeKey), 12);
    // Storing under the same key replaces the integer, even though the new value has another type.
    tz::objc_setAssociated(node, std::string("twelve"), &sizeKey,
                           plat::AssociationPolicy::copyNonatomic);
    EXPECT_EQ(tz::objc_getAssociated<std::string>(node, &sizeKey), "twelve");
    EXPECT_EQ(tz::asPointer(node), static_cast<void*>(node.get()));
    // Neither the association nor asPointer leaves an extra owner behind, so the node still dies
    // with this one pointer.
    EXPECT_EQ(node.use_count(), 1);
}

TEST(PointerTexts, AddressAndEmoji) {
    EXPECT_EQ(tz::pointerText(nullptr), "0x0000000000000000");
    EXPECT_EQ(tz::pointerText(reinterpret_cast<const void*>(std::uintptr_t{0xABC})),
              "0x0000000000000abc");
    // These addresses are only formatted, never dereferenced. They span small, large and null
    // values, to show that the emoji mapping stays within its range of 157 code points.
    const std::vector<std::uintptr_t> addresses{0x10, 0x7ffd12345678, 0xFFFFFFFFFFFFFFF0ULL, 0};
    for (std::uintptr_t address : addresses) {
        const void* pointer = reinterpret_cast<const void*>(address);
        const auto scalars = plat::unicode::scalars(tz::asEmoji(pointer));
        ASSERT_EQ(scalars.size(), 1u);
        EXPECT_GE(scalars[0], U'\U0001F5B3');
        EXPECT_LE(scalars[0], U'\U0001F64F');
        EXPECT_EQ(tz::asEmoji(pointer), tz::asEmoji(pointer));
    }
    auto node = std::make_shared<Node>();
    const std::string text = tz::asEmojiPointer(node);
    EXPECT_EQ(text, tz::pointerText(node.get()) + tz::asEmoji(node.get()));
    // With a start position of 0, rfind can match only at the beginning, which makes this a prefix
    // test.
    EXPECT_EQ(text.rfind("0x", 0), 0u);
}

TEST(MemoryAddress, DescriptionIsAlways18Characters) {
    Node node;
    const tz::MemoryAddress<Node> address(node);
    EXPECT_EQ(address.intValue, static_cast<std::int64_t>(reinterpret_cast<std::uintptr_t>(&node)));
    // Two characters for "0x" plus 16 padded hex digits make 18, however small the address is.
    EXPECT_EQ(address.description().size(), 18u);
    EXPECT_EQ(address.description(), tz::pointerText(&node));
    auto shared = std::make_shared<Node>();
    EXPECT_EQ(tz::MemoryAddress<Node>(shared).description(), tz::pointerText(shared.get()));
    EXPECT_EQ(shared.use_count(), 1);
}

struct Settings {
    int width = 1;
    std::string name = "plain";
};

TEST(Withable, BuildsAndCopies) {
    const Settings made = tz::initWith<Settings>([](Settings& s) { s.width = 5; });
    EXPECT_EQ(made.width, 5);
    EXPECT_EQ(made.name, "plain");
    // The closure changes a copy that is then returned, so made keeps its name "plain".
    const Settings changed = tz::with(made, [](Settings& s) { s.name = "fancy"; });
    EXPECT_EQ(changed.name, "fancy");
    EXPECT_EQ(changed.width, 5);
    EXPECT_EQ(made.name, "plain");
}

TEST(SmallValues, ResultPairWrapperAndHideVariable) {
    const auto ok = tz::TzStringResult::success("done");
    const auto bad = tz::TzStringResult::failure("broken");
    EXPECT_EQ(ok.successString(), "done");
    EXPECT_EQ(ok.failureString(), std::nullopt);
    EXPECT_EQ(bad.successString(), std::nullopt);
    EXPECT_EQ(bad.failureString(), "broken");
    const tz::Pair<int> pair(1, 2);
    EXPECT_EQ(pair.a, 1);
    EXPECT_EQ(pair.b, 2);
    const auto box = tz::SimpleStructWrapper<Settings>::make(Settings{3, "boxed"});
    EXPECT_EQ(box->value().name, "boxed");
    tz::HideVariable hidden;
    EXPECT_EQ(hidden.value, 2912);
    hidden.go();
    tz::qignore(hidden);
    EXPECT_FALSE(std::string(tz::TolvaneCommonBundleIdentifier).empty());
}

enum class Level : std::int16_t { low = -3, high = 7 };
struct Code {
    std::string rawValue;
};

TEST(RawRepresentable, DescribingAndReflecting) {
    EXPECT_EQ(tz::tzRawDescribing(Code{"abc"}), "abc");
    // Reflecting adds quotes and escapes inner ones, so a"b becomes "a\"b"; describing returns the
    // bare text. Numbers look the same in both forms.
    EXPECT_EQ(tz::tzRawReflecting(Code{"abc"}), "\"abc\"");
    EXPECT_EQ(tz::tzRawReflecting(Code{"a\"b"}), "\"a\\\"b\"");
    EXPECT_EQ(tz::tzRawDescribing(Level::low), "-3");
    EXPECT_EQ(tz::tzRawReflecting(Level::high), "7");
}

struct Options {
    std::uint8_t rawValue;
};
struct SignedOptions {
    std::int32_t rawValue;
};
// It needs no enumerators: the fixed underlying type lets any 16-bit value be cast to it.
enum class Flags : std::uint16_t {};

// Walks the sequence once, and so uses it up, collecting raw values as 64-bit numbers. Signed raw
// values pass through their own unsigned type first; otherwise the top bit of an int32 would
// sign-extend to 0xFFFFFFFF80000000 instead of 0x80000000.
template <class Sequence>
std::vector<std::uint64_t> raws(const Sequence& sequence) {
    std::vector<std::uint64_t> out;
    for (const auto& option : sequence) {
        // The loop variable is a reference, and is_enum is false for references, so the qualifiers
        // must be stripped first.
        if constexpr (std::is_enum_v<std::remove_cvref_t<decltype(option)>>)
            out.push_back(static_cast<std::uint64_t>(option));
        else
            out.push_back(static_cast<std::uint64_t>(
                static_cast<std::make_unsigned_t<decltype(option.rawValue)>>(option.rawValue)));
    }
    return out;
}

TEST(OptionSetElements, SingleBitsLowestFirstAndOnlyOnce) {
    EXPECT_TRUE(raws(tz::elements(Options{0})).empty());
    const auto sequence = tz::elements(Options{0b1010});
    EXPECT_EQ(raws(sequence), (std::vector<std::uint64_t>{2, 8}));
    // The walk above consumed the bits, although sequence is const; a fresh call to elements is
    // needed to start over.
    EXPECT_TRUE(raws(sequence).empty());
    EXPECT_EQ(raws(tz::elements(Options{0b1010})), (std::vector<std::uint64_t>{2, 8}));
    EXPECT_EQ(raws(tz::elements(Options{0x81})), (std::vector<std::uint64_t>{1, 0x80}));
    EXPECT_EQ(raws(tz::elements(SignedOptions{INT32_MIN | 4})),
              (std::vector<std::uint64_t>{4, 0x80000000u}));
    EXPECT_EQ(raws(tz::elements(static_cast<Flags>(0x8003))),
              (std::vector<std::uint64_t>{1, 2, 0x8000}));
}

TEST(OptionSetElements, IteratorsShareTheState) {
    // Each begin() or increment takes the next bit still left in the sequence: first gets 1,
    // second gets 2, ++first gets 4, and ++second finds nothing and equals the end.
    const auto sequence = tz::elements(Options{0b111});
    auto first = sequence.begin();
    EXPECT_EQ((*first).rawValue, 1);
    auto second = sequence.begin();
    EXPECT_EQ((*second).rawValue, 2);
    ++first;
    EXPECT_EQ((*first).rawValue, 4);
    ++second;
    EXPECT_TRUE(second == std::default_sentinel);
}

} // namespace
