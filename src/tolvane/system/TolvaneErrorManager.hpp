#pragma once
// The process-wide error manager: three CSV logs (fatal, info, warning) in the "logs" folder of
// the private documents folder, named "ErrorManager_<bundle identifier>_fatal.log", "_info.log"
// and "_warn.log". A log that cannot be made is reported once on the unified log and then
// writes nothing; the printed lines still appear.

#include "tolvane/system/CsvLogger.hpp"

#include <memory>
#include <string>
#include <string_view>

namespace tz {

class TolvaneErrorManager final {
public:
    // Made on first use, kept until the process ends.
    static TolvaneErrorManager& si();

    // Stops the program when started from the development environment; otherwise appends
    // "FatalError: <message>" with a stamp to the fatal log and returns. forceLog changes
    // nothing.
    void fatalError(std::string_view message, bool forceLog);

    // Null when the file could not be made.
    const std::shared_ptr<CsvLogger> logFatal;
    const std::shared_ptr<CsvLogger> logInfo;
    const std::shared_ptr<CsvLogger> logWarn;
    const bool runningStartedFromXcode;

    // "ErrorManager_" + the main bundle's identifier, or "no_bundle_identifier_" and a number
    // from 1 to 999999 drawn once per process.
    static const std::string& logNamePrefix();

private:
    TolvaneErrorManager();
};

// "🌿🌿🌿 <message>" on standard output, and the message with a stamp in the info log.
void TzInfoLog(std::string_view message);
// "🌳🌳🌳 <message>" on standard output, and the message with a stamp in the warning log.
void TzWarnLog(std::string_view message);

} // namespace tz
