/*
 * Answers questions about the process from its environment variables. Some lookups need the exact
 * name and go through exactVariable; others scan the variables and compare lower-cased names. The
 * Boolean reader chains that scan with a word table, so a missing variable and an unknown word
 * both give nothing. The simulator getters share simulatorVariable, which stops the program when
 * there is no value.
 */
#include "tolvane/system/ProcessInfoTolvane.hpp"

#include "tolvane/system/Fatal.hpp"

#include "platform/runtime/Unicode.hpp"

#include <array>

namespace tz {

namespace {

std::optional<std::string> exactVariable(std::string_view name) {
    // A local copy, so that the iterator found below stays valid until its value has been copied
    // out.
    const auto environment = plat::ProcessInfo::processInfo().environment();
    const auto found = environment.find(std::string(name));
    if (found == environment.end())
        return std::nullopt;
    return found->second;
}

std::string simulatorVariable(std::string_view name, std::string_view function,
                              std::source_location where) {
    if (auto value = exactVariable(name))
        return *value;
    fatal("You are not allowed to call " + std::string(function) + "() on a device.", where);
}

} // namespace

std::optional<std::string> environmentCaseInsensitive(const plat::ProcessInfo& info,
                                                      std::string_view name) {
    const std::string wanted = plat::unicode::lowercased(name);
    for (const auto& [variable, value] : info.environment())
        if (plat::unicode::lowercased(variable) == wanted)
            return value;
    return std::nullopt;
}

// Three outcomes let the caller choose its own default: "Yes" gives true, "DISABLED" gives false,
// and "on" gives nothing.
std::optional<bool> environmentBoolWord(std::string_view value) {
    static constexpr std::array<std::string_view, 5> yes{"true", "yes", "1", "enable", "enabled"};
    static constexpr std::array<std::string_view, 5> no{"false", "no", "0", "disable", "disabled"};
    const std::string word = plat::unicode::lowercased(value);
    for (auto w : yes)
        if (word == w)
            return true;
    for (auto w : no)
        if (word == w)
            return false;
    return std::nullopt;
}

std::optional<bool> environmentCaseInsensitive_bool(const plat::ProcessInfo& info,
                                                    std::string_view name) {
    if (auto value = environmentCaseInsensitive(info, name))
        return environmentBoolWord(*value);
    return std::nullopt;
}

bool developFlag(std::string_view name) {
    // An empty optional never equals "true", so a missing variable gives false. "TRUE" and "1"
    // give false too, unlike in environmentBoolWord.
    return exactVariable(name) == "true";
}

std::optional<std::string> developString(std::string_view name) {
    return exactVariable(name);
}

bool isSandboxed(const plat::ProcessInfo& info) {
    // Presence alone decides; a variable holding empty text counts as well.
    return info.environment().contains("APP_SANDBOX_CONTAINER_ID");
}

bool runningWithinXcode() {
    return plat::ProcessInfo().environment().contains("__XCODE_BUILT_PRODUCTS_DIR_PATHS");
}

std::string develop_SIMULATOR_HOST_HOME(std::source_location where) {
    return simulatorVariable("SIMULATOR_HOST_HOME", "develop_SIMULATOR_HOST_HOME", where);
}

plat::URL develop_SIMULATOR_HOST_HOME_URL(std::source_location where) {
    return plat::URL::fileURLWithPath(
        simulatorVariable("SIMULATOR_HOST_HOME", "develop_SIMULATOR_HOST_HOME", where), true);
}

std::string develop_SIMULATOR_DEVICE_NAME(std::source_location where) {
    return simulatorVariable("SIMULATOR_DEVICE_NAME", "develop_SIMULATOR_DEVICE_NAME", where);
}

} // namespace tz
