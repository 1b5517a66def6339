/*
 * Enumerates names lazily by treating a name as a number whose digits are indexes into the
 * letters. The iterator keeps those digits and the current length, and next advances them and
 * builds the text; array drains a fresh iterator into a list. The generator itself is constant, so
 * several iterators can walk it independently.
 */
#include "tolvane/values/NameGenerator.hpp"

#include "platform/runtime/Unicode.hpp"

namespace tz {

// The count reads the member because the parameter has been moved from; this relies on letters
// being declared before lettersCount.
NameGenerator::NameGenerator(std::int64_t minLength, std::int64_t maxLength,
                             std::vector<std::string> letters, std::string prefix)
    : maxLength(maxLength)
    , minLength(minLength)
    , letters(std::move(letters))
    , lettersCount(static_cast<std::int64_t>(this->letters.size()))
    , prefix(std::move(prefix)) {}

std::shared_ptr<NameGenerator> NameGenerator::make(std::int64_t minLength, std::int64_t maxLength,
                                                   std::string_view lettersString,
                                                   std::string_view prefix) {
    // A shared_ptr must own the generator, since makeIterator calls shared_from_this.
    return std::shared_ptr<NameGenerator>(new NameGenerator(
        minLength, maxLength, plat::unicode::characters(lettersString), std::string(prefix)));
}

NameGenerator::Iterator NameGenerator::makeIterator() const {
    return Iterator(shared_from_this());
}

std::vector<std::string> NameGenerator::array() const {
    std::vector<std::string> names;
    auto iterator = makeIterator();
    while (auto name = iterator.next())
        names.push_back(std::move(*name));
    return names;
}

NameGenerator::Iterator::Iterator(std::shared_ptr<const NameGenerator> generator)
    : generator_(std::move(generator))
    , length_(generator_->minLength) {
    // Without letters or with lengths that never end in a name, there is nothing to give.
    ended_ = generator_->lettersCount == 0 || generator_->minLength < 1 ||
             generator_->minLength > generator_->maxLength;
}

std::string NameGenerator::Iterator::currentName() const {
    std::string name = generator_->prefix;
    for (std::size_t index : indices_)
        name += generator_->letters[index];
    return name;
}

std::optional<std::string> NameGenerator::Iterator::next() {
    if (ended_)
        return std::nullopt;
    if (indices_.empty()) {
        indices_.assign(static_cast<std::size_t>(length_), 0);
        return currentName();
    }
    // Cannot go below 0, as an empty alphabet has already set ended_.
    const auto last = static_cast<std::size_t>(generator_->lettersCount - 1);
    // Adds one with carry from the right: with letters "ab", the indexes 0, 1 reset the last to 0
    // and raise the first, so "ab" is followed by "ba".
    for (std::size_t position = indices_.size(); position-- > 0;) {
        if (indices_[position] != last) {
            ++indices_[position];
            return currentName();
        }
        indices_[position] = 0;
    }
    // Every position ran through the alphabet: the next length, or the end.
    if (length_ == generator_->maxLength) {
        ended_ = true;
        return std::nullopt;
    }
    ++length_;
    indices_.assign(static_cast<std::size_t>(length_), 0);
    return currentName();
}

} // namespace tz
