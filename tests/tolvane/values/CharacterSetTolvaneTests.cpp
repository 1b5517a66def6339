/*
 * Checks the named character sets by size, sample members and sample non-members, and checks the
 * helpers that list a set's characters and print the URL sets. Most checks go through
 * allCharacters, which turns a set into one UTF-8 string per member, so its own order and gaps are
 * tested too. The last test covers the first use of a shared set from several threads.
 */
#include "tolvane/values/CharacterSetTolvane.hpp"

#include <gtest/gtest.h>

#include <thread>

namespace cs = tz::characterSet;

TEST(CharacterSets, MembersOfTheNamedSets) {
    struct Case {
        const plat::CharacterSet& set;
        std::size_t count;
        const char* in;
        const char* out;
    };
    // The count catches an extra or lost member that the samples miss: base32 has 26 + 26 letters
    // and the digits 2 to 7, 58 in all, and base64 has 62 letters and digits plus +, / and =, 65
    // in all.
    const Case cases[] = {
        {cs::tzInvalidForFilesystem(), 13, "\"\\():/%|<>?+&", "#!` _-a"},
        {cs::tzInvalidForFilesystem_weaker(), 9, ":/\\|\"<>?+", "()%&#"},
        {cs::tzInvalidForBashCharacterSet(), 16, "#!`\"\\&", " a$"},
        {cs::tzPortableForFilesystemCharacterSet(), 64, "azAZ09-_", ". /"},
        {cs::base32(), 58, "aA7z2", "18=0"},
        {cs::base64(), 65, "=+/aZ9", "-_ "},
        {cs::hex(), 22, "09afAF", "gG"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(cs::allCharacters(c.set).size(), c.count) << c.in;
        for (const char* p = c.in; *p; ++p)
            EXPECT_TRUE(c.set.contains(static_cast<char32_t>(*p))) << *p;
        for (const char* p = c.out; *p; ++p)
            EXPECT_FALSE(c.set.contains(static_cast<char32_t>(*p))) << *p;
    }
}

TEST(CharacterSets, AllCharactersAscendAndSkipSurrogates) {
    std::string hex;
    for (const auto& c : cs::allCharacters(cs::hex()))
        hex += c;
    EXPECT_EQ(hex, "0123456789ABCDEFabcdef");
    EXPECT_TRUE(cs::allCharacters(plat::CharacterSet()).empty());

    // The range spans the surrogates 0xD800 to 0xDFFF, which have no UTF-8 form, so just its two
    // end points are listed.
    const auto around = cs::allCharacters(plat::CharacterSet::fromRange(0xD7FF, 0xE000));
    ASSERT_EQ(around.size(), 2u);
    EXPECT_EQ(around[0], "\xED\x9F\xBF");
    EXPECT_EQ(around[1], "\xEE\x80\x80");
    const auto last = cs::allCharacters(plat::CharacterSet::fromRange(0x10FFFF, 0x10FFFF));
    EXPECT_EQ(last, (std::vector<std::string>{"\xF4\x8F\xBF\xBF"}));
}

TEST(CharacterSets, CombinedUrlSetIsTheUnionOfTheSix) {
    const auto combined = cs::URLTolvaneAllCombinedAllowed();
    plat::CharacterSet expected;
    for (const auto* set :
         {&plat::CharacterSet::urlUserAllowed(), &plat::CharacterSet::urlPasswordAllowed(),
          &plat::CharacterSet::urlHostAllowed(), &plat::CharacterSet::urlPathAllowed(),
          &plat::CharacterSet::urlQueryAllowed(), &plat::CharacterSet::urlFragmentAllowed()}) {
        // Nothing may be left over from any of the six; the equality below then rules out extra
        // members.
        EXPECT_TRUE(set->subtracting(combined).isEmpty());
        expected = expected.unioned(*set);
    }
    EXPECT_EQ(combined, expected);
    EXPECT_FALSE(combined.contains(U' '));
}

TEST(CharacterSets, PrintsTheUrlSets) {
    testing::internal::CaptureStdout();
    cs::debug_PrintUrlCharacterSets();
    const std::string out = testing::internal::GetCapturedStdout();
    std::string members;
    for (const auto& c : cs::allCharacters(plat::CharacterSet::urlHostAllowed()))
        members += c;
    EXPECT_NE(out.find("URLHostAllowedCharacterSet     is --> " + members + " <--\n"),
              std::string::npos);
    // Searching backwards from position 0 can match only at the start, so this pins the user set
    // as the first line.
    EXPECT_EQ(out.rfind("URLUserAllowedCharacterSet     is --> ", 0), 0u);
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 6);
}

TEST(CharacterSets, FirstUseFromManyThreads) {
    std::vector<const plat::CharacterSet*> seen(8);
    std::vector<std::thread> threads;
    // The vector already has its full size, so each thread writes its own element and no lock is
    // needed. The joins must come before the pointers are read.
    for (std::size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back([&seen, i] { seen[i] = &cs::tzPortableForFilesystemCharacterSet(); });
    for (auto& t : threads)
        t.join();
    for (const auto* set : seen) {
        EXPECT_EQ(set, seen[0]);
        EXPECT_TRUE(set->contains(U'_'));
    }
}
