/*
 * Creates the error manager on first use and routes messages to its logs. openLog turns a failed
 * creation into a null log and append skips a null log, so callers need no check of their own. The
 * info and warning functions print before they reach for the manager, so the printed line doesn't
 * wait for the logs to be opened.
 */
#include "tolvane/system/TolvaneErrorManager.hpp"

#include "platform/foundation/Bundle.hpp"
#include "platform/runtime/Random.hpp"
#include "tolvane/console/ConsolePrint.hpp"
#include "tolvane/system/Fatal.hpp"
#include "tolvane/system/ProcessInfoTolvane.hpp"
#include "tolvane/system/TolvaneLog.hpp"

namespace tz {

namespace {

const plat::Logger& errorManagerLog() {
    static const plat::Logger logger = tolvaneLogger("ErrorManager");
    return logger;
}

std::shared_ptr<CsvLogger> openLog(const std::string& name) {
    try {
        return CsvLogger::make(name);
    } catch (const std::exception& error) {
        errorManagerLog().error("Could not make the log %{public}s: %{public}s", name,
                                properDescription(error));
        return nullptr;
    }
}

void append(const std::shared_ptr<CsvLogger>& log, const std::string& line) {
    if (log)
        log->logLine(line, true);
}

} // namespace

const std::string& TolvaneErrorManager::logNamePrefix() {
    static const std::string prefix = [] {
        const auto identifier = plat::Bundle::main()->bundleIdentifier();
        // value_or evaluates its argument first, so a number is drawn even when an identifier
        // exists. The static keeps the result, which gives the three logs the same number.
        return "ErrorManager_" +
               identifier.value_or("no_bundle_identifier_" +
                                   std::to_string(plat::randomInClosedRange(1, 999999)));
    }();
    return prefix;
}

TolvaneErrorManager::TolvaneErrorManager()
    : logFatal(openLog(logNamePrefix() + "_fatal"))
    , logInfo(openLog(logNamePrefix() + "_info"))
    , logWarn(openLog(logNamePrefix() + "_warn"))
    , runningStartedFromXcode(runningWithinXcode()) {}

TolvaneErrorManager& TolvaneErrorManager::si() {
    // Never deleted, so code that runs during static destruction can still log.
    static TolvaneErrorManager* const manager = new TolvaneErrorManager();
    return *manager;
}

void TolvaneErrorManager::fatalError(std::string_view message, bool) {
    if (runningStartedFromXcode)
        fatal(message);
    append(logFatal, "FatalError: " + std::string(message));
}

void TzInfoLog(std::string_view message) {
    printLine("🌿🌿🌿 " + std::string(message));
    append(TolvaneErrorManager::si().logInfo, std::string(message));
}

void TzWarnLog(std::string_view message) {
    printLine("🌳🌳🌳 " + std::string(message));
    append(TolvaneErrorManager::si().logWarn, std::string(message));
}

} // namespace tz
