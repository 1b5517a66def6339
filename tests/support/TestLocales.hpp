#pragma once
// Locales made for the tests with localedef into a folder of the test process's own (read
// through LOCPATH), so that no installed locale is needed, and set process-wide as GTK's
// start-up sets one:
//
// - de_DE.UTF-8: a decimal comma ("2,75").
// - ps_AF.UTF-8: a decimal point of two bytes, U+066B ("2٫75"), which libraries that swap "."
//   for the locale's one byte get wrong.
// - tr_TR.ISO-8859-9: a single-byte Turkish locale, in which tolower('I') is the dotless ı.
//
// localedef comes with libc-bin, the locale sources and character maps with the locales
// package (scripts/setup installs it).

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace plat::testing {

// The locales with a decimal separator other than ".".
inline constexpr const char* decimalSeparatorLocales[] = {"de_DE.UTF-8", "ps_AF.UTF-8"};
// A single-byte locale whose case mapping of ASCII letters is not the C locale's.
inline constexpr const char* turkishSingleByteLocale = "tr_TR.ISO-8859-9";

// The folder of the process's made locales, removed when the process ends.
class MadeLocales {
public:
    static MadeLocales& shared() {
        static MadeLocales instance;
        return instance;
    }
    const std::filesystem::path& folder() const { return folder_; }

    // Makes "de_DE.UTF-8" from the source de_DE and the character map UTF-8, once; false
    // when localedef cannot.
    bool make(const std::string& name) {
        if (std::filesystem::is_directory(folder_ / name))
            return true;
        const auto dot = name.find('.');
        if (dot == std::string::npos)
            return false;
        std::filesystem::create_directories(folder_);
        const std::string command = "localedef -i " + name.substr(0, dot) + " -f " +
                                    name.substr(dot + 1) + " '" + (folder_ / name).string() +
                                    "' >/dev/null 2>&1";
        return std::system(command.c_str()) == 0 && std::filesystem::is_directory(folder_ / name);
    }

private:
    // Removes the folders of test processes that ended without removing theirs (an abort).
    MadeLocales()
        : owner_(::getpid())
        , folder_(std::filesystem::temp_directory_path() /
                  (std::string(prefix) + std::to_string(owner_))) {
        std::error_code error;
        for (const auto& entry :
             std::filesystem::directory_iterator(std::filesystem::temp_directory_path(), error)) {
            const std::string name = entry.path().filename().string();
            if (!name.starts_with(prefix))
                continue;
            const long pid = std::strtol(name.c_str() + prefix.size(), nullptr, 10);
            if (pid > 0 && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH)
                std::filesystem::remove_all(entry.path(), error);
        }
    }
    static constexpr std::string_view prefix = "floxwyn-locales-";
    // A forked child that ends normally leaves the folder to its parent.
    ~MadeLocales() {
        std::error_code error;
        if (::getpid() == owner_)
            std::filesystem::remove_all(folder_, error);
    }
    pid_t owner_;
    std::filesystem::path folder_;
};

// Sets a made locale for every category of the whole process while it lives, as
// setlocale(LC_ALL, "") does under LANG=name; then the previous locale and LOCPATH come back.
class ProcessLocale {
public:
    explicit ProcessLocale(const std::string& name) {
        if (const char* path = std::getenv("LOCPATH"))
            previousLocPath_ = path;
        previous_ = std::setlocale(LC_ALL, nullptr);
        if (!MadeLocales::shared().make(name))
            return;
        ::setenv("LOCPATH", MadeLocales::shared().folder().c_str(), 1);
        active_ = std::setlocale(LC_ALL, name.c_str()) != nullptr;
    }
    ~ProcessLocale() {
        std::setlocale(LC_ALL, previous_.c_str());
        if (previousLocPath_)
            ::setenv("LOCPATH", previousLocPath_->c_str(), 1);
        else
            ::unsetenv("LOCPATH");
    }
    ProcessLocale(const ProcessLocale&) = delete;
    ProcessLocale& operator=(const ProcessLocale&) = delete;

    bool active() const { return active_; }
    // The separator the C library now prints: "," under de_DE.
    static std::string decimalSeparator() { return std::localeconv()->decimal_point; }

private:
    std::string previous_;
    std::optional<std::string> previousLocPath_;
    bool active_ = false;
};

} // namespace plat::testing
