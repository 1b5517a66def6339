/*
 * Tests how SaverSettings fills a page's data from the stored defaults (enrich) and writes it back
 * (persist). For each line enrich keeps an entry the data already has, then takes the stored
 * value, then the line's default. persist writes what the data holds for the lines it is given and
 * removes their stored keys where the data holds nothing. The helper line() names its lines "T"
 * and "k", so they meet in the data key "T_k" and the stored key "ssld_T_k", with a digit added
 * for lines of several elements. The fixture gives each test an empty store of its own.
 */
#include "saver/settings/SaverSettings.hpp"

#include "saver/settings/FreshSaverDefaults.hpp"

#include "tolvane/system/UserDefaultsTolvane.hpp"

#include <gtest/gtest.h>

#include <set>

namespace floxwyn {

// Failure messages show the values, not the bytes.
void PrintTo(const SaverSettingsLinesData& data, std::ostream* out) {
    // Googletest finds PrintTo through the namespace of its argument, so it has to stay in floxwyn
    // next to the data type, outside the unnamed namespace. The lambda is generic because each map
    // has another value type. Empty maps print nothing, which leaves only the filled ones in a
    // failure message.
    const auto dump = [&](const char* name, const auto& map) {
        for (const auto& [key, value] : map)
            *out << name << "[" << key << "]=" << plat::describe(value) << " ";
    };
    dump("string", data.string_values);
    dump("stringArray", data.stringArray_values);
    dump("bool", data.bool_values);
    dump("int", data.int_values);
    dump("intArray", data.intArray_values);
    dump("boolArray", data.boolArray_values);
    dump("doubleArray", data.doubleArray_values);
    dump("double", data.double_values);
}

namespace {

using T = SettingsLineType;
using Data = SaverSettingsLinesData;

// Prefix and code are fixed, so two lines made here share their keys, which the test about two
// lines for one entry relies on. The builder sets fields on the new line; without one the line has
// no defaults of its own.
SettingsLine line(SettingsLineType type, const SettingsLine::Builder& builder = {}) {
    return SettingsLine("T", "k", type, builder);
}

// This helper and those after it fill one map each and leave the others empty, so an expected
// result can be written as a single call.
Data ints(std::map<std::string, std::int64_t> values) {
    Data data;
    data.int_values = std::move(values);
    return data;
}
Data doubles(std::map<std::string, double> values) {
    Data data;
    data.double_values = std::move(values);
    return data;
}
Data strings(std::map<std::string, std::string> values) {
    Data data;
    data.string_values = std::move(values);
    return data;
}
Data stringArrays(std::map<std::string, std::vector<std::string>> values) {
    Data data;
    data.stringArray_values = std::move(values);
    return data;
}
Data bools(std::map<std::string, bool> values) {
    Data data;
    data.bool_values = std::move(values);
    return data;
}
Data boolArrays(std::map<std::string, std::vector<bool>> values) {
    Data data;
    data.boolArray_values = std::move(values);
    return data;
}
Data intArrays(std::map<std::string, std::vector<std::int64_t>> values) {
    Data data;
    data.intArray_values = std::move(values);
    return data;
}
Data doubleArrays(std::map<std::string, std::vector<double>> values) {
    Data data;
    data.doubleArray_values = std::move(values);
    return data;
}

// Collects the keys of the whole store, not just those of one line, so a key written by mistake
// shows up. The tests count on a fresh store having none.
std::set<std::string> storedKeys(const plat::UserDefaults& defaults) {
    std::set<std::string> keys;
    for (const auto& [key, value] : defaults.dictionaryRepresentation())
        keys.insert(key);
    return keys;
}

class SaverSettingsLineValuesTest : public ::testing::Test {
protected:
    // enrich changes the data in place, so the helper works on its own copy and returns it.
    // Without a second argument it starts from an empty page.
    Data enriched(const std::vector<SettingsLine>& lines, Data data = Data()) const {
        settings.enrich(data, lines);
        return data;
    }

