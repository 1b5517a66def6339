/*
 * Wraps AppKit switch buttons as one-box and two-box views whose values live in the button states,
 * with no copy kept beside them. The constructors only create the buttons; make then adds them to
 * the view, lays them out and connects their clicks. A click runs valueChangedAction, which passes
 * the new value to the delegate, while setValue writes the button state directly and does not go
 * through there. The delegate is held weakly, so a click after its end is dropped.
 */
#include "saver/sheet/WombrelCheckbox.hpp"

#include "platform/runtime/Fatal.hpp"
#include "tolvane/layout/TolvaneAutolayout.hpp"
#include "tolvane/layout/ViewTolvane.hpp"

namespace floxwyn {

namespace {

constexpr const char* noCoder = "init(coder:) has not been implemented";

plat::NSButtonRef makeSwitch(const std::string& title) {
    auto button = tz::disableAutoresizingMasks(std::make_shared<plat::NSButton>());
    // At priority 1000 the button's own height is a required limit, so the row does not stretch it
    // vertically.
    button->setContentHuggingPriority(1000, plat::NSView::Orientation::vertical);
    button->setButtonType(plat::NSButtonType::switch_);
    button->setTitle(title);
    return button;
}

plat::NSViewRef makeFiller() {
    return tz::disableAutoresizingMasks(std::make_shared<plat::NSView>());
}

plat::Selector clicked(void (WombrelCheckbox::*method)(const std::shared_ptr<plat::NSButton>&)) {
    return plat::Selector("valueChangedActionWithSender:", method);
}

} // namespace

WombrelCheckbox::WombrelCheckbox(const plat::CGRect& frame)
    : plat::NSView(frame)
    , button_(makeSwitch("")) {}

WombrelCheckbox::WombrelCheckbox(plat::Decoder&)
    : plat::NSView(plat::CGRect::zero) {
    plat::fatalError(noCoder);
}

std::shared_ptr<WombrelCheckbox> WombrelCheckbox::make(const plat::CGRect& frame) {
    auto control = std::make_shared<WombrelCheckbox>(frame);
    // The tree needs the control owned.
    auto& c = *control;
    auto filler = makeFiller();
    c.addSubview(c.button_);
    c.addSubview(filler);
    tz::tzbPlace(c, c.button_, tz::PlaceInsets{1, 17, 1, std::nullopt});
    tz::tzbPlace(c, filler, tz::PlaceInsets{1, std::nullopt, 1, 0});
    // The sides left open above are where the button and the filler meet; this gap of 5 points
    // closes them, and the filler takes up the width to the right of the button.
    tz::tzbAdjacentHorizontally(c, {c.button_, filler}, 5);
    control->button_->setTarget(control);
    control->button_->setAction(clicked(&WombrelCheckbox::valueChangedAction));
    return control;
}

bool WombrelCheckbox::value() const {
    return button_->state() == plat::NSControlStateValueOn;
}

void WombrelCheckbox::setValue(bool on) {
    button_->setState(on ? plat::NSControlStateValueOn : plat::NSControlStateValueOff);
}

void WombrelCheckbox::valueChangedAction(const std::shared_ptr<plat::NSButton>& sender) {
    // The state comes from the sender, and a null sender is reported as off.
    if (auto d = delegate())
        d->wombrelCheckbox(*this, sender && sender->state() == plat::NSControlStateValueOn);
}

// The titles are kept without the colon that the buttons show, so titles() returns them in the
// form setTitles takes.
WombrelCheckboxPair::WombrelCheckboxPair(const plat::CGRect& frame)
    : plat::NSView(frame)
    , button0_(makeSwitch("Colored Sides:"))
    , button1_(makeSwitch("Orthogonal:"))
    , titles_{"Colored Sides", "Orthogonal"} {
    // The box goes to the right of its title, so the title's colon leads to it.
    for (const auto& button : {button0_, button1_})
        button->setImagePosition(plat::NSCellImagePosition::imageRight);
}

WombrelCheckboxPair::WombrelCheckboxPair(plat::Decoder&)
    : plat::NSView(plat::CGRect::zero) {
    plat::fatalError(noCoder);
}

std::shared_ptr<WombrelCheckboxPair> WombrelCheckboxPair::make(const plat::CGRect& frame) {
    auto control = std::make_shared<WombrelCheckboxPair>(frame);
    // The tree needs the control owned.
    auto& c = *control;
    auto left = makeFiller();
    auto right = makeFiller();
    c.addSubview(left);
    c.addSubview(c.button0_);
    c.addSubview(c.button1_);
    c.addSubview(right);
    const tz::Views row{left, c.button0_, c.button1_, right};
    for (const auto& view : row)
        tz::tzbPlaceVertical(c, view, {1, 1});
    tz::tzbPlaceLeft(c, left, 0);
    tz::tzbPlaceRight(c, right, 0);
    tz::tzbAdjacentHorizontally(c, row, 5);
    // Equal fillers centre the buttons: in a row 300 wide, with buttons of 100 and 80 and three
    // gaps of 5, each filler gets (300 - 195) / 2 = 52.5.
    tz::tzbSame(c, tz::LayoutAttribute::width, tz::Views{left, right});
    // A row narrower than the two buttons widens the form instead of pushing them out of it.
    for (const auto& filler : {left, right})
        tz::tzbRequireMinWidth(*filler, 0);
    for (const auto& button : {control->button0_, control->button1_}) {
        button->setTarget(control);
        button->setAction(plat::Selector("valueChangedActionWithSender:",
                                         &WombrelCheckboxPair::valueChangedAction));
    }
    return control;
}

std::vector<std::string> WombrelCheckboxPair::titles() const {
    return titles_;
}

void WombrelCheckboxPair::setTitles(const std::vector<std::string>& titles) {
    if (titles.size() < 2)
        plat::fatalError("WombrelCheckboxPair needs two titles");
    // Further entries are kept and returned by titles(), though only the first two reach the
    // buttons.
    titles_ = titles;
    button0_->setTitle(titles[0] + ":");
    button1_->setTitle(titles[1] + ":");
}

std::vector<bool> WombrelCheckboxPair::valueArray() const {
    const auto [a, b] = value();
    return {a, b};
}

void WombrelCheckboxPair::setValueArray(const std::vector<bool>& values) {
    if (values.size() < 2)
        plat::fatalError("WombrelCheckboxPair needs two values");
    // Entries after the second are ignored.
    setValue({values[0], values[1]});
}

std::pair<bool, bool> WombrelCheckboxPair::value() const {
    return {button0_->state() == plat::NSControlStateValueOn,
            button1_->state() == plat::NSControlStateValueOn};
}

void WombrelCheckboxPair::setValue(std::pair<bool, bool> value) {
    button0_->setState(value.first ? plat::NSControlStateValueOn : plat::NSControlStateValueOff);
    button1_->setState(value.second ? plat::NSControlStateValueOn : plat::NSControlStateValueOff);
}

// Both buttons share this action, so the sender is not looked at and the delegate gets both
// values, whichever box was clicked.
void WombrelCheckboxPair::valueChangedAction(const std::shared_ptr<plat::NSButton>&) {
    if (auto d = delegate())
        d->wombrelCheckboxPair(*this, value());
}

} // namespace floxwyn
