/*
 * Describes a layout guide by its address, so two guides read differently.
 */
#include "platform/appkit/NSLayoutGuide.hpp"

#include "platform/runtime/TextForms.hpp"

namespace plat {

std::string NSLayoutGuide::description() const {
    return format("<NSLayoutGuide: %p>", static_cast<const void*>(this));
}

} // namespace plat
