#pragma once
// Key-value observing, as far as objects here offer it: an observer registered with an
// object for a key path, and a context pointer of its own that tells its registrations apart.
// Where the observer is told (which thread, which keys) is the observed type's to say.

#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/AnyObject.hpp"
#include "platform/foundation/NSObject.hpp"

namespace plat {

struct NSKeyValueChange {
    std::optional<AnyObject> newValue;
};

class NSKeyValueObserver {
public:
    virtual ~NSKeyValueObserver() = default;
    // A change the observer registered for. This default is for observations nobody handles:
    // it stops the program, naming the key path.
    virtual void observeValue(const std::optional<std::string>& keyPath,
                              const std::shared_ptr<NSObject>& object,
                              const NSKeyValueChange& change, void* context);
};

} // namespace plat
