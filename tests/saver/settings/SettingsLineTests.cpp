/*
 * Checks the description of a single settings control: its owner, code and type are given at
 * construction, and an optional builder callback fills in the remaining fields before the line is
 * used. From owner and code comes the key of its value, and the description prints the fields that
 * were set.
 */
#include "saver/settings/SettingsLine.hpp"

#include <gtest/gtest.h>

namespace floxwyn {
namespace {

TEST(SettingsLine, WithoutBuilderHasNoDefaultsNoTitlesNoLayoutAndAnEmptyDescription) {
    const SettingsLine line("Drama", "addRate", SettingsLineType::slider_Int);
    EXPECT_EQ(line.codePrefix(), "Drama");
    EXPECT_EQ(line.code(), "addRate");
    EXPECT_EQ(line.type(), SettingsLineType::slider_Int);
    EXPECT_FALSE(line.hiddenTitle);
    EXPECT_TRUE(line.titles.empty());
    // Optionals joined this way test presence, not value: a default of 0 would count as set and
    // fail the check.
    EXPECT_FALSE(line.height || line.width || line.glueSide || line.suffix);
    EXPECT_FALSE(line.slider_Int_defaultValue || line.slider_Double_defaultValue ||
                 line.popUpButton_IntBacked_defaultValue || line.textField_DefaultValue);
    EXPECT_TRUE(line.checkbox_defaultValues.empty());
    EXPECT_EQ(line.description(), "SettingsLine()");
}

// Owner and code are joined as they stand, so Drama and addRate give Drama_addRate, the form of
// key under which the settings values are stored.
TEST(SettingsLine, LineKeyIsOwnerUnderscoreCode) {
    EXPECT_EQ(SettingsLine("Drama", "addRate", SettingsLineType::slider_Int).lineKey(),
              "Drama_addRate");
    EXPECT_EQ(
        SettingsLine("Global", "brandName", SettingsLineType::popUpButton_StringBacked).lineKey(),
        "Global_brandName");
}

// The builder receives the line by reference while it is being constructed, which is how a const
// line gets its fields. Running it twice would repeat its side effects, such as appending entries
// to a list.
TEST(SettingsLine, BuilderRunsExactlyOnceOnTheNewLine) {
    int runs = 0;
    const SettingsLine line("Global", "rate", SettingsLineType::slider_IntPair,
                            [&](SettingsLine& l) {
                                ++runs;
                                l.slider_Int_defaultValue = 5;
                                l.titles = {"min", "max"};
                                l.glueSide = GlueSide::left;
                            });
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(line.slider_Int_defaultValue, 5);
    EXPECT_EQ(line.glueSide, GlueSide::left);
    // A copy carries over what the builder set.
    const SettingsLine copy = line;
    EXPECT_EQ(copy.titles, (std::vector<std::string>{"min", "max"}));
}

// Pop-up elements name their value type and put no space after the commas; slider elements leave
// the type out and do put a space.
TEST(SettingsLine, ElementDescriptions) {
    EXPECT_EQ((PopUpButtonElement<std::int64_t>{60, "One second", false}.description()),
              "PopUpButtonElement<Int>(60,One second,false)");
    EXPECT_EQ((PopUpButtonElement<std::string>{"a", "Apple", true}.description()),
              "PopUpButtonElement<String>(a,Apple,true)");
    EXPECT_EQ((SliderElement<std::int64_t>{3, "three"}.description()), "SliderElement(3, three)");
    EXPECT_EQ((SliderElement<float>{0.5f, "half"}.description()), "SliderElement(0.5, half)");
}

// The builder sets the fields out of order on purpose: suffix is assigned third but printed first,
// and textField_DefaultValue is assigned second but printed last. Fields never set are left out
// altogether.
TEST(SettingsLine, DescriptionListsPresentFieldsInFieldOrderOnly) {
    const SettingsLine line(
        "Saver", "size", SettingsLineType::slider_ArrayIntBacked, [](SettingsLine& l) {
            l.width = 300; // layout: not described
            l.textField_DefaultValue = "hi";
            l.suffix = "px";
            l.intArrayBacked_values = {{1, "one"}, {2, "two"}};
            l.intArrayBacked_defaultValue = 2;
            l.checkbox_defaultValues = {true, false};
            l.slider_Double_maxValue = 2.5;
            // Only the first two arguments, a and true, appear in the description; the title Apple
            // and the final flag do not.
            l.multiSelect_entries.emplace_back("a", true, plat::NSAttributedString("Apple"), false);
        });
    EXPECT_EQ(line.description(),
              "SettingsLine(suffix=px, intArrayBacked_values=SliderElement(1, one), "
              "SliderElement(2, two), intArrayBacked_defaultValue=2, "
              "multiSelect_entries=MultiSelectViewEntry(a, true), "
              "checkbox_defaultValues=true, false, slider_Double_maxValue=2.5, "
              "textField_DefaultValue=hi)");
}

} // namespace
} // namespace floxwyn
