#pragma once
// Menus and menu items as model objects: titles, actions and targets, key equivalents, tags,
// states and submenus. Nothing here draws a menu or tracks the mouse in one.
//
// - An item belongs to at most one menu: adding it to another takes it out of the first. An
//   item's submenu knows the item's menu as its supermenu.
// - New items have the command key as their key-equivalent modifier mask, as on the platform;
//   the separator item has an empty title and no action.
// - copy() makes an item with the same fields (the target shared, the submenu copied) that
//   belongs to no menu; a menu's copy holds copies of its items. Subclasses that add fields
//   override copy() and copy their own.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/appkit/NSButtonCell.hpp"
#include "platform/appkit/NSEvent.hpp"
#include "platform/foundation/NSObject.hpp"
#include "platform/graphics/NSImage.hpp"
#include "platform/graphics/NSText.hpp"

namespace plat {

class NSMenu;

class NSMenuItem : public NSObject {
public:
    NSMenuItem() = default;
    // init(title:action:keyEquivalent:)
    NSMenuItem(std::string title, Selector action, std::string keyEquivalent);
    static std::shared_ptr<NSMenuItem> separatorItem();

    const std::string& title() const { return title_; }
    void setTitle(std::string title) { title_ = std::move(title); }
    const std::optional<NSAttributedString>& attributedTitle() const { return attributedTitle_; }
    void setAttributedTitle(std::optional<NSAttributedString> title);
    const Selector& action() const { return action_; }
    void setAction(Selector action) { action_ = std::move(action); }
    NSObjectRef target() const { return target_.lock(); }
    void setTarget(const NSObjectRef& target) { target_ = target; }
    const std::string& keyEquivalent() const { return keyEquivalent_; }
    void setKeyEquivalent(std::string key) { keyEquivalent_ = std::move(key); }
    NSEventModifierFlags keyEquivalentModifierMask() const { return modifierMask_; }
    void setKeyEquivalentModifierMask(NSEventModifierFlags mask) { modifierMask_ = mask; }
    std::int64_t tag() const { return tag_; }
    void setTag(std::int64_t tag) { tag_ = tag; }
    NSControlStateValue state() const { return state_; }
    void setState(NSControlStateValue state) { state_ = state; }
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool on) { enabled_ = on; }
    bool isHidden() const { return hidden_; }
    void setHidden(bool on) { hidden_ = on; }
    bool isAlternate() const { return alternate_; }
    void setAlternate(bool on) { alternate_ = on; }
    std::int64_t indentationLevel() const { return indentation_; }
    void setIndentationLevel(std::int64_t level) { indentation_ = level; }
    const std::string& toolTip() const { return toolTip_; }
    void setToolTip(std::string tip) { toolTip_ = std::move(tip); }
    const NSImageRef& image() const { return image_; }
    void setImage(NSImageRef image) { image_ = std::move(image); }
    const NSObjectRef& representedObject() const { return representedObject_; }
    void setRepresentedObject(NSObjectRef object) { representedObject_ = std::move(object); }

    const std::shared_ptr<NSMenu>& submenu() const { return submenu_; }
    void setSubmenu(std::shared_ptr<NSMenu> submenu);
    bool hasSubmenu() const { return submenu_ != nullptr; }
    std::shared_ptr<NSMenu> menu() const { return menu_.lock(); }
    bool isSeparatorItem() const { return separator_; }

    virtual std::shared_ptr<NSMenuItem> copy() const;
    // "<NSMenuItem: title>"
    std::string description() const override;

protected:
    // The fields of this item into another (for copy() of subclasses).
    void copyInto(NSMenuItem& other) const;

private:
    friend class NSMenu;
    std::string title_;
    std::optional<NSAttributedString> attributedTitle_;
    Selector action_;
    std::weak_ptr<NSObject> target_;
    std::string keyEquivalent_;
    NSEventModifierFlags modifierMask_{NSEventModifierFlags::command};
    std::int64_t tag_ = 0;
    NSControlStateValue state_ = NSControlStateValueOff;
    bool enabled_ = true;
    bool hidden_ = false;
    bool alternate_ = false;
    bool separator_ = false;
    std::int64_t indentation_ = 0;
    std::string toolTip_;
    NSImageRef image_;
    NSObjectRef representedObject_;
    std::shared_ptr<NSMenu> submenu_;
    std::weak_ptr<NSMenu> menu_;
};

using NSMenuItemRef = std::shared_ptr<NSMenuItem>;

class NSMenu final : public NSObject {
public:
    explicit NSMenu(std::string title = "")
        : title_(std::move(title)) {}

    const std::string& title() const { return title_; }
    void setTitle(std::string title) { title_ = std::move(title); }
    const std::vector<NSMenuItemRef>& items() const { return items_; }
    std::int64_t numberOfItems() const { return static_cast<std::int64_t>(items_.size()); }
    void addItem(const NSMenuItemRef& item);
    // addItem(withTitle:action:keyEquivalent:)
    NSMenuItemRef addItem(const std::string& title, Selector action,
                          const std::string& keyEquivalent);
    void insertItem(const NSMenuItemRef& item, std::int64_t at);
    void removeItem(const NSMenuItemRef& item);
    void removeItem(std::int64_t at);
    void removeAllItems();
    // nullptr outside the items.
    NSMenuItemRef item(std::int64_t at) const;
    NSMenuItemRef itemWithTitle(const std::string& title) const;
    NSMenuItemRef itemWithTag(std::int64_t tag) const;
    // -1 when the item is not here.
    std::int64_t indexOfItem(const NSMenuItem& item) const;
    std::shared_ptr<NSMenu> supermenu() const { return supermenu_.lock(); }
    bool autoenablesItems() const { return autoenablesItems_; }
    void setAutoenablesItems(bool on) { autoenablesItems_ = on; }

    std::shared_ptr<NSMenu> copy() const;
    // "<NSMenu: title, n items>"
    std::string description() const override;

private:
    friend class NSMenuItem;
    std::string title_;
    std::vector<NSMenuItemRef> items_;
    std::weak_ptr<NSMenu> supermenu_;
    bool autoenablesItems_ = true;
};

using NSMenuRef = std::shared_ptr<NSMenu>;

} // namespace plat
