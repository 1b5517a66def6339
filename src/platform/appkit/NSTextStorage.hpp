#pragma once
// The text of a text view: an attributed string changed in place, with editing batches. Every
// change outside a batch, and the end of each outermost batch that changed something, tells the
// text views that show the storage, which lay it out again.

#include <functional>
#include <memory>
#include <vector>

#include "platform/graphics/NSText.hpp"

namespace plat {

class NSTextStorage final : public NSMutableAttributedString {
public:
    using NSMutableAttributedString::NSMutableAttributedString;
    NSTextStorage() = default;

    void beginEditing() { ++batch_; }
    void endEditing();
    bool isEditing() const { return batch_ > 0; }

    // Who hears of the changes (a text view); the returned number removes it.
    std::size_t addObserver(std::function<void()> observer);
    void removeObserver(std::size_t id);

protected:
    void textDidChange() override;

private:
    void notify();
    int batch_ = 0;
    bool changedInBatch_ = false;
    std::size_t nextId_ = 1;
    std::vector<std::pair<std::size_t, std::function<void()>>> observers_;
};

using NSTextStorageRef = std::shared_ptr<NSTextStorage>;

} // namespace plat
