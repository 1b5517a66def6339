/*
 * Turns drag operations, dragging sessions, highlight states and responder chains into text, and
 * answers a few questions about screens. The tzRender overloads return their entries to the
 * caller, while tzDebugPrint and tzPrintAll write to standard output. No state is kept between
 * calls apart from a constant table of operation names.
 */
#include "tolvane_macos/views/DiagnosticRenderers.hpp"

#include <algorithm>
#include <iostream>
#include <typeindex>

#include "platform/appkit/NSView.hpp"
#include "platform/graphics/CGImage.hpp"

namespace tzmac {

using namespace plat;

std::string tzDescription(NSCollectionViewItemHighlightState state) {
    // Without a default label, a value outside the four enumerators leaves the switch and is shown
    // by its number.
    switch (state) {
    case NSCollectionViewItemHighlightState::none:
        return "None";
    case NSCollectionViewItemHighlightState::forSelection:
        return "ForSelection";
    case NSCollectionViewItemHighlightState::forDeselection:
        return "ForDeselection";
    case NSCollectionViewItemHighlightState::asDropTarget:
        return "AsDropTarget";
    }
    return "NSCollectionViewItem.HighlightState(rawValue=" +
           std::to_string(static_cast<std::int64_t>(state));
}

// One name for each table bit that is set, in table order: move combined with copy gives ".copy",
// then ".move".
std::vector<std::string> tzRender(NSDragOperation operation) {
    static const std::pair<std::uint64_t, const char*> names[] = {
        {NSDragOperation::copy, ".copy"},       {NSDragOperation::link, ".link"},
        {NSDragOperation::generic, ".generic"}, {NSDragOperation::private_, ".private"},
        {NSDragOperation::move, ".move"},       {NSDragOperation::delete_, ".delete"},
    };
    std::vector<std::string> entries;
    for (const auto& [bit, name] : names) {
        if (operation.rawValue & bit) {
            entries.emplace_back(name);
        }
    }
    // This is a test for equality, not for a bit, so ".every" follows the single names only when
    // the whole value matches.
    if (operation.rawValue == NSDragOperation::every) {
        entries.emplace_back(".every");
    }
    // A value whose bits are all absent from the table also ends up here as ".none".
    if (!(operation.rawValue & NSDragOperation::delete_) && entries.empty()) {
        entries.emplace_back(".none");
    }
    return entries;
}

void tzDebugPrint(NSDragOperation operation) {
    auto entries = tzRender(operation);
    // Sorting makes the line independent of table order: copy, link and move print as
    // "[.copy,.link,.move]".
    std::sort(entries.begin(), entries.end());
    std::string line = "[";
    for (std::size_t i = 0; i < entries.size(); ++i) {
        line += (i ? "," : "") + entries[i];
    }
    std::cout << line << "]" << std::endl;
}

std::shared_ptr<NSDraggingImageComponent>
draggingImageComponent(const std::string& key, const NSImageRef& image, const CGRect& frame) {
    auto component = std::make_shared<NSDraggingImageComponent>(key);
    component->setContents(image);
    component->setFrame(frame);
    return component;
}

std::vector<std::string> tzRender(const NSDraggingInfo& info) {
    const std::string mark = "📮";
    std::vector<std::string> lines;
    auto source = info.draggingSource();
    lines.push_back(mark + " draggingSource = " + (source ? source->description() : "nil"));
    lines.push_back(mark +
                    " draggingSequenceNumber = " + std::to_string(info.draggingSequenceNumber()));
    auto board = info.draggingPasteboard();
    lines.push_back(mark + " draggingPasteboard = " + (board ? describePasteboard(*board) : "nil"));
    lines.push_back(
        mark + " numberOfValidItemsForDrop = " + std::to_string(info.numberOfValidItemsForDrop()));
    // The enumeration asks for NSURL items only. The callback leaves its bool untouched, so it
    // never asks to stop early.
    info.enumerateDraggingItems({std::type_index(typeid(NSURL))}, [&](const NSDraggingItem& di,
                                                                      std::int64_t index, bool&) {
        const std::string i = std::to_string(index);
        const auto& item = di.item();
        lines.push_back(mark + " di[" + i + "] = " + di.description());
        lines.push_back(mark + " type(of:di[" + i +
                        "].item) = " + (item ? objectClassName(item.get(), typeid(*item)) : "nil"));
        lines.push_back(mark + " di[" + i + "].item = " + (item ? item->description() : "nil"));
        // An item that is no URL, or a URL without a file path form, simply adds no fileUrl line.
        if (auto url = std::dynamic_pointer_cast<NSURL>(item)) {
            if (auto file = url->filePathURL()) {
                lines.push_back(mark + " fileUrl = " + file->description());
            }
        }
    });
    std::string closing;
    for (int i = 0; i < 30; ++i) {
        closing += mark;
    }
    lines.push_back(closing);
    return lines;
}

void tzPrintAll(const NSResponder& responder) {
    std::cout << "chain NSResponder " << responder.description() << ")" << std::endl;
    // The starting responder is printed above; the walk then follows nextResponder until it is
    // null.
    for (auto next = responder.nextResponder(); next; next = next->nextResponder()) {
        std::cout << "chain NSResponder " << next->description() << ")" << std::endl;
    }
}

bool isRetina(const NSScreen& screen) {
    // True at a scale of exactly 2, so a scale of 1 or 3 gives false.
    return screen.backingScaleFactor() == 2.0;
}

std::shared_ptr<NSScreen> menuBarScreen() {
    // AppKit lists the screen with the menu bar first. The result is null when there are no
    // screens.
    auto screens = NSScreen::screens();
    return screens.empty() ? nullptr : screens.front();
}

std::optional<NSImageRef> capture(const NSScreen& screen) {
    const std::uint32_t display = screen.screenNumber();
    auto image = CGDisplayCreateImage(display);
    if (!image) {
        std::cout << "Failed to get CGDisplayCreateImageForRect(" << display << ")" << std::endl;
        return std::nullopt;
    }
    // The image is measured in pixels and NSImage in points, so the size is divided by the scale:
    // 2880 pixels at scale 2 become 1440 points. A scale of zero or less is replaced by 1, which
    // keeps the division valid.
    const CGFloat scale = screen.backingScaleFactor() > 0 ? screen.backingScaleFactor() : 1;
    const CGSize size{static_cast<CGFloat>(image->width()) / scale,
                      static_cast<CGFloat>(image->height()) / scale};
    return NSImage::withCGImage(image, size);
}

} // namespace tzmac
