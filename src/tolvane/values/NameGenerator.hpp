#pragma once
// Every name over an alphabet with lengths minLength to maxLength, shortest first and each
// length in odometer order (the last position fastest), behind a prefix: letters "ab", lengths 1
// to 2 and prefix "n" give na, nb, naa, nab, nba, nbb.
//
// The letters are the characters (user-perceived) of the given text, duplicates kept. An empty
// alphabet, a minimum length below 1 or one above the maximum give an empty sequence. An
// iterator keeps its generator alive; once it reported the end it stays there.

#include <cstdint>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tz {

class NameGenerator final : public std::enable_shared_from_this<NameGenerator> {
public:
    static std::shared_ptr<NameGenerator> make(std::int64_t minLength, std::int64_t maxLength,
                                               std::string_view lettersString,
                                               std::string_view prefix);

    const std::int64_t maxLength;
    const std::int64_t minLength;
    const std::vector<std::string> letters;
    const std::int64_t lettersCount;
    const std::string prefix;

    class Iterator {
    public:
        std::optional<std::string> next();

    private:
        friend class NameGenerator;
        explicit Iterator(std::shared_ptr<const NameGenerator> generator);
        std::string currentName() const;

        std::shared_ptr<const NameGenerator> generator_;
        std::int64_t length_;
        std::vector<std::size_t> indices_; // empty before the first name
        bool ended_ = false;
    };
    // A new iterator, starting again from the first name.
    Iterator makeIterator() const;
    std::int64_t underestimatedCount() const { return 0; }
    // The whole sequence.
    std::vector<std::string> array() const;

    // Range-for support over a fresh iterator.
    class const_iterator {
    public:
        using value_type = std::string;
        using difference_type = std::ptrdiff_t;
        const std::string& operator*() const { return *current_; }
        const_iterator& operator++() {
            current_ = iterator_->next();
            return *this;
        }
        void operator++(int) { ++*this; }
        friend bool operator==(const const_iterator& a, std::default_sentinel_t) {
            return !a.current_;
        }

    private:
        friend class NameGenerator;
        explicit const_iterator(Iterator iterator)
            : iterator_(std::make_shared<Iterator>(std::move(iterator)))
            , current_(iterator_->next()) {}
        std::shared_ptr<Iterator> iterator_;
        std::optional<std::string> current_;
    };
    const_iterator begin() const { return const_iterator(makeIterator()); }
    std::default_sentinel_t end() const { return {}; }

private:
    NameGenerator(std::int64_t minLength, std::int64_t maxLength, std::vector<std::string> letters,
                  std::string prefix);
};

} // namespace tz
