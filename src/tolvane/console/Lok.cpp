/*
 * Builds loggers under one process-wide subsystem name and writes trace and demonstration entries.
 * The name is created on first use and every access to it goes through one mutex. A logger takes
 * the name at construction, so a later change reaches only loggers built afterwards. The two
 * output functions write a fixed series of entries to the logger they are given.
 */
#include "tolvane/console/Lok.hpp"

#include "platform/foundation/Bundle.hpp"
#include "platform/runtime/UUID.hpp"

#include <mutex>

namespace tz {

namespace {

// A function-local static exists from its first call, so loggers can also be built during the
// static initialisation of other source files.
std::mutex& subsystemMutex() {
    static std::mutex mutex;
    return mutex;
}

// Returns a reference to the shared string, so callers hold subsystemMutex for as long as they use
// it. The fallback covers both a missing main bundle and a bundle without an identifier.
std::string& subsystemValue() {
    static std::string value = [] {
        const auto main = plat::Bundle::main();
        const auto identifier = main ? main->bundleIdentifier() : std::nullopt;
        return identifier ? *identifier : std::string("lokWithoutBundle");
    }();
    return value;
}

std::string suffixPart(std::optional<std::string_view> suffix) {
    // The space belongs to the suffix: "A" gives "Trace message A", and no suffix leaves no
    // trailing space.
    return suffix ? " " + std::string(*suffix) : std::string();
}

} // namespace

const plat::Logger& dq(const plat::Logger&) {
    return plat::Logger::disabled();
}

const plat::Logger& dq_(const plat::Logger&) {
    return plat::Logger::disabled();
}

std::string Lok::subsystem() {
    const std::lock_guard lock(subsystemMutex());
    // Returned as a copy made under the lock, so the caller's string is unaffected by a later
    // setSubsystem.
    return subsystemValue();
}

void Lok::setSubsystem(std::string subsystem) {
    const std::lock_guard lock(subsystemMutex());
    subsystemValue() = std::move(subsystem);
}

const plat::Logger& Lok::q() {
    // Call setSubsystem before the first q(): afterwards this logger keeps its old subsystem,
    // while factory reads the current one on each call.
    static const plat::Logger logger(subsystem(), "q");
    return logger;
}

plat::Logger Lok::factory(std::string_view category) {
    return plat::Logger(subsystem(), std::string(category));
}

void pogFlow(const plat::Logger& logger, std::source_location where) {
    // Widened to match %lu, since line() returns a type that may be narrower.
    const unsigned long line = where.line();
    logger.info("🏷 🏷 🏷 %s @%lu", where.function_name(), line);
}

void tzDebugOutput(const plat::Logger& logger, std::optional<std::string_view> suffix) {
    using plat::LogLevel;
    const std::string s = suffixPart(suffix);
    logger.log(LogLevel::debug, "Trace message%s", s);
    logger.log(LogLevel::debug, "Debug message%s", s);
    logger.log(LogLevel::info, "Info message%s", s);
    logger.log(LogLevel::notice, "Notice message%s", s);
    logger.log(LogLevel::notice, "Log message%s", s);
    logger.log(LogLevel::error, "Warning message%s", s);
    logger.log(LogLevel::error, "Error message%s", s);
    logger.log(LogLevel::fault, "Fault message%s", s);
    logger.log(LogLevel::fault, "Critical message%s", s);
    // The dashes serve as the format itself, which works because they contain no percent sign.
    logger.log(LogLevel::fault, std::string(69, '-'));
}

void tzDemoOutput(const plat::Logger& logger, std::optional<std::string_view> suffix) {
    using plat::LogLevel;
    static constexpr std::string_view samplePassword = "sample";
    static constexpr std::string_view sampleAccount = "0000000000";
    const std::string s = suffixPart(suffix);
    logger.log(LogLevel::debug, "Moin%s .trace", s);
    logger.log(LogLevel::debug, "Moin%s .debug", s);
    logger.log(LogLevel::info, "Moin%s .info", s);
    logger.log(LogLevel::notice, "Moin%s .notice", s);
    logger.log(LogLevel::notice, "Moin%s .log", s);
    logger.log(LogLevel::error, "Moin%s .warning", s);
    logger.log(LogLevel::error, "Moin%s .error", s);
    logger.log(LogLevel::fault, "Moin%s .fault", s);
    logger.log(LogLevel::fault, "Moin%s .critical", s);
    // The precision 5 pads with zeros: 256 is written as 00256.
    logger.log(LogLevel::notice, "Number is %.*ld", 5, 256L);
    // Width 20 with left alignment adds eight spaces after the twelve characters of "Aligned
    // Text"; precision 2 turns 3.1415 into 3.14.
    logger.log(LogLevel::debug, "msg >>%{public}-*s<<! %.*f", 20, "Aligned Text", 2, 3.1415);
    logger.log(LogLevel::error, "Password .public : %{public}s", samplePassword);
    logger.log(LogLevel::error, "Password .private: %{private}s", samplePassword);
    logger.log(LogLevel::error, "Password .auto   : %s", samplePassword);
    logger.log(LogLevel::info, "The UUID is %{private}s", plat::UUID().uuidString());
    logger.log(LogLevel::info, "Start transaction for account %{private,mask.hash}s",
               sampleAccount);
    logger.log(LogLevel::notice, "logging at %s", "tzDemoOutput(_:)");
}

} // namespace tz
