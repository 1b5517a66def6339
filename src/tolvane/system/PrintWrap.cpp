/*
 * Writes a framed report line by line through printLine. Constructing a PrintWrap prints the
 * header at once; the error methods then build up a count and a list of texts, which printFooter
 * reads. The count can exceed the list, since an error may be added without text. The end line
 * appears only when printFooter is called.
 */
#include "tolvane/system/PrintWrap.hpp"

#include "tolvane/values/TextForm.hpp"

#include "platform/runtime/Fatal.hpp"

namespace tz {

namespace {

constexpr std::string_view diamond = "🔸";
constexpr std::string_view diamondPair = "🔸 🔸 ";

// Blanks go between the 30 diamonds only, so the line has no trailing blank; endLine keeps its
// last blank because text follows.
std::string frameLine() {
    std::string line;
    for (int i = 0; i < 30; ++i) {
        if (i > 0)
            line += ' ';
        line += diamond;
    }
    return line;
}

std::string endLine(std::string_view name) {
    std::string line;
    for (int i = 0; i < 17; ++i) {
        line += diamond;
        line += ' ';
    }
    return line + "END ⏹ " + std::string(name);
}

std::string joined(const std::vector<std::string>& texts) {
    std::string out;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (i > 0)
            out += '\n';
        out += texts[i];
    }
    return out;
}

} // namespace

std::string detail::errorSummaryLine(std::string_view name, std::int64_t count) {
    if (count != 0)
        return "❌ ❌ ❌ ❌ " + std::string(name) + " ❌  " + std::to_string(count) + " errors";
    return "✅ ✅ ✅ ✅ " + std::string(name) + " ✅  ALL GOOD! ✅";
}

PrintWrap::PrintWrap(std::string name, bool manageErrors, std::optional<std::string> desc)
    : name_(std::move(name))
    , desc_(std::move(desc))
    , manageErrors_(manageErrors) {
    printHeader();
}

// An empty list becomes an empty description, not a missing one, so the header still prints the
// dashed rule and a description line.
PrintWrap::PrintWrap(std::string name, bool manageErrors, const std::vector<std::string>& descs)
    : PrintWrap(std::move(name), manageErrors, std::optional<std::string>(joined(descs))) {}

void PrintWrap::printHeader() const {
    printLine("");
    printLine(frameLine());
    printLine(std::string(diamondPair) + name_);
    if (desc_) {
        printLine(std::string(diamondPair) + std::string(47, '-'));
        printLine(std::string(diamondPair) + *desc_);
    }
    printLine(frameLine());
}

void PrintWrap::printSubHeader(std::string_view text) const {
    printLine(std::string(diamondPair) + std::string(text));
}

void PrintWrap::print(std::string_view text) const {
    printLine(text);
}

void PrintWrap::addError() {
    errorCount_ = plat::checkedAdd(errorCount_, std::int64_t{1});
}

void PrintWrap::addError(std::string text) {
    addError();
    errorTexts_.push_back(std::move(text));
}

void PrintWrap::addAndPrintError(std::string text) {
    // The line is built first because the next statement moves text away.
    const std::string line = "❌❌❌ Error: " + text;
    addError(std::move(text));
    printLine(line);
}

void PrintWrap::printFooter(bool verbose) const {
    // Without manageErrors the footer is the end line alone, even though errors are still counted.
    if (manageErrors_) {
        printLine(detail::errorSummaryLine(name_, errorCount_));
        if (verbose)
            for (std::size_t i = 0; i < errorTexts_.size(); ++i)
                printLine("❌ " + std::to_string(i) + "  ❌: " + errorTexts_[i]);
    }
    printLine(endLine(name_));
}

} // namespace tz
