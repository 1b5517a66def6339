#pragma once
// The framed report of a self-check on standard output: a header with the check's name when
// the report is made, sub-headers and error lines while the check runs, and a footer that
// counts the errors and ends the report.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tz {

class PrintWrap {
public:
    PrintWrap(std::string name, bool manageErrors, std::optional<std::string> desc = std::nullopt);
    // The description is the texts joined with line feeds, present even when there are none.
    PrintWrap(std::string name, bool manageErrors, const std::vector<std::string>& descs);

    const std::string& name() const { return name_; }
    const std::optional<std::string>& desc() const { return desc_; }
    std::int64_t errorCount() const { return errorCount_; }
    const std::vector<std::string>& errorTexts() const { return errorTexts_; }
    bool manageErrors() const { return manageErrors_; }
    bool hasErrors() const { return errorCount_ != 0; }

    void printSubHeader(std::string_view text) const;
    void print(std::string_view text) const;
    void addError();
    void addError(std::string text);
    void addAndPrintError(std::string text);
    void printFooter(bool verbose) const;

private:
    void printHeader() const;

    std::string name_;
    std::optional<std::string> desc_;
    std::int64_t errorCount_ = 0;
    std::vector<std::string> errorTexts_;
    bool manageErrors_;
};

namespace detail {
// The summary line shared with ErrorCounter.
std::string errorSummaryLine(std::string_view name, std::int64_t count);
} // namespace detail

} // namespace tz
