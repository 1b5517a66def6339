/*
 * Free functions that extend AppKit views. The text helpers replace a text view's whole content,
 * then edit its storage in one beginEditing/endEditing group, adding link attributes first and a
 * paragraph style over everything last. The background helpers work through the view's layer and
 * switch it on when needed, even for a read. The others synchronise drag types, take a picture of
 * a window's content and reload table rows.
 */
#include "tolvane_macos/views/ViewTolvane.hpp"

#include <algorithm>
#include <set>

#include "platform/appkit/NSWindow.hpp"
#include "platform/foundation/DataDetector.hpp"
#include "platform/graphics/NSBitmapImageRep.hpp"
#include "platform/log/Logger.hpp"
#include "tolvane/text/StringSlicing.hpp"

namespace tzmac {

using namespace plat;

namespace {
const Logger& log() {
    static const Logger l("tzmac", "ViewTolvane");
    return l;
}

// Carries nothing but the paragraph style, so adding it to a range leaves links already there in
// place.
NSTextAttributes paragraphStyle(NSLineBreakMode mode) {
    NSParagraphStyle style;
    style.lineBreakMode = mode;
    NSTextAttributes a;
    a.paragraphStyle = style;
    return a;
}
} // namespace

NSTextField& setupAsLabel(NSTextField& field) {
    field.setBezeled(false);
    field.setEditable(false);
    field.setDrawsBackground(false);
    field.setSelectable(true);
    return field;
}

// Returns the same pointer so that creation and setup can be chained. The pointer is dereferenced
// and must not be null.
std::shared_ptr<NSTextField> setupAsLabel(const std::shared_ptr<NSTextField>& field) {
    setupAsLabel(*field);
    return field;
}

void setStringAndHighlightLinks(NSTextView& textView, const std::optional<std::string>& text,
                                NSLineBreakMode lineBreakMode) {
    // Absent text is treated as empty, which clears the view. Detection runs on the very string
    // just set, so the match ranges fit the storage.
    const std::string string = text.value_or("");
    textView.setString(string);
    const auto detector = NSDataDetector::make(NSDataDetector::link);
    const auto matches = detector->matches(string);
    auto& storage = *textView.textStorage();
    storage.beginEditing();
    for (const auto& match : matches) {
        // A match without a URL stays plain text.
        if (!match.url) {
            continue;
        }
        NSTextAttributes link;
        link.link = *match.url;
        storage.addAttributes(link, match.range);
    }
    storage.addAttributes(paragraphStyle(lineBreakMode), NSRange{0, storage.length()});
    storage.endEditing();
}

void setNamedLinks(NSTextView& textView, const std::vector<NamedLink2>& links,
                   NSLineBreakMode lineBreakMode, const std::string& separator) {
    textView.setString("");
    auto& storage = *textView.textStorage();
    storage.beginEditing();
    for (std::size_t i = 0; i < links.size(); ++i) {
        NSTextAttributes link;
        link.link = links[i].url;
        storage.append(NSAttributedString(links[i].name, link));
        // The separator goes between names only and carries no link: names a, b and c with ", "
        // give "a, b, c". An empty list leaves the view empty.
        if (i + 1 < links.size()) {
            storage.append(NSAttributedString(separator));
        }
    }
    storage.addAttributes(paragraphStyle(lineBreakMode), NSRange{0, storage.length()});
    storage.endEditing();
}

// Cyan stands for "no background set", so a caller cannot tell it from a real cyan. Reading also
// makes the view layer-backed.
NSColorRef tzBackgroundColor(NSView& view) {
    view.setWantsLayer(true);
    const auto& colour = view.layer()->backgroundColor();
    return colour ? NSColor::fromCGColor(*colour) : NSColor::cyan();
}

void setTzBackgroundColor(NSView& view, const NSColorRef& color) {
    view.setWantsLayer(true);
    view.layer()->setBackgroundColor(color ? std::optional<CGColor>(color->cgColor())
                                           : std::nullopt);
}

void tzBackgroundColorReset(NSView& view) {
    view.setWantsLayer(true);
    view.layer()->setBackgroundColor(std::nullopt);
}

void setRegisteredDraggedTypes(NSView& view, const std::vector<std::string>& types) {
    const auto& registered = view.registeredDraggedTypes();
    const std::set<std::string> have(registered.begin(), registered.end());
    const std::set<std::string> want(types.begin(), types.end());
    // Registration only adds types, so a type no longer wanted can be removed only by dropping
    // them all and registering the full list again. With A and B registered and B and C wanted, A
    // forces that path; with A registered and A and B wanted, only B is added below. Equal sets
    // change nothing.
    if (std::any_of(have.begin(), have.end(), [&](const auto& t) { return !want.contains(t); })) {
        view.unregisterDraggedTypes();
        view.registerForDraggedTypes(types);
        return;
    }
    std::vector<std::string> missing;
    for (const auto& t : want) {
        if (!have.contains(t)) {
            missing.push_back(t);
        }
    }
    if (!missing.empty()) {
        view.registerForDraggedTypes(missing);
    }
}

// The view serves only to find its window; the picture covers that window's entire content view.
// Failures are logged and give an image of size zero, so callers should test the size, not for
// null.
NSImageRef capture(const NSView& view) {
    auto window = view.window();
    if (!window) {
        log().error("capture: the view is in no window");
        return NSImage::withSize(CGSize{0, 0});
    }
    auto content = window->contentView();
    const CGRect bounds = content->bounds();
    auto rep = content->bitmapImageRepForCachingDisplay(bounds);
    if (!rep) {
        log().error("capture: no bitmap for the content view's bounds");
        return NSImage::withSize(CGSize{0, 0});
    }
    content->cacheDisplay(bounds, rep);
    auto image = NSImage::withSize(bounds.size);
    image->addRepresentation(rep);
    return image;
}

// Reloads column 0 alone, which suits single-column tables; cells in further columns are not
// refreshed.
void reloadData(NSTableView& tableView, const IndexSet& forRowIndexes) {
    tableView.reloadData(forRowIndexes, IndexSet{0});
}

} // namespace tzmac
