#pragma once
// The principal classes of loaded screen-saver modules, by name. A module's shared library
// registers its classes from a static initialiser when it is loaded (FLOXWYN_REGISTER_SAVER);
// the host creates the class that the bundle's NSPrincipalClass names.
//
// The registry lives in the platform library, which the host and every module share, so a
// class registered by a module is seen by the host. Thread-safe.
//
// A module whose code finds its own bundle by identifier registers its class with that
// identifier; the host refuses a bundle whose Info.plist names another, which the module could
// never find.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/runtime/Geometry.hpp"

namespace plat {

class ScreenSaverView;

// init(frame:isPreview:); may give nullptr when the view cannot be made.
using ScreenSaverViewFactory =
    std::function<std::shared_ptr<ScreenSaverView>(const CGRect& frame, bool isPreview)>;

class PrincipalClassRegistry final {
public:
    // Registering a name twice keeps the first class and returns false (with a log line).
    static bool registerClass(std::string name, ScreenSaverViewFactory factory,
                              std::string bundleIdentifier = {});
    static bool contains(std::string_view name);
    // The identifier the class was registered with; nothing without one or without the class.
    static std::optional<std::string> bundleIdentifier(std::string_view name);
    static std::vector<std::string> names();
    // std::nullopt when no class of that name is registered; otherwise the factory's result.
    static std::optional<std::shared_ptr<ScreenSaverView>>
    make(std::string_view name, const CGRect& frame, bool isPreview);
    // For tests: forgets a class.
    static void unregisterClass(std::string_view name);
};

} // namespace plat

// Registers the class TYPE (constructible from (frame, isPreview)) under its own name.
#define FLOXWYN_REGISTER_SAVER(TYPE) FLOXWYN_REGISTER_SAVER_OF_BUNDLE(TYPE, "")
// The same for a class whose code finds its bundle by the identifier IDENTIFIER.
#define FLOXWYN_REGISTER_SAVER_OF_BUNDLE(TYPE, IDENTIFIER)                                         \
    namespace {                                                                                    \
    const bool floxwynRegistered_##TYPE = ::plat::PrincipalClassRegistry::registerClass(           \
        #TYPE,                                                                                     \
        [](const ::plat::CGRect& frame, bool isPreview) {                                          \
            return std::shared_ptr<::plat::ScreenSaverView>(                                       \
                std::make_shared<TYPE>(frame, isPreview));                                         \
        },                                                                                         \
        IDENTIFIER);                                                                               \
    }
