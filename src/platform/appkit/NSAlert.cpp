/*
 * Builds an alert's window from its texts, accessory view and buttons, and turns a button press
 * into a response code. Both ways of showing the alert run layout first, which replaces the
 * window's whole content view. A pressed button carries its response in its tag; buttonPressed
 * passes it to the sheet's parent or to the application's modal loop, whichever is showing the
 * window.
 */
#include "platform/appkit/NSAlert.hpp"

#include <algorithm>
#include <cmath>

#include "platform/appkit/NSApplication.hpp"
#include "platform/appkit/NSTextView.hpp"

namespace plat {

namespace {
constexpr CGFloat margin = 20;
constexpr CGFloat textWidth = 380;
constexpr CGFloat buttonSpacing = 8;
constexpr CGFloat minimumButtonWidth = 80;

std::shared_ptr<NSTextView> textBlock(const std::string& text, NSFontRef font, CGFloat width) {
    // The height starts at 0, and layout reads it back from the frame once the text is set.
    auto view = std::make_shared<NSTextView>(CGRect(0, 0, width, 0));
    view->setEditable(false);
    view->setSelectable(false);
    view->setDrawsBackground(false);
    view->setFont(std::move(font));
    view->setTextColor(NSColor::labelColor());
    view->setString(text);
    return view;
}
} // namespace

NSAlert::NSAlert() = default;

NSButtonRef NSAlert::addButton(const std::string& title) {
    auto button = std::make_shared<NSButton>();
    button->setTitle(title);
    // The tag is the response itself: with two buttons present, the third gets 1000 + 2 = 1002.
    button->setTag(NSAlertResponse::firstButtonReturn +
                   static_cast<NSModalResponse>(buttons_.size()));
    button->setAction(Selector("buttonPressed:", &NSAlert::buttonPressed));
    // The first button takes Return even when its title is "Cancel"; Escape goes only to a later
    // one.
    if (buttons_.empty()) {
        button->setKeyEquivalent("\r");
    } else if (title == "Cancel") {
        button->setKeyEquivalent("\x1b");
    }
    buttons_.push_back(button);
    return button;
}

const std::shared_ptr<NSWindow>& NSAlert::window() {
    if (!window_) {
        // The height of 100 is provisional, as layout sets the real content size.
        window_ = std::make_shared<NSWindow>(CGRect(0, 0, textWidth + 2 * margin, 100),
                                             NSWindowStyle::titled);
        window_->setTitle(messageText_);
    }
    return window_;
}

void NSAlert::layout() {
    if (buttons_.empty()) {
        addButton("OK");
    }
    auto w = window();
    const CGFloat width =
        std::max(textWidth, accessoryView_ ? accessoryView_->frame().size.width : CGFloat{0});
    // Top down, converted to the content view's y-up frames at the end.
    struct Placed {
        std::shared_ptr<NSView> view;
        CGRect topDown;
    };
    std::vector<Placed> placed;
    CGFloat y = margin;
    if (!messageText_.empty()) {
        auto message =
            textBlock(messageText_, NSFont::boldSystemFont(NSFont::systemFontSize()), width);
        placed.push_back({message, CGRect(margin, y, width, message->frame().size.height)});
        y += message->frame().size.height + 8;
    }
    if (!informativeText_.empty()) {
        auto info = textBlock(informativeText_, NSFont::systemFont(11), width);
        placed.push_back({info, CGRect(margin, y, width, info->frame().size.height)});
        y += info->frame().size.height + 8;
    }
    if (accessoryView_) {
        const CGSize s = accessoryView_->frame().size;
        placed.push_back({accessoryView_, CGRect(margin, y, s.width, s.height)});
        y += s.height + 8;
    }
    // Together with the 8 points left after the block above, the buttons start 12 points below it.
    y += 4;
    CGFloat right = margin + width;
    CGFloat buttonHeight = 0;
    for (const auto& b : buttons_) {
        // shared_from_this requires the alert to be owned by a shared_ptr before it is laid out.
        b->setTarget(shared_from_this());
        const CGSize s = b->intrinsicContentSize();
        const CGFloat bw = std::max(minimumButtonWidth, s.width);
        // Buttons run from right to left. At width 380 the right edge is 400, so a first button 80
        // wide starts at 320 and a second one at 400 - 88 - 80 = 232.
        placed.push_back({b, CGRect(right - bw, y, bw, s.height)});
        right -= bw + buttonSpacing;
        buttonHeight = std::max(buttonHeight, s.height);
    }
    const CGFloat height = y + buttonHeight + margin;
    w->setContentSize(CGSize{width + 2 * margin, height});
    auto content = std::make_shared<NSView>(CGRect(0, 0, width + 2 * margin, height));
    for (const auto& p : placed) {
        // On a repeated layout the buttons and the accessory view still sit in the previous
        // content view, while the text blocks are new each time.
        p.view->removeFromSuperview();
        // Flips the y axis: in a height of 200, a block from 20 to 36 below the top gets the y
        // origin 200 - 36 = 164.
        p.view->setFrame(CGRect(p.topDown.origin.x, height - p.topDown.maxY(), p.topDown.size.width,
                                p.topDown.size.height));
        content->addSubview(p.view);
    }
    w->setContentView(content);
    w->setTitle(messageText_);
    // Comes after setContentView, when the accessory view is already part of the window.
    if (accessoryView_ && accessoryView_->acceptsFirstResponder()) {
        w->setInitialFirstResponder(accessoryView_);
        w->makeFirstResponder(accessoryView_);
    }
    w->recalculateKeyViewLoop();
}

NSModalResponse NSAlert::runModal() {
    layout();
    // Holds the alert until the modal loop returns, even if the caller's last reference goes away
    // meanwhile.
    auto keep = std::static_pointer_cast<NSAlert>(shared_from_this());
    // buttonPressed stops the modal loop only while this is set, so it must be set before the loop
    // starts.
    modal_ = true;
    window()->center();
    const NSModalResponse response = NSApplication::shared()->runModal(window());
    modal_ = false;
    window()->orderOut();
    return response;
}

void NSAlert::beginSheetModal(const std::shared_ptr<NSWindow>& parent, CompletionHandler handler) {
    layout();
    auto keep = std::static_pointer_cast<NSAlert>(shared_from_this());
    // The completion handler owns the alert through keep, so the alert lives at least as long as
    // the handler is held.
    parent->beginSheet(window(), [keep, handler = std::move(handler)](NSModalResponse response) {
        if (handler) {
            handler(response);
        }
    });
}

void NSAlert::buttonPressed(const std::shared_ptr<NSButton>& sender) {
    if (!sender || !window_) {
        return;
    }
    const NSModalResponse response = sender->tag();
    // The sheet case is tested first. A press while the window is neither a sheet nor modal has no
    // effect.
    if (auto parent = window_->sheetParent()) {
        parent->endSheet(window_, response);
    } else if (modal_) {
        NSApplication::shared()->stopModal(response);
    }
}

} // namespace plat
