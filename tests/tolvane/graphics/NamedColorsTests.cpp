/*
 * Checks the named colour functions of tz::nsColor against one table. A row of allNamed pairs a
 * function with its expected channels and says whether TolvaneNiceColors() must contain it. One
 * test calls each row's function and compares the channels exactly; another turns the row's name
 * into a list name and looks it up, which ties the list to the functions. The test between them
 * works without the table and checks identity and equality of colour objects. A new colour needs a
 * row here and a higher row count, and a higher list count too if it is listed.
 */
#include "tolvane/graphics/NamedColors.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <set>
#include <string>

#include "tolvane/graphics/ColorTolvane.hpp"

namespace {

// One expected colour. A row holds a function, not a finished colour, so colours are made while a
// test runs and not when the table is set up.
struct NamedCase {
    // Used in failure messages and, with "Color" added, as the key for the list lookup; amber
    // alone goes without the suffix.
    const char* name;
    plat::NSColorRef (*make)();
    // Red, green and blue from 0 to 1. There is no alpha, since the test expects 1 for every row.
    std::array<double, 3> rgb;
    bool listed; // status and palette colours are in TolvaneNiceColors
};

// Channels are written as n / 255.0 or as plain fractions. The .0 matters: 47 / 255 in integers
// would be 0. The percentages in the black rows are channel values, so black25Percent is 0.25 and
// darker than black75Percent. 100 rows are listed and the 30 iOS7 ones are not; the order of the
// rows has no effect on the tests.
const NamedCase allNamed[] = {
    {"infoBlue", &tz::nsColor::infoBlue, {47 / 255.0, 112 / 255.0, 225 / 255.0}, true},
    {"success", &tz::nsColor::success, {83 / 255.0, 215 / 255.0, 106 / 255.0}, true},
    {"warning", &tz::nsColor::warning, {221 / 255.0, 170 / 255.0, 59 / 255.0}, true},
    {"danger", &tz::nsColor::danger, {229 / 255.0, 0 / 255.0, 15 / 255.0}, true},
    {"antiqueWhite", &tz::nsColor::antiqueWhite, {250 / 255.0, 235 / 255.0, 215 / 255.0}, true},
    {"oldLace", &tz::nsColor::oldLace, {253 / 255.0, 245 / 255.0, 230 / 255.0}, true},
    {"ivory", &tz::nsColor::ivory, {255 / 255.0, 255 / 255.0, 240 / 255.0}, true},
    {"seashell", &tz::nsColor::seashell, {255 / 255.0, 245 / 255.0, 238 / 255.0}, true},
    {"ghostWhite", &tz::nsColor::ghostWhite, {248 / 255.0, 248 / 255.0, 255 / 255.0}, true},
    {"snow", &tz::nsColor::snow, {255 / 255.0, 250 / 255.0, 250 / 255.0}, true},
    {"linen", &tz::nsColor::linen, {250 / 255.0, 240 / 255.0, 230 / 255.0}, true},
    {"black25Percent", &tz::nsColor::black25Percent, {0.25, 0.25, 0.25}, true},
    {"black50Percent", &tz::nsColor::black50Percent, {0.5, 0.5, 0.5}, true},
    {"black75Percent", &tz::nsColor::black75Percent, {0.75, 0.75, 0.75}, true},
    {"warmGray", &tz::nsColor::warmGray, {133 / 255.0, 117 / 255.0, 112 / 255.0}, true},
    {"coolGray", &tz::nsColor::coolGray, {118 / 255.0, 122 / 255.0, 133 / 255.0}, true},
    {"charcoal", &tz::nsColor::charcoal, {34 / 255.0, 34 / 255.0, 34 / 255.0}, true},
    {"teal", &tz::nsColor::teal, {28 / 255.0, 160 / 255.0, 170 / 255.0}, true},
    {"steelBlue", &tz::nsColor::steelBlue, {103 / 255.0, 153 / 255.0, 170 / 255.0}, true},
    {"robinEgg", &tz::nsColor::robinEgg, {141 / 255.0, 218 / 255.0, 247 / 255.0}, true},
    {"pastelBlue", &tz::nsColor::pastelBlue, {99 / 255.0, 161 / 255.0, 247 / 255.0}, true},
    {"turquoise", &tz::nsColor::turquoise, {112 / 255.0, 219 / 255.0, 219 / 255.0}, true},
    {"skyBlue", &tz::nsColor::skyBlue, {0 / 255.0, 178 / 255.0, 238 / 255.0}, true},
    {"indigo", &tz::nsColor::indigo, {13 / 255.0, 79 / 255.0, 139 / 255.0}, true},
    {"denim", &tz::nsColor::denim, {67 / 255.0, 114 / 255.0, 170 / 255.0}, true},
    {"blueberry", &tz::nsColor::blueberry, {89 / 255.0, 113 / 255.0, 173 / 255.0}, true},
    {"cornflower", &tz::nsColor::cornflower, {100 / 255.0, 149 / 255.0, 237 / 255.0}, true},
    {"babyBlue", &tz::nsColor::babyBlue, {190 / 255.0, 220 / 255.0, 230 / 255.0}, true},
    {"midnightBlue", &tz::nsColor::midnightBlue, {13 / 255.0, 26 / 255.0, 35 / 255.0}, true},
    {"fadedBlue", &tz::nsColor::fadedBlue, {23 / 255.0, 137 / 255.0, 155 / 255.0}, true},
    {"iceberg", &tz::nsColor::iceberg, {200 / 255.0, 213 / 255.0, 219 / 255.0}, true},
    {"wave", &tz::nsColor::wave, {102 / 255.0, 169 / 255.0, 251 / 255.0}, true},
    {"emerald", &tz::nsColor::emerald, {1 / 255.0, 152 / 255.0, 117 / 255.0}, true},
    {"grass", &tz::nsColor::grass, {99 / 255.0, 214 / 255.0, 74 / 255.0}, true},
    {"pastelGreen", &tz::nsColor::pastelGreen, {126 / 255.0, 242 / 255.0, 124 / 255.0}, true},
    {"seafoam", &tz::nsColor::seafoam, {77 / 255.0, 226 / 255.0, 140 / 255.0}, true},
    {"paleGreen", &tz::nsColor::paleGreen, {176 / 255.0, 226 / 255.0, 172 / 255.0}, true},
    {"cactusGreen", &tz::nsColor::cactusGreen, {99 / 255.0, 111 / 255.0, 87 / 255.0}, true},
    {"chartreuse", &tz::nsColor::chartreuse, {69 / 255.0, 139 / 255.0, 0 / 255.0}, true},
    {"hollyGreen", &tz::nsColor::hollyGreen, {32 / 255.0, 87 / 255.0, 14 / 255.0}, true},
    {"olive", &tz::nsColor::olive, {91 / 255.0, 114 / 255.0, 34 / 255.0}, true},
    {"oliveDrab", &tz::nsColor::oliveDrab, {107 / 255.0, 142 / 255.0, 35 / 255.0}, true},
    {"moneyGreen", &tz::nsColor::moneyGreen, {134 / 255.0, 198 / 255.0, 124 / 255.0}, true},
    {"honeydew", &tz::nsColor::honeydew, {216 / 255.0, 255 / 255.0, 231 / 255.0}, true},
    {"lime", &tz::nsColor::lime, {56 / 255.0, 237 / 255.0, 56 / 255.0}, true},
    {"cardTable", &tz::nsColor::cardTable, {87 / 255.0, 121 / 255.0, 107 / 255.0}, true},
    {"salmon", &tz::nsColor::salmon, {233 / 255.0, 87 / 255.0, 95 / 255.0}, true},
    {"brickRed", &tz::nsColor::brickRed, {151 / 255.0, 27 / 255.0, 16 / 255.0}, true},
    {"easterPink", &tz::nsColor::easterPink, {241 / 255.0, 167 / 255.0, 162 / 255.0}, true},
    {"grapefruit", &tz::nsColor::grapefruit, {228 / 255.0, 31 / 255.0, 54 / 255.0}, true},
    {"pink", &tz::nsColor::pink, {255 / 255.0, 95 / 255.0, 154 / 255.0}, true},
    {"indianRed", &tz::nsColor::indianRed, {205 / 255.0, 92 / 255.0, 92 / 255.0}, true},
    {"strawberry", &tz::nsColor::strawberry, {190 / 255.0, 38 / 255.0, 37 / 255.0}, true},
    {"coral", &tz::nsColor::coral, {240 / 255.0, 128 / 255.0, 128 / 255.0}, true},
    {"maroon", &tz::nsColor::maroon, {80 / 255.0, 4 / 255.0, 28 / 255.0}, true},
    {"watermelon", &tz::nsColor::watermelon, {242 / 255.0, 71 / 255.0, 63 / 255.0}, true},
    {"tomato", &tz::nsColor::tomato, {255 / 255.0, 99 / 255.0, 71 / 255.0}, true},
    {"pinkLipstick", &tz::nsColor::pinkLipstick, {255 / 255.0, 105 / 255.0, 180 / 255.0}, true},
    {"paleRose", &tz::nsColor::paleRose, {255 / 255.0, 228 / 255.0, 225 / 255.0}, true},
    {"crimson", &tz::nsColor::crimson, {187 / 255.0, 18 / 255.0, 36 / 255.0}, true},
    {"eggplant", &tz::nsColor::eggplant, {105 / 255.0, 5 / 255.0, 98 / 255.0}, true},
    {"pastelPurple", &tz::nsColor::pastelPurple, {207 / 255.0, 100 / 255.0, 235 / 255.0}, true},
    {"palePurple", &tz::nsColor::palePurple, {229 / 255.0, 180 / 255.0, 235 / 255.0}, true},
    {"coolPurple", &tz::nsColor::coolPurple, {140 / 255.0, 93 / 255.0, 228 / 255.0}, true},
    {"violet", &tz::nsColor::violet, {191 / 255.0, 95 / 255.0, 255 / 255.0}, true},
    {"plum", &tz::nsColor::plum, {139 / 255.0, 102 / 255.0, 139 / 255.0}, true},
    {"lavender", &tz::nsColor::lavender, {204 / 255.0, 153 / 255.0, 204 / 255.0}, true},
    {"raspberry", &tz::nsColor::raspberry, {135 / 255.0, 38 / 255.0, 87 / 255.0}, true},
    {"fuschia", &tz::nsColor::fuschia, {255 / 255.0, 20 / 255.0, 147 / 255.0}, true},
    {"grape", &tz::nsColor::grape, {54 / 255.0, 11 / 255.0, 88 / 255.0}, true},
    {"periwinkle", &tz::nsColor::periwinkle, {135 / 255.0, 159 / 255.0, 237 / 255.0}, true},
    {"orchid", &tz::nsColor::orchid, {218 / 255.0, 112 / 255.0, 214 / 255.0}, true},
    {"amber", &tz::nsColor::amber, {255 / 255.0, 191 / 255.0, 0 / 255.0}, true},
    {"goldenrod", &tz::nsColor::goldenrod, {215 / 255.0, 170 / 255.0, 51 / 255.0}, true},
    {"yellowGreen", &tz::nsColor::yellowGreen, {192 / 255.0, 242 / 255.0, 39 / 255.0}, true},
    {"banana", &tz::nsColor::banana, {229 / 255.0, 227 / 255.0, 58 / 255.0}, true},
    {"mustard", &tz::nsColor::mustard, {205 / 255.0, 171 / 255.0, 45 / 255.0}, true},
    {"buttermilk", &tz::nsColor::buttermilk, {254 / 255.0, 241 / 255.0, 181 / 255.0}, true},
    {"gold", &tz::nsColor::gold, {139 / 255.0, 117 / 255.0, 18 / 255.0}, true},
    {"cream", &tz::nsColor::cream, {240 / 255.0, 226 / 255.0, 187 / 255.0}, true},
    {"lightCream", &tz::nsColor::lightCream, {240 / 255.0, 238 / 255.0, 215 / 255.0}, true},
    {"beige", &tz::nsColor::beige, {245 / 255.0, 245 / 255.0, 220 / 255.0}, true},
    {"peach", &tz::nsColor::peach, {242 / 255.0, 187 / 255.0, 97 / 255.0}, true},
    {"burntOrange", &tz::nsColor::burntOrange, {184 / 255.0, 102 / 255.0, 37 / 255.0}, true},
    {"pastelOrange", &tz::nsColor::pastelOrange, {248 / 255.0, 197 / 255.0, 143 / 255.0}, true},
    {"cantaloupe", &tz::nsColor::cantaloupe, {250 / 255.0, 154 / 255.0, 79 / 255.0}, true},
    {"carrot", &tz::nsColor::carrot, {237 / 255.0, 145 / 255.0, 33 / 255.0}, true},
    {"mandarin", &tz::nsColor::mandarin, {247 / 255.0, 145 / 255.0, 55 / 255.0}, true},
    {"chiliPowder", &tz::nsColor::chiliPowder, {199 / 255.0, 63 / 255.0, 23 / 255.0}, true},
    {"burntSienna", &tz::nsColor::burntSienna, {138 / 255.0, 54 / 255.0, 15 / 255.0}, true},
    {"chocolate", &tz::nsColor::chocolate, {94 / 255.0, 38 / 255.0, 5 / 255.0}, true},
    {"coffee", &tz::nsColor::coffee, {141 / 255.0, 60 / 255.0, 15 / 255.0}, true},
    {"cinnamon", &tz::nsColor::cinnamon, {123 / 255.0, 63 / 255.0, 9 / 255.0}, true},
    {"almond", &tz::nsColor::almond, {196 / 255.0, 142 / 255.0, 72 / 255.0}, true},
    {"eggshell", &tz::nsColor::eggshell, {252 / 255.0, 230 / 255.0, 201 / 255.0}, true},
    {"sand", &tz::nsColor::sand, {222 / 255.0, 182 / 255.0, 151 / 255.0}, true},
    {"mud", &tz::nsColor::mud, {70 / 255.0, 45 / 255.0, 29 / 255.0}, true},
    {"sienna", &tz::nsColor::sienna, {160 / 255.0, 82 / 255.0, 45 / 255.0}, true},
    {"dust", &tz::nsColor::dust, {236 / 255.0, 214 / 255.0, 197 / 255.0}, true},
    {"wheat", &tz::nsColor::wheat, {240 / 255.0, 238 / 255.0, 215 / 255.0}, true},
    {"iOS7red", &tz::nsColor::iOS7red, {1, 0.22, 0.22}, false},
    {"iOS7orange", &tz::nsColor::iOS7orange, {1, 0.58, 0.21}, false},
    {"iOS7yellow", &tz::nsColor::iOS7yellow, {1, 0.79, 0.28}, false},
    {"iOS7green", &tz::nsColor::iOS7green, {0.27, 0.85, 0.46}, false},
    {"iOS7lightBlue", &tz::nsColor::iOS7lightBlue, {0.18, 0.67, 0.84}, false},
    {"iOS7darkBlue", &tz::nsColor::iOS7darkBlue, {0, 0.49, 0.96}, false},
    {"iOS7purple", &tz::nsColor::iOS7purple, {0.35, 0.35, 0.81}, false},
    {"iOS7pink", &tz::nsColor::iOS7pink, {1, 0.17, 0.34}, false},
    {"iOS7darkGray", &tz::nsColor::iOS7darkGray, {0.56, 0.56, 0.58}, false},
    {"iOS7lightGray", &tz::nsColor::iOS7lightGray, {0.78, 0.78, 0.8}, false},
    {"iOS7redGradientStart", &tz::nsColor::iOS7redGradientStart, {1, 0.37, 0.23}, false},
    {"iOS7redGradientEnd", &tz::nsColor::iOS7redGradientEnd, {1, 0.16, 0.41}, false},
    {"iOS7orangeGradientStart", &tz::nsColor::iOS7orangeGradientStart, {1, 0.58, 0}, false},
    {"iOS7yellowGradientStart", &tz::nsColor::iOS7yellowGradientStart, {1, 0.86, 0.3}, false},
    {"iOS7yellowGradientEnd", &tz::nsColor::iOS7yellowGradientEnd, {1, 0.8, 0.01}, false},
    {"iOS7greenGradientStart", &tz::nsColor::iOS7greenGradientStart, {0.53, 0.99, 0.44}, false},
    {"iOS7greenGradientEnd", &tz::nsColor::iOS7greenGradientEnd, {0.04, 0.83, 0.09}, false},
    {"iOS7tealGradientStart", &tz::nsColor::iOS7tealGradientStart, {0.32, 0.93, 0.78}, false},
    {"iOS7tealGradientEnd", &tz::nsColor::iOS7tealGradientEnd, {0.35, 0.78, 0.98}, false},
    {"iOS7blueGradientStart", &tz::nsColor::iOS7blueGradientStart, {0.1, 0.84, 0.99}, false},
    {"iOS7blueGradientEnd", &tz::nsColor::iOS7blueGradientEnd, {0.11, 0.38, 0.94}, false},
    {"iOS7violetGradientStart", &tz::nsColor::iOS7violetGradientStart, {0.78, 0.27, 0.99}, false},
    {"iOS7violetGradientEnd", &tz::nsColor::iOS7violetGradientEnd, {0.35, 0.34, 0.84}, false},
    {"iOS7magentaGradientStart", &tz::nsColor::iOS7magentaGradientStart, {0.94, 0.3, 0.71}, false},
    {"iOS7magentaGradientEnd", &tz::nsColor::iOS7magentaGradientEnd, {0.78, 0.26, 0.99}, false},
    {"iOS7blackGradientStart", &tz::nsColor::iOS7blackGradientStart, {0.29, 0.29, 0.29}, false},
    {"iOS7blackGradientEnd", &tz::nsColor::iOS7blackGradientEnd, {0.17, 0.17, 0.17}, false},
    {"iOS7silverGradientStart", &tz::nsColor::iOS7silverGradientStart, {0.86, 0.87, 0.87}, false},
    {"iOS7silverGradientEnd", &tz::nsColor::iOS7silverGradientEnd, {0.54, 0.55, 0.56}, false},
    {"iOS7orangeGradientEnd", &tz::nsColor::iOS7orangeGradientEnd, {1, 0.37, 0.23}, false},
};

// Channels are compared with ==, without a tolerance, so a colour must keep its components in
// double precision. Rounding to 8 bits would fail: 0.22 is 56.1 of 255 and would come back as 56 /
// 255, about 0.2196. Single precision would fail too, as 0.22 has no exact float form.
TEST(NamedColors, EveryColourIsOpaqueRgbWithItsComponents) {
    for (const auto& c : allNamed) {
        const auto color = c.make();
        // A null colour ends the whole test here, since the lines below dereference it. The later
        // checks are EXPECT, so a wrong channel in one row doesn't hide those in the next.
        ASSERT_TRUE(color) << c.name;
        // This holds for greys too: black50Percent has three equal channels and must still be an
        // RGB colour, not a one-channel grey.
        EXPECT_EQ(color->colorSpaceModel(), plat::CGColorSpaceModel::rgb) << c.name;
        const auto components = tz::rgba(*color);
        EXPECT_EQ(components.r, c.rgb[0]) << c.name;
        EXPECT_EQ(components.g, c.rgb[1]) << c.name;
        EXPECT_EQ(components.b, c.rgb[2]) << c.name;
        EXPECT_EQ(components.a, 1) << c.name;
    }
    // 100 listed rows plus 30 others, which catches a row lost from the table. The loop sees only
    // the table, so a new function needs its own row.
    EXPECT_EQ(std::size(allNamed), 130u);
}

// The references compare by identity and the colours behind them by value, so callers can rely on
// equality but not on getting the same object twice.
TEST(NamedColors, EachReadIsANewEqualColour) {
    // Both stay alive together; if the first were released before the second was made, the new one
    // could land at the same address.
    const auto first = tz::nsColor::pink(), second = tz::nsColor::pink();
    EXPECT_NE(first, second);
    EXPECT_EQ(*first, *second);
    // Two names may share one value: both of these are 240, 238 and 215 over 255.
    EXPECT_EQ(*tz::nsColor::wheat(), *tz::nsColor::lightCream());
    EXPECT_EQ(*tz::nsColor::iOS7orangeGradientEnd(), *tz::nsColor::iOS7redGradientStart());
    // These agree in red, 240, but differ in green, 238 against 226, so equality must look past
    // the first channel.
    EXPECT_NE(*tz::nsColor::wheat(), *tz::nsColor::cream());
}

// Ties list and table together in both directions. The list has 100 different names, and each of
// the 100 listed rows must be found in it, so no entry is left without a row.
TEST(NamedColors, NiceColorsListTheHundredStatusAndPaletteColoursByName) {
    // Bound as a reference, not copied, because the last check compares this address with that of
    // a second call.
    const auto& list = tz::TolvaneNiceColors();
    // ASSERT, because front(), [1] and back() below are undefined on a list that is too short.
    ASSERT_EQ(list.size(), 100u);
    EXPECT_EQ(list.front().name, "almondColor");
    // Stored without the "Color" suffix. It follows almondColor because 'l' comes before 'm'.
    EXPECT_EQ(list[1].name, "amber");
    EXPECT_EQ(list.back().name, "yellowGreenColor");
    // Plain character order, so goldColor stands before goldenrodColor: 'C' has a lower code than
    // 'e'. Equal neighbours would also count as sorted, which is why duplicates need the separate
    // check that follows.
    EXPECT_TRUE(std::is_sorted(list.begin(), list.end(),
                               [](const auto& x, const auto& y) { return x.name < y.name; }));
    // A set keeps one copy of equal names, so a duplicate would leave it with fewer than 100.
    std::set<std::string> names;
    for (const auto& entry : list)
        names.insert(entry.name);
    EXPECT_EQ(names.size(), 100u);
    for (const auto& c : allNamed) {
        // "pink" becomes "pinkColor". The name is made a string before the comparison, as ==
        // between a char pointer and a literal would compare addresses.
        const std::string listedName =
            std::string(c.name) == "amber" ? "amber" : std::string(c.name) + "Color";
        const auto found = std::find_if(list.begin(), list.end(),
                                        [&](const auto& e) { return e.name == listedName; });
        // Comparing two bools tests both cases: a listed row must be found, and an iOS7 row must
        // be absent.
        EXPECT_EQ(found != list.end(), c.listed) << c.name;
        // Rows that are not in the list have end() here, which must not be dereferenced.
        if (found != list.end()) {
            // make() builds a new colour, so the values are compared; the pointers would differ.
            EXPECT_EQ(*found->color, *c.make()) << c.name;
        }
    }
    // The list is built once.
    EXPECT_EQ(&tz::TolvaneNiceColors(), &list);
}

} // namespace
