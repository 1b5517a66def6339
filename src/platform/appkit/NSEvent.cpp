#include "platform/appkit/NSEvent.hpp"

#include "platform/runtime/TextForms.hpp"

namespace plat {

std::shared_ptr<NSEvent> NSEvent::keyEvent(EventType type, ModifierFlags modifierFlags,
                                           std::optional<std::string> characters,
                                           std::optional<std::string> charactersIgnoringModifiers,
                                           bool isARepeat, std::uint16_t keyCode,
                                           double timestamp) {
    switch (type) {
    case EventType::keyDown:
    case EventType::keyUp:
        break;
    case EventType::flagsChanged:
        // A modifier change carries no characters.
        characters.reset();
        charactersIgnoringModifiers.reset();
        break;
    default:
        return nullptr;
    }
    return std::make_shared<NSEvent>(type, modifierFlags, std::move(characters),
                                     std::move(charactersIgnoringModifiers), isARepeat, keyCode,
                                     timestamp);
}

std::string NSEvent::description() const {
    const char* kind = type_ == EventType::keyDown ? "KeyDown"
                       : type_ == EventType::keyUp ? "KeyUp"
                                                   : "FlagsChanged";
    return format("NSEvent: type=%s chars=\"%s\" unmodchars=\"%s\" repeat=%d keyCode=%u "
                  "modifierFlags=0x%llx",
                  kind, characters_.value_or("").c_str(),
                  charactersIgnoringModifiers_.value_or("").c_str(), isARepeat_ ? 1 : 0,
                  static_cast<unsigned>(keyCode_),
                  static_cast<unsigned long long>(modifierFlags_.rawValue));
}

} // namespace plat
