#pragma once
// Listeners for values of one type: blocks registered for owners that are held weakly. The
// fountain never calls a block; broadcasting a value is the client's loop over the fountain.
//
// Iterating yields, in the order of adding, every listener whose owner is alive when it is
// reached, including listeners added during the iteration. Every listener carries the number
// of its adding and the iterator resumes after the last number it gave, so removals and
// purges during an iteration never make it skip a listener that stays listed. A block holds
// what it captures: one that holds its own owner keeps it alive while it is listed.

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace tz {

template <class T>
class WeakVoidBlockOwnerWrapper final {
    struct PrivateTag {
        explicit PrivateTag() = default;
    };

public:
    using Block = std::function<void(const T&)>;

    static std::shared_ptr<WeakVoidBlockOwnerWrapper> make(const std::shared_ptr<const void>& owner,
                                                           Block block) {
        return std::make_shared<WeakVoidBlockOwnerWrapper>(PrivateTag{}, owner, std::move(block));
    }
    WeakVoidBlockOwnerWrapper(PrivateTag, const std::shared_ptr<const void>& owner, Block block)
        : owner(owner)
        , block(std::move(block)) {}

    std::weak_ptr<const void> owner;
    Block block;
};

template <class T>
class Fountain final : public std::enable_shared_from_this<Fountain<T>> {
    struct PrivateTag {
        explicit PrivateTag() = default;
    };

public:
    using Wrapper = WeakVoidBlockOwnerWrapper<T>;
    using Block = typename Wrapper::Block;

    class Iterator {
    public:
        using value_type = std::shared_ptr<Wrapper>;
        using difference_type = std::ptrdiff_t;

        Iterator() = default;
        explicit Iterator(std::shared_ptr<Fountain> fountain)
            : fountain_(std::move(fountain)) {}

        // The next live listener, or nullptr at the end; looked for when asked.
        std::shared_ptr<Wrapper> next() {
            advance();
            return current_;
        }

        const std::shared_ptr<Wrapper>& operator*() const { return current_; }
        Iterator& operator++() {
            advance();
            return *this;
        }
        friend bool operator==(const Iterator& it, std::default_sentinel_t) { return !it.current_; }

    private:
        void advance() {
            current_.reset();
            const auto& entries = fountain_->entries_;
            auto at = std::upper_bound(
                entries.begin(), entries.end(), last_,
                [](std::uint64_t number, const Entry& entry) { return number < entry.number; });
            for (; at != entries.end(); ++at) {
                last_ = at->number;
                if (!at->wrapper->owner.expired()) {
                    current_ = at->wrapper;
                    return;
                }
            }
        }

        std::shared_ptr<Fountain> fountain_;
        std::uint64_t last_ = 0;
        std::shared_ptr<Wrapper> current_;
    };

    static std::shared_ptr<Fountain> make() { return std::make_shared<Fountain>(PrivateTag{}); }
    explicit Fountain(PrivateTag) {}

    std::vector<std::shared_ptr<Wrapper>> array() const {
        std::vector<std::shared_ptr<Wrapper>> out;
        out.reserve(entries_.size());
        for (const auto& entry : entries_)
            out.push_back(entry.wrapper);
        return out;
    }
    // The listeners count as added anew, in the given order; an iteration under way goes on
    // with the first of them.
    void setArray(const std::vector<std::shared_ptr<Wrapper>>& wrappers) {
        entries_.clear();
        for (const auto& wrapper : wrappers) {
            if (wrapper)
                entries_.push_back({wrapper, ++added_});
        }
    }

    // An owner may have several listeners.
    void add(const std::shared_ptr<const void>& owner, bool purge, Block onChangeBlock) {
        if (purge)
            purgeDeallocedListeners();
        entries_.push_back({Wrapper::make(owner, std::move(onChangeBlock)), ++added_});
    }

    // Drops the listeners of that very object and those whose owner is gone.
    void remove(const std::shared_ptr<const void>& owner) {
        std::erase_if(entries_, [&](const Entry& entry) {
            const auto held = entry.wrapper->owner.lock();
            return !held || held.get() == owner.get();
        });
    }

    void purgeDeallocedListeners() {
        std::erase_if(entries_, [](const Entry& entry) { return entry.wrapper->owner.expired(); });
    }

    Iterator makeIterator() { return Iterator(this->shared_from_this()); }
    Iterator begin() {
        auto it = makeIterator();
        ++it;
        return it;
    }
    std::default_sentinel_t end() { return {}; }

private:
    struct Entry {
        std::shared_ptr<Wrapper> wrapper;
        std::uint64_t number; // ascending along entries_
    };

    std::vector<Entry> entries_;
    std::uint64_t added_ = 0;
};

} // namespace tz
