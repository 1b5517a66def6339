/*
 * Builds a settings form from a list of SettingsLine descriptions and keeps the user's choices in
 * saverSettingsLinesData, a set of maps keyed by line key. The constructor fills that store, then
 * loadView makes one control per line, stacks them with their labels, wires their callbacks and
 * has uidate copy the stored values into them. When the user changes a control, its callback finds
 * the row by the sender's address and writes the new value back under the same key. lines_ and
 * lineViews run in parallel, so index i means the same row in both. For a given line type,
 * makeControl, wire, refresh and the change callback must agree on the control class and on the
 * map used.
 */
#include "saver/sheet/SettingsDataVoller.hpp"

#include <algorithm>

#include "platform/appkit/NSScrollView.hpp"
#include "platform/runtime/Fatal.hpp"
#include "tolvane/layout/TolvaneAutolayout.hpp"
#include "tolvane/layout/ViewTolvane.hpp"
#include "tolvane/system/TolvaneLocalization.hpp"

namespace floxwyn {

namespace {

using T = SettingsLineType;

// Gives a copy of the stored value, or nullopt when the key is absent. It uses find and not
// operator[], so asking for a missing key adds no entry and refresh can tell "not stored" from a
// stored 0, false or "".
template <class V>
std::optional<V> lookUp(const std::map<std::string, V>& values, const std::string& key) {
    const auto it = values.find(key);
    if (it == values.end())
        return std::nullopt;
    return it->second;
}

// A stored list counts only with exactly the expected number of elements.
template <class V>
std::optional<std::vector<V>> lookUpList(const std::map<std::string, std::vector<V>>& values,
                                         const std::string& key, std::size_t count) {
    // With count 2, a stored {3, 7} is returned as it is, while {3} or {3, 7, 9} gives nullopt and
    // the caller takes its fallback pair. Callers may therefore index the result up to count - 1
    // without a check of their own.
    auto found = lookUp(values, key);
    if (!found || found->size() != count)
        return std::nullopt;
    return found;
}

// Linear search that returns the first match when values repeat, and 0 when nothing matches or the
// list is empty. With entry values 10, 20, 30 a value of 20 gives 1, and 25 gives 0, so an unknown
// stored value shows as the first entry and not as an error.
template <class E, class V>
std::int64_t firstIndexOf(const std::vector<E>& entries, const V& value) {
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (entries[i].value == value)
            return static_cast<std::int64_t>(i);
    return 0;
}

// 1000 is the "required" priority of Auto Layout, so a control treated this way is not stretched
// above its natural height when the form is given more room. Check lists and text views do not go
// through here; constrainBox fixes their height.
void hug(plat::NSView& view) {
    view.setContentHuggingPriority(1000, plat::NSView::Orientation::vertical);
}

// Adds one item per entry in the order of the entries, so an item's index is also its entry's
// index. refresh selects by that index and popUpButtonLineChangedAction reads it back, so an extra
// item such as a separator would shift both.
template <class E>
plat::NSViewRef makePopUp(const std::vector<E>& entries) {
    auto popUp = tz::disableAutoresizingMasks(std::make_shared<plat::NSPopUpButton>());
    // With automatic enabling left on, AppKit decides by itself which menu items are enabled and
    // would override the setEnabled calls below.
    popUp->setAutoenablesItems(false);
    for (const auto& entry : entries)
        popUp->addItem(entry.title);
    hug(*popUp);
    for (std::size_t i = 0; i < entries.size(); ++i)
        popUp->item(static_cast<std::int64_t>(i))->setEnabled(!entries[i].disabled);
    return popUp;
}

// Each side falls back separately: a line with only a height of 120 gives 350 by 120.
plat::CGSize boxSize(const SettingsLine& line) {
    return plat::CGSize(line.width.value_or(350), line.height.value_or(200));
}

// A check list or text view keeps the line's height and, unless another row of the form needs
// a wider column (a checkbox pair, a long pop-up item), the line's width.
void constrainBox(plat::NSView& box, const SettingsLine& line) {
    const plat::CGSize size = boxSize(line);
    tz::tzbConstrainHeight(box, size.height);
    tz::tzbRequireMinWidth(box, size.width);
    // Priority 500 lies below the required minimum width above, so this equality yields when it
    // conflicts with a stronger constraint. A line without a width gets 350; if another row forces
    // the column to 420, the box widens to 420 and the minimum of 350 still holds.
    tz::tzActivate(tz::setPriority(tz::pccConstrainWidth(box, size.width), 500));
}

// Turns a row's view into the control class its line type calls for. A null view fails the cast
// just as a wrong class does, and both stop the program, so the returned reference is always
// valid. The reference does not keep the view alive; lineViews does that.
template <class V>
V& as(const plat::NSViewRef& view) {
    auto* typed = dynamic_cast<V*>(view.get());
    if (!typed)
        plat::fatalError("The settings page met a control of another kind than its line's");
    return *typed;
}

// Converts to the NSObject base before dropping the type. Pointers to different bases of one
// object may hold different addresses in C++, so both sides of a comparison have to go through the
// same base. The result is only for comparing and must not be cast back to a control.
const void* identity(const plat::NSView* view) {
    return static_cast<const void*>(static_cast<const plat::NSObject*>(view));
}

} // namespace

// Starts from the values of an earlier page when they are given, and otherwise from the saver's
// settings. value_or copies out of previousLinesData and leaves it engaged, which is why the body
// can still test it to tell the two cases apart.
SettingsDataVoller::SettingsDataVoller(emojis::EmojiManagers emojiManagers,
                                       const SaverSettings& saverSettings,
                                       std::vector<SettingsLine> lines,
                                       std::optional<SaverSettingsLinesData> previousLinesData)
    : saverSettingsLinesData(previousLinesData.value_or(SaverSettingsLinesData(std::nullopt)))
    , emojiManagers_(std::move(emojiManagers))
    , lines_(std::move(lines))
    , contentView_(tz::disableAutoresizingMasks(std::make_shared<plat::NSView>())) {
    // The three global values are seeded only without earlier data; otherwise they would overwrite
    // choices already made on the earlier page. The codes and the interval are stored only if set,
    // so a missing one stays absent from the map, while the display mode is always stored, as its
    // enum's integer.
    if (!previousLinesData) {
        if (saverSettings.selectedCodesForRandomSaver)
            saverSettingsLinesData.setStringArray("Global_randomSaverCodes",
                                                  saverSettings.selectedCodesForRandomSaver);
        if (saverSettings.effectChangeInterval)
            saverSettingsLinesData.int_values["Global_effectChangeInterval"] =
                *saverSettings.effectChangeInterval;
        saverSettingsLinesData.int_values["Global_multipleDisplayMode"] =
            static_cast<std::int64_t>(saverSettings.multipleDisplayMode);
    }
    // Runs in both cases and after the seeding, so enrich gets a store that already holds the
    // global values or the earlier ones. It has to be given the member lines_, because the
    // parameter lines has been moved from by now.
    saverSettings.enrich(saverSettingsLinesData, lines_);
}

// Decoding the page from an archive is not supported; any attempt stops the program.
SettingsDataVoller::SettingsDataVoller(plat::Decoder&)
    : saverSettingsLinesData(std::nullopt) {
    plat::fatalError("init(coder:) has not been implemented");
}

// Makes the control for one line with its fixed traits only: entries, titles, suffix, range and
// size. The value comes later from refresh and the callbacks from wire, so a control returned from
// here still shows its own initial state. A new line type needs a case here as well as in wire and
// refresh.
plat::NSViewRef SettingsDataVoller::makeControl(const SettingsLine& line) const {
    switch (line.type()) {
    case T::popUpButton_IntBacked:
        return makePopUp(line.popUpButton_IntBacked_values);
    case T::popUpButton_StringBacked:
        return makePopUp(line.popUpButton_StringBacked_values);
    case T::multiSelect: {
        auto list = tz::disableAutoresizingMasks(tzmac::MultiSelectView::make({}));
        list->setEntries(line.multiSelect_entries);
        constrainBox(*list, line);
        return list;
    }
    case T::checkboxBool: {
        auto box = tz::disableAutoresizingMasks(WombrelCheckbox::make());
        hug(*box);
        return box;
    }
    case T::checkboxBoolPair: {
        auto pair = tz::disableAutoresizingMasks(WombrelCheckboxPair::make());
        pair->setTitles(line.titles);
        hug(*pair);
        return pair;
    }
    case T::slider_ArrayIntBackedPair: {
        auto slider = tz::disableAutoresizingMasks(LabeledArraySliderPair<std::int64_t>::make());
        slider->setElements(line.intArrayBacked_values);
        hug(*slider);
        return slider;
    }
    case T::slider_ArrayIntBacked: {
        auto slider = tz::disableAutoresizingMasks(LabeledArraySlider<std::int64_t>::make());
        slider->setElements(line.intArrayBacked_values);
        hug(*slider);
        return slider;
    }
    case T::slider_ArrayFloatBacked: {
        auto slider = tz::disableAutoresizingMasks(LabeledArraySlider<float>::make());
        slider->setElements(line.floatArrayBacked_values);
        hug(*slider);
        return slider;
    }
    case T::slider_Int:
    case T::slider_IntPair:
    case T::slider_IntTriple: {
        // A missing bound is replaced on its own: a line with only a maximum of 10 gives 0 to 10,
        // and one with neither gives 0 to 100. The single, pair and triple sliders share this
        // range.
        const ClosedRange<std::int64_t> range(line.slider_Int_minValue.value_or(0),
                                              line.slider_Int_maxValue.value_or(100));
        // The three slider classes are configured through their own types and only then stored as
        // a plain view, because setSuffix and setValueRange are called on the concrete class.
        plat::NSViewRef view;
        if (line.type() == T::slider_Int) {
            auto slider = LabeledIntSlider::make();
            slider->setSuffix(line.suffix);
            slider->setValueRange(range);
            view = slider;
        } else if (line.type() == T::slider_IntPair) {
            auto slider = LabeledIntSliderPair::make();
            slider->setSuffix(line.suffix);
            slider->setValueRange(range);
            view = slider;
        } else {
            auto slider = LabeledIntSliderTriple::make();
            slider->setSuffix(line.suffix);
            slider->setValueRange(range);
            view = slider;
        }
        tz::disableAutoresizingMasks(*view);
        hug(*view);
        return view;
    }
    case T::slider_Double: {
        auto slider = tz::disableAutoresizingMasks(LabeledDoubleSlider::make());
        slider->setSuffix(line.suffix);
        slider->slider()->setMinValue(line.slider_Double_minValue.value_or(0));
        slider->slider()->setMaxValue(line.slider_Double_maxValue.value_or(100));
        hug(*slider);
        return slider;
    }
    case T::slider_DoublePair: {
        auto slider = tz::disableAutoresizingMasks(LabeledDoubleSliderPair::make());
        slider->setSuffix(line.suffix);
        slider->setValueRange(ClosedRange<double>(line.slider_Double_minValue.value_or(0),
                                                  line.slider_Double_maxValue.value_or(100)));
        hug(*slider);
        return slider;
    }
    case T::rangeSlider_Int:
    case T::rangeSlider_Double: {
        // Integer and floating-point range sliders share this setup through their common base.
        // Integer bounds are widened to double because both inner sliders take their limits as
        // double.
        const bool ints = line.type() == T::rangeSlider_Int;
        const double lower = ints ? static_cast<double>(line.slider_Int_minValue.value_or(0))
                                  : line.slider_Double_minValue.value_or(0);
        const double upper = ints ? static_cast<double>(line.slider_Int_maxValue.value_or(100))
                                  : line.slider_Double_maxValue.value_or(100);
        std::shared_ptr<RangeSliderControl> slider;
        if (ints)
            slider = RangeIntSlider::make();
        else
            slider = RangeDoubleSlider::make();
        tz::disableAutoresizingMasks(*slider);
        slider->setSuffix(line.suffix);
        slider->slider1()->setMinValue(lower);
        slider->slider1()->setMaxValue(upper);
        // Both knobs get the same full span. Nothing here keeps the first at or below the second.
        slider->slider2()->setMinValue(lower);
        slider->slider2()->setMaxValue(upper);
        hug(*slider);
        return slider;
    }
    case T::textView: {
        auto scroll = tz::disableAutoresizingMasks(std::make_shared<plat::NSScrollView>());
        scroll->setHasVerticalScroller(true);
        scroll->setBorderType(plat::NSBorderType::bezelBorder);
        // Our text views hold plain text only.
        auto text = std::make_shared<plat::NSTextView>(plat::CGRect(0, 0, 333, 10));
        scroll->setDocumentView(text);
        constrainBox(*scroll, line);
        return scroll;
    }
    case T::textField: {
        auto field = tz::disableAutoresizingMasks(std::make_shared<plat::NSTextField>());
        hug(*field);
        return field;
    }
    }
    // Reached only if type() yields a value that none of the cases above names.
    plat::fatalError("Unknown settings line type");
}

// Builds the whole page in a fixed order: controls first, then the stack that holds them, then the
// callbacks, then the values. wire calls shared_from_this, so the object must already be owned by
// a shared_ptr when this runs; it cannot be called from the constructor.
void SettingsDataVoller::loadView() {
    auto view = tz::disableAutoresizingMasks(std::make_shared<plat::NSView>());
    setView(view);
    // Without the clear, a second load would append new controls behind the old ones, and index i
    // of lineViews would no longer belong to line i.
    lineViews.clear();
    for (const auto& line : lines_)
        lineViews.push_back(makeControl(line));

    std::vector<LabeledStackViewElement> elements;
    for (std::size_t i = 0; i < lines_.size() && i < lineViews.size(); ++i) {
        const auto& line = lines_[i];
        std::string label;
        // A hidden title and an empty translation both leave the label empty, without a lone
        // colon. A translation "Speed" becomes "Speed:".
        if (!line.hiddenTitle) {
            label = tz::localize(line.lineKey(), std::string("SaverSettings"));
            if (!label.empty())
                label += ":";
        }
        elements.emplace_back(lineViews[i], std::move(label),
                              line.glueSide.value_or(GlueSide::both));
    }
    labeledStackView_ = LabeledStackView::make(std::move(elements), 5, 11);

    view->addSubview(contentView_);
    contentView_->addSubview(labeledStackView_);
    tz::tzbPlace(*contentView_, labeledStackView_, tz::PlaceInsets{0, 0, 0, 0});
    tz::tzbPlace(*view, contentView_, tz::PlaceInsets{0, 0, 0, 0});

    // Callbacks are attached to the finished controls before uidate puts the stored values into
    // them.
    for (std::size_t i = 0; i < lines_.size() && i < lineViews.size(); ++i)
        wire(lines_[i], lineViews[i]);
    uidate();
}

// Makes this object the target or delegate of the row's control, so that later changes reach the
// callbacks below. The cast through as checks that the view is of the class makeControl chose for
// this line type; a mismatch stops the program.
void SettingsDataVoller::wire(const SettingsLine& line, const plat::NSViewRef& view) {
    auto self = std::static_pointer_cast<SettingsDataVoller>(shared_from_this());
    switch (line.type()) {
    case T::popUpButton_IntBacked:
    case T::popUpButton_StringBacked: {
        auto& popUp = as<plat::NSPopUpButton>(view);
        popUp.setTarget(self);
        popUp.setAction(plat::Selector("popUpButtonLineChangedAction:",
                                       &SettingsDataVoller::popUpButtonLineChangedAction));
        break;
    }
    case T::multiSelect:
        as<tzmac::MultiSelectView>(view).setDelegate(self);
        break;
    case T::checkboxBool:
        as<WombrelCheckbox>(view).setDelegate(self);
        break;
    case T::checkboxBoolPair:
        as<WombrelCheckboxPair>(view).setDelegate(self);
        break;
    case T::slider_ArrayIntBackedPair:
        as<LabeledArraySliderPair<std::int64_t>>(view).setDelegate(self);
        break;
    case T::slider_ArrayIntBacked:
        as<LabeledArraySlider<std::int64_t>>(view).setDelegate(self);
        break;
    case T::slider_ArrayFloatBacked:
        as<LabeledArraySlider<float>>(view).setDelegate(self);
        break;
    case T::slider_Int:
        as<LabeledIntSlider>(view).setDelegate(self);
        break;
    case T::slider_IntPair:
        as<LabeledIntSliderPair>(view).setDelegate(self);
        break;
    case T::slider_IntTriple:
        as<LabeledIntSliderTriple>(view).setDelegate(self);
        break;
    case T::slider_Double:
        as<LabeledDoubleSlider>(view).setDelegate(self);
        break;
    case T::slider_DoublePair:
        as<LabeledDoubleSliderPair>(view).setDelegate(self);
        break;
    case T::rangeSlider_Int:
        as<RangeIntSlider>(view).setDelegate(self);
        break;
    case T::rangeSlider_Double:
        as<RangeDoubleSlider>(view).setDelegate(self);
        break;
    case T::textView: {
        // The row's view is the scroll view, but edits are reported by the text view inside it, so
        // the delegate goes on the document view. textDidChange has to take the same step to find
        // its row again.
        auto text = std::dynamic_pointer_cast<plat::NSTextView>(
            as<plat::NSScrollView>(view).documentView());
        if (!text)
            plat::fatalError("A text row's scroll view has no text view");
        text->setDelegate(self);
        break;
    }
    case T::textField:
        as<plat::NSTextField>(view).setDelegate(self);
        break;
    }
}

// Shows the store's current contents in every row. Call it after changing saverSettingsLinesData
// from code, since the controls do not watch the maps. Before loadView has run there are no line
// views and it does nothing.
void SettingsDataVoller::uidate() {
    for (std::size_t i = 0; i < lines_.size() && i < lineViews.size(); ++i)
        refresh(lines_[i], lineViews[i]);
}

// Picks what a row shows in steps: the stored value, then the line's default where its type has
// one, then a fixed fallback. It reads the store and writes nothing to it, so a default shown here
// is not thereby stored. The map read for a type must be the one its change callback writes, or a
// choice would not come back on the next refresh.
void SettingsDataVoller::refresh(const SettingsLine& line, const plat::NSViewRef& view) {
    const std::string key = line.lineKey();
    const auto& d = saverSettingsLinesData;
    switch (line.type()) {
    case T::popUpButton_IntBacked: {
        const auto value = lookUp(d.int_values, key);
        // With a stored value the line's default is not consulted, even if that value matches no
        // entry; firstIndexOf then gives 0. Having neither a stored value nor a default also
        // selects the first item.
        const auto shown = value ? value : line.popUpButton_IntBacked_defaultValue;
        as<plat::NSPopUpButton>(view).selectItem(
            shown ? firstIndexOf(line.popUpButton_IntBacked_values, *shown) : 0);
        break;
    }
    case T::popUpButton_StringBacked: {
        const auto value = lookUp(d.string_values, key);
        const auto shown = value ? value : line.popUpButton_StringBacked_defaultValue;
        as<plat::NSPopUpButton>(view).selectItem(
            shown ? firstIndexOf(line.popUpButton_StringBacked_values, *shown) : 0);
        break;
    }
    case T::multiSelect: {
        auto& list = as<tzmac::MultiSelectView>(view);
        // A key that is not stored counts as an empty selection, so every entry gets deselected.
        const auto codes = lookUp(d.stringArray_values, key).value_or(std::vector<std::string>{});
        // A copy, so the loop keeps reading the same codes and length while selectEntry and
        // deselectEntry change the list.
        const auto entries = list.entries();
        for (std::size_t i = 0; i < entries.size(); ++i) {
            // Stored codes that match no entry are passed over here and stay in the store until
            // the user next changes the list; the callback then replaces the whole value with the
            // codes of the selected entries.
            if (std::find(codes.begin(), codes.end(), entries[i].code) != codes.end())
                list.selectEntry(static_cast<std::int64_t>(i));
            else
                list.deselectEntry(static_cast<std::int64_t>(i));
        }
        break;
    }
    case T::checkboxBool:
        // Checkbox rows take no default from the line: what is not stored shows as off.
        as<WombrelCheckbox>(view).setValue(lookUp(d.bool_values, key).value_or(false));
        break;
    case T::checkboxBoolPair:
        as<WombrelCheckboxPair>(view).setValueArray(
            lookUpList(d.boolArray_values, key, 2).value_or(std::vector<bool>{false, false}));
        break;
    case T::slider_ArrayIntBackedPair: {
        auto& slider = as<LabeledArraySliderPair<std::int64_t>>(view);
        const std::int64_t fallback = line.intArrayBacked_defaultValue.value_or(0);
        // The fallback replaces both values together. A stored list of one or three elements is
        // ignored as a whole, not filled up or cut. The values are then turned into positions,
        // since this slider works with indexes into its elements.
        const auto values = lookUpList(d.intArray_values, key, 2)
                                .value_or(std::vector<std::int64_t>{fallback, fallback});
        slider.setSelectedElementIndexes({firstIndexOf(slider.elements(), values[0]),
                                          firstIndexOf(slider.elements(), values[1])});
        break;
    }
    case T::slider_ArrayIntBacked: {
        auto& slider = as<LabeledArraySlider<std::int64_t>>(view);
        const std::int64_t value =
            lookUp(d.int_values, key).value_or(line.intArrayBacked_defaultValue.value_or(0));
        slider.setSelectedElementIndex(firstIndexOf(slider.elements(), value));
        break;
    }
    case T::slider_ArrayFloatBacked: {
        auto& slider = as<LabeledArraySlider<float>>(view);
        // Float choices live in the map of doubles. Narrowing back to float before the search
        // matters because firstIndexOf compares with ==: a stored double 0.1 differs from the
        // element 0.1f until it is cast to float, and then they match.
        const auto stored = lookUp(d.double_values, key);
        const float value = stored ? static_cast<float>(*stored)
                                   : line.floatArrayBacked_defaultValue.value_or(0.0f);
        slider.setSelectedElementIndex(firstIndexOf(slider.elements(), value));
        break;
    }
    case T::slider_Int:
        as<LabeledIntSlider>(view).setValue(
            lookUp(d.int_values, key).value_or(line.slider_Int_defaultValue.value_or(1)));
        break;
    case T::slider_IntPair: {
        // The plain integer sliders fall back to 1 when the line has no default, unlike the array
        // sliders above, which fall back to 0.
        const std::int64_t fallback = line.slider_Int_defaultValue.value_or(1);
        const auto values = lookUpList(d.intArray_values, key, 2)
                                .value_or(std::vector<std::int64_t>{fallback, fallback});
        as<LabeledIntSliderPair>(view).setValue({values[0], values[1]});
        break;
    }
    case T::slider_IntTriple: {
        const std::int64_t fallback = line.slider_Int_defaultValue.value_or(1);
        as<LabeledIntSliderTriple>(view).setValue(
            lookUpList(d.intArray_values, key, 3)
                .value_or(std::vector<std::int64_t>{fallback, fallback, fallback}));
        break;
    }
    case T::slider_Double: {
        auto& slider = as<LabeledDoubleSlider>(view);
        // The value goes straight to the inner slider and not through the labeled control, so the
        // label has to be brought up to date separately. The range rows below need the same call.
        slider.slider()->setDoubleValue(
            lookUp(d.double_values, key).value_or(line.slider_Double_defaultValue.value_or(1.0)));
        slider.uidateLabel();
        break;
    }
    case T::slider_DoublePair: {
        const double fallback = line.slider_Double_defaultValue.value_or(1.0);
        const auto values = lookUpList(d.doubleArray_values, key, 2)
                                .value_or(std::vector<double>{fallback, fallback});
        as<LabeledDoubleSliderPair>(view).setValue({values[0], values[1]});
        break;
    }
    case T::rangeSlider_Int: {
        auto& slider = as<RangeIntSlider>(view);
        // A range row owns two entries in the map and not one list: the line key "speed" is stored
        // as "speed1" and "speed2". Each half falls back on its own, the second to its separate
        // default.
        slider.slider1()->setIntegerValue(
            lookUp(d.int_values, key + "1").value_or(line.slider_Int_defaultValue.value_or(1)));
        slider.slider2()->setIntegerValue(
            lookUp(d.int_values, key + "2").value_or(line.slider_Int_defaultValue2.value_or(1)));
        slider.uidateLabel();
        break;
    }
    case T::rangeSlider_Double: {
        auto& slider = as<RangeDoubleSlider>(view);
        slider.slider1()->setDoubleValue(
            lookUp(d.double_values, key + "1")
                .value_or(line.slider_Double_defaultValue.value_or(1.0)));
        slider.slider2()->setDoubleValue(
            lookUp(d.double_values, key + "2")
                .value_or(line.slider_Double_defaultValue2.value_or(1.0)));
        slider.uidateLabel();
        break;
    }
    case T::textView: {
        auto text = std::dynamic_pointer_cast<plat::NSTextView>(
            as<plat::NSScrollView>(view).documentView());
        // A scroll view without a text view is skipped here, whereas wire stops the program on it.
        if (text)
            text->setString(lookUp(d.string_values, key)
                                .value_or(line.textView_DefaultValue.value_or(std::string())));
        break;
    }
    case T::textField:
        as<plat::NSTextField>(view).setStringValue(
            lookUp(d.string_values, key)
                .value_or(line.textField_DefaultValue.value_or(std::string())));
        break;
    }
}

// Calls block for each row whose view is the sender and does nothing if no row matches. The sender
// is compared as an address and not dereferenced, so it must come from identity or be a
// notification's object. It matches row views only, so a control nested inside a row's view is not
// found.
template <class F>
void SettingsDataVoller::forRowsOf(const void* sender, F&& block) {
    for (std::size_t i = 0; i < lines_.size() && i < lineViews.size(); ++i)
        if (identity(lineViews[i].get()) == sender)
            block(lines_[i], lineViews[i]);
}

namespace {

// Collects the codes in the order of the list, not in the order of clicking: with entries A, B, C,
// choosing C and then A gives {A, C}.
std::vector<std::string> selectedCodes(const tzmac::MultiSelectView& list) {
    std::vector<std::string> codes;
    for (const auto& entry : list.entries())
        if (entry.selected)
            codes.push_back(entry.code);
    return codes;
}

} // namespace

// The index is ignored and the stored list rebuilt from what the view now shows, as in the three
// callbacks after this one. The store thus cannot drift from the list through a missed or repeated
// single change.
void SettingsDataVoller::multiSelectViewDidSelectIndex(tzmac::MultiSelectView& msv, std::int64_t) {
    forRowsOf(identity(&msv), [&](const SettingsLine& line, const plat::NSViewRef&) {
        saverSettingsLinesData.stringArray_values[line.lineKey()] = selectedCodes(msv);
    });
}

void SettingsDataVoller::multiSelectViewDidDeselectIndex(tzmac::MultiSelectView& msv,
                                                         std::int64_t) {
    forRowsOf(identity(&msv), [&](const SettingsLine& line, const plat::NSViewRef&) {
        saverSettingsLinesData.stringArray_values[line.lineKey()] = selectedCodes(msv);
    });
}

void SettingsDataVoller::multiSelectViewDidSelectAll(tzmac::MultiSelectView& msv) {
    // What the list shows: disabled entries keep their state there, so they keep it here too.
    forRowsOf(identity(&msv), [&](const SettingsLine& line, const plat::NSViewRef&) {
        saverSettingsLinesData.stringArray_values[line.lineKey()] = selectedCodes(msv);
    });
}

// Goes through selectedCodes and does not simply store an empty list, so an entry that is still
// selected in the view stays in the store.
void SettingsDataVoller::multiSelectViewDidSelectNone(tzmac::MultiSelectView& msv) {
    forRowsOf(identity(&msv), [&](const SettingsLine& line, const plat::NSViewRef&) {
        saverSettingsLinesData.stringArray_values[line.lineKey()] = selectedCodes(msv);
    });
}

// The sender comes as a plain view because the array slider is a template; the row's view is tried
// as the integer and then as the float version, which also decides between int_values and
// double_values. What gets stored is the element's value, not its index.
void SettingsDataVoller::labeledArraySlider(plat::NSView& sender, std::int64_t index) {
    forRowsOf(identity(&sender), [&](const SettingsLine& line, const plat::NSViewRef& view) {
        // A negative index turns into a very large unsigned number, so the single comparison with
        // the size below rejects it as well; the store then keeps its old value.
        const auto i = static_cast<std::size_t>(index);
        if (auto* ints = dynamic_cast<LabeledArraySlider<std::int64_t>*>(view.get())) {
            if (i < ints->elements().size())
                saverSettingsLinesData.int_values[line.lineKey()] = ints->elements()[i].value;
        } else if (auto* floats = dynamic_cast<LabeledArraySlider<float>*>(view.get())) {
            if (i < floats->elements().size())
                saverSettingsLinesData.double_values[line.lineKey()] =
                    static_cast<double>(floats->elements()[i].value);
        } else {
            plat::fatalError("An array slider of neither integers nor floats");
        }
    });
}

// Ignores the indexes passed in and reads both positions from the two inner sliders. The pair is
// written only if both lie within the elements, so the stored list has two values or stays as it
// was. With elements 5, 10, 20 and positions 0 and 2, {5, 20} is stored.
void SettingsDataVoller::labeledArraySliderPair(plat::NSView& sender,
                                                std::pair<std::int64_t, std::int64_t>) {
    forRowsOf(identity(&sender), [&](const SettingsLine& line, const plat::NSViewRef& view) {
        auto* pair = dynamic_cast<LabeledArraySliderPair<std::int64_t>*>(view.get());
        if (!pair)
            return;
        const auto& elements = pair->elements();
        const auto a = static_cast<std::size_t>(pair->slider0()->integerValue());
        const auto b = static_cast<std::size_t>(pair->slider1()->integerValue());
        if (a < elements.size() && b < elements.size())
            saverSettingsLinesData.intArray_values[line.lineKey()] = {elements[a].value,
                                                                      elements[b].value};
    });
}

// Stores the value handed over by the callback, while the pair and triple versions below ask the
// sender for its current values.
void SettingsDataVoller::labeledIntSlider(LabeledIntSlider& sender, std::int64_t value) {
    forRowsOf(identity(&sender), [&](const SettingsLine& line, const plat::NSViewRef&) {
        saverSettingsLinesData.int_values[line.lineKey()] = value;
    });
}

void SettingsDataVoller::labeledIntSliderPair(LabeledIntSliderPair& sender) {
    forRowsOf(identity(&sender), [&](const SettingsLine& line, const plat::NSViewRef&) {
        const auto [a, b] = sender.value();
        saverSettingsLinesData.intArray_values[line.lineKey()] = {a, b};
    });
}

// The sender's list is stored as it is; refresh accepts it again only if it has exactly three
// elements.
void SettingsDataVoller::labeledIntSliderTriple(LabeledIntSliderTriple& sender) {
    forRowsOf(identity(&sender), [&](const SettingsLine& line, const plat::NSViewRef&) {
        saverSettingsLinesData.intArray_values[line.lineKey()] = sender.value();
    });
}

void SettingsDataVoller::labeledDoubleSlider(LabeledDoubleSlider& sender, double value) {
    forRowsOf(identity(&sender), [&](const SettingsLine& line, const plat::NSViewRef&) {
        saverSettingsLinesData.double_values[line.lineKey()] = value;
    });
}

void SettingsDataVoller::labeledDoubleSliderPair(LabeledDoubleSliderPair& sender) {
    forRowsOf(identity(&sender), [&](const SettingsLine& line, const plat::NSViewRef&) {
        const auto [a, b] = sender.value();
        saverSettingsLinesData.doubleArray_values[line.lineKey()] = {a, b};
    });
}

// Writes the lower end under the key with "1" and the upper end under the key with "2", the same
// suffixes refresh reads. A range of 3 to 8 on the line key "speed" becomes speed1 = 3 and speed2
// = 8.
void SettingsDataVoller::rangeIntSlider(RangeIntSlider& sender, RangeValue<std::int64_t> value) {
    forRowsOf(identity(&sender), [&](const SettingsLine& line, const plat::NSViewRef&) {
        saverSettingsLinesData.int_values[line.lineKey() + "1"] = value.min;
        saverSettingsLinesData.int_values[line.lineKey() + "2"] = value.max;
    });
}

void SettingsDataVoller::rangeDoubleSlider(RangeDoubleSlider& sender, RangeValue<double> value) {
    forRowsOf(identity(&sender), [&](const SettingsLine& line, const plat::NSViewRef&) {
        saverSettingsLinesData.double_values[line.lineKey() + "1"] = value.min;
        saverSettingsLinesData.double_values[line.lineKey() + "2"] = value.max;
    });
}

// Cannot use forRowsOf, because the notification names the text view while lineViews holds the
// scroll view around it. Each row is therefore opened up and its document view compared with the
// sender; rows that are no scroll view are skipped. The whole text is stored again on each change.
void SettingsDataVoller::textDidChange(const plat::Notification& notification) {
    for (std::size_t i = 0; i < lines_.size() && i < lineViews.size(); ++i) {
        auto* scroll = dynamic_cast<plat::NSScrollView*>(lineViews[i].get());
        if (!scroll)
            continue;
        auto text = std::dynamic_pointer_cast<plat::NSTextView>(scroll->documentView());
        if (text && identity(text.get()) == notification.object.get())
            saverSettingsLinesData.string_values[lines_[i].lineKey()] = text->string();
    }
}

// A text field is itself the row's view, so the notification's object can be matched directly.
void SettingsDataVoller::controlTextDidChange(const plat::Notification& notification) {
    forRowsOf(notification.object.get(),
              [&](const SettingsLine& line, const plat::NSViewRef& view) {
                  if (auto* field = dynamic_cast<plat::NSTextField*>(view.get()))
                      saverSettingsLinesData.string_values[line.lineKey()] = field->stringValue();
              });
}

void SettingsDataVoller::wombrelCheckbox(WombrelCheckbox& sender, bool on) {
    forRowsOf(identity(&sender), [&](const SettingsLine& line, const plat::NSViewRef&) {
        saverSettingsLinesData.bool_values[line.lineKey()] = on;
    });
}

// Takes both states from the sender and not from the argument, and always stores two elements, the
// length refresh asks for.
void SettingsDataVoller::wombrelCheckboxPair(WombrelCheckboxPair& sender, std::pair<bool, bool>) {
    forRowsOf(identity(&sender), [&](const SettingsLine& line, const plat::NSViewRef&) {
        const auto [a, b] = sender.value();
        saverSettingsLinesData.boolArray_values[line.lineKey()] = {a, b};
    });
}

// Stores the value of the chosen entry, not its index, so a stored choice still finds its entry if
// the entries are later reordered. A null sender is ignored.
void SettingsDataVoller::popUpButtonLineChangedAction(
    const std::shared_ptr<plat::NSPopUpButton>& sender) {
    if (!sender)
        return;
    forRowsOf(identity(sender.get()), [&](const SettingsLine& line, const plat::NSViewRef&) {
        const std::int64_t index = sender->indexOfSelectedItem();
        // A generic lambda because integer and string entries are different types; it returns a
        // reference into the line's own list. AppKit reports -1 when no item is selected, so the
        // sign is tested before the cast to unsigned. An index outside the entries stops the
        // program, since makePopUp adds exactly one item per entry.
        auto entryAt = [&](const auto& entries) -> const auto& {
            if (index < 0 || static_cast<std::size_t>(index) >= entries.size())
                plat::fatalError("The pop-up's chosen item is none of its line's entries");
            return entries[static_cast<std::size_t>(index)];
        };
        if (line.type() == T::popUpButton_IntBacked)
            saverSettingsLinesData.int_values[line.lineKey()] =
                entryAt(line.popUpButton_IntBacked_values).value;
        else if (line.type() == T::popUpButton_StringBacked)
            saverSettingsLinesData.string_values[line.lineKey()] =
                entryAt(line.popUpButton_StringBacked_values).value;
        else
            plat::fatalError("A pop-up action for a line that is no pop-up");
    });
}

} // namespace floxwyn
