#pragma once
// Grid elements stored as one character each (a user-perceived character, passed as its
// UTF-8 text). A type conforms by specialising PersistableMatrixElement<T> with:
// - persitRepresentation(element): the element's one-character text;
// - elementFromPersistElement(ch): the element a stored character stands for, nothing for an
//   empty cell; a character the type does not know stops the program;
// - knownElementFromPersistElement(ch): the same without the stop, nothing for an unknown
//   character, so a reader can reject a damaged file instead of ending the program.
//
// Bool: "X" true, "_" false, a space an empty cell.

#include <concepts>
#include <optional>
#include <string>
#include <string_view>

namespace emojis {

template <class T>
struct PersistableMatrixElement;

template <>
struct PersistableMatrixElement<bool> {
    static std::string persitRepresentation(bool element);
    // Stops with "Invalide persist element " + the character for any other character.
    static std::optional<bool> elementFromPersistElement(std::string_view ch);
    static std::optional<std::optional<bool>> knownElementFromPersistElement(std::string_view ch);
};

template <class T>
concept PersistableElement = requires(const T& element, std::string_view ch) {
    {
        PersistableMatrixElement<T>::persitRepresentation(element)
        } -> std::convertible_to<std::string>;
    {
        PersistableMatrixElement<T>::elementFromPersistElement(ch)
        } -> std::same_as<std::optional<T>>;
    {
        PersistableMatrixElement<T>::knownElementFromPersistElement(ch)
        } -> std::same_as<std::optional<std::optional<T>>>;
};

} // namespace emojis
