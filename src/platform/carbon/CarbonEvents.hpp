#pragma once
// The Carbon Event Manager's hot keys, over XGrabKey on the root window of the X display
// ($DISPLAY, or the one named by useHotKeyDisplay), through a connection of their own.
//
// - RegisterEventHotKey grabs the X keycode of the virtual key code (the keymap's key of that
//   position) with Shift, Control, Alt (option) and Super (command) as the Carbon mask asks,
//   once more with each combination of Caps Lock and Num Lock, so a lock does not stop the key.
//   A combination another client holds (BadAccess) fails with eventHotKeyExistsErr and leaves
//   nothing grabbed; registering the same combination twice here grabs it once, and it stays
//   grabbed until its last registration goes.
// - Presses and releases of a grabbed key become hot-key-pressed and -released events, handed
//   on the main thread (the main run loop watches the connection) to the handlers installed on
//   the application's target for that event type, most recently installed first.
// - Without an X display, registering fails (eventInternalErr) with a log line.
// - The system's symbolic hot keys: Linux keeps no such list. CopySymbolicHotKeys answers noErr
//   and an empty list (said once in the log), unless a hook supplies the answer.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/PropertyList.hpp"

namespace plat {

using OSStatus = std::int32_t;
using OSType = std::uint32_t;

inline constexpr OSStatus noErr = 0;
inline constexpr OSStatus paramErr = -50;
inline constexpr OSStatus eventNotHandledErr = -9874;
inline constexpr OSStatus eventInternalErr = -9868;
inline constexpr OSStatus eventParameterNotFoundErr = -9870;
inline constexpr OSStatus eventHotKeyExistsErr = -9878;
inline constexpr OSStatus eventHotKeyInvalidErr = -9879;

// The four characters packed big-endian, as the platform writes 'keyb'.
constexpr OSType carbonFourCharCode(std::string_view code) {
    OSType value = 0;
    for (std::size_t i = 0; i < 4; ++i)
        value = value << 8 | static_cast<unsigned char>(i < code.size() ? code[i] : ' ');
    return value;
}

inline constexpr OSType kEventClassKeyboard = carbonFourCharCode("keyb");
inline constexpr std::uint32_t kEventHotKeyPressed = 5;
inline constexpr std::uint32_t kEventHotKeyReleased = 6;
inline constexpr OSType kEventParamDirectObject = carbonFourCharCode("----");
inline constexpr OSType typeEventHotKeyID = carbonFourCharCode("hkid");

// Carbon modifier bits.
inline constexpr std::uint32_t cmdKey = 0x100;
inline constexpr std::uint32_t shiftKey = 0x200;
inline constexpr std::uint32_t optionKey = 0x800;
inline constexpr std::uint32_t controlKey = 0x1000;

struct EventTypeSpec {
    OSType eventClass;
    std::uint32_t eventKind;
};

struct EventHotKeyID {
    OSType signature;
    std::uint32_t id;
};

struct OpaqueEventRef;
struct OpaqueEventHandlerRef;
struct OpaqueEventHandlerCallRef;
struct OpaqueEventTargetRef;
struct OpaqueEventHotKeyRef;
using EventRef = OpaqueEventRef*;
using EventHandlerRef = OpaqueEventHandlerRef*;
using EventHandlerCallRef = OpaqueEventHandlerCallRef*;
using EventTargetRef = OpaqueEventTargetRef*;
using EventHotKeyRef = OpaqueEventHotKeyRef*;
using EventHandlerUPP = OSStatus (*)(EventHandlerCallRef, EventRef, void* userData);

EventTargetRef GetApplicationEventTarget();
OSStatus InstallEventHandler(EventTargetRef target, EventHandlerUPP handler, std::uint32_t numTypes,
                             const EventTypeSpec* list, void* userData, EventHandlerRef* outRef);
OSStatus RemoveEventHandler(EventHandlerRef handler);

OSStatus RegisterEventHotKey(std::uint32_t keyCode, std::uint32_t modifiers, EventHotKeyID hotKeyID,
                             EventTargetRef target, std::uint32_t options, EventHotKeyRef* outRef);
OSStatus UnregisterEventHotKey(EventHotKeyRef hotKey);

OSType GetEventClass(EventRef event);
std::uint32_t GetEventKind(EventRef event);
// The hot-key identifier is the one parameter events carry here: kEventParamDirectObject of
// typeEventHotKeyID, sizeof(EventHotKeyID) bytes.
OSStatus GetEventParameter(EventRef event, OSType name, OSType desiredType, OSType* outActualType,
                           std::size_t bufferSize, std::size_t* outActualSize, void* outData);

// Delivers an event to the application target's handlers as a hot-key press would (tests of
// handlers without a display).
OSStatus SendHotKeyEventToApplication(std::uint32_t kind, EventHotKeyID hotKeyID);

// The display hot keys use from now on ("" is $DISPLAY); registrations made before stay on the
// previous one.
void useHotKeyDisplay(const std::string& displayName);

// Symbolic hot keys: an array of dictionaries with these keys.
inline constexpr const char* kHISymbolicHotKeyCode = "kHISymbolicHotKeyCode";
inline constexpr const char* kHISymbolicHotKeyModifiers = "kHISymbolicHotKeyModifiers";
inline constexpr const char* kHISymbolicHotKeyEnabled = "kHISymbolicHotKeyEnabled";

// An absent array stands for the platform's null array.
OSStatus CopySymbolicHotKeys(std::optional<PropertyListValue::Array>* outHotKeyArray);
using SymbolicHotKeysHook = std::function<OSStatus(std::optional<PropertyListValue::Array>*)>;
// Replaces the system's list (an empty function restores it); returns the previous hook.
SymbolicHotKeysHook setSymbolicHotKeysHook(SymbolicHotKeysHook hook);

} // namespace plat
