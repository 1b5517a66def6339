#pragma once
// A locale named by its identifier ("en_US", "de_DE", "en_US_POSIX").
//
// current() is the user's locale, read at each call from LC_ALL, then LC_TIME, then LANG
// ("de_DE.UTF-8@euro" gives "de_DE"); "C", "POSIX" or nothing set gives "en_US_POSIX".

#include <optional>
#include <string>
#include <string_view>

namespace plat {

class Locale {
public:
    explicit Locale(std::string identifier)
        : identifier_(std::move(identifier)) {}

    static Locale current();
    // The fixed locale of machine-readable texts: English names, ASCII digits.
    static Locale posix() { return Locale("en_US_POSIX"); }

    const std::string& identifier() const { return identifier_; }

    // The name of a language code ("de") in this locale's language; nothing when unknown.
    std::optional<std::string> localizedLanguageName(std::string_view languageCode) const;
    // The name of a region code ("DE") in this locale's language; nothing when unknown.
    std::optional<std::string> localizedRegionName(std::string_view regionCode) const;

    friend bool operator==(const Locale&, const Locale&) = default;

private:
    std::string identifier_;
};

} // namespace plat
