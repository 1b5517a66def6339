#pragma once
// Test support: property-list files as Python's plistlib reads them (tests/support/read_plist.py),
// and our values in the same form, so the two can be compared as text; binary files plistlib
// writes.

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/PropertyList.hpp"

namespace floxwyn_test {

inline std::string hexOf(std::string_view bytes) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string out;
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        out += digits[byte >> 4];
        out += digits[byte & 15];
    }
    return out;
}

// The value in read_plist.py's form: texts and data as hexadecimal bytes, reals as their bits,
// dates as whole seconds from 2001-01-01.
inline std::string plistlibForm(const plat::PropertyListValue& value) {
    using Kind = plat::PropertyListValue::Kind;
    switch (value.kind()) {
    case Kind::boolean:
        return *value.booleanValue() ? "true" : "false";
    case Kind::integer:
        return *value.numberText();
    case Kind::real: {
        const double real = value.real()->value;
        if (std::isnan(real))
            return "nan";
        char bits[20];
        std::snprintf(bits, sizeof bits, "%016llx",
                      static_cast<unsigned long long>(std::bit_cast<std::uint64_t>(real)));
        return std::string("r") + bits;
    }
    case Kind::string:
        return "s" + hexOf(*value.string());
    case Kind::data:
        return "d" + hexOf(value.data()->asStringView());
    case Kind::date:
        return "t" + std::to_string(static_cast<long long>(
                         std::llround(value.date()->timeIntervalSinceReferenceDate)));
    case Kind::array: {
        std::string out = "[";
        for (const auto& item : *value.array())
            out += (out.size() > 1 ? "," : "") + plistlibForm(item);
        return out + "]";
    }
    case Kind::dictionary: {
        std::string out = "{";
        for (const auto& [key, item] : *value.dictionary())
            out += (out.size() > 1 ? "," : "") + hexOf(key) + "=" + plistlibForm(item);
        return out + "}";
    }
    }
    return "unknown";
}

// One line per file: its value as plistlib reads it, or "error: ..." when plistlib refuses it;
// nothing at all when the reader does not run.
inline std::vector<std::string> readWithPlistlib(const std::string& reader,
                                                 const std::vector<std::string>& files) {
    std::string command = "/usr/bin/python3 '" + reader + "'";
    for (const auto& file : files)
        command += " '" + file + "'";
    std::FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return {};
    std::string output;
    char buffer[4096];
    while (const std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
        output.append(buffer, n);
    if (pclose(pipe) != 0)
        return {};
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = output.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(output.substr(start, end - start));
    return lines;
}

// Writes each Python expression (with datetime and plistlib's UID at hand) with plistlib as a
// binary property list into the file of the same place; false when Python does not run.
inline bool writeWithPlistlib(const std::vector<std::string>& values,
                              const std::vector<std::string>& files) {
    std::string command = "/usr/bin/python3 -";
    for (const auto& file : files)
        command += " '" + file + "'";
    std::string script = "import datetime, plistlib, sys\nfrom plistlib import UID\nvalues = [\n";
    for (const auto& value : values)
        script += value + ",\n";
    script += "]\nfor value, path in zip(values, sys.argv[1:]):\n"
              "    with open(path, 'wb') as f:\n"
              "        plistlib.dump(value, f, fmt=plistlib.FMT_BINARY)\n";
    std::FILE* pipe = popen(command.c_str(), "w");
    if (!pipe)
        return false;
    const bool written = std::fwrite(script.data(), 1, script.size(), pipe) == script.size();
    return pclose(pipe) == 0 && written;
}

} // namespace floxwyn_test
