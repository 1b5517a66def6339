#pragma once
// The form of a settings page: a column of right-aligned labels and a column of controls, one
// row per element, built once and complete.
//
// The control column decides every vertical position: the controls are chained top to bottom
// with the vertical spacing, and each label is tied to its control by one constraint: top to
// top for top aligners (scroll views, check lists) and image views, first baseline to first
// baseline + 1 for text fields, first baselines otherwise. The label column is as wide as its
// widest label.

#include <memory>
#include <string>
#include <vector>

#include "platform/appkit/NSTextField.hpp"
#include "platform/appkit/NSView.hpp"
#include "platform/graphics/NSColor.hpp"
#include "platform/runtime/Coding.hpp"
#include "saver/settings/GlueSide.hpp"

namespace floxwyn {

struct LabeledStackViewElement {
    plat::NSViewRef view;
    std::string label;
    GlueSide glueSide;

    LabeledStackViewElement(plat::NSViewRef view, std::string label, GlueSide glueSide)
        : view(std::move(view))
        , label(std::move(label))
        , glueSide(glueSide) {}
    // init(title:view:glueSide:)
    static LabeledStackViewElement withTitle(std::string title, plat::NSViewRef view,
                                             GlueSide glueSide) {
        return LabeledStackViewElement(std::move(view), std::move(title), glueSide);
    }
};

// Controls of classes deriving from this are aligned with their label by the top edge.
class LabeledStackViewTopAligner {
public:
    virtual ~LabeledStackViewTopAligner() = default;
};

// Whether the view is a top aligner: its class derives from LabeledStackViewTopAligner, or it
// is a scroll view or a multi-select list (the two adoptions of the platform's classes).
bool isLabeledStackViewTopAligner(const plat::NSView& view);

class LabelTextField final : public plat::NSTextField {
public:
    explicit LabelTextField(const plat::CGRect& frame);
    explicit LabelTextField(plat::Decoder& coder);
    plat::NSEdgeInsets alignmentRectInsets() const override { return plat::NSEdgeInsets::zero; }
};

class LabelsContainer final : public plat::NSView {
public:
    using plat::NSView::NSView;
};

class ViewsContainer final : public plat::NSView {
public:
    using plat::NSView::NSView;
};

class LabeledStackView final : public plat::NSView {
public:
    // Use make(): the constraints need the view owned.
    LabeledStackView(std::vector<LabeledStackViewElement> elements);
    explicit LabeledStackView(plat::Decoder& coder);
    static std::shared_ptr<LabeledStackView> make(std::vector<LabeledStackViewElement> elements,
                                                  plat::CGFloat horizontalSpacing,
                                                  plat::CGFloat verticalSpacing);

    const plat::NSViewRef& labelsContainer() const { return labelsContainer_; }
    const plat::NSViewRef& viewsContainer() const { return viewsContainer_; }
    const std::vector<LabeledStackViewElement>& elements() const { return elements_; }

private:
    void build(plat::CGFloat horizontalSpacing, plat::CGFloat verticalSpacing);

    const plat::NSViewRef labelsContainer_;
    const plat::NSViewRef viewsContainer_;
    const std::vector<LabeledStackViewElement> elements_;
};

// A view of one colour; nothing in the saver makes one.
class LummyView final : public plat::NSView {
public:
    explicit LummyView(const plat::NSColorRef& color);
    explicit LummyView(plat::Decoder& coder);
};

} // namespace floxwyn
