/*
 * Builds placeholder views, view controllers and a window controller in code, with no nib or
 * archive. Both view controllers keep their colour and other settings as members and build their
 * view from them in loadView, where a missing colour leaves the layer without a background. The
 * window controller takes two steps: its constructor prepares the label and button, then make()
 * creates the window, places them in it and starts a repeating timer. Standard output is the only
 * reporting channel, used by both view controllers' destructors, the fixed-size controller's
 * life-cycle overrides and the timer.
 */
#include "tolvane_macos/views/PlaceholderViews.hpp"

#include <iostream>

#include "platform/runtime/Fatal.hpp"
#include "platform/runtime/TextForms.hpp"
#include "tolvane/coding/DateStamps.hpp"
#include "tolvane/layout/TolvaneAutolayout.hpp"
#include "tolvane/layout/ViewTolvane.hpp"
#include "tolvane/system/TolvaneLocalization.hpp"

namespace tzmac {

using namespace plat;

// The colour model picks the form. A monochrome colour has equal red, green and blue, so red alone
// stands for its gray level and is followed by alpha. Any other model gets the sRGB wording with
// all four components.
std::string colorDescription(const NSColor& color) {
    CGFloat r = 0, g = 0, b = 0, a = 0;
    color.getRed(&r, &g, &b, &a);
    if (color.colorSpaceModel() == CGColorSpaceModel::monochrome) {
        return "Generic Gray Gamma 2.2 Profile colorspace " + describe(r) + " " + describe(a);
    }
    return "sRGB IEEE61966-2.1 colorspace " + describe(r) + " " + describe(g) + " " + describe(b) +
           " " + describe(a);
}

namespace {

// Editing is off but selection stays on, so the text can still be copied. The autoresizing mask is
// switched off because the label is positioned by constraints, which would otherwise conflict with
// those generated from the mask.
NSTextFieldRef makeWhiteLabel() {
    auto label = std::make_shared<NSTextField>();
    label->setBezeled(false);
    label->setEditable(false);
    label->setDrawsBackground(false);
    label->setSelectable(true);
    label->setTranslatesAutoresizingMaskIntoConstraints(false);
    label->setFont(NSFont::systemFont(20));
    label->setTextColor(NSColor::white());
    return label;
}

// The layer has to be requested before layer() is used, since a view need not have one until then.
// A null colour clears the background rather than leaving the old one.
void colourLayer(NSView& view, const NSColorRef& color) {
    view.setWantsLayer(true);
    view.layer()->setBackgroundColor(color ? std::optional<CGColor>(color->cgColor())
                                           : std::nullopt);
}

// NSView's own tag is read-only, so this subclass backs it with a field that loadView can set. The
// value 10 remains when the controller was given no tag.
class TolvaneDummyVollerView final : public NSView {
public:
    using NSView::NSView;
    std::int64_t __tag = 10;
    std::int64_t tag() const override { return __tag; }
};

} // namespace

// A null colour is accepted and gives a view with no background. The frame starts at zero, so size
// and position must come from the owner's constraints.
TolvaneDummyView::TolvaneDummyView(const NSColorRef& color)
    : NSView(CGRect::zero) {
    colourLayer(*this, color);
    setTranslatesAutoresizingMaskIntoConstraints(false);
}

// TolvaneDummyVoller
// -------------------------------------------------------------------------------

TolvaneDummyVoller::TolvaneDummyVoller(NSColorRef color, std::optional<std::string> text,
                                       std::optional<std::int64_t> tag)
    : color(std::move(color))
    , tag(tag)
    , textLabel(makeWhiteLabel())
    , labelText_(std::move(text)) {
    if (labelText_) {
        textLabel->setStringValue(*labelText_);
    }
}

// Decoding is unsupported: the object is built with no colour, text or tag, and then the program
// stops.
TolvaneDummyVoller::TolvaneDummyVoller(Decoder&)
    : TolvaneDummyVoller(nullptr, std::nullopt, std::nullopt) {
    fatalError("init(coder:) has not been implemented");
}

TolvaneDummyVoller::~TolvaneDummyVoller() {
    std::cout << "deinit of " << description() << std::endl;
}

// After an absent value labelText() is empty while the field still shows its previous string.
// Passing an empty string is the way to blank the label.
void TolvaneDummyVoller::setLabelText(std::optional<std::string> text) {
    labelText_ = std::move(text);
    if (labelText_) {
        textLabel->setStringValue(*labelText_);
    }
}

void TolvaneDummyVoller::loadView() {
    auto v = std::make_shared<TolvaneDummyVollerView>(CGRect(0, 0, 500, 500));
    v->setTranslatesAutoresizingMaskIntoConstraints(false);
    colourLayer(*v, color);
    if (tag) {
        v->__tag = *tag;
    }
    // The label must be inside v before the two centring constraints are activated, because a
    // constraint between two views needs them to share an ancestor.
    setView(v);
    v->addSubview(textLabel);
    using A = NSLayoutConstraint::Attribute;
    using R = NSLayoutConstraint::Relation;
    tz::tzActivate(
        tz::detail::makeConstraint(v, A::centerX, R::equal, textLabel, A::centerX, 1, 0));
    tz::tzActivate(
        tz::detail::makeConstraint(v, A::centerY, R::equal, textLabel, A::centerY, 1, 0));
    // Applies the stored text again when the view is built; with no stored text the label keeps
    // whatever string it already has.
    if (labelText_) {
        textLabel->setStringValue(*labelText_);
    }
}

// ColorSizeNameVoller
// ------------------------------------------------------------------------------

ColorSizeNameVoller::ColorSizeNameVoller(NSColorRef color, CGSize size, std::string name)
    : color(std::move(color))
    , size(size)
    , name(std::move(name)) {}

ColorSizeNameVoller::ColorSizeNameVoller(Decoder&)
    : ColorSizeNameVoller(nullptr, CGSize{}, "") {
    fatalError("init(coder:) has not been implemented");
}

ColorSizeNameVoller::~ColorSizeNameVoller() {
    // The hearts set this line apart from those of report(). Calling description() here is sound
    // because it reads only this class's own members, which are still alive in the destructor
    // body.
    std::cout << "🍇🍇🍇"
              << "💛💛💛💛💛 " << description() << std::endl;
}

// A null colour is written as "nil", so the text can be made for any combination of members.
std::string ColorSizeNameVoller::description() const {
    return name + ", " + (color ? colorDescription(*color) : std::string("nil")) + " in (" +
           describe(size.width) + ", " + describe(size.height) + ")";
}

void ColorSizeNameVoller::loadView() {
    auto v = std::make_shared<NSView>();
    v->setTranslatesAutoresizingMaskIntoConstraints(false);
    colourLayer(*v, color);
    using A = NSLayoutConstraint::Attribute;
    using R = NSLayoutConstraint::Relation;
    // With no second item the constant alone sets the dimension: a size of 300 by 200 gives width
    // == 300 and height == 200. The 500 by 500 frame of the other controller has no counterpart
    // here, as these constraints fix the size.
    auto width =
        NSLayoutConstraint::make(v, A::width, R::equal, nullptr, A::notAnAttribute, 1, size.width);
    auto height = NSLayoutConstraint::make(v, A::height, R::equal, nullptr, A::notAnAttribute, 1,
                                           size.height);
    v->addConstraints({width, height});
    setView(v);
}

void ColorSizeNameVoller::report() const {
    std::cout << "🍇🍇🍇" << description() << std::endl;
}

// In this and the five overrides below the base class runs first, then one line is printed. The
// line is the same for each callback, so the output shows that something happened but not which
// callback it was.
void ColorSizeNameVoller::viewWillAppear() {
    NSViewController::viewWillAppear();
    report();
}
void ColorSizeNameVoller::viewDidAppear() {
    NSViewController::viewDidAppear();
    report();
}
void ColorSizeNameVoller::viewWillDisappear() {
    NSViewController::viewWillDisappear();
    report();
}
void ColorSizeNameVoller::viewDidDisappear() {
    NSViewController::viewDidDisappear();
    report();
}
void ColorSizeNameVoller::viewWillLayout() {
    NSViewController::viewWillLayout();
    report();
}
void ColorSizeNameVoller::viewDidLayout() {
    NSViewController::viewDidLayout();
    report();
}

// DummyWoller
// --------------------------------------------------------------------------------------

DummyWoller::DummyWoller()
    : okButton(std::make_shared<NSButton>()) {
    // Only the controls are prepared here. They belong to no window until make() adds them, so a
    // controller constructed directly has none.
    labelView = std::make_shared<NSTextField>();
    labelView->setTranslatesAutoresizingMaskIntoConstraints(false);
    labelView->setBezeled(false);
    labelView->setEditable(false);
    labelView->setDrawsBackground(false);
    labelView->setSelectable(true);
    labelView->setTextColor(NSColor::white());
    labelView->setStringValue("Dummy View");
    labelView->setAlignment(NSTextAlignment::center);
    okButton->setTranslatesAutoresizingMaskIntoConstraints(false);
    okButton->setTitle(tz::localize("Ok"));
    okButton->setBezelStyle(NSBezelStyle::rounded);
    okButton->setButtonType(NSButtonType::momentaryPushIn);
    // Return is the key equivalent, so pressing it in the window acts as a click on OK.
    okButton->setKeyEquivalent("\r");
}

// The window and its content view come first, then the controller, and the controls last, since
// they need the content view as their parent before they can be placed in it.
std::shared_ptr<DummyWoller> DummyWoller::make(const std::string& code,
                                               const NSColorRef& backgroundColor) {
    auto window = std::make_shared<NSWindow>(CGRect(0, 0, 600, 400),
                                             NSWindowStyle::titled | NSWindowStyle::closable |
                                                 NSWindowStyle::resizable,
                                             NSBackingStoreType::buffered, false);
    window->setBackgroundColor(NSColor::black());
    window->setTitle("Dummy Window (code=" + code + ")");
    window->setMovableByWindowBackground(true);
    // The new content view copies the frame of the default one it replaces, so it fills the same
    // area.
    auto content = std::make_shared<NSView>(window->contentView()->frame());
    colourLayer(*content, backgroundColor);
    window->setContentView(content);
    window->center();
    window->layoutIfNeeded();

    auto controller = std::make_shared<DummyWoller>();
    controller->setWindow(window);
    window->setDelegate(controller);
    // The name depends on the code, so code "a" saves its window frame under "a asn", apart from
    // windows with other codes.
    controller->setWindowFrameAutosaveName(code + " asn");

    content->addSubview(controller->labelView);
    content->addSubview(controller->okButton);
    tz::tzbPlaceInCenter(*content, controller->labelView, CGPoint{0, 0});
    // Only bottom and right are given, which puts the button 10 points in from the lower right
    // corner.
    tz::tzbPlace(
        *content, controller->okButton,
        tz::PlaceInsets{.top = std::nullopt, .left = std::nullopt, .bottom = 10, .right = 10});
    controller->okButton->setTarget(controller);
    controller->okButton->setAction(Selector("okAction:", &DummyWoller::okAction));
    // Fires every 5 seconds and repeats. The closure copies code, because the reference parameter
    // may be gone by the time it runs, and it does not capture the controller.
    controller->ti = Timer::make(5, true, [code](Timer&) {
        std::cout << "ola " << tz::tzNowStringTime() << " " << code << std::endl;
    });
    return controller;
}

bool DummyWoller::windowShouldClose(NSWindow&) {
    return true;
}

void DummyWoller::windowWillClose(const Notification&) {}

void DummyWoller::okAction(const std::shared_ptr<NSObject>&) {}

} // namespace tzmac
