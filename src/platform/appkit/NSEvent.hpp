#pragma once
// Key events: what the window hands to its first responder. Only keys are modelled; the host's
// display backends make them from their own input events.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/runtime/Date.hpp"

namespace plat {

class NSWindow;

class NSEvent final {
public:
    enum class EventType : std::uint32_t { keyDown = 10, keyUp = 11, flagsChanged = 12 };

    // An option set with the platform's bit values.
    struct ModifierFlags {
        std::uint64_t rawValue = 0;

        static constexpr std::uint64_t capsLock = 1u << 16;
        static constexpr std::uint64_t shift = 1u << 17;
        static constexpr std::uint64_t control = 1u << 18;
        static constexpr std::uint64_t option = 1u << 19;
        static constexpr std::uint64_t command = 1u << 20;
        static constexpr std::uint64_t numericPad = 1u << 21;
        static constexpr std::uint64_t help = 1u << 22;
        static constexpr std::uint64_t function = 1u << 23;
        static constexpr std::uint64_t deviceIndependentFlagsMask = 0xffff0000u;

        bool contains(std::uint64_t flags) const { return (rawValue & flags) == flags; }
        ModifierFlags intersection(std::uint64_t mask) const { return {rawValue & mask}; }
        friend bool operator==(const ModifierFlags&, const ModifierFlags&) = default;
    };

    // keyEvent(with:location:modifierFlags:timestamp:windowNumber:context:characters:
    // charactersIgnoringModifiers:isARepeat:keyCode:), reduced to what keys carry. A type that is
    // not a key type gives nullptr.
    static std::shared_ptr<NSEvent> keyEvent(EventType type, ModifierFlags modifierFlags,
                                             std::optional<std::string> characters,
                                             std::optional<std::string> charactersIgnoringModifiers,
                                             bool isARepeat, std::uint16_t keyCode,
                                             double timestamp = 0);

    EventType type() const { return type_; }
    ModifierFlags modifierFlags() const { return modifierFlags_; }
    // Absent for flagsChanged events.
    const std::optional<std::string>& characters() const { return characters_; }
    const std::optional<std::string>& charactersIgnoringModifiers() const {
        return charactersIgnoringModifiers_;
    }
    bool isARepeat() const { return isARepeat_; }
    // The platform's virtual key code (layout independent: "a" is 0, F12 is 111).
    std::uint16_t keyCode() const { return keyCode_; }
    double timestamp() const { return timestamp_; }
    std::shared_ptr<NSWindow> window() const { return window_.lock(); }
    void setWindow(const std::shared_ptr<NSWindow>& window) { window_ = window; }

    std::string description() const;

    NSEvent(EventType type, ModifierFlags modifierFlags, std::optional<std::string> characters,
            std::optional<std::string> charactersIgnoringModifiers, bool isARepeat,
            std::uint16_t keyCode, double timestamp)
        : type_(type)
        , modifierFlags_(modifierFlags)
        , characters_(std::move(characters))
        , charactersIgnoringModifiers_(std::move(charactersIgnoringModifiers))
        , isARepeat_(isARepeat)
        , keyCode_(keyCode)
        , timestamp_(timestamp) {}

private:
    EventType type_;
    ModifierFlags modifierFlags_;
    std::optional<std::string> characters_;
    std::optional<std::string> charactersIgnoringModifiers_;
    bool isARepeat_;
    std::uint16_t keyCode_;
    double timestamp_;
    std::weak_ptr<NSWindow> window_;
};

using NSEventRef = std::shared_ptr<NSEvent>;

} // namespace plat
