#pragma once
// What the observable sets share: how their elements hash and compare, and their error.
//
// Keyed elements hash and compare as ElementHash and ElementEqual say (by key unless the type
// brings its own std::hash); any other element type by std::hash and ==.

#include "tolvane/observable/KeyedElement.hpp"
#include "tolvane/system/Error.hpp"

#include <functional>
#include <string>
#include <utility>

namespace tz {

namespace detail {
template <class T>
struct SetHashing {
    using Hash = std::hash<T>;
    using Equal = std::equal_to<T>;
};
template <KeyedElement T>
struct SetHashing<T> {
    using Hash = ElementHash<T>;
    using Equal = ElementEqual<T>;
};
} // namespace detail

template <class T>
using SetHash = typename detail::SetHashing<T>::Hash;
template <class T>
using SetEqual = typename detail::SetHashing<T>::Equal;

// The Lrror of a set: an element, or several (their text forms joined by ","), already held.
// Tag tells the sets' errors apart.
template <class Tag>
class PresenceLrror final : public Error {
public:
    enum class Case { elementAlreadyPresent, elementsAlreadyPresent };

    static PresenceLrror elementAlreadyPresent(std::string text) {
        return {Case::elementAlreadyPresent, std::move(text)};
    }
    static PresenceLrror elementsAlreadyPresent(std::string texts) {
        return {Case::elementsAlreadyPresent, std::move(texts)};
    }

    Case kind() const { return kind_; }
    const std::string& text() const { return text_; }

    std::string typeName() const override { return "Lrror"; }
    std::string textualForm() const override {
        return std::string(kind_ == Case::elementAlreadyPresent ? "elementAlreadyPresent"
                                                                : "elementsAlreadyPresent") +
               "(" + quotedText(text_) + ")";
    }
    int errorCode() const override { return static_cast<int>(kind_); }

private:
    PresenceLrror(Case kind, std::string text)
        : kind_(kind)
        , text_(std::move(text)) {}

    Case kind_;
    std::string text_;
};

} // namespace tz
