#pragma once
// The program's stored settings written before it starts, as the settings sheet would leave
// them: the current build number (so nothing is reset) and the given values.

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace floxwyn::testing {

using StoredValue = std::variant<std::string, long, double, bool>;

inline void storeSettings(const std::filesystem::path& configHome,
                          const std::vector<std::pair<std::string, StoredValue>>& values) {
    const auto folder = configHome / "floxwyn" / "preferences";
    std::filesystem::create_directories(folder);
    std::ofstream out(folder / "com.floxwyn.Nimb.plist");
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
           "<key>buildNumber</key><integer>48</integer>\n";
    for (const auto& [key, value] : values) {
        out << "<key>" << key << "</key>";
        if (const auto* text = std::get_if<std::string>(&value))
            out << "<string>" << *text << "</string>\n";
        else if (const auto* number = std::get_if<long>(&value))
            out << "<integer>" << *number << "</integer>\n";
        else if (const auto* real = std::get_if<double>(&value))
            out << "<real>" << *real << "</real>\n";
        else
            out << (std::get<bool>(value) ? "<true/>\n" : "<false/>\n");
    }
    out << "</dict>\n</plist>\n";
}

// The blank saver: black is all a display shows.
inline void storeBlankSaver(const std::filesystem::path& configHome) {
    storeSettings(configHome, {{"repertoryCode", std::string("Blank")}});
}

} // namespace floxwyn::testing
