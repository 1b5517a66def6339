/*
 * Turns each log call into one printLine call, in plain text, debugger-console RGB or ANSI form.
 * The functions in detail add the escapes, and the styles of the two coloured loggers end there,
 * while QLogging adds at most a word in front. An error that comes with an exception is first
 * reduced to one string, and iferror forwards to that path only when there is an exception. No
 * state is kept between calls.
 */
#include "tolvane/console/QLogging.hpp"

#include "tolvane/system/Error.hpp"

namespace tz {

namespace detail {

// The code is ignored; the parameter lets the colour macro call this with the same arguments as
// the two escape writers.
void printPlain(std::string_view, std::string_view text) {
    printLine(text);
}

void printRgb(std::string_view code, std::string_view text) {
    printLine("\x1b[" + std::string(code) + std::string(text) + "\x1b[;");
}

void printAnsi(std::string_view code, std::string_view text) {
    printLine("\x1b[" + std::string(code) + std::string(text) + "\x1b[0m");
}

} // namespace detail

namespace {

// Every style once, labelled with its name.
template <class L>
void showEveryStyle() {
    L::red("red");
    L::green("green");
    L::blue("blue");
    L::lightRed("lightRed");
    L::lightGreen("lightGreen");
    L::lightBlue("lightBlue");
    L::yellow("yellow");
    L::purple("purple");
    L::lightPurple("lightPurple");
    L::brown("brown");
    L::cyan("cyan");
    L::lightCyan("lightCyan");
    L::darkGray("darkGray");
    L::lightGray("lightGray");
    // With one argument this picks the text-only error; the overload taking an exception and
    // iferror are not shown here.
    L::error("error");
    L::severe("severe");
    L::warning("warning");
}

// The colour namespaces' form: the text and a colon, or "Error:", then the error.
std::string composedError(const std::optional<std::string>& text, const std::exception& error) {
    // No space follows the colon: the text "load" gives "load:" with the error's form right after
    // it. An empty text still counts as present and gives just ":" in front.
    return (text ? *text + ":" : std::string("Error:")) + textualForm(error);
}

} // namespace

void QLogging::error(std::string_view text) {
    printLine("Error:" + std::string(text));
}

void QLogging::error(const std::optional<std::string>& text, const std::exception& error) {
    printLine("Error:" + (text ? *text : textualForm(error)));
}

void QLogging::severe(std::string_view text) {
    printLine("Severe:" + std::string(text));
}

void QLogging::warning(std::string_view text) {
    printLine("Warning:" + std::string(text));
}

bool QLogging::iferror(const std::optional<std::string>& text, const std::exception* error) {
    if (!error)
        return false;
    QLogging::error(text, *error);
    return true;
}

void QLogging::testOutput() {
    showEveryStyle<QLogging>();
}

void qlog::error(std::string_view text) {
    red(text);
}

void qlog::error(const std::optional<std::string>& text, const std::exception& error) {
    // composedError returns a single string, so this reaches the one-argument overload and does
    // not recurse.
    qlog::error(composedError(text, error));
}

void qlog::severe(std::string_view text) {
    // The same code as purple, so the two look alike in this logger.
    detail::printRgb("fg255,0,255;", text);
}

void qlog::warning(std::string_view text) {
    detail::printRgb("fg255,255,0;", text);
}

bool qlog::iferror(const std::optional<std::string>& text, const std::exception* error) {
    // A null pointer means no error; past this check the dereference has an object.
    if (!error)
        return false;
    qlog::error(text, *error);
    return true;
}

void qlog::testOutput() {
    showEveryStyle<qlog>();
}

void qansilog::error(std::string_view text) {
    detail::printAnsi("0;31m", text);
}

void qansilog::error(const std::optional<std::string>& text, const std::exception& error) {
    qansilog::error(composedError(text, error));
}

void qansilog::severe(std::string_view text) {
    detail::printAnsi("0;35m", text);
}

void qansilog::warning(std::string_view text) {
    detail::printAnsi("1;33m", text);
}

bool qansilog::iferror(const std::optional<std::string>& text, const std::exception* error) {
    if (!error)
        return false;
    qansilog::error(text, *error);
    return true;
}

void qansilog::testOutput() {
    showEveryStyle<qansilog>();
}

} // namespace tz
