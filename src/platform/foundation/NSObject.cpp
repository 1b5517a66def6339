/*
 * Builds an object's default description from its address and the name of its dynamic class, cut
 * after the last "::".
 */
#include "platform/foundation/NSObject.hpp"

#include <cxxabi.h>

#include <cstdlib>
#include <typeinfo>

#include "platform/runtime/TextForms.hpp"

namespace plat {

std::string NSObject::description() const {
    const std::type_info& type = typeid(*this);
    int status = 0;
    char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string name = status == 0 && demangled ? demangled : type.name();
    // The demangler returns a malloc'd buffer or null. name holds its own copy by now, and free
    // accepts null.
    std::free(demangled);
    if (auto colon = name.rfind("::"); colon != std::string::npos) {
        name = name.substr(colon + 2);
    }
    return format("<%s: %p>", name.c_str(), static_cast<const void*>(this));
}

} // namespace plat
