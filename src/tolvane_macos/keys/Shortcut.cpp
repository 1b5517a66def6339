/*
 * Turns a key code and its modifiers into display text and a storable string, and reads the stored
 * string back. Key symbols come from a fixed table first and from the current keyboard layout
 * second, so a key missing from the table can change its symbol with the layout while its stored
 * code stays the same. The display forms share one helper that upper-cases the symbol, and leave
 * the modifier half to the modifier text functions. The reverse lookup, from text to key code,
 * asks the layout first and a list of names second.
 */
#include "tolvane_macos/keys/Shortcut.hpp"

#include <array>
#include <charconv>
#include <iostream>
#include <utility>

#include "platform/appkit/NSEvent.hpp"
#include "platform/foundation/RegularExpression.hpp"
#include "platform/runtime/Unicode.hpp"
#include "tolvane_macos/keys/HotKeyHelper.hpp"

namespace tzmac {

namespace {

// A key that yields no text gives an empty string here, so callers can append the result without a
// test. Table words are raised too: "Space" becomes "SPACE".
std::string upperSymbol(std::int64_t keyCode) {
    auto symbol = ShortcutHelper::symbolsStringForKeyCode(keyCode);
    return symbol ? plat::unicode::uppercased(*symbol) : std::string();
}

// Only the view shrinks and nothing is copied, so the result is valid as long as the caller's text
// is.
std::string_view trimmed(std::string_view text) {
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return text;
}

struct TableKey {
    std::int64_t code;
    const char* symbol;
    const char* name;
};

// The array size must equal the number of rows. A spare row would be zero-filled, match key code 0
// and hand a null symbol to std::string; too many rows do not compile.
constexpr std::array<TableKey, 52> keyTable{{
    {36, "\u21A9", "ReturnR2L"},
    {48, "\u21E5", "TabRight"},
    {49, "Space", "Space"},
    {51, "\u232B", "DeleteLeft"},
    {53, "\u238B", "Escape"},
    {64, "F17", "F17"},
    {65, ".", "ANSI_KeypadDecimal"},
    {67, "*", "ANSI_KeypadMultiply"},
    {69, "+", "ANSI_KeypadPlus"},
    {71, "\u2327", "ANSI_KeypadClear"},
    {75, "/", "ANSI_KeypadDivide"},
    {76, "\u2305", "ANSI_KeypadEnter"},
    {78, "\u2013", "ANSI_KeypadMinus"},
    {79, "F18", "F18"},
    {80, "F19", "F19"},
    {81, "=", "ANSI_KeypadEquals"},
    {82, "0", "ANSI_Keypad0"},
    {83, "1", "ANSI_Keypad1"},
    {84, "2", "ANSI_Keypad2"},
    {85, "3", "ANSI_Keypad3"},
    {86, "4", "ANSI_Keypad4"},
    {87, "5", "ANSI_Keypad5"},
    {88, "6", "ANSI_Keypad6"},
    {89, "7", "ANSI_Keypad7"},
    {91, "8", "ANSI_Keypad8"},
    {92, "9", "ANSI_Keypad9"},
    {96, "F5", "F5"},
    {97, "F6", "F6"},
    {98, "F7", "F7"},
    {99, "F3", "F3"},
    {100, "F8", "F8"},
    {101, "F9", "F9"},
    {103, "F11", "F11"},
    {105, "F13", "F13"},
    {106, "F16", "F16"},
    {107, "F14", "F14"},
    {109, "F10", "F10"},
    {111, "F12", "F12"},
    {113, "F15", "F15"},
    {114, "?", "Help"},
    {115, "\u2196", "NorthwestArrow|Home"},
    {116, "\u21DE", "PageUp"},
    {117, "\u2326", "DeleteRight"},
    {118, "F4", "F4"},
    {119, "\u2198", "SoutheastArrow|End"},
    {120, "F2", "F2"},
    {121, "\u21DF", "PageDown"},
    {122, "F1", "F1"},
    {123, "\u2190", "LeftArrow"},
    {124, "\u2192", "RightArrow"},
    {125, "\u2193", "DownArrow"},
    {126, "\u2191", "UpArrow"},
}};

const TableKey* tableKey(std::int64_t code) {
    for (const TableKey& k : keyTable)
        if (k.code == code)
            return &k;
    return nullptr;
}

// Names are in lower case because keyCodeForString() lowers its text before comparing. A spare row
// would have an empty name, which empty text could match.
constexpr std::array<std::pair<std::string_view, std::int64_t>, 21> namedKeys{{
    {"f1", 122},  {"f2", 120},  {"f3", 99},    {"f4", 118},  {"f5", 96},   {"f6", 97},
    {"f7", 98},   {"f8", 100},  {"f9", 101},   {"f10", 109}, {"f11", 103}, {"f12", 111},
    {"f13", 105}, {"f14", 107}, {"f15", 113},  {"f16", 106}, {"f17", 64},  {"f18", 79},
    {"f19", 80},  {"f20", 90},  {"space", 49},
}};

// Read in both directions by rawValue() and specialGlyphFromRawValue(), so each glyph and each
// character must appear once; with a repeated character the first row would win.
constexpr std::array<std::pair<SpecialGlyphs, std::string_view>, 18> glyphs{{
    {SpecialGlyphs::eject, "\u23CF"},
    {SpecialGlyphs::clear, "\u2715"},
    {SpecialGlyphs::deleteLeft, "\u232B"},
    {SpecialGlyphs::deleteRight, "\u2326"},
    {SpecialGlyphs::leftArrow, "\u2190"},
    {SpecialGlyphs::rightArrow, "\u2192"},
    {SpecialGlyphs::upArrow, "\u2191"},
    {SpecialGlyphs::downArrow, "\u2193"},
    {SpecialGlyphs::escape, "\u238B"},
    {SpecialGlyphs::help, "?"},
    {SpecialGlyphs::pageDown, "\u21DF"},
    {SpecialGlyphs::pageUp, "\u21DE"},
    {SpecialGlyphs::tabRight, "\u21E5"},
    {SpecialGlyphs::return_, "\u2305"},
    {SpecialGlyphs::returnR2L, "\u21A9"},
    {SpecialGlyphs::padClear, "\u2327"},
    {SpecialGlyphs::northwestArrow, "\u2196"},
    {SpecialGlyphs::southeastArrow, "\u2198"},
}};

// The platform's virtual key constants, without the ISO and JIS keys and the right command key.
constexpr std::array<std::pair<int, const char*>, 112> virtualKeyConstants{{
    {0, "kVK_ANSI_A"},
    {1, "kVK_ANSI_S"},
    {2, "kVK_ANSI_D"},
    {3, "kVK_ANSI_F"},
    {4, "kVK_ANSI_H"},
    {5, "kVK_ANSI_G"},
    {6, "kVK_ANSI_Z"},
    {7, "kVK_ANSI_X"},
    {8, "kVK_ANSI_C"},
    {9, "kVK_ANSI_V"},
    {11, "kVK_ANSI_B"},
    {12, "kVK_ANSI_Q"},
    {13, "kVK_ANSI_W"},
    {14, "kVK_ANSI_E"},
    {15, "kVK_ANSI_R"},
    {16, "kVK_ANSI_Y"},
    {17, "kVK_ANSI_T"},
    {18, "kVK_ANSI_1"},
    {19, "kVK_ANSI_2"},
    {20, "kVK_ANSI_3"},
    {21, "kVK_ANSI_4"},
    {22, "kVK_ANSI_6"},
    {23, "kVK_ANSI_5"},
    {24, "kVK_ANSI_Equal"},
    {25, "kVK_ANSI_9"},
    {26, "kVK_ANSI_7"},
    {27, "kVK_ANSI_Minus"},
    {28, "kVK_ANSI_8"},
    {29, "kVK_ANSI_0"},
    {30, "kVK_ANSI_RightBracket"},
    {31, "kVK_ANSI_O"},
    {32, "kVK_ANSI_U"},
    {33, "kVK_ANSI_LeftBracket"},
    {34, "kVK_ANSI_I"},
    {35, "kVK_ANSI_P"},
    {36, "kVK_Return"},
    {37, "kVK_ANSI_L"},
    {38, "kVK_ANSI_J"},
    {39, "kVK_ANSI_Quote"},
    {40, "kVK_ANSI_K"},
    {41, "kVK_ANSI_Semicolon"},
    {42, "kVK_ANSI_Backslash"},
    {43, "kVK_ANSI_Comma"},
    {44, "kVK_ANSI_Slash"},
    {45, "kVK_ANSI_N"},
    {46, "kVK_ANSI_M"},
    {47, "kVK_ANSI_Period"},
    {48, "kVK_Tab"},
    {49, "kVK_Space"},
    {50, "kVK_ANSI_Grave"},
    {51, "kVK_Delete"},
    {53, "kVK_Escape"},
    {55, "kVK_Command"},
    {56, "kVK_Shift"},
    {57, "kVK_CapsLock"},
    {58, "kVK_Option"},
    {59, "kVK_Control"},
    {60, "kVK_RightShift"},
    {61, "kVK_RightOption"},
    {62, "kVK_RightControl"},
    {63, "kVK_Function"},
    {64, "kVK_F17"},
    {65, "kVK_ANSI_KeypadDecimal"},
    {67, "kVK_ANSI_KeypadMultiply"},
    {69, "kVK_ANSI_KeypadPlus"},
    {71, "kVK_ANSI_KeypadClear"},
    {72, "kVK_VolumeUp"},
    {73, "kVK_VolumeDown"},
    {74, "kVK_Mute"},
    {75, "kVK_ANSI_KeypadDivide"},
    {76, "kVK_ANSI_KeypadEnter"},
    {78, "kVK_ANSI_KeypadMinus"},
    {79, "kVK_F18"},
    {80, "kVK_F19"},
    {81, "kVK_ANSI_KeypadEquals"},
    {82, "kVK_ANSI_Keypad0"},
    {83, "kVK_ANSI_Keypad1"},
    {84, "kVK_ANSI_Keypad2"},
    {85, "kVK_ANSI_Keypad3"},
    {86, "kVK_ANSI_Keypad4"},
    {87, "kVK_ANSI_Keypad5"},
    {88, "kVK_ANSI_Keypad6"},
    {89, "kVK_ANSI_Keypad7"},
    {90, "kVK_F20"},
    {91, "kVK_ANSI_Keypad8"},
    {92, "kVK_ANSI_Keypad9"},
    {96, "kVK_F5"},
    {97, "kVK_F6"},
    {98, "kVK_F7"},
    {99, "kVK_F3"},
    {100, "kVK_F8"},
    {101, "kVK_F9"},
    {103, "kVK_F11"},
    {105, "kVK_F13"},
    {106, "kVK_F16"},
    {107, "kVK_F14"},
    {109, "kVK_F10"},
    {111, "kVK_F12"},
    {113, "kVK_F15"},
    {114, "kVK_Help"},
    {115, "kVK_Home"},
    {116, "kVK_PageUp"},
    {117, "kVK_ForwardDelete"},
    {118, "kVK_F4"},
    {119, "kVK_End"},
    {120, "kVK_F2"},
    {121, "kVK_PageDown"},
    {122, "kVK_F1"},
    {123, "kVK_LeftArrow"},
    {124, "kVK_RightArrow"},
    {125, "kVK_DownArrow"},
    {126, "kVK_UpArrow"},
}};

} // namespace

// Dropping other flags, such as caps lock, matters because equality compares the raw flag values:
// the same keys pressed with caps lock on would otherwise be a different shortcut.
Shortcut::Shortcut(const plat::NSEvent& event)
    : keyCode(event.keyCode())
    , modifierFlags(reduceToStandardFour(event.modifierFlags())) {}

// Cuts the text at each comma and trims the pieces, then reads the modifiers from the first and a
// decimal key code from the second. "ctrl-cmd, 49" gives control, command and 49; ",49" gives 49
// without modifiers. Unknown modifier words do not fail the parse, and the range of the key code
// is not checked here.
std::optional<Shortcut> Shortcut::fromRawString(std::string_view rawString) {
    std::vector<std::string_view> parts;
    std::string_view rest = rawString;
    while (true) {
        const auto comma = rest.find(',');
        parts.push_back(trimmed(rest.substr(0, comma)));
        if (comma == std::string_view::npos)
            break;
        rest.remove_prefix(comma + 1);
    }
    if (parts.size() != 2)
        return std::nullopt;
    const std::string_view digits = parts[1];
    std::int64_t code = 0;
    const char* first = digits.data();
    const char* last = digits.data() + digits.size();
    // std::from_chars accepts no leading plus sign, so it is skipped by hand.
    if (!digits.empty() && *first == '+')
        ++first;
    auto [end, error] = std::from_chars(first, last, code);
    // The end test rejects trailing characters, as in "49x", and the error covers a code too large
    // for 64 bits.
    if (digits.empty() || error != std::errc() || end != last)
        return std::nullopt;
    return Shortcut(code, modifierFlagsFromString(parts[0]));
}

// The inverse of fromRawString() for the standard four modifiers; other flags have no word and are
// left out. Control, shift and command with key 49 give "ctrl-shft-cmd,49".
std::string Shortcut::rawString() const {
    return asMediumString(modifierFlags) + "," + std::to_string(keyCode);
}

std::optional<std::string> Shortcut::keyCodeString() const {
    return ShortcutHelper::symbolsStringForKeyCode(keyCode);
}

std::string Shortcut::asStringSymbols() const {
    return asSymbolsString(modifierFlags) + upperSymbol(keyCode);
}

std::string Shortcut::asStringMedium() const {
    return asMediumString(modifierFlags) + "-" + upperSymbol(keyCode);
}

std::string Shortcut::asStringLong() const {
    return asLongString(modifierFlags) + "-" + upperSymbol(keyCode);
}

// A key without a symbol is shown as "<>", so the text still marks its place.
std::string Shortcut::description() const {
    const std::string key = upperSymbol(keyCode);
    return "Shortcut(" + asSymbolsString(modifierFlags) + (key.empty() ? "<>" : key) +
           ", keyCode=" + std::to_string(keyCode) + ")";
}

std::string rawValue(SpecialGlyphs glyph) {
    for (const auto& [g, character] : glyphs)
        if (g == glyph)
            return std::string(character);
    return {};
}

std::optional<SpecialGlyphs> specialGlyphFromRawValue(std::string_view character) {
    for (const auto& [g, c] : glyphs)
        if (c == character)
            return g;
    return std::nullopt;
}

namespace ShortcutHelper {

std::optional<std::string> symbolsStringForKeyCode(std::int64_t keyCode) {
    // NSNotFound gives an empty string, whereas an empty optional means that the layout has no
    // text for the key.
    if (keyCode == static_cast<std::int64_t>(plat::NSNotFound))
        return std::string();
    // The table goes first so that the arrows get their glyphs and the keypad keys their symbols
    // whatever the layout says.
    if (const TableKey* k = tableKey(keyCode))
        return std::string(k->symbol);
    return HotKeyHelper::lookupKeyCode(keyCode);
}

// Keeps the order of symbolsStringForKeyCode() but takes the table's name. Layout text gets a
// suffix, so a key typing "a" gives "a-KEY".
std::optional<std::string> stringForKeyCode(std::int64_t keyCode) {
    if (keyCode == static_cast<std::int64_t>(plat::NSNotFound))
        return std::string();
    if (const TableKey* k = tableKey(keyCode))
        return std::string(k->name);
    if (auto text = HotKeyHelper::lookupKeyCode(keyCode))
        return *text + "-KEY";
    return std::nullopt;
}

// Asks the layout for the text of each code and takes the lowest match, so the main-row 1 (code
// 18) wins over the keypad 1 (code 83) if both type it. Only then are the names tried: "F5" is
// lowered to "f5" and, unless a key types that text, gives 96. A miss costs 127 layout lookups.
std::optional<std::int64_t> keyCodeForString(std::string_view text) {
    const std::string lower = plat::unicode::lowercased(text);
    // A code that types nothing yields an empty optional, which never equals a string.
    for (std::int64_t code = 0; code <= 126; ++code)
        if (HotKeyHelper::lookupKeyCode(code) == lower)
            return code;
    for (const auto& [name, code] : namedKeys)
        if (name == lower)
            return code;
    return std::nullopt;
}

void debug_printConstants() {
    for (const auto& [code, name] : virtualKeyConstants)
        std::cout << code << " = " << name << "\n";
    std::cout.flush();
}

} // namespace ShortcutHelper

} // namespace tzmac
