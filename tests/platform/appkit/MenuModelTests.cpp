// Menus as models: membership, submenus and copies.

#include <gtest/gtest.h>

#include <memory>

#include "platform/appkit/NSMenu.hpp"

namespace plat {
namespace {

// Checks the links between menus and items that are held by shared pointers. An item sits in one
// menu at a time, and a submenu finds its supermenu through the item that holds it. A copied item
// brings its own copy of the submenu but no membership, while a copied menu owns the items copied
// into it.
TEST(MenuModel, ItemsBelongToOneMenuAndSubmenusKnowTheirSupermenu) {
    auto file = std::make_shared<NSMenu>("File");
    auto edit = std::make_shared<NSMenu>("Edit");
    auto open = file->addItem("Open", Selector("open:"), "o");
    EXPECT_EQ(open->keyEquivalentModifierMask().rawValue, NSEventModifierFlags::command);
    EXPECT_EQ(open->menu(), file);
    edit->addItem(open);
    EXPECT_EQ(file->numberOfItems(), 0) << "taken out of the first menu";
    EXPECT_EQ(open->menu(), edit);
    auto recent = std::make_shared<NSMenu>("Recent");
    auto holder = std::make_shared<NSMenuItem>("Recent", Selector(), "");
    holder->setSubmenu(recent);
    file->addItem(holder);
    // Index 0 goes in front of the holder, which moves from 0 to 1.
    file->insertItem(NSMenuItem::separatorItem(), 0);
    EXPECT_EQ(recent->supermenu(), file);
    EXPECT_EQ(file->indexOfItem(*holder), 1);
    EXPECT_TRUE(file->item(0)->isSeparatorItem());
    // The menu holds two items here; an index past the end gives null.
    EXPECT_EQ(file->item(5), nullptr);
    // The holder still has its submenu, but it is in no menu now, so the chain upwards ends.
    file->removeItem(holder);
    EXPECT_EQ(recent->supermenu(), nullptr);
}

TEST(MenuModel, CopiesAreDeepAndBelongToNoMenu) {
    auto menu = std::make_shared<NSMenu>("Top");
    auto target = std::make_shared<NSMenu>("target");
    auto item = menu->addItem("Quit", Selector("terminate:"), "q");
    item->setTag(7);
    item->setState(NSControlStateValueOn);
    item->setTarget(target);
    auto sub = std::make_shared<NSMenu>("Sub");
    sub->addItem("Inner", Selector("inner:"), "");
    item->setSubmenu(sub);
    auto copied = item->copy();
    EXPECT_EQ(copied->menu(), nullptr);
    EXPECT_EQ(copied->title(), "Quit");
    EXPECT_EQ(copied->tag(), 7);
    EXPECT_EQ(copied->state(), NSControlStateValueOn);
    // The target is shared with the original, unlike the submenu, which is duplicated.
    EXPECT_EQ(copied->target(), target);
    EXPECT_EQ(copied->action(), Selector("terminate:"));
    ASSERT_TRUE(copied->submenu());
    EXPECT_NE(copied->submenu(), sub);
    EXPECT_EQ(copied->submenu()->item(0)->title(), "Inner");
    auto whole = menu->copy();
    EXPECT_EQ(whole->description(), "<NSMenu: Top, 1 items>");
    EXPECT_NE(whole->item(0), item);
    EXPECT_EQ(whole->item(0)->menu(), whole);
}

} // namespace
} // namespace plat