    // The order of these members matters, as they are built from top to bottom. fresh points
    // XDG_CONFIG_HOME at its scratch folder, and only then may the defaults be opened and settings
    // be made; otherwise they could reach the user's real configuration.
    testing::FreshSaverDefaults fresh;
    std::shared_ptr<plat::UserDefaults> defaults = fresh.defaults();
    SaverSettings settings;
};

// In each case value differs from fallback, so a round trip that lost the stored value and fell
// back to the default would be noticed. In pairs and triples the elements differ from one another
// too, which reveals swapped ones.
struct KindCase {
    SettingsLine line;
    Data fallback;                    // what enrich gives with nothing stored
    Data value;                       // a chosen value, persisted and read back
    std::set<std::string> storedKeys; // what persist writes for it
};

// Every kind: its per-element fallbacks, its stored keys and its round trip.
TEST_F(SaverSettingsLineValuesTest, EveryKindRoundTripsWithItsFallbacks) {
    // Keys follow the shape of the line. A single value uses the bare key, pairs and triples count
    // from 0 (ssld_T_k0, ssld_T_k1), and range sliders use 1 and 2. A pair is one list in the
    // data, while a range is two separate entries. Elements without a default fall back to false
    // or 1, so a checkbox pair with only {true} gives {true, false}. The float slider's numbers,
    // 0.5 and 0.25, are exact as floats and so come back equal.
    const KindCase cases[] = {
        {line(T::popUpButton_IntBacked,
              [](SettingsLine& l) { l.popUpButton_IntBacked_defaultValue = 60; }),
         ints({{"T_k", 60}}),
         ints({{"T_k", 120}}),
         {"ssld_T_k"}},
        {line(T::popUpButton_StringBacked,
              [](SettingsLine& l) { l.popUpButton_StringBacked_defaultValue = "b"; }),
         strings({{"T_k", "b"}}),
         strings({{"T_k", "c"}}),
         {"ssld_T_k"}},
        {line(T::multiSelect, [](SettingsLine& l) { l.multiSelect_defaultValues = {"x"}; }),
         stringArrays({{"T_k", {"x"}}}),
         stringArrays({{"T_k", {"a", "b"}}}),
         {"ssld_T_k"}},
        {line(T::checkboxBool, [](SettingsLine& l) { l.checkbox_defaultValues = {true}; }),
         bools({{"T_k", true}}),
         bools({{"T_k", false}}),
         {"ssld_T_k"}},
        {line(T::checkboxBoolPair, [](SettingsLine& l) { l.checkbox_defaultValues = {true}; }),
         boolArrays({{"T_k", {true, false}}}),
         boolArrays({{"T_k", {false, true}}}),
         {"ssld_T_k0", "ssld_T_k1"}},
        {line(T::slider_ArrayIntBackedPair,
              [](SettingsLine& l) { l.intArrayBacked_defaultValue = 4; }),
         intArrays({{"T_k", {4, 4}}}),
         intArrays({{"T_k", {2, 8}}}),
         {"ssld_T_k0", "ssld_T_k1"}},
        {line(T::slider_ArrayIntBacked, [](SettingsLine& l) { l.intArrayBacked_defaultValue = 4; }),
         ints({{"T_k", 4}}),
         ints({{"T_k", 16}}),
         {"ssld_T_k"}},
        {line(T::slider_ArrayFloatBacked,
              [](SettingsLine& l) { l.floatArrayBacked_defaultValue = 0.5f; }),
         doubles({{"T_k", 0.5}}),
         doubles({{"T_k", 0.25}}),
         {"ssld_T_k"}},
        {line(T::slider_Int, [](SettingsLine& l) { l.slider_Int_defaultValue = 10; }),
         ints({{"T_k", 10}}),
         ints({{"T_k", 20}}),
         {"ssld_T_k"}},
        {line(T::slider_IntPair, [](SettingsLine& l) { l.slider_Int_defaultValue = 5; }),
         intArrays({{"T_k", {5, 5}}}),
         intArrays({{"T_k", {1, 9}}}),
         {"ssld_T_k0", "ssld_T_k1"}},
        {line(T::slider_IntTriple,
              [](SettingsLine& l) {
                  // One default serves all elements: 5 gives {5, 5, 5}.
                  l.slider_Int_defaultValue = 5;
                  l.slider_Int_defaultValue2 = 99; // only range sliders use it
              }),
         intArrays({{"T_k", {5, 5, 5}}}),
         intArrays({{"T_k", {1, 2, 3}}}),
         {"ssld_T_k0", "ssld_T_k1", "ssld_T_k2"}},
        {line(T::slider_Double, [](SettingsLine& l) { l.slider_Double_defaultValue = 1.5; }),
         doubles({{"T_k", 1.5}}),
         doubles({{"T_k", 2.5}}),
         {"ssld_T_k"}},
        {line(T::slider_DoublePair),
         doubleArrays({{"T_k", {1.0, 1.0}}}),
         doubleArrays({{"T_k", {0.5, 3.0}}}),
         {"ssld_T_k0", "ssld_T_k1"}},
        {line(T::rangeSlider_Int,
              [](SettingsLine& l) {
                  // Each end of a range has its own default and its own entry, so 2 goes to T_k1
                  // and 8 to T_k2.
                  l.slider_Int_defaultValue = 2;
                  l.slider_Int_defaultValue2 = 8;
              }),
         ints({{"T_k1", 2}, {"T_k2", 8}}),
         ints({{"T_k1", 3}, {"T_k2", 7}}),
         {"ssld_T_k1", "ssld_T_k2"}},
        {line(T::rangeSlider_Double,
              [](SettingsLine& l) {
                  l.slider_Double_defaultValue = 0.5;
                  l.slider_Double_defaultValue2 = 0.75;
              }),
         doubles({{"T_k1", 0.5}, {"T_k2", 0.75}}),
         doubles({{"T_k1", 0.25}, {"T_k2", 1.0}}),
         {"ssld_T_k1", "ssld_T_k2"}},
        {line(T::textView, [](SettingsLine& l) { l.textView_DefaultValue = "hello"; }),
         strings({{"T_k", "hello"}}),
         strings({{"T_k", "line 1\nline 2"}}),
         {"ssld_T_k"}},
        {line(T::textField, [](SettingsLine& l) { l.textField_DefaultValue = "abc"; }),
         strings({{"T_k", "abc"}}),
         strings({{"T_k", "xyz"}}),
         {"ssld_T_k"}},
    };
    std::set<SettingsLineType> kinds;
    for (const auto& c : cases) {
        // All cases run inside one test and use the same keys, so the trace is what tells which
        // kind failed.
        SCOPED_TRACE(settingsLineTypeName(c.line.type()));
        kinds.insert(c.line.type());
        const std::vector<SettingsLine> lines{c.line};
        // This needs an empty store. The cases share their keys, so each round must erase its own
        // at the end, as it does below.
        EXPECT_EQ(enriched(lines), c.fallback);

        settings.persist(c.value, lines);
        EXPECT_EQ(storedKeys(*defaults), c.storedKeys);
        EXPECT_EQ(enriched(lines), c.value);
        // Another reader of the same domain sees the same values.
        SaverSettings other;
        Data reread;
        other.enrich(reread, lines);
        EXPECT_EQ(reread, c.value);

        // A page without the value erases what was stored, and the fallback is back.
        settings.persist(Data(), lines);
        EXPECT_TRUE(storedKeys(*defaults).empty());
        EXPECT_EQ(enriched(lines), c.fallback);
    }
    // A set counts a repeated kind once, so a duplicate case can't hide a missing one. A new kind
    // needs a case above and a higher number here.
    EXPECT_EQ(kinds.size(), 17u) << "every kind has a case";
}

TEST_F(SaverSettingsLineValuesTest, WithoutDefaultsScalarsGetNoEntryButPairsAlwaysDo) {
    std::vector<SettingsLine> lines;
    // The numbers are cast to kinds, so the keys expected below depend on the order of the
    // enumerators: 4 is the checkbox pair, 10 the triple. Moving one shifts the digits in
    // expected.
    for (int kind = 0; kind <= 16; ++kind)
        lines.push_back(
            SettingsLine("T", "k" + std::to_string(kind), static_cast<SettingsLineType>(kind)));
    Data expected;
    // The multi-select gets an entry too, because its default is a plain list that is simply
    // empty. Range sliders get none, since their two ends are treated as single values.
    expected.stringArray_values = {{"T_k2", {}}};
    expected.boolArray_values = {{"T_k4", {false, false}}};
    expected.intArray_values = {{"T_k5", {1, 1}}, {"T_k9", {1, 1}}, {"T_k10", {1, 1, 1}}};
    expected.doubleArray_values = {{"T_k12", {1.0, 1.0}}};
    EXPECT_EQ(enriched(lines), expected);
}

TEST_F(SaverSettingsLineValuesTest, AnEntryAlreadyThereIsKeptAndTheFirstOfTwoLinesWins) {
    tz::tzSetInt(*defaults, 7, "ssld_T_k");
    const auto first = line(T::slider_Int, [](SettingsLine& l) { l.slider_Int_defaultValue = 1; });
    const auto second = line(T::popUpButton_IntBacked,
                             [](SettingsLine& l) { l.popUpButton_IntBacked_defaultValue = 2; });
    // 42 is already in the data, so neither the stored 7 nor the default 1 is used.
    EXPECT_EQ(enriched({first}, ints({{"T_k", 42}})), ints({{"T_k", 42}}));
    // With the stored value gone the defaults decide. The first line puts 1 under T_k, and the
    // second finds the entry there and leaves it, so its 2 is never used.
    defaults->removeObject("ssld_T_k");
    EXPECT_EQ(enriched({first, second}), ints({{"T_k", 1}}));
}

TEST_F(SaverSettingsLineValuesTest, RangeSliderFillsOnlyTheMissingEnd) {
    const auto intRange = line(T::rangeSlider_Int, [](SettingsLine& l) {
        l.slider_Int_defaultValue = 2;
        l.slider_Int_defaultValue2 = 8;
    });
    // Zero counts as a value that is there, not as a missing one: the lower end stays 0, and only
    // the upper end gets its default 8.
    EXPECT_EQ(enriched({intRange}, ints({{"T_k1", 0}})), ints({{"T_k1", 0}, {"T_k2", 8}}));
    tz::tzSetInt(*defaults, 6, "ssld_T_k2");
    tz::tzSetInt(*defaults, 5, "ssld_T_k1");
    // Both ends are stored now, yet the lower one keeps the 0 of the page over the stored 5, while
    // the missing upper one takes the stored 6 ahead of the default 8.
    EXPECT_EQ(enriched({intRange}, ints({{"T_k1", 0}})), ints({{"T_k1", 0}, {"T_k2", 6}}));

    defaults->removeObject("ssld_T_k1");
    defaults->removeObject("ssld_T_k2");
    const auto doubleRange = line(T::rangeSlider_Double, [](SettingsLine& l) {
        l.slider_Double_defaultValue2 = 0.75; // no lower default: no lower entry
    });
    EXPECT_EQ(enriched({doubleRange}), doubles({{"T_k2", 0.75}}));
}

TEST_F(SaverSettingsLineValuesTest, EachElementOfAPairOrTripleIsDecidedOnItsOwn) {
    tz::tzSetInt(*defaults, 7, "ssld_T_k1");
    const auto triple =
        line(T::slider_IntTriple, [](SettingsLine& l) { l.slider_Int_defaultValue = 5; });
    // Only the middle element is stored, as 7; the first and third take the default 5.
    EXPECT_EQ(enriched({triple}), intArrays({{"T_k", {5, 7, 5}}}));

    // Replaces the 7 under the same key. The second element reads the stored true instead of its
    // default false, and the third default is ignored because a pair has two elements.
    tz::tzSetBool(*defaults, true, "ssld_T_k1");
    const auto pair = line(T::checkboxBoolPair, [](SettingsLine& l) {
        l.checkbox_defaultValues = {true, false, true};
    });
    EXPECT_EQ(enriched({pair}), boolArrays({{"T_k", {true, true}}}));
}

TEST_F(SaverSettingsLineValuesTest, StoredValuesOfTheWrongKindCountAsNotStored) {
    const auto intLine =
        line(T::slider_Int, [](SettingsLine& l) { l.slider_Int_defaultValue = 10; });
    const auto stringLine =
        line(T::textField, [](SettingsLine& l) { l.textField_DefaultValue = "abc"; });
    // There is no conversion between text and numbers: the string "12" doesn't become 12 for a
    // number line, nor the number 12 the text "12" for a text field. Each falls back to its
    // default, as a stored array does below.
    tz::tzSetString(*defaults, std::string("12"), "ssld_T_k");
    EXPECT_EQ(enriched({intLine}), ints({{"T_k", 10}}));
    tz::tzSetInt(*defaults, 12, "ssld_T_k");
    EXPECT_EQ(enriched({stringLine}), strings({{"T_k", "abc"}}));
    tz::tzSetStringArray(*defaults, std::vector<std::string>{"a"}, "ssld_T_k");
    EXPECT_EQ(enriched({intLine}), ints({{"T_k", 10}}));
    // Booleans are the exception: a number line reads them as 1 and 0. A stored false therefore
    // gives 0 and not the default 10.
    for (const bool stored : {false, true}) {
        tz::tzSetBool(*defaults, stored, "ssld_T_k");
        EXPECT_EQ(enriched({intLine}), ints({{"T_k", stored ? 1 : 0}}));
    }
}

// enrich doesn't clamp: 500 stays 500 although the slider ends at 100. Code that uses the values
// can't take the line's range for granted.
TEST_F(SaverSettingsLineValuesTest, StoredValuesOutsideTheChoicesAreTakenAsTheyAre) {
    tz::tzSetInt(*defaults, 500, "ssld_T_k");
    const auto slider = line(T::slider_Int, [](SettingsLine& l) {
        l.slider_Int_minValue = 0;
        l.slider_Int_maxValue = 100;
        l.slider_Int_defaultValue = 10;
    });
    EXPECT_EQ(enriched({slider}), ints({{"T_k", 500}}));
}

TEST_F(SaverSettingsLineValuesTest, MultiSelectTravelsAsOneStringAndEmptyIsTheEmptyList) {
    const auto multi =
        line(T::multiSelect, [](SettingsLine& l) { l.multiSelect_defaultValues = {"x"}; });
    settings.persist(stringArrays({{"T_k", {"a", "b"}}}), {multi});
    // The list is joined with semicolons into one string under one key, unlike pairs, which use a
    // key for each element.
    EXPECT_EQ(defaults->stringForKey("ssld_T_k"), "a;b");

    settings.persist(stringArrays({{"T_k", {}}}), {multi});
    EXPECT_EQ(defaults->stringForKey("ssld_T_k"), "");
    // A stored empty list is a choice of its own, distinct from nothing stored: it comes back
    // empty, and the default "x" isn't used.
    EXPECT_EQ(enriched({multi}), stringArrays({{"T_k", {}}}));

    tz::tzSetString(*defaults, std::string("a;;b"), "ssld_T_k");
    // Splitting keeps empty parts, so two semicolons in a row give three elements with an empty
    // one in the middle.
    EXPECT_EQ(enriched({multi}), stringArrays({{"T_k", {"a", "", "b"}}}));
}

TEST_F(SaverSettingsLineValuesTest, PersistWritesTheElementsThereAndRemovesTheOthers) {
    const auto pair = line(T::slider_IntPair);
    tz::tzSetInt(*defaults, 3, "ssld_T_k1");
    // The list has one element for a pair. Element 0 is written as 4, and since element 1 is
    // absent, the 3 stored for it before is removed rather than left behind.
    settings.persist(intArrays({{"T_k", {4}}}), {pair});
    EXPECT_EQ(defaults->integerForKey("ssld_T_k0"), 4);
    EXPECT_EQ(storedKeys(*defaults), (std::set<std::string>{"ssld_T_k0"}));

    // Elements beyond the second are ignored: no key ssld_T_k2 appears.
    settings.persist(intArrays({{"T_k", {1, 2, 3}}}), {pair});
    EXPECT_EQ(storedKeys(*defaults), (std::set<std::string>{"ssld_T_k0", "ssld_T_k1"}));
}

// 0.1 has no exact binary form, and the nearest float is about 0.1000000015. That float, widened
// to double, is what comes back, so the result is compared with 0.1f exactly and must differ from
// the double 0.1.
TEST_F(SaverSettingsLineValuesTest, FloatSliderIsStoredAsTheNearestFloat) {
    const auto slider = line(T::slider_ArrayFloatBacked);
    settings.persist(doubles({{"T_k", 0.1}}), {slider});
    const auto back = enriched({slider});
    ASSERT_EQ(back.double_values.count("T_k"), 1u);
    EXPECT_EQ(back.double_values.at("T_k"), static_cast<double>(0.1f));
    EXPECT_NE(back.double_values.at("T_k"), 0.1);
}

// persist goes by the lines it is given, not by what the store contains. "ssld_Other_k" has the
// same leading part but belongs to none of the lines, so it stays, as does a key of another form.
// The first call passes a value but no line for it; the second passes the line, and ssld_T_k is
// the one key that joins the two set by hand.
TEST_F(SaverSettingsLineValuesTest, PersistLeavesOtherKeysAndAnEmptyListWritesNothing) {
    tz::tzSetString(*defaults, std::string("Speckle"), "repertoryCode");
    tz::tzSetInt(*defaults, 1, "ssld_Other_k");
    settings.persist(ints({{"T_k", 2}}), {});
    settings.persist(ints({{"T_k", 2}}), {line(T::slider_Int)});
    EXPECT_EQ(storedKeys(*defaults),
              (std::set<std::string>{"repertoryCode", "ssld_Other_k", "ssld_T_k"}));
}

} // namespace
} // namespace floxwyn
