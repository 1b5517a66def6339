/*
 * Builds a two-column form: right-aligned captions in one container and the matching views in
 * another. make constructs the stack and then calls build, which creates the captions, puts
 * everything in the view tree, collects the constraints and activates them together. The views are
 * spread down their column and so set the rows; each caption takes its height from its own view,
 * by top edge or by first baseline depending on the kind of view. Small helper views for captions
 * and coloured areas are defined here as well.
 */
#include "saver/sheet/LabeledStackView.hpp"

#include "platform/appkit/NSImageView.hpp"
#include "platform/appkit/NSScrollView.hpp"
#include "platform/runtime/Fatal.hpp"
#include "tolvane/layout/TolvaneAutolayout.hpp"
#include "tolvane/layout/ViewTolvane.hpp"
#include "tolvane_macos/views/MultiSelectView.hpp"
#include "tolvane_macos/views/ViewTolvane.hpp"

namespace floxwyn {

namespace {

constexpr const char* noCoder = "init(coder:) has not been implemented";

} // namespace

// Decides for which views a caption lines up with the top edge instead of a baseline: those marked
// with LabeledStackViewTopAligner, scroll views and multi-select views. The pointer form of
// dynamic_cast gives null on a mismatch, so testing unrelated types does not throw.
bool isLabeledStackViewTopAligner(const plat::NSView& view) {
    return dynamic_cast<const LabeledStackViewTopAligner*>(&view) ||
           dynamic_cast<const plat::NSScrollView*>(&view) ||
           dynamic_cast<const tzmac::MultiSelectView*>(&view);
}

// Turns a text field into plain caption text: no border, no background, no editing. It stays
// selectable so that the text can be copied.
LabelTextField::LabelTextField(const plat::CGRect& frame)
    : plat::NSTextField(frame) {
    setBezeled(false);
    setEditable(false);
    setDrawsBackground(false);
    setSelectable(true);
}

LabelTextField::LabelTextField(plat::Decoder&)
    : plat::NSTextField(plat::CGRect::zero) {
    plat::fatalError(noCoder);
}

// Creates the containers and stores the elements only. Nothing is on screen until build has added
// the subviews.
LabeledStackView::LabeledStackView(std::vector<LabeledStackViewElement> elements)
    : plat::NSView(plat::CGRect::zero)
    , labelsContainer_(std::make_shared<LabelsContainer>())
    , viewsContainer_(std::make_shared<ViewsContainer>())
    , elements_(std::move(elements)) {}

LabeledStackView::LabeledStackView(plat::Decoder&)
    : plat::NSView(plat::CGRect::zero) {
    plat::fatalError(noCoder);
}

// The way to get a finished stack: the view must be owned by a shared pointer before build adds
// subviews to it.
std::shared_ptr<LabeledStackView>
LabeledStackView::make(std::vector<LabeledStackViewElement> elements,
                       plat::CGFloat horizontalSpacing, plat::CGFloat verticalSpacing) {
    auto stack = std::make_shared<LabeledStackView>(std::move(elements));
    stack->build(horizontalSpacing, verticalSpacing);
    return stack;
}

// Meant to run once. A second run would create another set of captions and constraints on top of
// the first.
void LabeledStackView::build(plat::CGFloat horizontalSpacing, plat::CGFloat verticalSpacing) {
    using A = tz::LayoutAttribute;
    // Autoresizing masks would otherwise be turned into constraints of their own and conflict with
    // the ones made below.
    tz::disableAutoresizingMasks(*labelsContainer_);
    tz::disableAutoresizingMasks(*viewsContainer_);

    std::vector<plat::NSViewRef> labels;
    for (const auto& element : elements_) {
        auto label =
            tz::disableAutoresizingMasks(std::make_shared<LabelTextField>(plat::CGRect::zero));
        label->setAlignment(plat::NSTextAlignment::right);
        plat::NSTextAttributes attributes;
        attributes.font = plat::NSFont::systemFont(12);
        attributes.foregroundColor = plat::NSColor::labelColor();
        // The alignment is repeated in the paragraph style because an attributed string brings its
        // own style, which takes the place of the field's setting.
        plat::NSParagraphStyle paragraph;
        paragraph.alignment = plat::NSTextAlignment::right;
        attributes.paragraphStyle = paragraph;
        label->setAttributedStringValue(plat::NSAttributedString(element.label, attributes));
        // 200 is below AppKit's usual low priority of 250, so captions stretch before views that
        // hug their content at that level.
        label->setContentHuggingPriority(200, plat::NSView::Orientation::horizontal);
        labels.push_back(std::move(label));
    }

    // All views go into the tree before any constraint is activated, as the two ends of a
    // constraint need a common ancestor.
    tz::disableAutoresizingMasks(*this);
    addSubview(labelsContainer_);
    addSubview(viewsContainer_);
    for (const auto& label : labels)
        labelsContainer_->addSubview(label);
    // Kept in element order, which becomes the order of the rows from top to bottom.
    std::vector<plat::NSViewRef> views;
    for (const auto& element : elements_) {
        viewsContainer_->addSubview(element.view);
        views.push_back(element.view);
    }

    tz::LayoutConstraints all;
    auto add = [&all](const tz::LayoutConstraints& more) {
        all.insert(all.end(), more.begin(), more.end());
    };
    // The edge left as nullopt is the one facing the views column; the horizontal adjacency below
    // settles it with the given spacing.
    add(tz::pccPlace(*this, labelsContainer_, tz::PlaceInsets{0, 0, 0, std::nullopt}));
    add(tz::pccAdjacentHorizontally(*this, {labelsContainer_, viewsContainer_}, horizontalSpacing));
    add(tz::pccPlace(*this, viewsContainer_, tz::PlaceInsets{0, std::nullopt, 0, 0}));
    // Only the views are spread vertically. Captions are tied to them row by row further down, so
    // a tall view moves the following captions as well.
    add(tz::pccSpreadVertically(*viewsContainer_, views, 0, verticalSpacing, true, 0,
                                std::nullopt));
    for (const auto& label : labels)
        add(tz::pccPlaceHorizontal(*labelsContainer_, label, {0, 0}));
    for (const auto& element : elements_) {
        // Sets the horizontal place within the column: left or right pins one edge and leaves the
        // other free, both stretches the view to the column's width, and none centres it.
        switch (element.glueSide) {
        case GlueSide::left:
            add(tz::pccPlaceHorizontal(*viewsContainer_, element.view, {0, std::nullopt}));
            break;
        case GlueSide::right:
            add(tz::pccPlaceHorizontal(*viewsContainer_, element.view, {std::nullopt, 0}));
            break;
        case GlueSide::both:
            add(tz::pccPlaceHorizontal(*viewsContainer_, element.view, {0, 0}));
            break;
        case GlueSide::none:
            all.push_back(tz::pccPlaceInCenterX(*viewsContainer_, element.view, 0));
            break;
        }
    }
    // Pairs each caption with the view at the same index; there is one caption for each element.
    for (std::size_t i = 0; i < labels.size() && i < elements_.size(); ++i) {
        const auto& view = elements_[i].view;
        // The order of the tests matters: a top-aligned kind is settled before the text field
        // test. Image views join the top edge group here because they have no text baseline. Text
        // fields align by first baseline with an offset of 1, and all other views by first
        // baseline with no offset.
        if (isLabeledStackViewTopAligner(*view) ||
            dynamic_cast<const plat::NSImageView*>(view.get()))
            all.push_back(tz::detail::makeConstraint(labels[i], A::top, tz::LayoutRelation::equal,
                                                     view, A::top, 1, 0));
        else if (dynamic_cast<const plat::NSTextField*>(view.get()))
            all.push_back(tz::detail::makeConstraint(labels[i], A::firstBaseline,
                                                     tz::LayoutRelation::equal, view,
                                                     A::firstBaseline, 1, 1));
        else
            all.push_back(tz::detail::makeConstraint(labels[i], A::firstBaseline,
                                                     tz::LayoutRelation::equal, view,
                                                     A::firstBaseline, 1, 0));
    }
    // Activated in one go, after every row is complete, so layout does not see a partly
    // constrained form.
    tz::activate(all);
}

// A plain area of one colour. It sets no size of its own, so the surrounding constraints have to
// give it one.
LummyView::LummyView(const plat::NSColorRef& color)
    : plat::NSView(plat::CGRect::zero) {
    tz::disableAutoresizingMasks(*this);
    tzmac::setTzBackgroundColor(*this, color);
}

LummyView::LummyView(plat::Decoder&)
    : plat::NSView(plat::CGRect::zero) {
    plat::fatalError(noCoder);
}

} // namespace floxwyn
