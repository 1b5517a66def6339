/*
 * Reports objects entering and leaving through the log and tracks the living ones by descriptor, a
 * string of type name and identity tag. In debug mode doorIn appends the descriptor and doorOut
 * rebuilds it to remove the entry, so both calls need the same type and address. hasLivingClasses
 * reports what remains. SelfReferencingClass_LDC supplies an object that never leaves, registering
 * with the shared LDC() instance if one is set.
 */
#include "tolvane/console/LokDoors.hpp"

#include "tolvane/console/ConsolePrint.hpp"
#include "tolvane/console/DebugPrinters.hpp"
#include "tolvane/system/Error.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <functional>

namespace tz {

namespace {

constexpr std::array<std::string_view, 16> tagEmoji = {
    "🤡", "🙈", "💝", "💟", "🐭", "🐥", "🐸", "🐬", "🐌", "🐝", "🌹", "🌻", "🍏", "🌍", "🏦", "🌌",
};

// The trailing space separates the text from the descriptor and disappears with an absent text.
std::string textPart(const std::optional<std::string>& text) {
    return text ? *text + " " : std::string();
}

} // namespace

std::string identityTag(const void* address) {
    const auto h = static_cast<std::int64_t>(std::hash<const void*>{}(address));
    // |h| of the most negative value does not fit; its bits 4 to 7 are those of h itself.
    const std::uint64_t magnitude =
        h < 0 ? std::uint64_t(0) - static_cast<std::uint64_t>(h) : static_cast<std::uint64_t>(h);
    // Two hexadecimal digits for each byte of an address, plus the terminating zero.
    char hex[2 * sizeof(std::uintptr_t) + 1];
    std::snprintf(hex, sizeof hex, "%jx",
                  static_cast<std::uintmax_t>(reinterpret_cast<std::uintptr_t>(address)));
    // Dividing by 16 drops the low four bits and the remainder keeps the next four: magnitude
    // 0x1a40 gives 0x1a4, then 4, which picks "🐭". The remainder stays below the table's 16
    // entries.
    return std::string(tagEmoji[(magnitude / 16) % 16]) + "-" + hex;
}

std::string doorDescriptor(const std::type_info& type, const void* address) {
    return simpleTypeName(type) + identityTag(address);
}

void LokDoors::doorIn(const std::type_info& type, const void* address,
                      std::optional<std::string> text, std::string_view file,
                      std::string_view function, unsigned long line) {
    const std::string descriptor = doorDescriptor(type, address);
    logger_.log(logType_, "📥 📥 %s%s @%s.%lu %s", textPart(text), descriptor, file, line, function);
    // Only the registry depends on debug mode; the entry above is logged either way. An object
    // that entered while the mode was off is never listed.
    if (debugMode_)
        living_.push_back(descriptor);
}

void LokDoors::doorOut(const std::type_info& type, const void* address,
                       std::optional<std::string> text, std::string_view file,
                       std::string_view function, unsigned long line) {
    const std::string descriptor = doorDescriptor(type, address);
    std::string countPart;
    if (debugMode_) {
        // Removes every equal descriptor, so an object registered twice is gone after one doorOut;
        // an unknown one changes nothing. With three distinct entries, removing one gives " ->#2".
        std::erase(living_, descriptor);
        countPart = " ->#" + std::to_string(living_.size());
    }
    logger_.log(logType_, "📭 📭 %s%s%s @%s.%lu %s", textPart(text), descriptor, countPart, file,
                line, function);
}

bool LokDoors::hasLivingClasses() {
    if (living_.empty()) {
        logger_.log(logType_, "💹 LDC: No living classes.");
        return false;
    }
    logger_.log(logType_, "💢 LDC: Found %ld living classes:", static_cast<long>(living_.size()));
    // Sorting a copy keeps the registry itself in order of entry.
    auto sorted = living_;
    std::sort(sorted.begin(), sorted.end());
    bbrint(sorted, logger_, logType_);
    return true;
}

std::shared_ptr<LokDoors>& LDC() {
    // Starts out null and is returned by reference, so callers assign through it and must test it
    // before use.
    static std::shared_ptr<LokDoors> doors;
    return doors;
}

std::shared_ptr<SelfReferencingClass_LDC> SelfReferencingClass_LDC::retainedPointer;

std::shared_ptr<SelfReferencingClass_LDC>
SelfReferencingClass_LDC::make(std::source_location where) {
    // The constructor is private, which rules out std::make_shared; a member function may call new
    // itself.
    std::shared_ptr<SelfReferencingClass_LDC> instance(new SelfReferencingClass_LDC());
    instance->block = [] {};
    printLine("🟦🟦🟦 SelfReferencingClass_LDC holds on to itself 🟦🟦🟦");
    if (const auto& doors = LDC())
        doors->doorIn(typeid(*instance), instance.get(), std::nullopt, where.file_name(), "init()",
                      where.line());
    // Deliberately a cycle: the instance outlives every outside reference.
    instance->block = [instance] { printLine("self = " + instance->description()); };
    return instance;
}

std::string SelfReferencingClass_LDC::description() const {
    return doorDescriptor(typeid(*this), this);
}

} // namespace tz
