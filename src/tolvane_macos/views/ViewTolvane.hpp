#pragma once
// Conveniences on text fields, text views, views and tables: labels, texts with links, a view's
// background colour as a property, drag-type registration without needless re-registration,
// capturing a window's contents and reloading some rows. Main thread only.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/appkit/NSTableView.hpp"
#include "platform/appkit/NSTextField.hpp"
#include "platform/appkit/NSTextView.hpp"
#include "platform/appkit/NSView.hpp"
#include "platform/foundation/IndexPath.hpp"
#include "platform/foundation/URL.hpp"
#include "platform/graphics/NSColor.hpp"
#include "platform/graphics/NSImage.hpp"

namespace tzmac {

struct NamedLink2 {
    const std::string name;
    const plat::URL url;
};

// Not bezeled, not editable, no background, selectable; returns the field.
plat::NSTextField& setupAsLabel(plat::NSTextField& field);
std::shared_ptr<plat::NSTextField> setupAsLabel(const std::shared_ptr<plat::NSTextField>& field);

// The text with its web addresses as links and the line-break mode over the whole text. No
// text gives an empty text.
void setStringAndHighlightLinks(plat::NSTextView& textView, const std::optional<std::string>& text,
                                plat::NSLineBreakMode lineBreakMode);
// The names, each linked to its URL, joined by the unlinked separator.
void setNamedLinks(plat::NSTextView& textView, const std::vector<NamedLink2>& links,
                   plat::NSLineBreakMode lineBreakMode, const std::string& separator);

// Reading and writing make the view layer-backed; a layer without a colour reads as cyan.
plat::NSColorRef tzBackgroundColor(plat::NSView& view);
void setTzBackgroundColor(plat::NSView& view, const plat::NSColorRef& color);
void tzBackgroundColorReset(plat::NSView& view);

void setRegisteredDraggedTypes(plat::NSView& view, const std::vector<std::string>& types);

// An image of the whole content view of the view's window. Outside a window, or when no bitmap
// can be made, an empty image and a log line.
plat::NSImageRef capture(const plat::NSView& view);

// Reloads the rows in column 0.
void reloadData(plat::NSTableView& tableView, const plat::IndexSet& forRowIndexes);

} // namespace tzmac
