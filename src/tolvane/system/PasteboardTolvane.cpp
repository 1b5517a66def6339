/*
 * Writes two developer dumps to standard output, one of the pasteboard constants and one of a
 * pasteboard's contents, and adds small helpers for cookies and index paths. Both dumps build
 * their text with the local helpers and send it out line by line without flushing, so each flushes
 * once when it is done. The contents dump goes through the items first, then through the
 * pasteboard's own type list, where the ignored types are skipped. In the index path helpers the
 * text forms put the section first, while IndexPath::make takes the item first.
 */
#include "tolvane/system/PasteboardTolvane.hpp"

#include "platform/runtime/TextForms.hpp"
#include "platform/uti/UTCoreTypes.hpp"
#include "tolvane/values/SequenceRendering.hpp"

#include <iostream>

namespace tz {

namespace {

// Ends with '\n' rather than std::endl, so output may sit in the buffer until the dump flushes it.
void line(const std::string& text) {
    std::cout << text << '\n';
}

// The value goes in as it is; quotes inside it are not escaped.
std::string quoted(const std::string& label, const std::string& value) {
    return label + "\"" + value + "\"";
}

// Takes a piece of text rather than a char because the clipboard sign is several bytes long in
// UTF-8. A count of zero or less gives an empty string.
std::string repeated(std::string_view piece, int times) {
    std::string out;
    for (int i = 0; i < times; ++i)
        out += piece;
    return out;
}

// The data's printed form, as the platform describes data.
std::string describeData(const plat::Data& data) {
    return std::to_string(data.count()) + " bytes";
}

// Integers and reals share "NSNumber", while booleans have a name of their own. "Any" is left for
// a kind outside the cases listed.
std::string className(const plat::PropertyListValue& value) {
    using Kind = plat::PropertyListValue::Kind;
    switch (value.kind()) {
    case Kind::boolean:
        return "Bool";
    case Kind::integer:
    case Kind::real:
        return "NSNumber";
    case Kind::string:
        return "String";
    case Kind::data:
        return "Data";
    case Kind::date:
        return "Date";
    case Kind::array:
        return "Array";
    case Kind::dictionary:
        return "Dictionary";
    }
    return "Any";
}

// Only a string shows its content; other kinds show their class, such as "<Array>", so nothing
// nested is printed.
std::string printed(const plat::PropertyListValue& value) {
    if (const auto* s = value.string())
        return *s;
    return "<" + className(value) + ">";
}

// Puts the line break between elements and none after the last, since `line` adds that one. An
// empty list therefore prints as one blank line.
std::string joinedLines(const std::vector<std::string>& lines) {
    std::string out;
    for (std::size_t i = 0; i < lines.size(); ++i)
        out += (i ? "\n" : "") + lines[i];
    return out;
}

} // namespace

const std::vector<std::string>& ignoredTypes() {
    // Built at the first call and kept until the program ends, so the returned reference stays
    // valid. The dump compares whole type names with it, not prefixes.
    static const std::vector<std::string> types{"com.apple.traditional-mac-plain-text"};
    return types;
}

const plat::NSPasteboardType& fileURL_backwardsCompatible10_12() {
    // Copied from the platform constant at the first call rather than during start-up, so it does
    // not depend on the order in which globals are initialized.
    static const plat::NSPasteboardType type = plat::NSPasteboardTypeFileURL;
    return type;
}

// The line count given in the header is the sum of the parts: 7 opening lines, 17 members, a rule,
// 5 pasteboard names, a heading, 14 new names, a heading and 13 old names make 59. A row added to
// a table changes it.
void tzPrintConstantValues() {
    using namespace plat;
    line("Standard Pasteboard Names:");
    line("kUTTypeURL = " + std::string(kUTTypeURL));
    line("kUTTypeFileURL = " + std::string(kUTTypeFileURL));
    line("\t.fileNameType(forPathExtension: \"jpg\") = \"" + NSCreateFilenamePboardType("jpg") +
         "\"");
    line("\t.fileContentsType(forPathExtension: \"jpg\") = \"" +
         NSCreateFileContentsPboardType("jpg") + "\"");
    line("even newer: 10.13 environment compiled under 10.12:");
    line("NSPasteboard.PasteboardType.");
    // The tables hold pointers to the platform's constants, so the loops print the values as they
    // are at run time; only the labels are fixed text.
    const std::pair<const char*, const NSPasteboardType*> members[] = {
        {"string", &NSPasteboardTypeString},
        {"pdf", &NSPasteboardTypePDF},
        {"tiff", &NSPasteboardTypeTIFF},
        {"png", &NSPasteboardTypePNG},
        {"rtf", &NSPasteboardTypeRTF},
        {"rtfd", &NSPasteboardTypeRTFD},
        {"html", &NSPasteboardTypeHTML},
        {"tabularText", &NSPasteboardTypeTabularText},
        {"font", &NSPasteboardTypeFont},
        {"ruler", &NSPasteboardTypeRuler},
        {"color", &NSPasteboardTypeColor},
        {"sound", &NSPasteboardTypeSound},
        {"multipleTextSelection", &NSPasteboardTypeMultipleTextSelection},
        {"textFinderOptions", &NSPasteboardTypeTextFinderOptions},
        {"URL", &NSPasteboardTypeURL},
        {"fileURL", &NSPasteboardTypeFileURL},
        {"fileContents", &NSFileContentsPboardType},
    };
    for (const auto& [name, value] : members)
        line(quoted(std::string("\t.") + name + " ", *value));
    line(repeated("-", 46));
    line(quoted("NSGeneralPboard = ", NSGeneralPboard));
    line(quoted("NSFontPboard = ", NSFontPboard));
    line(quoted("NSRulerPboard = ", NSRulerPboard));
    line(quoted("NSFindPboard = ", NSFindPboard));
    line(quoted("NSDragPboard = ", NSDragPboard));
    line("New names:");
    const std::pair<const char*, const NSPasteboardType*> current[] = {
        {"NSPasteboard.PasteboardType.string = ", &NSPasteboardTypeString},
        {"NSPasteboardTypePDF = ", &NSPasteboardTypePDF},
        {"NSPasteboardTypeTIFF = ", &NSPasteboardTypeTIFF},
        {"NSPasteboard.PasteboardType.png = ", &NSPasteboardTypePNG},
        {"NSPasteboardTypeRTF = ", &NSPasteboardTypeRTF},
        {"NSPasteboardTypeRTFD = ", &NSPasteboardTypeRTFD},
        {"NSPasteboardTypeHTML = ", &NSPasteboardTypeHTML},
        {"NSPasteboardTypeTabularText = ", &NSPasteboardTypeTabularText},
        {"NSPasteboardTypeFont = ", &NSPasteboardTypeFont},
        {"NSPasteboardTypeRuler = ", &NSPasteboardTypeRuler},
        {"NSPasteboardTypeColor = ", &NSPasteboardTypeColor},
        {"NSPasteboardTypeSound = ", &NSPasteboardTypeSound},
        {"NSPasteboardTypeMultipleTextSelection = ", &NSPasteboardTypeMultipleTextSelection},
        {"NSPasteboardTypeTextFinderOptions = ", &NSPasteboardTypeTextFinderOptions},
    };
    for (const auto& [label, value] : current)
        line(quoted(label, *value));
    line("Old names:");
    // The old names are labels only. The values come from the same constants as in the tables
    // above, so NSStringPboardType shows the same text as the "string" member.
    const std::pair<const char*, const NSPasteboardType*> legacy[] = {
        {"NSStringPboardType = ", &NSPasteboardTypeString},
        {"NSURLPboardType = ", &NSPasteboardTypeURL},
        {"NSFilenamesPboardType = ", &NSPasteboardTypeFileURL},
        {"NSTIFFPboardType = ", &NSPasteboardTypeTIFF},
        {"NSRTFPboardType = ", &NSPasteboardTypeRTF},
        {"NSTabularTextPboardType = ", &NSPasteboardTypeTabularText},
        {"NSFontPboardType = ", &NSPasteboardTypeFont},
        {"NSRulerPboardType = ", &NSPasteboardTypeRuler},
        {"NSColorPboardType = ", &NSPasteboardTypeColor},
        {"NSRTFDPboardType = ", &NSPasteboardTypeRTFD},
        {"NSHTMLPboardType = ", &NSPasteboardTypeHTML},
        {"NSPDFPboardType = ", &NSPasteboardTypePDF},
        {"NSMultipleTextSelectionPboardType = ", &NSPasteboardTypeMultipleTextSelection},
    };
    for (const auto& [label, value] : legacy)
        line(quoted(label, *value));
    std::cout.flush();
}

// `hide` affects only the types section: the items and their contents are printed either way.
void printDebugInfoAboutTypes(plat::NSPasteboard& pasteboard, bool hide) {
    using namespace plat;
    const std::string clipboard = "\U0001F4CB";
    line(repeated(clipboard, 32) + "\\/");
    // Shared by the early return and the normal end, so the frame is closed and the output flushed
    // on both paths.
    auto footer = [&] {
        line(repeated(clipboard, 32) + "/\\");
        std::cout.flush();
    };
    // No type list at all ends the dump here, before the items are looked at; an empty list goes
    // on and counts as 0 types.
    const auto types = pasteboard.types();
    if (!types) {
        line("Types array not found!");
        footer();
        return;
    }
    if (auto items = pasteboard.pasteboardItems())
        line("Found " + std::to_string(items->size()) + " items and " +
             std::to_string(types->size()) + " types.");
    else
        line("Found no items and " + std::to_string(types->size()) + " types.");
    if (hide)
        line("pasteboard.types are HIDDEN");
    if (auto items = pasteboard.pasteboardItems()) {
        line("Items:");
        for (const auto& item : *items) {
            line("\U0001F516 " + item->description() + ":");
            line(joinedLines(tzRender(item->types(), std::nullopt, true, std::nullopt)));
            // Plist, data and string are asked for independently, so one type can print up to
            // three blocks, each closed by "----". The list of ignored types is not consulted
            // here.
            for (std::size_t j = 0; j < item->types().size(); ++j) {
                const auto& type = item->types()[j];
                line(std::to_string(j) + ": \U0001F6A1\U0001F6A1 Type " + type);
                // Comes after the heading, so a type starting with "dyn" is still listed by number
                // and name, only without its contents.
                if (type.starts_with("dyn"))
                    continue;
                if (auto plist = item->propertyList(type)) {
                    line("plist = " + className(*plist) + ": " + printed(*plist));
                    line("----");
                }
                if (auto data = item->data(type)) {
                    // The limit keeps the read of 400 bytes inside the buffer: 399 bytes take the
                    // other branch, and 400 is the smallest count that comes here.
                    if (data->count() > 399)
                        line("data = " + std::to_string(data->count()) +
                             " bytes, showing first 400 bytes: " +
                             describeData(Data(data->bytes().data(), 400)));
                    else
                        line("data = " + std::to_string(data->count()) + " bytes " +
                             describeData(*data));
                    line("----");
                }
                if (auto s = item->string(type)) {
                    line("string = " + *s);
                    // Treats the string as a file path whatever it holds, so for ordinary text
                    // this line only shows what the URL type makes of it.
                    line("url.path = " + URL::fileURLWithPath(*s).path());
                    line("----");
                }
            }
            line(repeated("-", 13));
        }
    }
    line(repeated("=", 22));
    if (!hide) {
        line("Types:");
        line(joinedLines(tzRender(*types, std::nullopt, true, std::nullopt)));
        const auto& ignored = ignoredTypes();
        // k is the position in the full type list, so skipped types leave gaps: if type 1 is
        // ignored, the headings run 0, 2, 3.
        for (std::size_t k = 0; k < types->size(); ++k) {
            const auto& type = (*types)[k];
            if (std::find(ignored.begin(), ignored.end(), type) != ignored.end() ||
                type.starts_with("dyn."))
                continue;
            line(repeated("=", 61));
            line("--> " + std::to_string(k) + ":" + type + ":");
            // A separate `if` and not part of the chain below, so such a type prints its data and
            // plist here and is then still compared with the known types.
            if (type.starts_with("CorePasteboardFlavorType")) {
                if (auto data = pasteboard.data(type))
                    line("data: " + describeData(*data));
                if (auto plist = pasteboard.propertyList(type))
                    line(printed(*plist));
            }
            // Pointers to the constants, set up once. Types found here get a placeholder line; a
            // type that matches no branch of the chain, such as PDF, gets its heading alone.
            static const NSPasteboardType* const notYet[] = {&NSPasteboardTypeTIFF,
                                                             &NSPasteboardTypePNG,
                                                             &NSPasteboardTypeRTF,
                                                             &NSPasteboardTypeRTFD,
                                                             &NSPasteboardTypeHTML,
                                                             &NSPasteboardTypeTabularText,
                                                             &NSPasteboardTypeFont,
                                                             &NSPasteboardTypeRuler,
                                                             &NSPasteboardTypeColor,
                                                             &NSPasteboardTypeSound,
                                                             &NSPasteboardTypeMultipleTextSelection,
                                                             &NSPasteboardTypeTextFinderOptions};
            if (type == NSPasteboardTypeString) {
                line("String >>" + describe(pasteboard.string(NSPasteboardTypeString)) + "<<");
            } else if (std::any_of(std::begin(notYet), std::end(notYet),
                                   [&](const NSPasteboardType* t) { return *t == type; })) {
                line("Not yet figured out");
            } else if (type == fileURL_backwardsCompatible10_12()) {
                // Asks the whole pasteboard for URL objects, not just the entry at k, so all the
                // URLs it returns are printed under this one heading.
                if (auto objects = pasteboard.readObjects({NSPasteboardReadingClass::url}))
                    for (const auto& object : *objects) {
                        // An object that is not a URL is taken to be a string; std::get would
                        // throw if the variant held anything else.
                        if (const auto* url = std::get_if<URL>(&object))
                            line(url->description() + " " +
                                 describe(std::optional<std::string>(url->path())));
                        else
                            line(std::get<std::string>(object) + " no path");
                    }
                if (auto plist = pasteboard.propertyList(type))
                    line(printed(*plist));
            }
        }
    }
    footer();
}

// Compares names exactly and returns a copy of the first match in the store's order. Cookies of
// different domains or paths can share a name, and the later ones are not seen. A store that gives
// no list looks the same as one without a match.
std::optional<plat::HTTPCookie> cookie(const plat::HTTPCookieStorage& store,
                                       const std::string& name) {
    auto cookies = store.cookies();
    if (!cookies)
        return std::nullopt;
    for (const auto& c : *cookies)
        if (c.name == name)
            return c;
    return std::nullopt;
}

// Hands at most one cookie to the store per call, the one the lookup finds first; others of that
// name need further calls. Without a match nothing happens.
void deleteCookie(plat::HTTPCookieStorage& store, const std::string& name) {
    if (auto c = cookie(store, name))
        store.deleteCookie(*c);
}

std::string tzDescription(const plat::IndexPath& indexPath) {
    return "(" + std::to_string(indexPath.section()) + "," + std::to_string(indexPath.item()) + ")";
}

// Plain addition with no carry and no clamping, as section sizes are not known here: section 1,
// item 3 moved by 4 items and 0 sections is section 1, item 7. A large enough negative offset
// gives a negative index.
plat::IndexPath tzAdvanceItemBy(const plat::IndexPath& indexPath, std::int64_t itemOffset,
                                std::int64_t sectionOffset) {
    return plat::IndexPath::make(indexPath.item() + itemOffset,
                                 indexPath.section() + sectionOffset);
}

std::optional<plat::IndexPath> indexPathFromUrl(const plat::URL& url) {
    if (url.scheme() != std::optional<std::string>("NSIndexPath"))
        return std::nullopt;
    const auto host = url.host();
    if (!host)
        return std::nullopt;
    const auto dash = host->find('-');
    // Exactly one dash is allowed, so negative numbers such as "2--5" are refused. The npos test
    // has to come first, because npos + 1 wraps round to 0.
    if (dash == std::string::npos || host->find('-', dash + 1) != std::string::npos)
        return std::nullopt;
    auto number = [](std::string_view text) -> std::optional<std::int64_t> {
        if (text.empty())
            return std::nullopt;
        // The conditional binds more loosely than ||, so this reads as (plus or minus) ? 1 : 0. A
        // sign with no digits after it is refused by the next test.
        std::size_t start = text[0] == '+' || text[0] == '-' ? 1 : 0;
        if (start == text.size())
            return std::nullopt;
        // Only an optional sign followed by digits reaches parseInt, so its own treatment of
        // spaces or other characters does not matter here.
        for (std::size_t i = start; i < text.size(); ++i)
            if (text[i] < '0' || text[i] > '9')
                return std::nullopt;
        return plat::parseInt(text);
    };
    auto section = number(std::string_view(*host).substr(0, dash));
    // With the dash at either end one half is empty, which `number` refuses: "2-" and "-5" both
    // give no index path.
    auto item = number(std::string_view(*host).substr(dash + 1));
    if (!section || !item)
        return std::nullopt;
    // The host names the section first, but make takes the item first.
    return plat::IndexPath::make(*item, *section);
}

// An index set holds each index once and in ascending order, so {3, 1, 3} becomes 1, 3; turning it
// back into a vector restores neither the repeat nor the order.
plat::IndexSet indexSetFromIntIndexes(const std::vector<std::int64_t>& indexes) {
    plat::IndexSet set;
    for (auto i : indexes)
        set.insert(i);
    return set;
}

std::vector<std::int64_t> arrayOfIntIndexes(const plat::IndexSet& set) {
    return std::vector<std::int64_t>(set.begin(), set.end());
}

// Gives the same indexes as the vector form, as a std::set for membership tests.
std::set<std::int64_t> setOfIntIndexes(const plat::IndexSet& set) {
    return std::set<std::int64_t>(set.begin(), set.end());
}

} // namespace tz
