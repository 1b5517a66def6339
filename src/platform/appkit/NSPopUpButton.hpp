#pragma once
// Pop-up buttons: a button showing the title of its selected item; a click opens the list of
// its items in a pop-up window over the button, and choosing an item selects it and sends the
// action.
//
// - The items are the menu's NSMenuItems (NSMenu.hpp). Titles need not be unique: adding an
//   item by title never removes another, so item i always stays the i-th one added.
// - Selection: the first item added to an empty button is selected; selectItem(at:) with an
//   index outside the items selects nothing (indexOfSelectedItem -1, an empty title). Code may
//   select a disabled item; the user cannot choose one.
// - Enabled items: with autoenablesItems (the default) every item counts as enabled; without,
//   an item's own isEnabled decides. Disabled items show greyed in the list.
// - The list: one row per item, the selected one marked and placed over the button; the row
//   under the pointer is highlighted. A click on an enabled row (or a release there after a
//   drag from the button) chooses it; Escape, or a press outside the list, closes it without a
//   choice. Up and down arrows move the highlight over the enabled rows; Return, Enter or
//   Space choose the highlighted row. The action is sent after the list has closed, only when
//   an item was chosen (choosing the selected item again sends it too).
// - Keys on the closed button: Space and the up and down arrows open the list. The button takes
//   the focus (key-view loop) and shows a focus ring.
// - intrinsicContentSize: the widest title plus the margins and the arrows; 21 points tall.
//   The first baseline is the title's.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/appkit/NSControl.hpp"
#include "platform/appkit/NSMenu.hpp"

namespace plat {

class NSWindow;

class NSPopUpButton : public NSControl {
public:
    explicit NSPopUpButton(const CGRect& frame = CGRect::zero, bool pullsDown = false);

    const NSMenuRef& menu() const { return menu_; }
    bool pullsDown() const { return pullsDown_; }
    bool autoenablesItems() const { return menu_->autoenablesItems(); }
    void setAutoenablesItems(bool on);

    void addItem(const std::string& title);
    void addItems(const std::vector<std::string>& titles);
    void insertItem(const std::string& title, std::int64_t at);
    void removeItem(std::int64_t at);
    void removeAllItems();
    std::int64_t numberOfItems() const { return menu_->numberOfItems(); }
    const std::vector<NSMenuItemRef>& itemArray() const { return menu_->items(); }
    // nullptr outside the items.
    NSMenuItemRef item(std::int64_t at) const { return menu_->item(at); }
    std::vector<std::string> itemTitles() const;
    // -1 when no item has the title.
    std::int64_t indexOfItem(const std::string& title) const;
    // Whether the user may choose the item (autoenabling, else the item's own state).
    bool isItemEnabled(std::int64_t at) const;

    void selectItem(std::int64_t at);
    void selectItemWithTitle(const std::string& title);
    std::int64_t indexOfSelectedItem() const;
    NSMenuItemRef selectedItem() const;
    std::string titleOfSelectedItem() const;

    // The title of the selected item.
    std::string stringValue() const override { return titleOfSelectedItem(); }
    void setStringValue(std::string value) override { selectItemWithTitle(value); }

    // Opens the list (as a click does); nothing when there are no items or it is open.
    void performClick(const NSObjectRef& sender = nullptr);
    bool isListOpen() const { return listWindow_ != nullptr; }
    // The open list's window, for tests; nullptr when closed.
    const std::shared_ptr<NSWindow>& listWindow() const { return listWindow_; }
    // The list's highlighted row (-1 for none), for tests.
    std::int64_t highlightedRow() const;
    // Closes the list; with a row, that item is chosen (selected, the action sent).
    void closeList(std::int64_t chosenRow);

    bool isFlipped() const override { return true; }
    bool acceptsFirstResponder() const override { return isEnabled(); }
    CGSize intrinsicContentSize() const override;
    CGFloat firstBaselineOffsetFromTop() const override;
    void setFont(NSFontRef font) override;

    void mouseDown(const NSEvent& event) override;
    void keyDown(const NSEvent& event) override;
    void draw(const CGRect& dirtyRect) override;

private:
    void changed();
    NSTextAttributes titleAttributes() const;

    NSMenuRef menu_;
    std::int64_t selected_ = -1;
    bool pullsDown_ = false;
    std::shared_ptr<NSWindow> listWindow_;
};

using NSPopUpButtonRef = std::shared_ptr<NSPopUpButton>;

} // namespace plat
