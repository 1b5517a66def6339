/*
 * Translates X key names and keysyms into the platform's key codes, characters and flags, without
 * touching the display. One table ties key names to key codes and US-layout keysyms, and the two
 * code lookups search it from the top, one by name and one by keysym. Characters come from two
 * functions that cover different keysyms, keys without text and keys with it, and both encode
 * their answer as UTF-8 through the same helper. The two flag tests use no table and look at
 * nothing but the keysym.
 */
#include "platform/appkit/X11Keys.hpp"

// clang-format off
#include <X11/keysym.h>
#include <X11/XF86keysym.h>
// clang-format on

#include <array>

namespace plat::x11 {

namespace {

// One row ties a key's position to its code and its US keysym. A keysym may appear in two rows as
// long as the codes agree, as BKSL and AC12 do with code 42, because a lookup stops at the first
// match.
struct Key {
    std::string_view name; // XKB key name
    std::uint16_t code;    // the platform's virtual key code
    unsigned long keysym;  // what the key types unshifted on a US layout
};

// The keys of an ANSI keyboard and their virtual key codes; ISO's extra key (LSGT) is 10.
constexpr std::array keys{
    Key{"AC01", 0, XK_a},
    Key{"AC02", 1, XK_s},
    Key{"AC03", 2, XK_d},
    Key{"AC04", 3, XK_f},
    Key{"AC06", 4, XK_h},
    Key{"AC05", 5, XK_g},
    Key{"AB01", 6, XK_z},
    Key{"AB02", 7, XK_x},
    Key{"AB03", 8, XK_c},
    Key{"AB04", 9, XK_v},
    Key{"LSGT", 10, XK_less},
    Key{"AB05", 11, XK_b},
    Key{"AD01", 12, XK_q},
    Key{"AD02", 13, XK_w},
    Key{"AD03", 14, XK_e},
    Key{"AD04", 15, XK_r},
    Key{"AD06", 16, XK_y},
    Key{"AD05", 17, XK_t},
    Key{"AE01", 18, XK_1},
    Key{"AE02", 19, XK_2},
    Key{"AE03", 20, XK_3},
    Key{"AE04", 21, XK_4},
    Key{"AE06", 22, XK_6},
    Key{"AE05", 23, XK_5},
    Key{"AE12", 24, XK_equal},
    Key{"AE09", 25, XK_9},
    Key{"AE07", 26, XK_7},
    Key{"AE11", 27, XK_minus},
    Key{"AE08", 28, XK_8},
    Key{"AE10", 29, XK_0},
    Key{"AD12", 30, XK_bracketright},
    Key{"AD09", 31, XK_o},
    Key{"AD07", 32, XK_u},
    Key{"AD11", 33, XK_bracketleft},
    Key{"AD08", 34, XK_i},
    Key{"AD10", 35, XK_p},
    Key{"RTRN", 36, XK_Return},
    Key{"AC09", 37, XK_l},
    Key{"AC07", 38, XK_j},
    Key{"AC11", 39, XK_apostrophe},
    Key{"AC08", 40, XK_k},
    Key{"AC10", 41, XK_semicolon},
    Key{"BKSL", 42, XK_backslash},
    Key{"AC12", 42, XK_backslash},
    Key{"AB08", 43, XK_comma},
    Key{"AB10", 44, XK_slash},
    Key{"AB06", 45, XK_n},
    Key{"AB07", 46, XK_m},
    Key{"AB09", 47, XK_period},
    Key{"TAB", 48, XK_Tab},
    Key{"SPCE", 49, XK_space},
    Key{"TLDE", 50, XK_grave},
    Key{"BKSP", 51, XK_BackSpace},
    Key{"ESC", 53, XK_Escape},
    Key{"RWIN", 54, XK_Super_R},
    Key{"LWIN", 55, XK_Super_L},
    Key{"LFSH", 56, XK_Shift_L},
    Key{"CAPS", 57, XK_Caps_Lock},
    Key{"LALT", 58, XK_Alt_L},
    Key{"LCTL", 59, XK_Control_L},
    Key{"RTSH", 60, XK_Shift_R},
    Key{"RALT", 61, XK_Alt_R},
    Key{"RCTL", 62, XK_Control_R},
    Key{"FK17", 64, XK_F17},
    Key{"KPDL", 65, XK_KP_Decimal},
    Key{"KPMU", 67, XK_KP_Multiply},
    Key{"KPAD", 69, XK_KP_Add},
    Key{"NMLK", 71, XK_Num_Lock},
    Key{"VOL+", 72, XF86XK_AudioRaiseVolume},
    Key{"VOL-", 73, XF86XK_AudioLowerVolume},
    Key{"MUTE", 74, XF86XK_AudioMute},
    Key{"KPDV", 75, XK_KP_Divide},
    Key{"KPEN", 76, XK_KP_Enter},
    Key{"KPSU", 78, XK_KP_Subtract},
    Key{"FK18", 79, XK_F18},
    Key{"FK19", 80, XK_F19},
    Key{"KPEQ", 81, XK_KP_Equal},
    Key{"KP0", 82, XK_KP_0},
    Key{"KP1", 83, XK_KP_1},
    Key{"KP2", 84, XK_KP_2},
    Key{"KP3", 85, XK_KP_3},
    Key{"KP4", 86, XK_KP_4},
    Key{"KP5", 87, XK_KP_5},
    Key{"KP6", 88, XK_KP_6},
    Key{"KP7", 89, XK_KP_7},
    Key{"FK20", 90, XK_F20},
    Key{"KP8", 91, XK_KP_8},
    Key{"KP9", 92, XK_KP_9},
    Key{"FK05", 96, XK_F5},
    Key{"FK06", 97, XK_F6},
    Key{"FK07", 98, XK_F7},
    Key{"FK03", 99, XK_F3},
    Key{"FK08", 100, XK_F8},
    Key{"FK09", 101, XK_F9},
    Key{"FK11", 103, XK_F11},
    Key{"FK13", 105, XK_F13},
    Key{"FK16", 106, XK_F16},
    Key{"FK14", 107, XK_F14},
    Key{"FK10", 109, XK_F10},
    Key{"FK12", 111, XK_F12},
    Key{"FK15", 113, XK_F15},
    Key{"INS", 114, XK_Insert},
    Key{"HOME", 115, XK_Home},
    Key{"PGUP", 116, XK_Prior},
    Key{"DELE", 117, XK_Delete},
    Key{"FK04", 118, XK_F4},
    Key{"END", 119, XK_End},
    Key{"FK02", 120, XK_F2},
    Key{"PGDN", 121, XK_Next},
    Key{"FK01", 122, XK_F1},
    Key{"LEFT", 123, XK_Left},
    Key{"RGHT", 124, XK_Right},
    Key{"DOWN", 125, XK_Down},
    Key{"UP", 126, XK_Up},
};

// The platform's private-use characters for keys without text.
constexpr char32_t upArrow = 0xF700, downArrow = 0xF701, leftArrow = 0xF702, rightArrow = 0xF703,
                   f1 = 0xF704, insert = 0xF727, forwardDelete = 0xF728, home = 0xF729,
                   begin = 0xF72A, end = 0xF72B, pageUp = 0xF72C, pageDown = 0xF72D,
                   clearLine = 0xF739;

// Encodes one code point, choosing one to four bytes by its size. The lead byte's high bits tell
// the length and each later byte carries six bits. U+F700 gives EF 9C 80: 0xF700 >> 12 is 0xF, the
// next six bits are 0x1C and the last six are 0. Surrogates are not tested here; keysymText turns
// them away before it calls.
std::string utf8(char32_t c) {
    std::string s;
    if (c < 0x80) {
        s += static_cast<char>(c);
    } else if (c < 0x800) {
        s += static_cast<char>(0xC0 | (c >> 6));
        s += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        s += static_cast<char>(0xE0 | (c >> 12));
        s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        s += static_cast<char>(0xF0 | (c >> 18));
        s += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (c & 0x3F));
    }
    return s;
}

std::optional<char32_t> specialCharacter(unsigned long keysym) {
    if (keysym >= XK_F1 && keysym <= XK_F35) {
        // The function keys run in step in both numberings, so an offset is enough: XK_F5 is XK_F1
        // + 4 and gives 0xF708. XK_F35 gives 0xF726, the last value before insert at 0xF727.
        return static_cast<char32_t>(f1 + (keysym - XK_F1));
    }
    switch (keysym) {
    case XK_Return:
        return U'\r';
    // The keypad's Enter has a character of its own, so that a handler can tell it from Return.
    case XK_KP_Enter:
        return U'\x03';
    case XK_Tab:
        return U'\t';
    case XK_ISO_Left_Tab:
        return U'\x19'; // back-tab, as shift-tab gives
    case XK_Escape:
        return U'\x1b';
    case XK_BackSpace:
        return U'\x7f';
    // The XK_KP_ forms are what the keypad reports while Num Lock is off. They share the character
    // of the matching navigation key.
    case XK_Up:
    case XK_KP_Up:
        return upArrow;
    case XK_Down:
    case XK_KP_Down:
        return downArrow;
    case XK_Left:
    case XK_KP_Left:
        return leftArrow;
    case XK_Right:
    case XK_KP_Right:
        return rightArrow;
    case XK_Insert:
    case XK_KP_Insert:
        return insert;
    case XK_Delete:
    case XK_KP_Delete:
        return forwardDelete;
    case XK_Home:
    case XK_KP_Home:
        return home;
    case XK_Begin:
    case XK_KP_Begin:
        return begin;
    case XK_End:
    case XK_KP_End:
        return end;
    case XK_Prior:
    case XK_KP_Prior:
        return pageUp;
    case XK_Next:
    case XK_KP_Next:
        return pageDown;
    case XK_Num_Lock:
        return clearLine;
    default:
        return std::nullopt;
    }
}

} // namespace

