#pragma once
// Placeholders for laying out an application before its screens exist: a coloured view, a
// coloured controller with a centred label, a fixed-size coloured controller that reports its
// life cycle on standard output, and a small window with a label and an OK button. Main thread
// only.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/appkit/NSButton.hpp"
#include "platform/appkit/NSTextField.hpp"
#include "platform/appkit/NSViewController.hpp"
#include "platform/appkit/NSWindow.hpp"
#include "platform/appkit/NSWindowController.hpp"
#include "platform/dispatch/Timer.hpp"
#include "platform/runtime/Coding.hpp"

namespace tzmac {

// "sRGB IEEE61966-2.1 colorspace 1 0 0 1", "Generic Gray Gamma 2.2 Profile colorspace 1 1".
std::string colorDescription(const plat::NSColor& color);

class TolvaneDummyView final : public plat::NSView {
public:
    explicit TolvaneDummyView(const plat::NSColorRef& color);
};

class TolvaneDummyVoller final : public plat::NSViewController {
public:
    TolvaneDummyVoller(plat::NSColorRef color, std::optional<std::string> text,
                       std::optional<std::int64_t> tag);
    explicit TolvaneDummyVoller(plat::Decoder& coder);
    ~TolvaneDummyVoller() override;

    const plat::NSColorRef color;
    const std::optional<std::string>& labelText() const { return labelText_; }
    // Absent leaves the label's text as it was.
    void setLabelText(std::optional<std::string> text);
    const std::optional<std::int64_t> tag;
    const plat::NSTextFieldRef textLabel;

    void loadView() override;

private:
    std::optional<std::string> labelText_;
};

class ColorSizeNameVoller final : public plat::NSViewController {
public:
    ColorSizeNameVoller(plat::NSColorRef color, plat::CGSize size, std::string name);
    explicit ColorSizeNameVoller(plat::Decoder& coder);
    ~ColorSizeNameVoller() override;

    const plat::NSColorRef color;
    const plat::CGSize size;
    const std::string name;

    void loadView() override;
    void viewWillAppear() override;
    void viewDidAppear() override;
    void viewWillDisappear() override;
    void viewDidDisappear() override;
    void viewWillLayout() override;
    void viewDidLayout() override;
    // "name, colour in (width, height)"
    std::string description() const override;

private:
    void report() const;
};

class DummyWoller final : public plat::NSWindowController, public plat::NSWindowDelegate {
public:
    // init(code:backgroundColor:)
    static std::shared_ptr<DummyWoller> make(const std::string& code,
                                             const plat::NSColorRef& backgroundColor);
    DummyWoller();

    plat::NSTextFieldRef labelView;
    const plat::NSButtonRef okButton;
    std::shared_ptr<plat::Timer> ti;

    bool windowShouldClose(plat::NSWindow& sender) override;
    void windowWillClose(const plat::Notification& notification) override;
    void okAction(const std::shared_ptr<plat::NSObject>& sender);
};

} // namespace tzmac
