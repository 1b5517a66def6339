#pragma once
// One row of a multi-select check list: the code it stands for, whether it is ticked, its
// attributed title and whether it can be changed.

#include "platform/graphics/NSText.hpp"

#include <string>
#include <utility>

namespace tzmac {

struct MultiSelectViewEntry {
    std::string code;
    bool selected = false;
    plat::NSAttributedString title;
    bool disabled = false;

    MultiSelectViewEntry(std::string code, bool selected, plat::NSAttributedString title,
                         bool disabled)
        : code(std::move(code))
        , selected(selected)
        , title(std::move(title))
        , disabled(disabled) {}

    // The title compares by its text; its attributes are presentation only.
    friend bool operator==(const MultiSelectViewEntry& lhs, const MultiSelectViewEntry& rhs) {
        return lhs.code == rhs.code && lhs.selected == rhs.selected &&
               lhs.title.string() == rhs.title.string() && lhs.disabled == rhs.disabled;
    }

    // The code and the state only: "MultiSelectViewEntry(abc, true)".
    std::string description() const {
        return "MultiSelectViewEntry(" + code + ", " + (selected ? "true" : "false") + ")";
    }
};

} // namespace tzmac
