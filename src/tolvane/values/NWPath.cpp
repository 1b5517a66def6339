/*
 * Renders a network path value as text, one labelled string per property, with the interface names
 * joined into a bracketed list.
 */
#include "tolvane/values/NWPath.hpp"

namespace tz {

std::string describe(NWPath::Status status) {
    switch (status) {
    case NWPath::Status::satisfied:
        return "satisfied";
    case NWPath::Status::unsatisfied:
        return "unsatisfied";
    case NWPath::Status::requiresConnection:
        return "requiresConnection";
    }
    // Reached only by a value cast from outside the enumerators.
    return "unknown";
}

std::vector<std::string> tzStateDescription(const NWPath& path) {
    auto flag = [](bool value) { return std::string(value ? "true" : "false"); };
    std::string interfaces = "[";
    // The separator goes before each name but the first, so no interfaces give "[]".
    for (std::size_t i = 0; i < path.availableInterfaces.size(); ++i)
        interfaces += (i ? ", " : "") + path.availableInterfaces[i].name;
    interfaces += "]";
    return {"status=" + describe(path.status),         "isExpensive=" + flag(path.isExpensive),
            "supportsDNS=" + flag(path.supportsDNS),   "supportsIPv4=" + flag(path.supportsIPv4),
            "supportsIPv6=" + flag(path.supportsIPv6), "availableInterfaces=" + interfaces};
}

} // namespace tz
