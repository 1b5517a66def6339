#pragma once
// Checkboxes of the settings page: one without a title of its own (the row's label names it),
// and a pair of titled checkboxes centred in their row. Every click tells the delegate;
// setting values from code tells nobody. Made with make(frame).

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/appkit/NSButton.hpp"
#include "platform/appkit/NSView.hpp"
#include "platform/runtime/Coding.hpp"

namespace floxwyn {

class WombrelCheckbox;
class WombrelCheckboxPair;

class WombrelCheckboxDelegate {
public:
    virtual ~WombrelCheckboxDelegate() = default;
    virtual void wombrelCheckbox(WombrelCheckbox& sender, bool didChangeValueTo) = 0;
};
class WombrelCheckboxPairDelegate {
public:
    virtual ~WombrelCheckboxPairDelegate() = default;
    virtual void wombrelCheckboxPair(WombrelCheckboxPair& sender,
                                     std::pair<bool, bool> didChangeValueTo) = 0;
};

class WombrelCheckbox final : public plat::NSView {
public:
    explicit WombrelCheckbox(const plat::CGRect& frame);
    explicit WombrelCheckbox(plat::Decoder& coder);
    static std::shared_ptr<WombrelCheckbox> make(const plat::CGRect& frame = plat::CGRect::zero);

    std::shared_ptr<WombrelCheckboxDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<WombrelCheckboxDelegate>& d) { delegate_ = d; }
    // Kept, never shown.
    std::optional<std::string> suffix;
    bool value() const;
    void setValue(bool on);
    plat::CGFloat firstBaselineOffsetFromTop() const override { return 12; }

    void valueChangedAction(const std::shared_ptr<plat::NSButton>& sender);
    // For tests.
    const plat::NSButtonRef& button() const { return button_; }

private:
    std::weak_ptr<WombrelCheckboxDelegate> delegate_;
    plat::NSButtonRef button_;
};

class WombrelCheckboxPair final : public plat::NSView {
public:
    explicit WombrelCheckboxPair(const plat::CGRect& frame);
    explicit WombrelCheckboxPair(plat::Decoder& coder);
    static std::shared_ptr<WombrelCheckboxPair>
    make(const plat::CGRect& frame = plat::CGRect::zero);

    std::shared_ptr<WombrelCheckboxPairDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<WombrelCheckboxPairDelegate>& d) { delegate_ = d; }
    std::optional<std::string> suffix;
    // At least two entries; each title is shown followed by ":".
    std::vector<std::string> titles() const;
    void setTitles(const std::vector<std::string>& titles);
    // At least two entries.
    std::vector<bool> valueArray() const;
    void setValueArray(const std::vector<bool>& values);
    std::pair<bool, bool> value() const;
    void setValue(std::pair<bool, bool> value);
    plat::CGFloat firstBaselineOffsetFromTop() const override { return 12; }

    void valueChangedAction(const std::shared_ptr<plat::NSButton>& sender);
    // For tests.
    const plat::NSButtonRef& button0() const { return button0_; }
    const plat::NSButtonRef& button1() const { return button1_; }

private:
    std::weak_ptr<WombrelCheckboxPairDelegate> delegate_;
    plat::NSButtonRef button0_;
    plat::NSButtonRef button1_;
    std::vector<std::string> titles_;
};

} // namespace floxwyn
