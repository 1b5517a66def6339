#pragma once
// A scrolling check list: one row per entry, each row a checkbox with the entry's attributed
// title. A click toggles one entry; a click with Option (Alt) sets every enabled entry to the
// clicked checkbox's new state. The model (entries) always changes before the delegate hears.
// Rows themselves are never selected. Main thread only.

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/appkit/NSButton.hpp"
#include "platform/appkit/NSEvent.hpp"
#include "platform/appkit/NSTableView.hpp"
#include "platform/runtime/Coding.hpp"
#include "tolvane_macos/views/MultiSelectViewEntry.hpp"

namespace tzmac {

class MultiSelectView;
class MultiSelectCell;

class MultiSelectViewDelegate {
public:
    virtual ~MultiSelectViewDelegate() = default;
    // multiSelectView(msv:didSelectIndex:) and multiSelectView(msv:didDeselectIndex:).
    virtual void multiSelectViewDidSelectIndex(MultiSelectView& msv, std::int64_t index) = 0;
    virtual void multiSelectViewDidDeselectIndex(MultiSelectView& msv, std::int64_t index) = 0;
    virtual void multiSelectViewDidSelectAll(MultiSelectView& msv) = 0;
    virtual void multiSelectViewDidSelectNone(MultiSelectView& msv) = 0;
};

class MultiSelectCellDelegate {
public:
    virtual ~MultiSelectCellDelegate() = default;
    virtual void multiSelectCell(MultiSelectCell& cell, bool didChangeCheckbox,
                                 plat::NSEventModifierFlags modifiers) = 0;
};

class MultiSelectCell final : public plat::NSTableCellView {
public:
    // Use make(); the checkbox is placed by constraints against the cell.
    MultiSelectCell();
    static std::shared_ptr<MultiSelectCell> make();
    explicit MultiSelectCell(plat::Decoder& coder);

    std::shared_ptr<MultiSelectCellDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<MultiSelectCellDelegate>& d) { delegate_ = d; }
    const plat::NSButtonRef& checkbox() const { return checkbox_; }
    std::optional<MultiSelectViewEntry> multiSelectViewEntry;

    void checkboxAction(const std::shared_ptr<plat::NSButton>& sender);

private:
    std::weak_ptr<MultiSelectCellDelegate> delegate_;
    const plat::NSButtonRef checkbox_;
};

class MultiSelectView final : public plat::NSView,
                              public plat::NSTableViewDataSource,
                              public plat::NSTableViewDelegate,
                              public MultiSelectCellDelegate {
public:
    // init(entries:)
    static std::shared_ptr<MultiSelectView> make(std::vector<MultiSelectViewEntry> entries);
    explicit MultiSelectView(plat::Decoder& coder);

    std::shared_ptr<MultiSelectViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<MultiSelectViewDelegate>& d) { delegate_ = d; }

    const std::vector<MultiSelectViewEntry>& entries() const { return entries_; }
    // Replacing the list, or changing one entry in place, reloads the table.
    void setEntries(std::vector<MultiSelectViewEntry> entries);
    void setEntrySelected(std::size_t index, bool selected);

    // The model and the shown checkbox; no delegate call.
    void selectEntry(std::int64_t at);
    void deselectEntry(std::int64_t at);

    std::int64_t numberOfRows(plat::NSTableView& tableView) override;
    std::shared_ptr<plat::NSView> tableView(plat::NSTableView& tableView,
                                            plat::NSTableColumn* viewFor,
                                            std::int64_t row) override;
    bool tableViewShouldSelectRow(plat::NSTableView& tableView, std::int64_t row) override;
    void multiSelectCell(MultiSelectCell& cell, bool didChangeCheckbox,
                         plat::NSEventModifierFlags modifiers) override;

    // For tests and the settings page's layout.
    const plat::NSTableViewRef& tableView() const { return tableView_; }

    MultiSelectView(); // use make()

private:
    void setSelected(std::int64_t at, bool value);
    bool validIndex(std::int64_t at, const char* operation) const;

    std::weak_ptr<MultiSelectViewDelegate> delegate_;
    std::vector<MultiSelectViewEntry> entries_;
    plat::NSTableViewRef tableView_;
};

} // namespace tzmac