// Compares the whole name, so any padding must be cut off before the call. A name without a row
// gives nullopt, which lets the caller go on to the keysym.
std::optional<std::uint16_t> virtualKeyCodeForKeyName(std::string_view name) {
    for (const Key& key : keys) {
        if (key.name == name) {
            return key.code;
        }
    }
    return std::nullopt;
}

// The answer follows the letter and not the position: XK_q gives 12 wherever the layout in use
// puts that key. That is why the key name, where there is one, is the better source.
std::optional<std::uint16_t> virtualKeyCodeForKeysym(unsigned long keysym) {
    // Upper-case letters are the same keys as their lower-case forms.
    if (keysym >= XK_A && keysym <= XK_Z) {
        // XK_A is 0x41 and XK_a is 0x61, so the step is 0x20: XK_S (0x53) becomes XK_s (0x73) and
        // finds code 1.
        keysym += XK_a - XK_A;
    }
    for (const Key& key : keys) {
        if (key.keysym == keysym) {
            return key.code;
        }
    }
    return std::nullopt;
}

std::optional<std::string> specialKeyCharacters(unsigned long keysym) {
    if (auto c = specialCharacter(keysym)) {
        return utf8(*c);
    }
    return std::nullopt;
}

std::optional<std::string> keysymText(unsigned long keysym) {
    // Latin-1 keysyms are their code points; Unicode keysyms carry theirs above 0x01000000.
    if ((keysym >= 0x20 && keysym <= 0x7E) || (keysym >= 0xA0 && keysym <= 0xFF)) {
        // The gap from 0x7F to 0x9F is left out because those code points are control characters.
        return utf8(static_cast<char32_t>(keysym));
    }
    if (keysym >= 0x01000020 && keysym <= 0x0110FFFF) {
        // 0x010020AC less the offset is U+20AC, the same text that XK_EuroSign gives below.
        const auto c = static_cast<char32_t>(keysym - 0x01000000);
        // Surrogate halves are not characters and have no valid UTF-8 form.
        if (c >= 0xD800 && c <= 0xDFFF) {
            return std::nullopt;
        }
        return utf8(c);
    }
    if (keysym >= XK_KP_0 && keysym <= XK_KP_9) {
        // The keypad digits are consecutive: XK_KP_7 is XK_KP_0 + 7 and gives "7".
        return utf8(static_cast<char32_t>(U'0' + (keysym - XK_KP_0)));
    }
    switch (keysym) {
    case XK_KP_Space:
        return std::string(" ");
    case XK_KP_Equal:
        return std::string("=");
    case XK_KP_Multiply:
        return std::string("*");
    case XK_KP_Add:
        return std::string("+");
    case XK_KP_Separator:
        return std::string(",");
    case XK_KP_Subtract:
        return std::string("-");
    case XK_KP_Decimal:
        return std::string(".");
    case XK_KP_Divide:
        return std::string("/");
    case XK_EuroSign:
        return utf8(0x20AC);
    default:
        return std::nullopt;
    }
}

// The XK_KP_ forms of the navigation keys are not listed. An arrow from the keypad with Num Lock
// off is therefore false here and true in isNumericPadKey, while a main arrow is true in both.
bool isFunctionKey(unsigned long keysym) {
    if (keysym >= XK_F1 && keysym <= XK_F35) {
        return true;
    }
    switch (keysym) {
    case XK_Up:
    case XK_Down:
    case XK_Left:
    case XK_Right:
    case XK_Insert:
    case XK_Delete:
    case XK_Home:
    case XK_End:
    case XK_Prior:
    case XK_Next:
    case XK_Begin:
    case XK_Help:
        return true;
    default:
        return false;
    }
}

bool isNumericPadKey(unsigned long keysym) {
    // A numeric range, from 0xFF80 to 0xFFBD. It takes in XK_KP_Enter and the navigation forms
    // such as XK_KP_Up as well as the digits and operators.
    if (keysym >= XK_KP_Space && keysym <= XK_KP_Equal) {
        return true;
    }
    switch (keysym) {
    case XK_Up:
    case XK_Down:
    case XK_Left:
    case XK_Right:
    case XK_Num_Lock:
        return true;
    default:
        return false;
    }
}

} // namespace plat::x11
