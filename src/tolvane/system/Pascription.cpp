/*
 * Turns text into symbolic paths and symbolic paths into file URLs. Text is split at "/": the
 * first part must be a base token, the rest become components, and no folder is looked up until a
 * URL is asked for. Vending resolves the base, appends the components one by one and, on request,
 * creates the folder and then marks it. A base that can't be resolved ends in fatal, with the
 * source location handed down as `where`; a folder that can't be created is only logged.
 */
#include "tolvane/system/Pascription.hpp"

#include "tolvane/system/Error.hpp"
#include "tolvane/system/Fatal.hpp"
#include "tolvane/system/TolvaneCoding.hpp"
#include "tolvane/system/URLTolvane.hpp"

#include "platform/foundation/Bundle.hpp"

namespace tz {

namespace {

using Kind = Pascription::Base::Kind;

// Empty parts vanish, so leading, trailing and doubled slashes make no difference: "a//b" gives
// "a" from 0 to 1, nothing at 2, then "b" from 3 to 4.
std::vector<std::string> splitAtSlashes(const std::vector<std::string>& strings) {
    std::vector<std::string> parts;
    for (const auto& s : strings) {
        std::size_t start = 0;
        while (start <= s.size()) {
            // After the last slash find returns npos; std::min turns that into the end of the
            // string, so the tail is cut like any other part and slash + 1 then passes s.size()
            // and ends the loop.
            const std::size_t slash = std::min(s.find('/', start), s.size());
            if (slash > start)
                parts.push_back(s.substr(start, slash - start));
            start = slash + 1;
        }
    }
    return parts;
}

plat::URL firstUserFolder(const plat::FileManager& fm, plat::SearchPathDirectory kind,
                          std::source_location where) {
    const auto urls = fm.urls(kind, plat::SearchPathDomainMask::userDomainMask);
    // front() on an empty vector is undefined, so an empty list has to stop here. The helpers rely
    // on fatal not returning: no value is returned after it.
    if (urls.empty())
        fatal("No user folder of the kind asked for", where);
    return urls.front();
}

std::string mainBundleIdentifier(std::source_location where) {
    if (auto identifier = plat::Bundle::main()->bundleIdentifier())
        return *identifier;
    fatal("The main bundle has no identifier", where);
}

plat::URL resourceFolder(const plat::Bundle& bundle, std::source_location where) {
    if (auto url = bundle.resourceURL())
        return *url;
    fatal("The bundle at " + bundle.bundlePath() + " has no resource folder", where);
}

} // namespace

std::string Pascription::Base::description() const {
    // Indexed by the numeric value of Kind, so the order must be that of the enum: caches is 7
    // there and its name is at 7 here. A case added or moved there needs the same change here, or
    // the text is wrong or the read runs past the end.
    static constexpr const char* names[] = {"appGroup",
                                            "bundle",
                                            "home",
                                            "desktop",
                                            "documents",
                                            "applicationSupport",
                                            "applicationSupport_MainBundleIdentifier",
                                            "caches",
                                            "caches_MainBundleIdentifier",
                                            "systemCurrentUserHome",
                                            "temp",
                                            "essentialLogFiles",
                                            "testBundle_Resources",
                                            "mainBundle_Resources",
                                            "privateDocuments"};
    std::string text = names[static_cast<int>(kind_)];
    if (kind_ == Kind::appGroup || kind_ == Kind::bundle)
        text += "(\"" + identifier_ + "\")";
    return text;
}

// Tokens are compared whole and case-sensitively. The kinds bundle, essentialLogFiles and
// privateDocuments have no token, so such a base has to be built in code.
Pascription::Base Pascription::parseBaseString(std::string_view token, std::source_location where) {
    if (token == "$HD$" || token == "$HOME$")
        return Kind::home;
    if (token == "$DESKTOP$")
        return Kind::desktop;
    if (token == "$DOCUMENTS$")
        return Kind::documents;
    if (token == "$AS$" || token == "$APPLICATION_SUPPORT$")
        return Kind::applicationSupport;
    if (token == "$ASMBI$")
        return Kind::applicationSupport_MainBundleIdentifier;
    if (token == "$CACHES$")
        return Kind::caches;
    if (token == "$CACHESMBI$")
        return Kind::caches_MainBundleIdentifier;
    if (token == "$xHD$")
        return Kind::systemCurrentUserHome;
    if (token == "$TEMP$")
        return Kind::temp;
    if (token == "$TBRD$")
        return Kind::testBundle_Resources;
    if (token == "$MBRD$")
        return Kind::mainBundle_Resources;
    constexpr std::string_view groupPrefix = "$GROUP$";
    // "$GROUP$" alone both starts and ends as required, with one dollar sign serving twice; the
    // minimum of 8 characters keeps it out. In "$GROUP$group.x$", 15 characters long, the
    // identifier starts at 7 and is 15 - 7 - 1 = 7 long: "group.x".
    if (token.starts_with(groupPrefix) && token.ends_with("$") && token.size() >= 8)
        return Base::appGroup(
            std::string(token.substr(groupPrefix.size(), token.size() - groupPrefix.size() - 1)));
    fatal("Unkonw RootDirDescription: " + std::string(token), where);
}

// Where one string ends and the next begins has no meaning: {"$CACHES$/a", "b//c"} and
// {"$CACHES$", "a", "b", "c"} give equal results. Input of nothing but slashes or empty strings
// leaves no token and is fatal.
Pascription Pascription::fromComponents(const std::vector<std::string>& components,
                                        std::source_location where) {
    const auto parts = splitAtSlashes(components);
    if (parts.empty())
        fatal("A symbolic path needs a base token", where);
    Pascription result(parseBaseString(parts.front(), where));
    // The parts hold no empty strings after the split, so they can go in directly, past the filter
    // in the constructor.
    result.components.assign(parts.begin() + 1, parts.end());
    return result;
}

// Goes through the text form, so a "/" in the identifier would cut the token in two and the first
// half, lacking its closing "$", would be fatal. The location reported then is this call, as
// `where` is left at its default.
Pascription Pascription::group(std::string_view identifier) {
    return fromComponents({"$GROUP$" + std::string(identifier) + "$"});
}

// Works on a copy, so the path it is called on stays as it was. Appending {"a/b", ""} adds two
// components, "a" and "b".
Pascription Pascription::pascriptionByAppending(const std::vector<std::string>& strings) const {
    Pascription result = *this;
    for (auto& part : splitAtSlashes(strings))
        result.components.push_back(std::move(part));
    return result;
}

// Meant for reading, not for parsing back: commas inside a component are not escaped. Without
// components the text is "TzPathDescription(home 0 components: )".
std::string Pascription::description() const {
    std::string joined;
    for (std::size_t i = 0; i < components.size(); ++i) {
        if (i > 0)
            joined += ",";
        joined += components[i];
    }
    return "TzPathDescription(" + base.description() + " " + std::to_string(components.size()) +
           " components: " + joined + ")";
}

plat::URL Pascription::urlFromBase(const Base& base, const std::shared_ptr<plat::FileManager>& fm,
                                   std::source_location where) {
    // A null manager means the default one, so callers can pass nullptr throughout.
    const auto manager = fm ? fm : plat::FileManager::defaultManager();
    using plat::SearchPathDirectory;
    switch (base.kind()) {
    case Kind::appGroup:
        if (auto url = manager->containerURL(base.identifier()))
            return *url;
        fatal("Can't get containerURLForSecurityApplicationGroupIdentifier(\"" + base.identifier() +
                  "\")",
              where);
    case Kind::bundle: {
        const auto bundle = plat::Bundle::withIdentifier(base.identifier());
        if (!bundle)
            fatal("NSBundle(identifier: \"" + base.identifier() + "\") is nil", where);
        if (auto url = bundle->resourceURL())
            return *url;
        fatal("NSBundle(identifier: \"" + base.identifier() + "\")!.resourceURL is nil)", where);
    }
    case Kind::home:
        return plat::URL::fileURLWithPath(manager->homeDirectoryPath(), true);
    case Kind::desktop:
        return firstUserFolder(*manager, SearchPathDirectory::desktopDirectory, where);
    case Kind::documents:
        return firstUserFolder(*manager, SearchPathDirectory::documentDirectory, where);
    case Kind::applicationSupport:
        return firstUserFolder(*manager, SearchPathDirectory::applicationSupportDirectory, where);
    case Kind::applicationSupport_MainBundleIdentifier:
        return firstUserFolder(*manager, SearchPathDirectory::applicationSupportDirectory, where)
            .appendingPathComponent(mainBundleIdentifier(where), true);
    case Kind::caches:
        return firstUserFolder(*manager, SearchPathDirectory::cachesDirectory, where);
    case Kind::caches_MainBundleIdentifier:
        return firstUserFolder(*manager, SearchPathDirectory::cachesDirectory, where)
            .appendingPathComponent(mainBundleIdentifier(where), true);
    case Kind::systemCurrentUserHome: {
        // The first three parts of the home path: /home/name of a container's home below it.
        // A shorter home is used as it is.
        const std::string home = manager->homeDirectoryPath();
        // For "/Users/me/Library/x" the slashes are at 0, 6 and 9; the third sets end to 9 and
        // leaves "/Users/me". With fewer than three, end keeps the full length.
        std::size_t end = home.size();
        std::size_t slashes = 0;
        for (std::size_t i = 0; i < home.size(); ++i)
            if (home[i] == '/' && ++slashes == 3) {
                end = i;
                break;
            }
        const std::string path = home.substr(0, end);
        // The path is empty only when the home path itself is; the root stands in for it then.
        return plat::URL::fileURLWithPath(path.empty() ? "/" : path, true);
    }
    case Kind::temp:
        return plat::URL::fileURLWithPath(manager->temporaryDirectory().path(), true);
    case Kind::essentialLogFiles:
        return firstUserFolder(*manager, SearchPathDirectory::applicationSupportDirectory, where)
            .appendingPathComponent("essentialLogs", true);
    case Kind::testBundle_Resources: {
        std::string identifiers;
        // The first bundle with "UnitTests" in its identifier wins. Identifiers passed over are
        // collected only for the fatal message, with "nil" for a bundle that has none.
        for (const auto& bundle : plat::Bundle::allBundles()) {
            const auto identifier = bundle->bundleIdentifier();
            if (identifier && identifier->find("UnitTests") != std::string::npos)
                return resourceFolder(*bundle, where);
            if (!identifiers.empty())
                identifiers += ", ";
            identifiers += identifier.value_or("nil");
        }
        fatal("Cannot find testBundle! [" + identifiers + "]", where);
    }
    case Kind::mainBundle_Resources:
        return resourceFolder(*plat::Bundle::main(), where);
    case Kind::privateDocuments:
        return firstUserFolder(*manager, SearchPathDirectory::libraryDirectory, where)
            .appendingPathComponent("PrivateDocuments", true);
    }
    // Each case above returns or is fatal, so only a value outside the enum gets here. The switch
    // has no default, which lets a compiler warn when a new kind is not handled.
    fatal("Unknown base of a symbolic path", where);
}

plat::URL Pascription::vendUrl(const std::shared_ptr<plat::FileManager>& fm,
                               bool createDirIfNonExistant, bool markAsIsExcludedFromBackup) const {
    // `where` is left at its default, so a base that fails to resolve is reported with this line
    // as its location, not that of vendUrl's caller.
    plat::URL url = urlFromBase(base, fm);
    for (const auto& component : components)
        url = url.appendingPathComponent(component, true);
    if (createDirIfNonExistant) {
        const auto manager = fm ? fm : plat::FileManager::defaultManager();
        // Exceptions derived from std::exception are logged and go no further, so a returned URL
        // is no proof that the folder exists.
        try {
            manager->createDirectory(url, true);
        } catch (const std::exception& error) {
            TolvaneCoding::importantLog("Couldn't create dir " + url.path() + ": " +
                                        textualForm(error));
        }
    }
    // Comes after the creation, so that a folder made by this call is there to be marked. It also
    // runs when creation was not asked for or has failed.
    if (markAsIsExcludedFromBackup)
        addIsExcludedFromBackupResourceValue(url, nullptr);
    return url;
}

// The short form: default file manager, no backup mark.
plat::URL Pascription::vendUrl(bool createDirIfNonExistant) const {
    return vendUrl(nullptr, createDirIfNonExistant, false);
}

} // namespace tz
