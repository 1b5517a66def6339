/*
 * Turns shader-library text into functions that each hold a complete GLSL source, without
 * compiling them. parse() works in two passes: the first splits the lines into sections and throws
 * at the first malformed one, the second assembles one source per vertex or fragment section. The
 * resulting library answers makeFunction() and functionNames() from a map that does not change
 * after construction, and it holds a shared reference to its device.
 */
#include "platform/gpu/MTLLibrary.hpp"

#include <optional>

#include "platform/runtime/TextForms.hpp"

namespace plat {

namespace {

bool isIdentifier(std::string_view text) {
    if (text.empty() || (text[0] >= '0' && text[0] <= '9')) {
        return false;
    }
    for (char c : text) {
        const bool ok =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
        if (!ok) {
            return false;
        }
    }
    return true;
}

bool isBlank(std::string_view line) {
    return line.find_first_not_of(" \t") == std::string_view::npos;
}

struct Section {
    std::optional<MTLFunctionType> type; // none: the common section
    std::string name;
    std::size_t firstLine = 0; // line number of the section's first text line
    std::string text;
};

} // namespace

MTLFunction::MTLFunction(PrivateTag, std::string name, MTLFunctionType type, std::string glslSource)
    : name_(std::move(name))
    , type_(type)
    , source_(std::move(glslSource)) {}

// The parameter's map and the member differ in comparator, hence the copy by range. The member's
// std::less<> lets makeFunction() look up a string_view without building a string.
MTLLibrary::MTLLibrary(PrivateTag, std::shared_ptr<MTLDevice> device,
                       std::map<std::string, std::shared_ptr<MTLFunction>> functions)
    : device_(std::move(device))
    , functions_(functions.begin(), functions.end()) {}

std::shared_ptr<MTLLibrary> MTLLibrary::parse(std::shared_ptr<MTLDevice> device,
                                              std::string_view text, bool headerRequired) {
    const auto fail = [](std::size_t line, const std::string& what) -> void {
        throw MTLLibraryError(format("shader library line %zu: %s", line, what.c_str()));
    };
    std::vector<Section> sections;
    std::size_t lineNumber = 0;
    bool sawCommon = false;
    std::size_t position = 0;
    while (position < text.size() || (lineNumber == 0 && headerRequired)) {
        std::size_t end = text.find('\n', position);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        std::string_view line = text.substr(position, end - position);
        // When the text ends in a newline this equals its size and the loop stops, so no extra
        // empty line is counted.
        position = end + 1;
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        ++lineNumber;
        if (lineNumber == 1 && line == fileHeader) {
            continue;
        }
        if (lineNumber == 1 && headerRequired) {
            fail(1, format("expected the header \"%s\"", std::string(fileHeader).c_str()));
        }
        if (!line.empty() && line[0] == '@') {
            const std::string_view directive = line.substr(1);
            // "@vertex v_quad" splits into the keyword "vertex" and the name "v_quad". Only
            // trailing blanks are trimmed: a second space before the name stays in it, and
            // isIdentifier() then refuses it.
            const std::size_t space = directive.find(' ');
            const std::string_view keyword = directive.substr(0, space);
            std::string_view name =
                space == std::string_view::npos ? std::string_view{} : directive.substr(space + 1);
            while (!name.empty() && (name.back() == ' ' || name.back() == '\t')) {
                name.remove_suffix(1);
            }
            Section section;
            section.firstLine = lineNumber + 1;
            if (keyword == "common" && name.empty()) {
                if (sawCommon) {
                    fail(lineNumber, "a second @common section");
                }
                sawCommon = true;
            } else if (keyword == "vertex" || keyword == "fragment") {
                if (!isIdentifier(name)) {
                    fail(lineNumber, "a function needs a name made of letters, digits and _");
                }
                // The types are not compared: a vertex and a fragment function of the same name
                // clash too, because the finished map is keyed by name alone.
                for (const Section& other : sections) {
                    if (other.type && other.name == name) {
                        fail(lineNumber,
                             format("function \"%s\" defined twice", std::string(name).c_str()));
                    }
                }
                section.type =
                    keyword == "vertex" ? MTLFunctionType::vertex : MTLFunctionType::fragment;
                section.name = std::string(name);
            } else {
                fail(lineNumber, format("unknown directive \"%s\"", std::string(line).c_str()));
            }
            sections.push_back(std::move(section));
            continue;
        }
        if (sections.empty()) {
            if (!isBlank(line)) {
                fail(lineNumber, "text before the first section");
            }
            continue;
        }
        sections.back().text.append(line);
        sections.back().text.push_back('\n');
    }

    // Searched only once all sections are read, so @common may stand after the functions that use
    // it, and the pointer stays valid because the vector no longer grows.
    const Section* common = nullptr;
    for (const Section& section : sections) {
        if (!section.type) {
            common = &section;
        }
    }
    std::map<std::string, std::shared_ptr<MTLFunction>> functions;
    for (const Section& section : sections) {
        if (!section.type) {
            continue;
        }
        // GLSL wants #version ahead of any declaration. The lines added here would shift the
        // compiler's line numbers, which the #line directives below put right.
        std::string source = "#version 450 core\n";
        if (*section.type == MTLFunctionType::vertex) {
            source += "layout(location = 15) in uvec4 plat_drawOffsets;\n";
        } else {
            source += "uniform uint plat_boundTextures;\n";
        }
        if (common != nullptr) {
            source += format("#line %zu\n", common->firstLine);
            source += common->text;
        }
        source += format("#line %zu\n", section.firstLine);
        source += section.text;
        functions.emplace(section.name,
                          std::make_shared<MTLFunction>(MTLFunction::PrivateTag{}, section.name,
                                                        *section.type, std::move(source)));
    }
    return std::make_shared<MTLLibrary>(PrivateTag{}, std::move(device), std::move(functions));
}

// Repeated calls with one name return the same shared MTLFunction, not a new one.
std::shared_ptr<MTLFunction> MTLLibrary::makeFunction(std::string_view name) const {
    const auto found = functions_.find(name);
    return found == functions_.end() ? nullptr : found->second;
}

std::vector<std::string> MTLLibrary::functionNames() const {
    std::vector<std::string> names;
    for (const auto& [name, function] : functions_) {
        names.push_back(name);
    }
    return names;
}

} // namespace plat
