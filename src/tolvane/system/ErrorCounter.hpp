#pragma once
// A counter of errors and warnings that renders its report as lines of text.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tz {

class ErrorCounter {
public:
    explicit ErrorCounter(std::string name)
        : name_(std::move(name)) {}

    const std::string& name() const { return name_; }
    std::int64_t count() const { return count_; }
    const std::vector<std::string>& texts() const { return texts_; }
    bool hasErrors() const { return count_ != 0; }

    void addError();
    void addError(std::string text);
    void addAndPrintError(std::string text);
    // A warning counts as an error.
    void addAndPrintWarning(std::string text);

    std::vector<std::string> renderHeader() const;
    std::vector<std::string> renderErrors() const;
    std::vector<std::string> renderResult(bool verbose) const;
    // Each prints its lines joined with line feeds as one output line.
    void printHeader() const;
    void printErrors() const;
    void printResult(bool verbose) const;

private:
    std::string name_;
    std::int64_t count_ = 0;
    std::vector<std::string> texts_;
};

} // namespace tz
