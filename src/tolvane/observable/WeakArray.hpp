#pragma once
// A list of weak boxes that shows every box: a position whose object was destroyed reads as
// nullptr until the box is removed. A copy has its own list of the same boxes.
//
// Only removeAllWhere drops the boxes of destroyed objects; nothing is dropped on reading.

#include "tolvane/observable/WeakBox.hpp"
#include "tolvane/system/Fatal.hpp"

#include "platform/runtime/TextForms.hpp"

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace tz {

namespace detail {
[[noreturn]] void weakArrayStop(const std::string& message);
} // namespace detail

template <class T>
class WeakArray {
public:
    using Box = WeakBox<T>;
    using Items = std::vector<std::shared_ptr<Box>>;

    // Yields the content of each box in turn: the object, or nullptr for a dead box.
    class Iterator {
    public:
        using value_type = std::shared_ptr<T>;
        using difference_type = std::ptrdiff_t;

        Iterator() = default;
        explicit Iterator(typename Items::const_iterator at)
            : at_(at) {}

        std::shared_ptr<T> operator*() const { return (*at_)->content(); }
        Iterator& operator++() {
            ++at_;
            return *this;
        }
        Iterator operator++(int) {
            Iterator before = *this;
            ++at_;
            return before;
        }
        friend bool operator==(const Iterator&, const Iterator&) = default;

    private:
        typename Items::const_iterator at_;
    };

    WeakArray() = default;
    explicit WeakArray(const std::vector<std::shared_ptr<T>>& objects) {
        items_.reserve(objects.size());
        for (const auto& object : objects)
            items_.push_back(Box::make(object));
    }

    const Items& items() const { return items_; }

    // A new box, also for an object already boxed.
    void append(const std::shared_ptr<T>& object) { items_.push_back(Box::make(object)); }

    // The content of the removed box.
    std::shared_ptr<T> removeAt(std::int64_t index) {
        checkIndex(index);
        const auto box = std::move(items_[static_cast<std::size_t>(index)]);
        items_.erase(items_.begin() + index);
        return box->content();
    }

    void removeAll() { items_.clear(); }

    // Removes the dead boxes and those whose object the predicate accepts. A predicate that
    // throws leaves every box in place and passes the error on.
    template <class Predicate>
    void removeAllWhere(Predicate&& shouldBeRemoved) {
        std::vector<bool> removing(items_.size());
        for (std::size_t i = 0; i < items_.size(); ++i) {
            const auto object = items_[i]->content();
            removing[i] = !object || shouldBeRemoved(*object);
        }
        Items kept;
        kept.reserve(items_.size());
        for (std::size_t i = 0; i < items_.size(); ++i) {
            if (!removing[i])
                kept.push_back(std::move(items_[i]));
        }
        items_ = std::move(kept);
    }

    std::int64_t count() const { return static_cast<std::int64_t>(items_.size()); }
    bool isEmpty() const { return items_.empty(); }
    std::int64_t startIndex() const { return 0; }
    std::int64_t endIndex() const { return count(); }

    // The content of the box at a position from 0 to count - 1; any other stops the program.
    std::shared_ptr<T> at(std::int64_t index) const {
        checkIndex(index);
        return items_[static_cast<std::size_t>(index)]->content();
    }
    std::shared_ptr<T> operator[](std::int64_t index) const { return at(index); }

    Iterator begin() const { return Iterator(items_.begin()); }
    Iterator end() const { return Iterator(items_.end()); }

private:
    void checkIndex(std::int64_t index) const {
        if (index < 0 || index >= count())
            detail::weakArrayStop("Index " + plat::describe(index) + " out of range for " +
                                  plat::describe(count()) + " boxes");
    }

    Items items_;
};

} // namespace tz
