/*
 * Checks hot-key event delivery, hot-key registration, symbolic hot keys and keyboard layouts on
 * the platform's Carbon-style interface. The event tests install handlers on the application
 * target, send a hot-key event and compare what the handlers recorded, so they rely on delivery
 * being over when SendHotKeyEventToApplication returns. Handlers and the symbolic hot-key hook
 * outlast the test that sets them, which is why they are removed or put back before it ends.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/carbon/CarbonEvents.hpp"
#include "platform/carbon/KeyboardLayouts.hpp"
#include "platform/log/Logger.hpp"

namespace plat {
namespace {

// Handlers are plain functions without captures, so they log into this shared list. A test clears
// it before the events it wants to judge.
std::vector<std::string> calls;

// Logs the handler's name and the hot key's id, adding "?" if the parameter's status, type or size
// is off. Returning eventNotHandledErr passes the event on to the next handler.
OSStatus first(EventHandlerCallRef, EventRef event, void* data) {
    EventHotKeyID id{};
    OSType type = 0;
    std::size_t size = 0;
    const OSStatus status = GetEventParameter(event, kEventParamDirectObject, typeEventHotKeyID,
                                              &type, sizeof id, &size, &id);
    calls.push_back(std::string(static_cast<const char*>(data)) + " " + std::to_string(id.id) +
                    (status == noErr && type == typeEventHotKeyID && size == sizeof id ? "" : "?"));
    return eventNotHandledErr;
}

// Returning noErr claims the event, so handlers installed earlier for the same type don't see it.
OSStatus handled(EventHandlerCallRef, EventRef, void* data) {
    calls.push_back(static_cast<const char*>(data));
    return noErr;
}

TEST(CarbonEvents, HandlersByTypeLatestFirstUntilOneHandlesIt) {
    calls.clear();
    const EventTypeSpec pressed{kEventClassKeyboard, kEventHotKeyPressed};
    const EventTypeSpec released{kEventClassKeyboard, kEventHotKeyReleased};
    EventHandlerRef a = nullptr, b = nullptr, c = nullptr;
    // The user data is a plain void pointer, so the names sit in writable arrays; the handlers
    // cast them back to const char*.
    static char nameA[] = "a", nameB[] = "b", nameC[] = "c";
    ASSERT_EQ(InstallEventHandler(GetApplicationEventTarget(), handled, 1, &pressed, nameA, &a),
              noErr);
    ASSERT_EQ(InstallEventHandler(GetApplicationEventTarget(), handled, 1, &released, nameB, &b),
              noErr);
    ASSERT_EQ(InstallEventHandler(GetApplicationEventTarget(), first, 1, &pressed, nameC, &c),
              noErr);
    SendHotKeyEventToApplication(kEventHotKeyPressed, {carbonFourCharCode("test"), 7});
    // The newest handler, c, runs first with id 7 and declines, then a takes the event. b listens
    // for releases only and stays silent.
    EXPECT_EQ(calls, (std::vector<std::string>{"c 7", "a"}));
    calls.clear();
    EXPECT_EQ(RemoveEventHandler(a), noErr);
    // The variable still holds the old reference, but a removed handler is no longer known, so a
    // second removal is refused.
    EXPECT_EQ(RemoveEventHandler(a), paramErr);
    SendHotKeyEventToApplication(kEventHotKeyReleased, {0, 1});
    EXPECT_EQ(calls, (std::vector<std::string>{"b"}));
    RemoveEventHandler(b);
    RemoveEventHandler(c);
    EXPECT_EQ(InstallEventHandler(nullptr, handled, 1, &pressed, nullptr, &a), paramErr);
    // The first character lands in the top byte: k, e, y, b are 6b, 65, 79, 62.
    EXPECT_EQ(carbonFourCharCode("keyb"), 0x6b657962u);
}

TEST(CarbonEvents, GetEventParameterChecksNameTypeAndSize) {
    EventRef seen = nullptr;
    // Static, because the probe must convert to a function pointer and so can't capture locals.
    static EventRef* out = &seen;
    const EventTypeSpec pressed{kEventClassKeyboard, kEventHotKeyPressed};
    EventHandlerRef ref = nullptr;
    std::vector<OSStatus> statuses;
    static std::vector<OSStatus>* results = &statuses;
    auto probe = [](EventHandlerCallRef, EventRef event, void*) -> OSStatus {
        *out = event;
        EventHotKeyID id{};
        // Smaller than an EventHotKeyID, so the call has to refuse by size instead of writing past
        // the array.
        char small[2];
        results->push_back(GetEventParameter(event, carbonFourCharCode("xxxx"), typeEventHotKeyID,
                                             nullptr, sizeof id, nullptr, &id));
        results->push_back(GetEventParameter(event, kEventParamDirectObject,
                                             carbonFourCharCode("long"), nullptr, sizeof id,
                                             nullptr, &id));
        results->push_back(GetEventParameter(event, kEventParamDirectObject, typeEventHotKeyID,
                                             nullptr, sizeof small, nullptr, small));
        // Folds the class and kind checks into a status, so they join the same list as the three
        // lookups before them.
        results->push_back(GetEventClass(event) == kEventClassKeyboard &&
                                   GetEventKind(event) == kEventHotKeyPressed
                               ? noErr
                               : -1);
        return noErr;
    };
    ASSERT_EQ(InstallEventHandler(GetApplicationEventTarget(), probe, 1, &pressed, nullptr, &ref),
              noErr);
    SendHotKeyEventToApplication(kEventHotKeyPressed, {1, 2});
    RemoveEventHandler(ref);
    EXPECT_NE(seen, nullptr);
    EXPECT_EQ(statuses,
              (std::vector<OSStatus>{eventParameterNotFoundErr, paramErr, paramErr, noErr}));
}

TEST(CarbonEvents, WithoutADisplayRegisteringFails) {
    LogCapture capture;
    useHotKeyDisplay(":4242");
    EventHotKeyRef ref = nullptr;
    EXPECT_EQ(RegisterEventHotKey(0, cmdKey, {1, 1}, GetApplicationEventTarget(), 0, &ref),
              eventInternalErr);
    EXPECT_EQ(ref, nullptr);
    EXPECT_EQ(UnregisterEventHotKey(ref), paramErr);
    // The failure must also be logged; one captured message with the text is enough.
    bool said = false;
    for (const auto& message : capture.messages())
        said = said || message.find("no X display") != std::string::npos;
    EXPECT_TRUE(said);
    useHotKeyDisplay("");
}

TEST(CarbonEvents, SymbolicHotKeysAreEmptyHereUnlessAHookSuppliesThem) {
    std::optional<PropertyListValue::Array> list;
    EXPECT_EQ(CopySymbolicHotKeys(&list), noErr);
    ASSERT_TRUE(list);
    EXPECT_TRUE(list->empty());
    EXPECT_EQ(CopySymbolicHotKeys(nullptr), paramErr);
    auto previous = setSymbolicHotKeysHook([](std::optional<PropertyListValue::Array>* out) {
        *out = PropertyListValue::Array{PropertyListValue(true)};
        return OSStatus(-1);
    });
    // Both the hook's status and its list come through, even though the status is an error.
    EXPECT_EQ(CopySymbolicHotKeys(&list), -1);
    EXPECT_EQ(list->size(), 1u);
    setSymbolicHotKeysHook(previous);
}

TEST(KeyboardLayouts, LayoutsByName) {
    ASSERT_TRUE(setKeyboardLayoutByName("de"));
    EXPECT_EQ(keyboardLayoutText(6), "y");
    EXPECT_EQ(keyboardLayoutText(0), "a");
    EXPECT_EQ(keyboardLayoutText(36), "\r") << "Return";
    EXPECT_EQ(keyboardLayoutText(122), std::nullopt) << "F1 types nothing";
    EXPECT_EQ(keyboardLayoutText(54), std::nullopt) << "no key";
    EXPECT_EQ(keyboardInputSourceNames(), (std::vector<std::string>{"German"}));
    EXPECT_FALSE(setKeyboardLayoutByName("no-such-layout"));
    EXPECT_EQ(keyboardLayoutText(6), "y") << "the previous layout stays";
    // Key code 1 types "s" on a plain US layout, so "o" shows that the variant was applied.
    ASSERT_TRUE(setKeyboardLayoutByName("us", "dvorak"));
    EXPECT_EQ(keyboardLayoutText(1), "o") << "Dvorak's S position";
    setKeyboardLayoutByName("");
}

} // namespace
} // namespace plat
