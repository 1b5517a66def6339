/*
 * Supplies the fallback for observers that do not override the callback: it ends the program
 * through fatalError.
 */
#include "platform/foundation/KeyValueObserving.hpp"

#include "platform/runtime/Fatal.hpp"

namespace plat {

void NSKeyValueObserver::observeValue(const std::optional<std::string>& keyPath,
                                      const std::shared_ptr<NSObject>&, const NSKeyValueChange&,
                                      void*) {
    // An absent key path is shown as nil.
    fatalError("An observation of \"" + keyPath.value_or("nil") +
               "\" was received but not handled.");
}

} // namespace plat
