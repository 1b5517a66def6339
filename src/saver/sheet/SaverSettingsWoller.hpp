#pragma once
// The configure sheet: a pop-up of "Random" and the savers the user can choose, the settings
// page of the chosen entry, and About…, Donate…, Cancel and OK. Choosing another entry builds
// its page from every value set so far; OK stores the page's values, the three global choices
// and the chosen saver and announces the change; Cancel stores nothing.
//
// A sheet window shown alone (without a sheet parent) is closed by OK and Cancel instead of
// being ended as a sheet.
//
// The page sits in a scroll view: a form taller than the screen it opens on leaves room for the
// pop-up and the buttons and scrolls (the wheel, and Tab bringing the focused control into
// sight). A form lower than the container's minimum stays at its top.

#include <memory>
#include <optional>
#include <vector>

#include "emojis/sources/EmojiManagers.hpp"
#include "platform/appkit/NSButton.hpp"
#include "platform/appkit/NSPopUpButton.hpp"
#include "platform/appkit/NSScrollView.hpp"
#include "platform/appkit/NSViewController.hpp"
#include "platform/appkit/NSWindow.hpp"
#include "platform/appkit/NSWindowController.hpp"
#include "platform/runtime/Coding.hpp"
#include "saver/canvas/Repertory.hpp"
#include "saver/settings/SaverSettings.hpp"
#include "saver/settings/SaverSettingsLinesData.hpp"

namespace floxwyn {

class SaversBrain;
class SettingsDataVoller;

class SaverSettingsWoller final : public plat::NSWindowController {
public:
    // init(window:): use make(), the window needs an owned controller.
    SaverSettingsWoller() = default;
    explicit SaverSettingsWoller(plat::Decoder& coder);
    static std::shared_ptr<SaverSettingsWoller> make(const plat::NSWindowRef& window);

    // Keeps the managers alive as long as the sheet.
    std::optional<emojis::EmojiManagers> emojiManagers;

    void close(const plat::NSObjectRef& sender);
};

class SettingsVoller final : public plat::NSViewController {
public:
    SettingsVoller(emojis::EmojiManagers emojiManagers, std::shared_ptr<Repertory> repertory,
                   std::shared_ptr<SaverSettings> saverSettings);
    explicit SettingsVoller(plat::Decoder& coder);

    void loadView() override;
    void viewWillAppear() override;
    void setContainerView(std::int64_t toScreenSaveratIndex,
                          std::optional<SaverSettingsLinesData> linesDataFromPrevious);

    void okAction(const plat::NSObjectRef& sender);
    void cancelAction(const plat::NSObjectRef& sender);
    void aboutAction(const plat::NSObjectRef& sender);
    void donateAction(const plat::NSObjectRef& sender);
    void repertoryChangedAction(const plat::NSObjectRef& sender);

    // For tests and the host.
    const std::vector<ScreenSaverDescriptionRef>& shownScreenSaverDescriptions() const {
        return shownScreenSaverDescriptions_;
    }
    const plat::NSPopUpButtonRef& screenSaverCodePopUpButton() const { return popUp_; }
    const plat::NSButtonRef& okButton() const { return okButton_; }
    const plat::NSButtonRef& cancelButton() const { return cancelButton_; }
    const plat::NSButtonRef& aboutButton() const { return aboutButton_; }
    const plat::NSButtonRef& donateButton() const { return donateButton_; }
    const plat::NSScrollViewRef& containerView() const { return containerView_; }
    std::optional<std::int64_t> currentContainerIndex() const { return currentContainerIndex_; }
    // The page shown, or nullptr.
    std::shared_ptr<SettingsDataVoller> currentPage() const;

private:
    std::shared_ptr<SettingsDataVoller> forcedPage(const char* action) const;
    // The tallest the form may be for the sheet to fit its screen; none without a screen.
    std::optional<plat::CGFloat> formHeightLimit();
    // Sizes the container for the shown page within that limit.
    void fitFormToScreen();

    emojis::EmojiManagers emojiManagers_;
    std::shared_ptr<Repertory> repertory_;
    std::shared_ptr<SaverSettings> saverSettings_;
    std::vector<ScreenSaverDescriptionRef> shownScreenSaverDescriptions_;
    plat::NSPopUpButtonRef popUp_;
    plat::NSButtonRef okButton_;
    plat::NSButtonRef cancelButton_;
    plat::NSButtonRef aboutButton_;
    plat::NSButtonRef donateButton_;
    plat::NSScrollViewRef containerView_;
    std::optional<std::int64_t> currentContainerIndex_;
    // The shown page's fitting size, the limit the container was last sized for and the
    // constraints that size it.
    plat::CGSize pageSize_;
    std::optional<plat::CGFloat> formLimit_;
    std::vector<plat::NSLayoutConstraintRef> formSizeConstraints_;
};

// The display name of a saver code: the text of "SaverName_" + code.
std::string saverDisplayName(const std::string& code);

// Steps of the screen-saver view's configure request: the controller over the brain's
// registry and settings, its window (titled and closable) and the window controller around
// it. The brain must hold its managers, else the program stops.
std::shared_ptr<SaverSettingsWoller> makeSaverSettingsWoller(SaversBrain& brain);

} // namespace floxwyn
