/*
 * Builds an application's definition from an information dictionary and formats it for display.
 * fromBundle only finds the dictionary; the checks and the date fallback sit in
 * fromInfoDictionary, so both ways in follow the same rules. The constructor is reached only after
 * version and build have been accepted.
 */
#include "tolvane/values/AppDefinition.hpp"

#include "platform/foundation/Bundle.hpp"
#include "platform/runtime/TextForms.hpp"
#include "tolvane/system/Fatal.hpp"

namespace tz {

namespace {

// Null stands for both a missing key and a value that is not a text, so callers need one test for
// the two cases.
const std::string* text(const plat::PropertyListValue::Dictionary& info, const char* key) {
    const auto found = info.find(key);
    return found == info.end() ? nullptr : found->second.string();
}

} // namespace

AppDefinition AppDefinition::fromInfoDictionary(const std::string& name,
                                                const std::optional<std::string>& date,
                                                const plat::PropertyListValue::Dictionary& info) {
    const std::string* version = text(info, "CFBundleShortVersionString");
    if (!version)
        fatal("CFBundleShortVersionString is missing from the bundle's Info.plist or not a text");
    const std::string* buildText = text(info, "CFBundleVersion");
    if (!buildText || buildText->empty())
        fatal("CFBundleVersion is missing from the bundle's Info.plist, empty or not a text");
    // The build is kept as a number, so a dotted value such as "1.2" stops the program here.
    const std::optional<std::int64_t> build = plat::parseInt(*buildText);
    if (!build)
        fatal("CFBundleVersion is not a decimal integer: " + *buildText);
    std::string buildDate = "<no date>";
    // Only presence counts: a given date wins even when it is empty.
    if (date)
        buildDate = *date;
    else if (const std::string* stored = text(info, "TZBuildDate"))
        buildDate = *stored;
    return AppDefinition(name, *version, *build, buildDate);
}

AppDefinition AppDefinition::fromBundle(const std::string& name,
                                        const std::optional<std::string>& date) {
    const std::shared_ptr<plat::Bundle> bundle = plat::Bundle::main();
    // With no main bundle, the empty dictionary fails the version check, so the program stops
    // there with that message.
    if (!bundle)
        return fromInfoDictionary(name, date, {});
    return fromInfoDictionary(name, date, bundle->infoDictionary());
}

std::string AppDefinition::welcomeString() const {
    return name + " V" + version + " (Build " + plat::describe(build) + " @ " + date + ")";
}

std::string AppDefinition::titleString() const {
    return name + " V" + version + " (Build " + plat::describe(build) + ")";
}

} // namespace tz
