/*
 * Converts bools to and from their stored characters; the stopping reader is built on the tolerant
 * one, so both accept the same set.
 */
#include "emojis/rendering/PersistableMatrixElement.hpp"

#include "platform/runtime/Fatal.hpp"

namespace emojis {

std::string PersistableMatrixElement<bool>::persitRepresentation(bool element) {
    return element ? "X" : "_";
}

std::optional<std::optional<bool>>
PersistableMatrixElement<bool>::knownElementFromPersistElement(std::string_view ch) {
    if (ch == "X")
        return std::optional<bool>(true);
    if (ch == "_")
        return std::optional<bool>(false);
    // An engaged outer optional holding nothing marks an empty cell, distinct from the nullopt
    // returned for unknown text.
    if (ch == " ")
        return std::optional<bool>();
    return std::nullopt;
}

std::optional<bool> PersistableMatrixElement<bool>::elementFromPersistElement(std::string_view ch) {
    auto known = knownElementFromPersistElement(ch);
    if (!known)
        plat::fatalError("Invalide persist element " + std::string(ch));
    return *known;
}

} // namespace emojis
