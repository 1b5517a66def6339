#pragma once
// The generic settings page: one row per settings line, a localized title and the line's
// control, in a labeled stack. The page keeps what its rows show in its own values, starting
// from the previous page's values (else the three global choices of the stored settings) and
// completed from the stored settings and the lines' defaults. Controls are set from the values
// once, when the page loads; from then on every user change writes its row's value. The page
// never writes the stored settings: the sheet does, at OK.

#include <memory>
#include <optional>
#include <vector>

#include "emojis/sources/EmojiManagers.hpp"
#include "platform/appkit/NSPopUpButton.hpp"
#include "platform/appkit/NSTextField.hpp"
#include "platform/appkit/NSTextView.hpp"
#include "platform/appkit/NSViewController.hpp"
#include "platform/runtime/Coding.hpp"
#include "saver/settings/SaverSettings.hpp"
#include "saver/settings/SaverSettingsLinesData.hpp"
#include "saver/settings/SettingsLine.hpp"
#include "saver/sheet/LabeledArraySliders.hpp"
#include "saver/sheet/LabeledSliders.hpp"
#include "saver/sheet/LabeledStackView.hpp"
#include "saver/sheet/RangeSliders.hpp"
#include "saver/sheet/WombrelCheckbox.hpp"
#include "tolvane_macos/views/MultiSelectView.hpp"

namespace floxwyn {

class SettingsDataVoller final : public plat::NSViewController,
                                 public plat::NSTextViewDelegate,
                                 public plat::NSTextFieldDelegate,
                                 public LabeledIntSliderDelegate,
                                 public LabeledDoubleSliderDelegate,
                                 public LabeledIntSliderPairDelegate,
                                 public LabeledDoubleSliderPairDelegate,
                                 public LabeledIntSliderTripleDelegate,
                                 public RangeIntSliderDelegate,
                                 public RangeDoubleSliderDelegate,
                                 public LabeledArraySliderDelegate,
                                 public LabeledArraySliderPairDelegate,
                                 public WombrelCheckboxDelegate,
                                 public WombrelCheckboxPairDelegate,
                                 public tzmac::MultiSelectViewDelegate {
public:
    // The stored settings are read here only.
    SettingsDataVoller(emojis::EmojiManagers emojiManagers, const SaverSettings& saverSettings,
                       std::vector<SettingsLine> lines,
                       std::optional<SaverSettingsLinesData> previousLinesData);
    explicit SettingsDataVoller(plat::Decoder& coder);

    SaverSettingsLinesData saverSettingsLinesData;
    const std::vector<SettingsLine>& lines() const { return lines_; }
    std::vector<plat::NSViewRef> lineViews;
    const std::shared_ptr<LabeledStackView>& labeledStackView() const { return labeledStackView_; }

    void loadView() override;

    void multiSelectViewDidSelectIndex(tzmac::MultiSelectView& msv, std::int64_t index) override;
    void multiSelectViewDidDeselectIndex(tzmac::MultiSelectView& msv, std::int64_t index) override;
    void multiSelectViewDidSelectAll(tzmac::MultiSelectView& msv) override;
    void multiSelectViewDidSelectNone(tzmac::MultiSelectView& msv) override;
    void labeledArraySlider(plat::NSView& sender, std::int64_t didChangeIndexTo) override;
    void labeledArraySliderPair(plat::NSView& sender,
                                std::pair<std::int64_t, std::int64_t> didChangeIndexesTo) override;
    void labeledIntSlider(LabeledIntSlider& sender, std::int64_t didChangeValueTo) override;
    void labeledIntSliderPair(LabeledIntSliderPair& sender) override;
    void labeledIntSliderTriple(LabeledIntSliderTriple& sender) override;
    void labeledDoubleSlider(LabeledDoubleSlider& sender, double didChangeValueTo) override;
    void labeledDoubleSliderPair(LabeledDoubleSliderPair& sender) override;
    void rangeIntSlider(RangeIntSlider& sender, RangeValue<std::int64_t> didChangeValueTo) override;
    void rangeDoubleSlider(RangeDoubleSlider& sender, RangeValue<double> didChangeValueTo) override;
    void textDidChange(const plat::Notification& notification) override;
    void controlTextDidChange(const plat::Notification& notification) override;
    void wombrelCheckbox(WombrelCheckbox& sender, bool didChangeValueTo) override;
    void wombrelCheckboxPair(WombrelCheckboxPair& sender,
                             std::pair<bool, bool> didChangeValueTo) override;
    void popUpButtonLineChangedAction(const std::shared_ptr<plat::NSPopUpButton>& sender);

private:
    plat::NSViewRef makeControl(const SettingsLine& line) const;
    void wire(const SettingsLine& line, const plat::NSViewRef& view);
    void uidate();
    void refresh(const SettingsLine& line, const plat::NSViewRef& view);
    // Calls the block with the line of every row whose control is the sender.
    template <class F>
    void forRowsOf(const void* sender, F&& block);

    emojis::EmojiManagers emojiManagers_;
    std::vector<SettingsLine> lines_;
    plat::NSViewRef contentView_;
    std::shared_ptr<LabeledStackView> labeledStackView_;
};

} // namespace floxwyn
