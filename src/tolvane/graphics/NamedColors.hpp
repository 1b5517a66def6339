/*
 * Offers the same colours in two ways: as free functions for code that knows which colour it
 * wants, and as a table of names and colours for code that has to list or look them up at run
 * time. The functions take no arguments and need no set-up. The table is filled from the functions
 * in the source file, so declaring a colour here does not add it to the table.
 */
#pragma once
// Named colours: opaque RGB colours, computed on every read (no cache). Status and palette
// colours are given in 8-bit steps (divided by 255) except the three greys; the mobile-style
// palette in fractions. TolvaneNiceColors lists the 100 status and palette colours by name.

#include <string>
#include <vector>

#include "platform/graphics/NSColor.hpp"

namespace tz {

namespace nsColor {

// Status colours.
plat::NSColorRef infoBlue();
// The status colours are plain functions like the rest and appear in the table too, there as
// "successColor" and so on, mixed in with the palette by name.
plat::NSColorRef success();
plat::NSColorRef warning();
plat::NSColorRef danger();

// Palette colours.
plat::NSColorRef antiqueWhite();
plat::NSColorRef oldLace();
plat::NSColorRef ivory();
plat::NSColorRef seashell();
plat::NSColorRef ghostWhite();
plat::NSColorRef snow();
plat::NSColorRef linen();
// A higher number means a lighter grey: 25 stands for components of 0.25 and 75 for 0.75.
plat::NSColorRef black25Percent();
plat::NSColorRef black50Percent();
plat::NSColorRef black75Percent();
plat::NSColorRef warmGray();
plat::NSColorRef coolGray();
plat::NSColorRef charcoal();
plat::NSColorRef teal();
plat::NSColorRef steelBlue();
plat::NSColorRef robinEgg();
plat::NSColorRef pastelBlue();
plat::NSColorRef turquoise();
plat::NSColorRef skyBlue();
plat::NSColorRef indigo();
plat::NSColorRef denim();
plat::NSColorRef blueberry();
plat::NSColorRef cornflower();
plat::NSColorRef babyBlue();
plat::NSColorRef midnightBlue();
plat::NSColorRef fadedBlue();
plat::NSColorRef iceberg();
plat::NSColorRef wave();
plat::NSColorRef emerald();
plat::NSColorRef grass();
plat::NSColorRef pastelGreen();
plat::NSColorRef seafoam();
plat::NSColorRef paleGreen();
plat::NSColorRef cactusGreen();
plat::NSColorRef chartreuse();
plat::NSColorRef hollyGreen();
plat::NSColorRef olive();
plat::NSColorRef oliveDrab();
plat::NSColorRef moneyGreen();
plat::NSColorRef honeydew();
plat::NSColorRef lime();
plat::NSColorRef cardTable();
plat::NSColorRef salmon();
plat::NSColorRef brickRed();
plat::NSColorRef easterPink();
plat::NSColorRef grapefruit();
plat::NSColorRef pink();
plat::NSColorRef indianRed();
plat::NSColorRef strawberry();
plat::NSColorRef coral();
plat::NSColorRef maroon();
plat::NSColorRef watermelon();
plat::NSColorRef tomato();
plat::NSColorRef pinkLipstick();
plat::NSColorRef paleRose();
plat::NSColorRef crimson();
plat::NSColorRef eggplant();
plat::NSColorRef pastelPurple();
plat::NSColorRef palePurple();
plat::NSColorRef coolPurple();
plat::NSColorRef violet();
plat::NSColorRef plum();
plat::NSColorRef lavender();
plat::NSColorRef raspberry();
plat::NSColorRef fuschia();
plat::NSColorRef grape();
plat::NSColorRef periwinkle();
plat::NSColorRef orchid();
plat::NSColorRef amber();
plat::NSColorRef goldenrod();
plat::NSColorRef yellowGreen();
plat::NSColorRef banana();
plat::NSColorRef mustard();
plat::NSColorRef buttermilk();
plat::NSColorRef gold();
plat::NSColorRef cream();
// Returns the same components as wheat, so the two cannot be told apart on screen.
plat::NSColorRef lightCream();
plat::NSColorRef beige();
plat::NSColorRef peach();
plat::NSColorRef burntOrange();
plat::NSColorRef pastelOrange();
plat::NSColorRef cantaloupe();
plat::NSColorRef carrot();
plat::NSColorRef mandarin();
plat::NSColorRef chiliPowder();
plat::NSColorRef burntSienna();
plat::NSColorRef chocolate();
plat::NSColorRef coffee();
plat::NSColorRef cinnamon();
plat::NSColorRef almond();
plat::NSColorRef eggshell();
plat::NSColorRef sand();
plat::NSColorRef mud();
plat::NSColorRef sienna();
plat::NSColorRef dust();
plat::NSColorRef wheat();

// Mobile-style palette.
plat::NSColorRef iOS7red();
// None of the iOS7 colours can be found through the table; code that needs one has to call its
// function.
plat::NSColorRef iOS7orange();
plat::NSColorRef iOS7yellow();
plat::NSColorRef iOS7green();
plat::NSColorRef iOS7lightBlue();
plat::NSColorRef iOS7darkBlue();
plat::NSColorRef iOS7purple();
plat::NSColorRef iOS7pink();
plat::NSColorRef iOS7darkGray();
plat::NSColorRef iOS7lightGray();
// Start and end are independent colours. Building a gradient from them, and choosing its
// direction, is up to the caller.
plat::NSColorRef iOS7redGradientStart();
plat::NSColorRef iOS7redGradientEnd();
plat::NSColorRef iOS7orangeGradientStart();
plat::NSColorRef iOS7yellowGradientStart();
plat::NSColorRef iOS7yellowGradientEnd();
plat::NSColorRef iOS7greenGradientStart();
plat::NSColorRef iOS7greenGradientEnd();
plat::NSColorRef iOS7tealGradientStart();
plat::NSColorRef iOS7tealGradientEnd();
plat::NSColorRef iOS7blueGradientStart();
plat::NSColorRef iOS7blueGradientEnd();
plat::NSColorRef iOS7violetGradientStart();
plat::NSColorRef iOS7violetGradientEnd();
plat::NSColorRef iOS7magentaGradientStart();
plat::NSColorRef iOS7magentaGradientEnd();
plat::NSColorRef iOS7blackGradientStart();
plat::NSColorRef iOS7blackGradientEnd();
plat::NSColorRef iOS7silverGradientStart();
plat::NSColorRef iOS7silverGradientEnd();
// Belongs with iOS7orangeGradientStart, and has the same components as iOS7redGradientStart.
plat::NSColorRef iOS7orangeGradientEnd();

} // namespace nsColor

// An aggregate filled by position in the table's braces, so swapping the two members would break
// every entry there.
struct NamedColor {
    // The function's name with "Color" added, except for "amber": the entry for teal() is
    // "tealColor". A lookup must use this form, in exact case. No name occurs twice.
    std::string name;
    // Made once, when the table is built. Reading it again gives the same reference, whereas
    // calling the colour function again runs the creation anew.
    plat::NSColorRef color;
};

// Built once on first use; ascending by name in byte order ("goldColor" before
// "goldenrodColor"). Every name ends in "Color" except "amber".
const std::vector<NamedColor>& TolvaneNiceColors();

} // namespace tz
