#pragma once
// View controllers: a view made on first use (loadView, then viewDidLoad), a title, child
// controllers and the life-cycle hooks. Controllers are owned by shared pointers (make them
// with std::make_shared before asking for the view).
//
// - loadView makes a plain view of zero size unless a subclass makes its own.
// - The controller comes after its view in the responder chain; its next responder is the
//   view's superview (or window).
// - viewWillAppear and viewDidAppear run when the view comes into a visible window (the window
//   is ordered front, or the view is added to a shown window); viewWillDisappear and
//   viewDidDisappear when it leaves (ordered out, closed, removed). viewWillLayout and
//   viewDidLayout run around each layout pass of the view's window.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/appkit/NSResponder.hpp"
#include "platform/runtime/Geometry.hpp"

namespace plat {

class NSView;

class NSViewController : public NSResponder {
public:
    NSViewController() = default;
    ~NSViewController() override;

    // The view, loaded on first use.
    std::shared_ptr<NSView> view();
    void setView(const std::shared_ptr<NSView>& view);
    bool isViewLoaded() const { return view_ != nullptr; }
    void loadViewIfNeeded() { view(); }

    virtual void loadView();
    virtual void viewDidLoad() {}
    virtual void viewWillAppear() {}
    virtual void viewDidAppear() {}
    virtual void viewWillDisappear() {}
    virtual void viewDidDisappear() {}
    virtual void viewWillLayout() {}
    virtual void viewDidLayout() {}

    const std::optional<std::string>& title() const { return title_; }
    void setTitle(std::optional<std::string> title) { title_ = std::move(title); }
    CGSize preferredContentSize() const { return preferredContentSize_; }
    void setPreferredContentSize(CGSize size) { preferredContentSize_ = size; }

    // Children; a child added elsewhere leaves its old parent first.
    const std::vector<std::shared_ptr<NSViewController>>& children() const { return children_; }
    void addChild(const std::shared_ptr<NSViewController>& child);
    void insertChild(const std::shared_ptr<NSViewController>& child, std::size_t index);
    void removeChild(std::size_t index);
    void removeFromParent();
    std::shared_ptr<NSViewController> parent() const { return parent_.lock(); }

    std::shared_ptr<NSResponder> nextResponder() const override;

private:
    std::shared_ptr<NSView> view_;
    std::optional<std::string> title_;
    CGSize preferredContentSize_;
    std::vector<std::shared_ptr<NSViewController>> children_;
    std::weak_ptr<NSViewController> parent_;
    bool loading_ = false;
};

using NSViewControllerRef = std::shared_ptr<NSViewController>;

} // namespace plat
