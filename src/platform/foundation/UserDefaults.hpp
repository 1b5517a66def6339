#pragma once
// Preferences: named domains of property-list values, persisted per domain.
//
// - A domain is stored as the XML property list $XDG_CONFIG_HOME/floxwyn/preferences/<name>.plist
//   (~/.config when XDG_CONFIG_HOME is unset or not absolute), or as a binary one while a text
//   in it holds a character XML cannot (a control character other than tab, line feed and
//   carriage return, U+0000 included, U+FFFE, U+FFFF), with one log line. The file is read
//   when the domain is first opened in the process and written after every change, atomically
//   (a temporary file in the same folder, then a rename), so a value survives any end of the
//   process once the setter has returned. synchronize() re-reads the file when another process
//   has changed it.
// - A damaged file is logged and read as an empty domain; before the next write it is renamed
//   to "<name>.plist.damaged-<UTC date and time>", never overwritten. A file larger than
//   maximumFileSize counts as damaged.
// - A path that cannot be read (a folder, a FIFO, a device, no permission, an I/O error) is
//   logged and read as an empty domain too, but nothing is written, renamed or removed there
//   while it stays so: the values set meanwhile live in memory only, and synchronize() answers
//   false. The file is read again once it changes.
// - Every object of the same domain name shares one store; all operations are thread-safe.
// - A lookup searches the object's own domain, then the global domain ("NSGlobalDomain"), then
//   the registration domain (registerDefaults; process-wide, never persisted).
// - The standard domain's name is the main bundle's identifier, or the process name when the
//   main bundle has none; it is fixed at the first call of standard().
// - Domain names that cannot be file names ("", ".", "..", or holding "/" or NUL) are refused.
// - The typed readers keep the platform's conversions and names end in "ForKey" because
//   bool, float and double cannot be member names.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/foundation/PropertyList.hpp"
#include "platform/foundation/URL.hpp"

namespace plat {

inline constexpr std::string_view NSGlobalDomain = "NSGlobalDomain";

namespace detail {
class DefaultsStore;
}

class UserDefaults final {
public:
    using Dictionary = PropertyListValue::Dictionary;
    using Array = PropertyListValue::Array;

    static std::shared_ptr<UserDefaults> standard();
    // The defaults of a named domain; nullptr for a name that cannot be a file name.
    static std::shared_ptr<UserDefaults> suite(std::string_view suiteName);
    // Forgets the standard object, so the next standard() opens it again (tests only).
    static void resetStandardForTesting();

    // Prefer suite(); a refused name stops the program here.
    explicit UserDefaults(std::string_view suiteName);
    ~UserDefaults();
    UserDefaults(const UserDefaults&) = delete;
    UserDefaults& operator=(const UserDefaults&) = delete;

    // Settings files are a few kilobytes; far above that, a file is no settings file.
    static constexpr std::uint64_t maximumFileSize = std::uint64_t{8} << 20;

    const std::string& domainName() const { return name_; }

    // Keeps the own domain's file as a damaged file is kept, renamed beside itself, before a
    // caller throws its values away; the values in memory stay. The new path, or nothing when
    // there is no file or it cannot be moved (logged).
    std::optional<std::string> keepFileAside();

    std::optional<PropertyListValue> object(std::string_view forKey) const;

    // Missing values give false, 0 and nothing. Booleans read numbers (not zero is true) and
    // the texts "YES" and "true" in any case, and number texts; integers read reals
    // (truncated), Booleans and number texts; reals read integers, Booleans and number texts.
    bool boolForKey(std::string_view forKey) const;
    std::int64_t integerForKey(std::string_view forKey) const;
    double doubleForKey(std::string_view forKey) const;
    float floatForKey(std::string_view forKey) const;
    // A text, or the text of a number ("1" for true, "0.1" for 0.1f).
    std::optional<std::string> stringForKey(std::string_view forKey) const;
    std::optional<Array> arrayForKey(std::string_view forKey) const;
    std::optional<Dictionary> dictionaryForKey(std::string_view forKey) const;
    std::optional<Data> dataForKey(std::string_view forKey) const;
    // Nothing when any element is not a text.
    std::optional<std::vector<std::string>> stringArrayForKey(std::string_view forKey) const;
    // A URL stored by set(URL) or a text: a text with a scheme is read as that URL, any other
    // text as a file path ("~" is the home folder).
    std::optional<URL> urlForKey(std::string_view forKey) const;

    void set(const PropertyListValue& value, std::string_view forKey);
    void set(bool value, std::string_view forKey) { set(PropertyListValue(value), forKey); }
    template <class T>
    requires(std::is_integral_v<T> && !std::is_same_v<T, bool> &&
             !std::is_same_v<T, char>) void set(T value, std::string_view forKey) {
        set(PropertyListValue(value), forKey);
    }
    void set(double value, std::string_view forKey) { set(PropertyListValue(value), forKey); }
    void set(float value, std::string_view forKey) { set(PropertyListValue(value), forKey); }
    void set(const char* value, std::string_view forKey) { set(PropertyListValue(value), forKey); }
    void set(const std::string& value, std::string_view forKey) {
        set(PropertyListValue(value), forKey);
    }
    void set(const Data& value, std::string_view forKey) { set(PropertyListValue(value), forKey); }
    void set(Date value, std::string_view forKey) { set(PropertyListValue(value), forKey); }
    void set(const Array& value, std::string_view forKey) { set(PropertyListValue(value), forKey); }
    void set(const Dictionary& value, std::string_view forKey) {
        set(PropertyListValue(value), forKey);
    }
    void set(const std::vector<std::string>& value, std::string_view forKey);
    // Stored as its absolute string.
    void set(const URL& value, std::string_view forKey);
    // Nothing removes the key, as on the platform.
    void set(const std::optional<PropertyListValue>& value, std::string_view forKey);

    void removeObject(std::string_view forKey);

    // The own domain's values (not the global or registration domain).
    Dictionary dictionaryRepresentation() const;

    // Process-wide fallback values; a later registration of a key replaces an earlier one.
    void registerDefaults(const Dictionary& defaults);
    static Dictionary registrationDomain();

    std::optional<Dictionary> persistentDomain(std::string_view forName) const;
    void setPersistentDomain(const Dictionary& domain, std::string_view forName);
    void removePersistentDomain(std::string_view forName);

    // Picks up changes other processes made to the file; false when a write failed.
    bool synchronize();

    // The folder holding the domain files, from the environment at this moment.
    static std::string preferencesDirectory();
    static bool isValidDomainName(std::string_view name);

private:
    std::string name_;
    std::shared_ptr<detail::DefaultsStore> store_;
    std::shared_ptr<detail::DefaultsStore> global_; // null for the global domain itself
};

} // namespace plat
