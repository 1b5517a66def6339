/*
 * Merges the changes of a batch into one call to the observers. batch_ counts the nested batches,
 * and changedInBatch_ remembers a change until that count is back at 0 and notify() runs.
 */
#include "platform/appkit/NSTextStorage.hpp"

#include <algorithm>

namespace plat {

void NSTextStorage::endEditing() {
    if (batch_ == 0) {
        return;
    }
    if (--batch_ == 0 && changedInBatch_) {
        changedInBatch_ = false;
        notify();
    }
}

std::size_t NSTextStorage::addObserver(std::function<void()> observer) {
    const std::size_t id = nextId_++;
    observers_.emplace_back(id, std::move(observer));
    return id;
}

void NSTextStorage::removeObserver(std::size_t id) {
    std::erase_if(observers_, [id](const auto& o) { return o.first == id; });
}

void NSTextStorage::textDidChange() {
    if (batch_ > 0) {
        changedInBatch_ = true;
    } else {
        notify();
    }
}

void NSTextStorage::notify() {
    // A copy is walked, so an observer may add or remove observers during its call without
    // upsetting the loop.
    auto copy = observers_;
    for (const auto& [id, observer] : copy) {
        if (observer) {
            observer();
        }
    }
}

} // namespace plat
