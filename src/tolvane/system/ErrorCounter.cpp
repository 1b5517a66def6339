/*
 * Counts errors and warnings together, keeps their texts in order of arrival and turns both into
 * report lines. The addError without a text raises only the count, so the count can exceed the
 * number of kept texts. The methods that take a text all go through it, and each print method
 * joins the lines of its render counterpart into one string.
 */
#include "tolvane/system/ErrorCounter.hpp"

#include "tolvane/system/PrintWrap.hpp"
#include "tolvane/values/TextForm.hpp"

#include "platform/runtime/Fatal.hpp"

namespace tz {

namespace {

std::string circles() {
    std::string line;
    for (int i = 0; i < 24; ++i)
        line += "🔵";
    return line;
}

void printJoined(const std::vector<std::string>& lines) {
    std::string out;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0)
            out += '\n';
        out += lines[i];
    }
    printLine(out);
}

} // namespace

void ErrorCounter::addError() {
    count_ = plat::checkedAdd(count_, std::int64_t{1});
}

void ErrorCounter::addError(std::string text) {
    addError();
    texts_.push_back(std::move(text));
}

void ErrorCounter::addAndPrintError(std::string text) {
    // Built before addError, which moves text away.
    const std::string line = "❌❌❌ Error: " + text;
    addError(std::move(text));
    printLine(line);
}

void ErrorCounter::addAndPrintWarning(std::string text) {
    const std::string line = "🌝🌝🌝 Warning: " + text;
    addError(std::move(text));
    printLine(line);
}

std::vector<std::string> ErrorCounter::renderHeader() const {
    // The leading empty string gives a blank line above the banner once the lines are joined.
    return {"", circles(), "🔵🔵🔵" + name_, circles()};
}

std::vector<std::string> ErrorCounter::renderErrors() const {
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < texts_.size(); ++i)
        lines.push_back("❌ " + std::to_string(i) + "  ❌: " + texts_[i]);
    return lines;
}

std::vector<std::string> ErrorCounter::renderResult(bool verbose) const {
    // The summary receives count_, so errors added without a text are reported here even though no
    // verbose line shows them.
    std::vector<std::string> lines{detail::errorSummaryLine(name_, count_)};
    if (verbose)
        for (std::size_t i = 0; i < texts_.size(); ++i)
            lines.push_back("❌ " + std::to_string(i) + "  ❌  : " + texts_[i]);
    return lines;
}

void ErrorCounter::printHeader() const {
    printJoined(renderHeader());
}

void ErrorCounter::printErrors() const {
    printJoined(renderErrors());
}

void ErrorCounter::printResult(bool verbose) const {
    printJoined(renderResult(verbose));
}

} // namespace tz
