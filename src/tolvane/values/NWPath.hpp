#pragma once
// The state of a network path, as a plain value: there is no path monitor here, so whoever
// knows the state fills one in; tzStateDescription renders it line by line for diagnostics.

#include <string>
#include <vector>

namespace tz {

struct NWPath {
    enum class Status { satisfied, unsatisfied, requiresConnection };
    struct Interface {
        std::string name;
    };

    Status status = Status::unsatisfied;
    bool isExpensive = false;
    bool supportsDNS = false;
    bool supportsIPv4 = false;
    bool supportsIPv6 = false;
    std::vector<Interface> availableInterfaces;
};

// "satisfied", "unsatisfied", "requiresConnection"
std::string describe(NWPath::Status status);

// "status=...", "isExpensive=...", "supportsDNS=...", "supportsIPv4=...", "supportsIPv6=...",
// "availableInterfaces=[en0, lo]".
std::vector<std::string> tzStateDescription(const NWPath& path);

} // namespace tz
