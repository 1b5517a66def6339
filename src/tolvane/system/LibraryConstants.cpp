/*
 * Defines the placeholder texts as views of string literals, which last for the whole program, so
 * copies of a view never dangle. The include matters: the header's extern declarations give these
 * constants external linkage, which const objects at namespace scope would otherwise lack.
 */
#include "tolvane/system/LibraryConstants.hpp"

namespace tz {

// The adjacent literals join into one text without line breaks. Each piece but the last ends in a
// space, or words would run together at the seams. The text stops mid-sentence, after a comma.
const std::string_view LoremIpsum =
    "Lorem ipsum dolor sit amet, consectetuer adipiscing elit. Aenean commodo ligula eget "
    "dolor. Aenean massa. Cum sociis natoque penatibus et magnis dis parturient montes, "
    "nascetur ridiculus mus. Donec quam felis, ultricies nec, pellentesque eu, pretium quis, "
    "sem. Nulla consequat massa quis enim. Donec pede justo, fringilla vel, aliquet nec, "
    "vulputate eget, arcu. In enim justo, rhoncus ut, imperdiet a, venenatis vitae, justo. "
    "Nullam dictum felis eu pede mollis pretium. Integer tincidunt. Cras dapibus. Vivamus "
    "elementum semper nisi. Aenean vulputate eleifend tellus. Aenean leo ligula, porttitor eu, "
    "consequat vitae, eleifend ac, enim. Aliquam lorem ante, dapibus in, viverra quis, feugiat "
    "a, tellus. Phasellus viverra nulla ut metus varius laoreet. Quisque rutrum. Aenean "
    "imperdiet. Etiam ultricies nisi vel augue. Curabitur ullamcorper ultricies nisi. Nam eget "
    "dui. Etiam rhoncus. Maecenas tempus, tellus eget condimentum rhoncus, sem quam semper "
    "libero, sit amet adipiscing sem neque sed ipsum. Nam quam nunc, blandit vel, luctus "
    "pulvinar, hendrerit id, lorem. Maecenas nec odio et ante tincidunt tempus. Donec vitae "
    "sapien ut libero venenatis faucibus. Nullam quis ante. Etiam sit amet orci eget eros "
    "faucibus tincidunt. Duis leo. Sed fringilla mauris sit amet nibh. Donec sodales sagittis "
    "magna. Sed consequat, leo eget bibendum sodales, augue velit cursus nunc,";

const std::string_view LoremIpsum_short = "Franz jagt im komplett verwahrlosten Taxi durch Bayern";

// One name for each initial from A to N. A name added here needs the size raised in the header as
// well.
const std::array<std::string_view, 14> TzNames = {
    "Anna",  "Ben", "Carla", "Dario", "Emil", "Frieda", "Gustav",
    "Hanna", "Ida", "Jonas", "Karl",  "Lena", "Mats",   "Nora",
};

} // namespace tz
