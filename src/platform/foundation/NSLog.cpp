/*
 * Writes one line to standard error, with the time, process name, process id and kernel thread id
 * in front of the message.
 */
#include "platform/foundation/NSLog.hpp"

#include "platform/foundation/DateFormatter.hpp"
#include "platform/foundation/ProcessInfo.hpp"

#include <cstdio>
#include <string>

#include <sys/syscall.h>
#include <unistd.h>

namespace plat {

void NSLog(std::string_view message) {
    // Built on the first call and then shared; the language runs this initializer once even if
    // several threads log at the same moment.
    static const std::shared_ptr<DateFormatter> stamp = [] {
        auto formatter = DateFormatter::make();
        formatter->setDateFormat("yyyy-MM-dd HH:mm:ss.SSS");
        return formatter;
    }();
    const ProcessInfo& process = ProcessInfo::processInfo();
    std::string line = stamp->string(Date::now()) + " " + process.processName() + "[" +
                       std::to_string(process.processIdentifier()) + ":" +
                       std::to_string(static_cast<long>(::syscall(SYS_gettid))) + "] ";
    line.append(message);
    line += '\n';
    // The whole line goes out in one call, by length, so a "%" or a zero byte in the message is
    // written unchanged.
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

} // namespace plat
