/*
 * Converts an exception to an NSError by testing its dynamic type against the special cases before
 * the general one, with held exceptions rethrown into the same chain.
 */
#include "tolvane/system/ErrorBridging.hpp"

#include "tolvane/system/Error.hpp"
#include "tolvane/values/TextForm.hpp"

#include "platform/foundation/FileError.hpp"

#include <typeinfo>

namespace tz {

plat::NSError ns(const std::exception& error) {
    // Tested first, so that an existing NSError is returned as a copy rather than rebuilt under a
    // type name.
    if (const auto* own = dynamic_cast<const plat::NSError*>(&error))
        return *own;
    if (const auto* file = dynamic_cast<const plat::FileError*>(&error))
        return plat::NSError(file->domain(), file->code(),
                             {{plat::NSLocalizedDescriptionKey, file->localizedDescription()}});
    const std::string domain = detail::typeNameOf(typeid(error));
    if (const auto* library = dynamic_cast<const Error*>(&error)) {
        plat::NSError::UserInfo userInfo;
        // Without a description the key is left out, not set to an empty text.
        if (library->isLocalizedError())
            if (auto text = library->errorDescription())
                userInfo[plat::NSLocalizedDescriptionKey] = *text;
        return plat::NSError(domain, library->errorCode(), std::move(userInfo));
    }
    return plat::NSError(domain, 0, {{plat::NSLocalizedDescriptionKey, error.what()}});
}

plat::NSError ns(const std::exception_ptr& error) {
    if (!error)
        return plat::NSError("tz::Error", 0);
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return ns(e);
    } catch (...) {
    }
    // Reached when the held object is not a std::exception; the result equals that for an empty
    // pointer.
    return plat::NSError("tz::Error", 0);
}

} // namespace tz
