#include "platform/appkit/NSWindow.hpp"

#include "platform/appkit/NSLayoutConstraint.hpp"
#include "platform/appkit/NSLayoutGuide.hpp"
#include "platform/appkit/NSScreen.hpp"
#include "platform/appkit/NSView.hpp"
#include "platform/runtime/Fatal.hpp"
#include "platform/runtime/TextForms.hpp"

namespace plat {

NSWindow::NSWindow(const CGRect& contentRect, NSWindowStyleMask styleMask,
                   std::shared_ptr<NSScreen> screen)
    : frame_(contentRect)
    , styleMask_(styleMask)
    , backgroundColor_(NSColor::black())
    , screen_(std::move(screen)) {}

NSWindow::~NSWindow() {
    if (contentView_) {
        contentView_->contentOf_.reset();
        contentView_->superview_.reset();
        contentView_->parent_ = nullptr;
    }
}

void NSWindow::setFrame(const CGRect& frame, bool) {
    frame_ = frame;
    if (contentView_) {
        contentView_->setFrame(contentRect());
    }
    setNeedsPresent();
}

void NSWindow::setBackgroundColor(NSColorRef color) {
    backgroundColor_ = color ? std::move(color) : NSColor::black();
    setNeedsPresent();
}

std::shared_ptr<NSView> NSWindow::contentView() {
    if (!contentView_) {
        setContentView(std::make_shared<NSView>(contentRect()));
    }
    return contentView_;
}

void NSWindow::setContentView(const std::shared_ptr<NSView>& view) {
    if (view == contentView_) {
        return;
    }
    auto self = std::static_pointer_cast<NSWindow>(shared_from_this());
    if (contentView_) {
        auto old = contentView_;
        old->setWindowOfTree(nullptr);
        old->contentOf_.reset();
        contentView_.reset();
    }
    if (view) {
        view->removeFromSuperview();
        if (auto previous = view->contentOf_.lock()) {
            previous->setContentView(nullptr);
        }
        view->setFrame(contentRect());
        view->contentOf_ = self;
        contentView_ = view;
        view->setWindowOfTree(self);
    }
    setNeedsPresent();
}

std::shared_ptr<NSLayoutGuide> NSWindow::contentLayoutGuide() {
    auto view = contentView();
    if (contentLayoutGuide_ && contentLayoutGuide_->owningView() == view) {
        return contentLayoutGuide_;
    }
    auto guide = std::make_shared<NSLayoutGuide>();
    guide->setIdentifier("NSWindow-contentLayoutGuide");
    view->addLayoutGuide(guide);
    using A = NSLayoutConstraint::Attribute;
    for (A edge : {A::left, A::top, A::right, A::bottom}) {
        NSLayoutConstraint::make(guide, edge, NSLayoutConstraint::Relation::equal, view, edge, 1, 0)
            ->setActive(true);
    }
    contentLayoutGuide_ = guide;
    return guide;
}

bool NSWindow::needsLayout() const {
    return contentView_ && contentView_->needsLayout();
}

void NSWindow::layoutIfNeeded() {
    if (contentView_) {
        contentView_->layoutSubtreeIfNeeded();
    }
}

std::shared_ptr<NSScreen> NSWindow::screen() const {
    if (screen_) {
        return screen_;
    }
    const CGPoint centre{frame_.origin.x + frame_.size.width / 2,
                         frame_.origin.y + frame_.size.height / 2};
    for (const auto& s : NSScreen::screens()) {
        const CGRect& f = s->frame();
        if (centre.x >= f.origin.x && centre.x < f.origin.x + f.size.width &&
            centre.y >= f.origin.y && centre.y < f.origin.y + f.size.height) {
            return s;
        }
    }
    return NSScreen::main();
}

void NSWindow::setScreen(std::shared_ptr<NSScreen> screen) {
    screen_ = std::move(screen);
    setNeedsPresent();
}

CGFloat NSWindow::backingScaleFactor() const {
    if (backingScaleFactor_) {
        return *backingScaleFactor_;
    }
    auto s = screen();
    return s ? s->backingScaleFactor() : 1.0;
}

void NSWindow::setBackingScaleFactor(std::optional<CGFloat> factor) {
    precondition(!factor || *factor > 0, "NSWindow: the backing scale factor must be positive");
    backingScaleFactor_ = factor;
    setNeedsPresent();
}

CGSize NSWindow::pixelSize() const {
    const CGFloat scale = backingScaleFactor();
    return CGSize{frame_.size.width * scale, frame_.size.height * scale};
}

std::shared_ptr<NSResponder> NSWindow::firstResponder() const {
    if (auto r = firstResponder_.lock()) {
        return r;
    }
    return std::const_pointer_cast<NSWindow>(
        std::static_pointer_cast<const NSWindow>(shared_from_this()));
}

bool NSWindow::makeFirstResponder(const std::shared_ptr<NSResponder>& responder) {
    auto current = firstResponder();
    if (responder == current || (!responder && current.get() == this)) {
        return true;
    }
    if (auto view = std::dynamic_pointer_cast<NSView>(responder)) {
        if (view->window().get() != this) {
            return false;
        }
    }
    if (responder && responder.get() != this && !responder->acceptsFirstResponder()) {
        return false;
    }
    if (current.get() != this && !current->resignFirstResponder()) {
        return false;
    }
    if (responder && responder.get() != this) {
        if (!responder->becomeFirstResponder()) {
            firstResponder_.reset();
            return false;
        }
        firstResponder_ = responder;
    } else {
        firstResponder_.reset();
    }
    return true;
}

void NSWindow::sendEvent(const std::shared_ptr<NSEvent>& event) {
    if (!event) {
        return;
    }
    event->setWindow(std::static_pointer_cast<NSWindow>(shared_from_this()));
    auto target = firstResponder();
    switch (event->type()) {
    case NSEvent::EventType::keyDown:
        target->keyDown(*event);
        break;
    case NSEvent::EventType::keyUp:
        target->keyUp(*event);
        break;
    case NSEvent::EventType::flagsChanged:
        target->flagsChanged(*event);
        break;
    }
}

void NSWindow::viewWillLeave(const NSView& view) {
    auto current = firstResponder_.lock();
    if (auto v = std::dynamic_pointer_cast<NSView>(current)) {
        if (v.get() == &view || v->isDescendant(view)) {
            // The window takes over, as when a focused view goes away.
            firstResponder_.reset();
        }
    }
    setNeedsPresent();
}

std::string NSWindow::description() const {
    return format("<%s: %p; frame=%s>", objectClassName(this, typeid(*this)).c_str(),
                  static_cast<const void*>(this), describe(frame_).c_str());
}

} // namespace plat
