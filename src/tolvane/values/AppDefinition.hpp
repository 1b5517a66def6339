#pragma once
// A running application described by name, version, build number and build date, read from
// the main bundle's information property list.

#include "platform/foundation/PropertyList.hpp"

#include <cstdint>
#include <optional>
#include <string>

namespace tz {

struct AppDefinition {
    AppDefinition(std::string name, std::string version, std::int64_t build, std::string date)
        : name(std::move(name))
        , version(std::move(version))
        , build(build)
        , date(std::move(date)) {}

    // The version from "CFBundleShortVersionString" and the build from "CFBundleVersion" of
    // the main bundle (both required: a missing or malformed one stops the program); the date
    // given, else "TZBuildDate" when it is a text, else "<no date>".
    static AppDefinition fromBundle(const std::string& name,
                                    const std::optional<std::string>& date = std::nullopt);
    // The same rules over a given information dictionary.
    static AppDefinition fromInfoDictionary(const std::string& name,
                                            const std::optional<std::string>& date,
                                            const plat::PropertyListValue::Dictionary& info);

    // name V<version> (Build <build> @ <date>)
    std::string welcomeString() const;
    // name V<version> (Build <build>)
    std::string titleString() const;

    friend bool operator==(const AppDefinition&, const AppDefinition&) = default;

    const std::string name;
    const std::string version;
    const std::int64_t build;
    const std::string date;
};

} // namespace tz
