/*
 * Reads version entries, a build date and resource locations from bundles. The version readers
 * share one lookup that stops the program on a missing or non-text entry and reports the caller's
 * own source location, handed down as `where`. The build date and the resource URL are optional
 * instead, so their absence comes back as an empty result.
 */
#include "tolvane/system/BundleTolvane.hpp"

#include "tolvane/system/Fatal.hpp"

#include "platform/runtime/TextForms.hpp"

namespace tz {

namespace {

const std::string& infoString(const plat::Bundle& bundle, const std::string& key,
                              std::source_location where) {
    const auto& info = bundle.infoDictionary();
    const auto found = info.find(key);
    if (found == info.end())
        fatal("Info.plist of " + bundle.bundlePath() + " has no " + key, where);
    if (!found->second.string())
        fatal("Info.plist of " + bundle.bundlePath() + ": " + key + " is not a string", where);
    return *found->second.string();
}

} // namespace

std::string cfBundleShortVersionString(const plat::Bundle& bundle, std::source_location where) {
    return infoString(bundle, "CFBundleShortVersionString", where);
}

std::int64_t cfBundleVersion(const plat::Bundle& bundle, std::source_location where) {
    // A text such as "1.2" passes the lookup but not the parse, and ends in the fatal below.
    const std::string& text = infoString(bundle, "CFBundleVersion", where);
    // parseInt accepts exactly a sign and decimal digits, and refuses what overflows.
    if (auto number = plat::parseInt(text, 10))
        return *number;
    fatal("Info.plist of " + bundle.bundlePath() + ": CFBundleVersion \"" + text +
              "\" is not a whole number",
          where);
}

std::string cfBundleShortVersionStringAndBundleVersionString(const plat::Bundle& bundle,
                                                             std::source_location where) {
    // The build goes through its number, so "1.4" with build "0052" gives "1.4 (Build 52)".
    return cfBundleShortVersionString(bundle, where) + " (Build " +
           plat::describe(cfBundleVersion(bundle, where)) + ")";
}

std::optional<std::string> tzBuildDate(const plat::Bundle& bundle) {
    // A value that is present but not a text counts as absent here, where infoString would stop.
    if (auto value = bundle.object("TZBuildDate"); value && value->string())
        return *value->string();
    return std::nullopt;
}

std::optional<plat::URL> urlForResource(const plat::Bundle& bundle, std::string_view name) {
    // Whether the named resource exists is not checked here.
    if (auto folder = bundle.resourceURL())
        return folder->appendingPathComponent(name);
    return std::nullopt;
}

std::shared_ptr<plat::Bundle> tolvaneBundle(std::source_location where) {
    if (auto bundle = plat::Bundle::withIdentifier(tolvaneBundleIdentifier))
        return bundle;
    fatal("No loaded bundle has the identifier " + std::string(tolvaneBundleIdentifier), where);
}

} // namespace tz
