#pragma once
// A symbolic folder: a base directory plus path components, written as text with a token for
// the base ("$CACHES$/a/b") and resolved to a file URL only when it is vended. Symbolic paths
// are program constants: an unknown token or a base that cannot be resolved stops the program.

#include "platform/foundation/FileManager.hpp"
#include "platform/foundation/URL.hpp"

#include <concepts>
#include <memory>
#include <source_location>
#include <string>
#include <string_view>
#include <vector>

namespace tz {

// The elements without the empty ones, in order.
template <class Sequence>
std::vector<std::string> withoutEmptyStrings(const Sequence& strings) {
    std::vector<std::string> result;
    for (const auto& s : strings)
        if (!std::string_view(s).empty())
            result.emplace_back(s);
    return result;
}

class Pascription {
public:
    class Base {
    public:
        enum class Kind {
            appGroup,
            bundle,
            home,
            desktop,
            documents,
            applicationSupport,
            applicationSupport_MainBundleIdentifier,
            caches,
            caches_MainBundleIdentifier,
            systemCurrentUserHome,
            temp,
            essentialLogFiles,
            testBundle_Resources,
            mainBundle_Resources,
            privateDocuments,
        };

        // A group identifier for appGroup, a bundle identifier for bundle.
        static Base appGroup(std::string identifier) {
            return Base(Kind::appGroup, std::move(identifier));
        }
        static Base bundle(std::string identifier) {
            return Base(Kind::bundle, std::move(identifier));
        }
        constexpr Base(Kind kind)
            : kind_(kind) {}

        Kind kind() const { return kind_; }
        const std::string& identifier() const { return identifier_; }
        // The case name; appGroup and bundle add their text: appGroup("group.x").
        std::string description() const;

        friend bool operator==(const Base&, const Base&) = default;

    private:
        Base(Kind kind, std::string identifier)
            : kind_(kind)
            , identifier_(std::move(identifier)) {}
        Kind kind_;
        std::string identifier_;
    };

    explicit Pascription(Base base)
        : base(std::move(base)) {}
    // The components as given, without empty ones; they are not split at "/".
    Pascription(Base base, const std::vector<std::string>& components)
        : base(std::move(base))
        , components(withoutEmptyStrings(components)) {}
    template <class... S>
    requires(sizeof...(S) > 0 && (std::convertible_to<S, std::string_view> && ...))
        Pascription(Base base, const S&... components)
        : Pascription(std::move(base),
                      std::vector<std::string>{std::string(std::string_view(components))...}) {}

    // A path written as text: every element split at "/", empty parts dropped, the first part
    // the base token, the rest the components.
    static Pascription fromComponents(const std::vector<std::string>& components,
                                      std::source_location where = std::source_location::current());
    template <class... S>
    requires(sizeof...(S) > 0 && (std::convertible_to<S, std::string_view> &&
                                  ...)) static Pascription fromText(const S&... strings) {
        return fromComponents({std::string(std::string_view(strings))...});
    }
    // The group's container, no components; the identifier must not hold "/".
    static Pascription group(std::string_view identifier);

    // The same base with more components, each split at "/".
    Pascription pascriptionByAppending(const std::vector<std::string>& strings) const;
    template <class... S>
    requires(std::convertible_to<S, std::string_view>&&...) Pascription
        pascriptionByAppending(const S&... strings)
    const {
        return pascriptionByAppending(
            std::vector<std::string>{std::string(std::string_view(strings))...});
    }
    template <class... S>
    requires(std::convertible_to<S, std::string_view>&&...) Pascription append2(const S&... strings)
    const { return pascriptionByAppending(strings...); }

    // The folder's URL. With createDirIfNonExistant the folder is made with its parents (a
    // failure is reported and the URL returned all the same).
    plat::URL vendUrl(const std::shared_ptr<plat::FileManager>& fm, bool createDirIfNonExistant,
                      bool markAsIsExcludedFromBackup) const;
    plat::URL vendUrl(bool createDirIfNonExistant) const;

    // "TzPathDescription(caches 2 components: a,b)"
    std::string description() const;

    // The folder a base stands for; creates nothing. Public only because the library's JSON
    // loaders resolve their own components below it; everyone else vends.
    static plat::URL urlFromBase(const Base& base, const std::shared_ptr<plat::FileManager>& fm,
                                 std::source_location where = std::source_location::current());

    const Base base;
    std::vector<std::string> components;

    friend bool operator==(const Pascription&, const Pascription&) = default;

private:
    static Base parseBaseString(std::string_view token, std::source_location where);
};

} // namespace tz
