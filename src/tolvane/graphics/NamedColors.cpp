/*
 * Defines fixed opaque colours, one function for each, and a table that lists the status and
 * palette ones by name. Each colour function passes literal components to b255 or frac, and both
 * helpers end in NSColor::colorWithRed with alpha 1, so they differ only in the scale of their
 * input. Picking the wrong helper still compiles and shows up only as a wrong colour. The table
 * function calls the colour functions it lists once and keeps their results, while the iOS7
 * functions do not feed it. No function needs another to have run first, and the table is the only
 * state kept.
 */
#include "tolvane/graphics/NamedColors.hpp"

namespace tz {

namespace {

// Takes components on the 0 to 255 scale. The parameters and the divisor are doubles, so the
// division keeps its fraction: 47 gives about 0.184, where integer division would give 0 for every
// value below 255. Nothing is clamped here, so the arguments must already be in range.
plat::NSColorRef b255(double r, double g, double b) {
    return plat::NSColor::colorWithRed(r / 255.0, g / 255.0, b / 255.0, 1);
}

// Takes components that are already fractions from 0 to 1 and passes them on without scaling or
// clamping. An 8-bit value given here by mistake, such as 112, would go through as 112.0.
plat::NSColorRef frac(double r, double g, double b) {
    return plat::NSColor::colorWithRed(r, g, b, 1);
}

} // namespace

namespace nsColor {

// Through b255 the components become about 0.184, 0.439 and 0.882.
plat::NSColorRef infoBlue() {
    return b255(47, 112, 225);
}
plat::NSColorRef success() {
    return b255(83, 215, 106);
}
plat::NSColorRef warning() {
    return b255(221, 170, 59);
}
// A component of 0 stays exactly 0 after the division, so this colour has no green; blue is 15 /
// 255, about 0.059.
plat::NSColorRef danger() {
    return b255(229, 0, 15);
}
plat::NSColorRef antiqueWhite() {
    return b255(250, 235, 215);
}
plat::NSColorRef oldLace() {
    return b255(253, 245, 230);
}
// 255 divides to exactly 1.0, so red and green are full and only blue, at about 0.941, takes the
// colour away from white.
plat::NSColorRef ivory() {
    return b255(255, 255, 240);
}
plat::NSColorRef seashell() {
    return b255(255, 245, 238);
}
plat::NSColorRef ghostWhite() {
    return b255(248, 248, 255);
}
plat::NSColorRef snow() {
    return b255(255, 250, 250);
}
plat::NSColorRef linen() {
    return b255(250, 240, 230);
}
// The percentage is the brightness of the grey, not the share of black: this one is the darkest of
// the three and black75Percent the lightest. They go through frac because 0.25, 0.5 and 0.75 fall
// between 8-bit steps (63.75, 127.5 and 191.25), so whole numbers given to b255 could not hit
// them.
plat::NSColorRef black25Percent() {
    return frac(0.25, 0.25, 0.25);
}
plat::NSColorRef black50Percent() {
    return frac(0.5, 0.5, 0.5);
}
plat::NSColorRef black75Percent() {
    return frac(0.75, 0.75, 0.75);
}
// The components fall from red to blue, which tints the grey warm; coolGray rises from red to blue
// instead.
plat::NSColorRef warmGray() {
    return b255(133, 117, 112);
}
plat::NSColorRef coolGray() {
    return b255(118, 122, 133);
}
// Equal components give a neutral grey of about 0.133, darker than black25Percent at 0.25.
plat::NSColorRef charcoal() {
    return b255(34, 34, 34);
}
plat::NSColorRef teal() {
    return b255(28, 160, 170);
}
plat::NSColorRef steelBlue() {
    return b255(103, 153, 170);
}
plat::NSColorRef robinEgg() {
    return b255(141, 218, 247);
}
plat::NSColorRef pastelBlue() {
    return b255(99, 161, 247);
}
plat::NSColorRef turquoise() {
    return b255(112, 219, 219);
}
// Red is exactly 0; green and blue come to about 0.698 and 0.933.
plat::NSColorRef skyBlue() {
    return b255(0, 178, 238);
}
plat::NSColorRef indigo() {
    return b255(13, 79, 139);
}
plat::NSColorRef denim() {
    return b255(67, 114, 170);
}
plat::NSColorRef blueberry() {
    return b255(89, 113, 173);
}
plat::NSColorRef cornflower() {
    return b255(100, 149, 237);
}
plat::NSColorRef babyBlue() {
    return b255(190, 220, 230);
}
plat::NSColorRef midnightBlue() {
    return b255(13, 26, 35);
}
plat::NSColorRef fadedBlue() {
    return b255(23, 137, 155);
}
plat::NSColorRef iceberg() {
    return b255(200, 213, 219);
}
plat::NSColorRef wave() {
    return b255(102, 169, 251);
}
// The red value 1 is one 8-bit step here, about 0.004, and so almost nothing. In the frac colours
// further down, the same literal 1 means full intensity.
plat::NSColorRef emerald() {
    return b255(1, 152, 117);
}
plat::NSColorRef grass() {
    return b255(99, 214, 74);
}
plat::NSColorRef pastelGreen() {
    return b255(126, 242, 124);
}
plat::NSColorRef seafoam() {
    return b255(77, 226, 140);
}
plat::NSColorRef paleGreen() {
    return b255(176, 226, 172);
}
plat::NSColorRef cactusGreen() {
    return b255(99, 111, 87);
}
// With blue at 0 the colour is a mix of red and green only, about 0.271 and 0.545.
plat::NSColorRef chartreuse() {
    return b255(69, 139, 0);
}
plat::NSColorRef hollyGreen() {
    return b255(32, 87, 14);
}
plat::NSColorRef olive() {
    return b255(91, 114, 34);
}
plat::NSColorRef oliveDrab() {
    return b255(107, 142, 35);
}
plat::NSColorRef moneyGreen() {
    return b255(134, 198, 124);
}
plat::NSColorRef honeydew() {
    return b255(216, 255, 231);
}
plat::NSColorRef lime() {
    return b255(56, 237, 56);
}
plat::NSColorRef cardTable() {
    return b255(87, 121, 107);
}
plat::NSColorRef salmon() {
    return b255(233, 87, 95);
}
plat::NSColorRef brickRed() {
    return b255(151, 27, 16);
}
plat::NSColorRef easterPink() {
    return b255(241, 167, 162);
}
plat::NSColorRef grapefruit() {
    return b255(228, 31, 54);
}
plat::NSColorRef pink() {
    return b255(255, 95, 154);
}
plat::NSColorRef indianRed() {
    return b255(205, 92, 92);
}
plat::NSColorRef strawberry() {
    return b255(190, 38, 37);
}
// Green and blue are both 128 / 255, about 0.502, which is close to but not equal to the 0.5 of
// black50Percent. Compare such values with a tolerance, not for equality.
plat::NSColorRef coral() {
    return b255(240, 128, 128);
}
plat::NSColorRef maroon() {
    return b255(80, 4, 28);
}
plat::NSColorRef watermelon() {
    return b255(242, 71, 63);
}
plat::NSColorRef tomato() {
    return b255(255, 99, 71);
}
plat::NSColorRef pinkLipstick() {
    return b255(255, 105, 180);
}
plat::NSColorRef paleRose() {
    return b255(255, 228, 225);
}
plat::NSColorRef crimson() {
    return b255(187, 18, 36);
}
plat::NSColorRef eggplant() {
    return b255(105, 5, 98);
}
plat::NSColorRef pastelPurple() {
    return b255(207, 100, 235);
}
plat::NSColorRef palePurple() {
    return b255(229, 180, 235);
}
plat::NSColorRef coolPurple() {
    return b255(140, 93, 228);
}
plat::NSColorRef violet() {
    return b255(191, 95, 255);
}
plat::NSColorRef plum() {
    return b255(139, 102, 139);
}
// These steps divide to round fractions: 204 / 255 is 0.8 and 153 / 255 is 0.6, so frac(0.8, 0.6,
// 0.8) would describe the same colour.
plat::NSColorRef lavender() {
    return b255(204, 153, 204);
}
plat::NSColorRef raspberry() {
    return b255(135, 38, 87);
}
plat::NSColorRef fuschia() {
    return b255(255, 20, 147);
}
plat::NSColorRef grape() {
    return b255(54, 11, 88);
}
plat::NSColorRef periwinkle() {
    return b255(135, 159, 237);
}
plat::NSColorRef orchid() {
    return b255(218, 112, 214);
}
plat::NSColorRef amber() {
    return b255(255, 191, 0);
}
plat::NSColorRef goldenrod() {
    return b255(215, 170, 51);
}
plat::NSColorRef yellowGreen() {
    return b255(192, 242, 39);
}
plat::NSColorRef banana() {
    return b255(229, 227, 58);
}
plat::NSColorRef mustard() {
    return b255(205, 171, 45);
}
plat::NSColorRef buttermilk() {
    return b255(254, 241, 181);
}
// Much darker than goldenrod: 139, 117, 18 against 215, 170, 51. The two are separate colours, not
// shades derived from one another.
plat::NSColorRef gold() {
    return b255(139, 117, 18);
}
plat::NSColorRef cream() {
    return b255(240, 226, 187);
}
// Has the same components as wheat. The table therefore holds two names for one colour, and a
// search from a colour back to its name cannot tell them apart.
plat::NSColorRef lightCream() {
    return b255(240, 238, 215);
}
plat::NSColorRef beige() {
    return b255(245, 245, 220);
}
plat::NSColorRef peach() {
    return b255(242, 187, 97);
}
plat::NSColorRef burntOrange() {
    return b255(184, 102, 37);
}
plat::NSColorRef pastelOrange() {
    return b255(248, 197, 143);
}
plat::NSColorRef cantaloupe() {
    return b255(250, 154, 79);
}
plat::NSColorRef carrot() {
    return b255(237, 145, 33);
}
plat::NSColorRef mandarin() {
    return b255(247, 145, 55);
}
plat::NSColorRef chiliPowder() {
    return b255(199, 63, 23);
}
plat::NSColorRef burntSienna() {
    return b255(138, 54, 15);
}
plat::NSColorRef chocolate() {
    return b255(94, 38, 5);
}
plat::NSColorRef coffee() {
    return b255(141, 60, 15);
}
plat::NSColorRef cinnamon() {
    return b255(123, 63, 9);
}
plat::NSColorRef almond() {
    return b255(196, 142, 72);
}
plat::NSColorRef eggshell() {
    return b255(252, 230, 201);
}
plat::NSColorRef sand() {
    return b255(222, 182, 151);
}
plat::NSColorRef mud() {
    return b255(70, 45, 29);
}
plat::NSColorRef sienna() {
    return b255(160, 82, 45);
}
plat::NSColorRef dust() {
    return b255(236, 214, 197);
}
// The same 240, 238, 215 as lightCream, written out again, so changing one of them leaves the
// other as it was.
plat::NSColorRef wheat() {
    return b255(240, 238, 215);
}
// From here on the components are fractions, so the literal 1 is full red. Sent through b255 it
// would shrink to about 0.004 and the colour would turn nearly black.
plat::NSColorRef iOS7red() {
    return frac(1, 0.22, 0.22);
}
plat::NSColorRef iOS7orange() {
    return frac(1, 0.58, 0.21);
}
plat::NSColorRef iOS7yellow() {
    return frac(1, 0.79, 0.28);
}
plat::NSColorRef iOS7green() {
    return frac(0.27, 0.85, 0.46);
}
plat::NSColorRef iOS7lightBlue() {
    return frac(0.18, 0.67, 0.84);
}
// The fractions need not match an 8-bit step: 0.96 × 255 is 244.8. Rewriting this palette for b255
// with whole numbers would shift the colours slightly.
plat::NSColorRef iOS7darkBlue() {
    return frac(0, 0.49, 0.96);
}
plat::NSColorRef iOS7purple() {
    return frac(0.35, 0.35, 0.81);
}
plat::NSColorRef iOS7pink() {
    return frac(1, 0.17, 0.34);
}
plat::NSColorRef iOS7darkGray() {
    return frac(0.56, 0.56, 0.58);
}
plat::NSColorRef iOS7lightGray() {
    return frac(0.78, 0.78, 0.8);
}
plat::NSColorRef iOS7redGradientStart() {
    return frac(1, 0.37, 0.23);
}
plat::NSColorRef iOS7redGradientEnd() {
    return frac(1, 0.16, 0.41);
}
// Its partner, iOS7orangeGradientEnd, is the last colour function, away from the other pairs.
plat::NSColorRef iOS7orangeGradientStart() {
    return frac(1, 0.58, 0);
}
plat::NSColorRef iOS7yellowGradientStart() {
    return frac(1, 0.86, 0.3);
}
plat::NSColorRef iOS7yellowGradientEnd() {
    return frac(1, 0.8, 0.01);
}
plat::NSColorRef iOS7greenGradientStart() {
    return frac(0.53, 0.99, 0.44);
}
plat::NSColorRef iOS7greenGradientEnd() {
    return frac(0.04, 0.83, 0.09);
}
plat::NSColorRef iOS7tealGradientStart() {
    return frac(0.32, 0.93, 0.78);
}
plat::NSColorRef iOS7tealGradientEnd() {
    return frac(0.35, 0.78, 0.98);
}
plat::NSColorRef iOS7blueGradientStart() {
    return frac(0.1, 0.84, 0.99);
}
plat::NSColorRef iOS7blueGradientEnd() {
    return frac(0.11, 0.38, 0.94);
}
// Nearly the same as iOS7magentaGradientEnd: only green differs, 0.27 here and 0.26 there.
plat::NSColorRef iOS7violetGradientStart() {
    return frac(0.78, 0.27, 0.99);
}
plat::NSColorRef iOS7violetGradientEnd() {
    return frac(0.35, 0.34, 0.84);
}
plat::NSColorRef iOS7magentaGradientStart() {
    return frac(0.94, 0.3, 0.71);
}
plat::NSColorRef iOS7magentaGradientEnd() {
    return frac(0.78, 0.26, 0.99);
}
// Both ends of this pair are neutral greys, 0.29 and 0.17, so the darker end is still short of
// pure black.
plat::NSColorRef iOS7blackGradientStart() {
    return frac(0.29, 0.29, 0.29);
}
plat::NSColorRef iOS7blackGradientEnd() {
    return frac(0.17, 0.17, 0.17);
}
plat::NSColorRef iOS7silverGradientStart() {
    return frac(0.86, 0.87, 0.87);
}
plat::NSColorRef iOS7silverGradientEnd() {
    return frac(0.54, 0.55, 0.56);
}
// Equal to iOS7redGradientStart, so an orange gradient ends in the colour where a red one begins.
plat::NSColorRef iOS7orangeGradientEnd() {
    return frac(1, 0.37, 0.23);
}

} // namespace nsColor

// A new status or palette colour needs its own entry here, since nothing collects the functions
// automatically. Put it in its sorted place, because nothing sorts the list at run time. Upper
// case comes before lower case in byte order: "grapeColor" precedes "grapefruitColor" because C is
// lower than f.
const std::vector<NamedColor>& TolvaneNiceColors() {
    // The language runs this initialiser on the first call only and makes other threads that
    // arrive meanwhile wait for it. All the listed colour functions run at that moment. The
    // entries are copied out of the braced list into the vector, so NamedColor has to stay
    // copyable.
    static const std::vector<NamedColor> colors{
        {"almondColor", nsColor::almond()},
        {"amber", nsColor::amber()},
        {"antiqueWhiteColor", nsColor::antiqueWhite()},
        {"babyBlueColor", nsColor::babyBlue()},
        {"bananaColor", nsColor::banana()},
        {"beigeColor", nsColor::beige()},
        {"black25PercentColor", nsColor::black25Percent()},
        {"black50PercentColor", nsColor::black50Percent()},
        {"black75PercentColor", nsColor::black75Percent()},
        {"blueberryColor", nsColor::blueberry()},
        {"brickRedColor", nsColor::brickRed()},
        {"burntOrangeColor", nsColor::burntOrange()},
        {"burntSiennaColor", nsColor::burntSienna()},
        {"buttermilkColor", nsColor::buttermilk()},
        {"cactusGreenColor", nsColor::cactusGreen()},
        {"cantaloupeColor", nsColor::cantaloupe()},
        {"cardTableColor", nsColor::cardTable()},
        {"carrotColor", nsColor::carrot()},
        {"charcoalColor", nsColor::charcoal()},
        {"chartreuseColor", nsColor::chartreuse()},
        {"chiliPowderColor", nsColor::chiliPowder()},
        {"chocolateColor", nsColor::chocolate()},
        {"cinnamonColor", nsColor::cinnamon()},
        {"coffeeColor", nsColor::coffee()},
        {"coolGrayColor", nsColor::coolGray()},
        {"coolPurpleColor", nsColor::coolPurple()},
        {"coralColor", nsColor::coral()},
        {"cornflowerColor", nsColor::cornflower()},
        {"creamColor", nsColor::cream()},
        {"crimsonColor", nsColor::crimson()},
        {"dangerColor", nsColor::danger()},
        {"denimColor", nsColor::denim()},
        {"dustColor", nsColor::dust()},
        {"easterPinkColor", nsColor::easterPink()},
        {"eggplantColor", nsColor::eggplant()},
        {"eggshellColor", nsColor::eggshell()},
        {"emeraldColor", nsColor::emerald()},
        {"fadedBlueColor", nsColor::fadedBlue()},
        {"fuschiaColor", nsColor::fuschia()},
        {"ghostWhiteColor", nsColor::ghostWhite()},
        {"goldColor", nsColor::gold()},
        {"goldenrodColor", nsColor::goldenrod()},
        {"grapeColor", nsColor::grape()},
        {"grapefruitColor", nsColor::grapefruit()},
        {"grassColor", nsColor::grass()},
        {"hollyGreenColor", nsColor::hollyGreen()},
        {"honeydewColor", nsColor::honeydew()},
        {"icebergColor", nsColor::iceberg()},
        {"indianRedColor", nsColor::indianRed()},
        {"indigoColor", nsColor::indigo()},
        {"infoBlueColor", nsColor::infoBlue()},
        {"ivoryColor", nsColor::ivory()},
        {"lavenderColor", nsColor::lavender()},
        {"lightCreamColor", nsColor::lightCream()},
        {"limeColor", nsColor::lime()},
        {"linenColor", nsColor::linen()},
        {"mandarinColor", nsColor::mandarin()},
        {"maroonColor", nsColor::maroon()},
        {"midnightBlueColor", nsColor::midnightBlue()},
        {"moneyGreenColor", nsColor::moneyGreen()},
        {"mudColor", nsColor::mud()},
        {"mustardColor", nsColor::mustard()},
        {"oldLaceColor", nsColor::oldLace()},
        {"oliveColor", nsColor::olive()},
        {"oliveDrabColor", nsColor::oliveDrab()},
        {"orchidColor", nsColor::orchid()},
        {"paleGreenColor", nsColor::paleGreen()},
        {"palePurpleColor", nsColor::palePurple()},
        {"paleRoseColor", nsColor::paleRose()},
        {"pastelBlueColor", nsColor::pastelBlue()},
        {"pastelGreenColor", nsColor::pastelGreen()},
        {"pastelOrangeColor", nsColor::pastelOrange()},
        {"pastelPurpleColor", nsColor::pastelPurple()},
        {"peachColor", nsColor::peach()},
        {"periwinkleColor", nsColor::periwinkle()},
        {"pinkColor", nsColor::pink()},
        {"pinkLipstickColor", nsColor::pinkLipstick()},
        {"plumColor", nsColor::plum()},
        {"raspberryColor", nsColor::raspberry()},
        {"robinEggColor", nsColor::robinEgg()},
        {"salmonColor", nsColor::salmon()},
        {"sandColor", nsColor::sand()},
        {"seafoamColor", nsColor::seafoam()},
        {"seashellColor", nsColor::seashell()},
        {"siennaColor", nsColor::sienna()},
        {"skyBlueColor", nsColor::skyBlue()},
        {"snowColor", nsColor::snow()},
        {"steelBlueColor", nsColor::steelBlue()},
        {"strawberryColor", nsColor::strawberry()},
        {"successColor", nsColor::success()},
        {"tealColor", nsColor::teal()},
        {"tomatoColor", nsColor::tomato()},
        {"turquoiseColor", nsColor::turquoise()},
        {"violetColor", nsColor::violet()},
        {"warmGrayColor", nsColor::warmGray()},
        {"warningColor", nsColor::warning()},
        {"watermelonColor", nsColor::watermelon()},
        {"waveColor", nsColor::wave()},
        {"wheatColor", nsColor::wheat()},
        {"yellowGreenColor", nsColor::yellowGreen()},
    };
    // The reference stays valid until static objects are destroyed at exit. A caller that stores
    // it with plain auto copies the whole vector, names included.
    return colors;
}

} // namespace tz
