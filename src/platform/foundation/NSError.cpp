/*
 * Builds an error's texts from its domain, code and user information.
 */
#include "platform/foundation/NSError.hpp"

namespace plat {

NSError::NSError(std::string domain, std::int64_t code, UserInfo userInfo)
    : domain_(std::move(domain))
    , code_(code)
    , userInfo_(std::move(userInfo)) {
    // what() hands out a pointer into this string, so it is built once here, after the members it
    // reads are set.
    what_ = localizedDescription();
}

std::string NSError::localizedDescription() const {
    if (auto it = userInfo_.find(NSLocalizedDescriptionKey); it != userInfo_.end())
        return it->second;
    return "The operation couldn’t be completed. (" + domain_ + " error " + std::to_string(code_) +
           ".)";
}

std::string NSError::description() const {
    return "Error Domain=" + domain_ + " Code=" + std::to_string(code_) + " \"" +
           localizedDescription() + "\"";
}

} // namespace plat
