/*
 * Builds the textual forms and descriptions of the error classes and holds the factories of
 * StatusCodeError. The text methods switch on the stored case and read the members that the
 * factory of that case filled. textualForm gives a code-like form with case names and quoted
 * texts, errorDescription a sentence for people. Nested errors are rendered by free functions that
 * take the exception pointer.
 */
#include "tolvane/system/ErrorTypes.hpp"

#include "platform/runtime/TextForms.hpp"
#include "platform/runtime/Unicode.hpp"

namespace tz {

namespace {

// A nested error inside a textual form: its type and its own form.
std::string nestedForm(const std::exception_ptr& error) {
    // The type name goes in front because the form of a class such as SimpleError begins at its
    // case, error(...), and does not say which class it belongs to.
    return simpleTypeName(error) + "." + textualForm(error);
}

std::string dataForm(const plat::Data& data) {
    // The textual form shows only the size; the content appears in errorDescription and
    // fullDescription.
    return plat::describe(data.size()) + " bytes";
}

// Strict: one invalid byte and the whole text is "nil".
std::string utf8OrNil(const plat::Data& data) {
    return plat::unicode::decodeUtf8(data.span()).value_or("nil");
}

} // namespace

std::string StringError::textualForm() const {
    return "StringError(string: " + quotedText(string) + ")";
}

std::optional<std::string> StringError::errorDescription() const {
    // The text goes in as it is, while textualForm passes it through quotedText.
    return "StringError('" + string + "')";
}

std::string SimpleError::textualForm() const {
    return "error(" + quotedText(message_) + ")";
}

std::string EasyError::textualForm() const {
    switch (case_) {
    case Case::message:
        return "message(" + quotedText(text_) + ")";
    case Case::error:
        return "error(" + nestedForm(underlying_) + ", " + quotedText(text_) + ")";
    case Case::wrapped:
        return "wrapped(" + nestedForm(underlying_) + ", " + quotedText(text_) + ")";
    case Case::eins:
        return "eins";
    case Case::zwei:
        return "zwei";
    }
    // Reached only if case_ holds a value outside the enumeration; it gives every path a return
    // value.
    return "eins";
}

std::optional<std::string> EasyError::errorDescription() const {
    switch (case_) {
    case Case::message:
        return "Error '" + text_ + "'.";
    // Both cases give the same sentence: context "load" with a cause described as "no file"
    // becomes Error 'load: no file'.
    case Case::error:
    case Case::wrapped:
        return "Error '" + text_ + ": " + properDescription(underlying_) + "'";
    case Case::eins:
    case Case::zwei:
        // These cases carry neither text nor cause, so there is nothing to describe.
        return std::nullopt;
    }
    return std::nullopt;
}

StatusCodeError StatusCodeError::wrappedError(std::int64_t code, std::exception_ptr error) {
    // The constructor sets just the case and the code. Each factory then fills the members its
    // case needs and leaves the others at their defaults.
    StatusCodeError e(Case::wrappedError, code);
    e.error_ = std::move(error);
    return e;
}

StatusCodeError StatusCodeError::noData(std::int64_t code) {
    return StatusCodeError(Case::noData, code);
}

StatusCodeError StatusCodeError::restResult(std::int64_t code, ResultDto result) {
    StatusCodeError e(Case::restResult, code);
    // No other factory fills result_. The text methods dereference it without a test in this case,
    // so it must be set here.
    e.result_ = std::move(result);
    return e;
}

StatusCodeError StatusCodeError::rawDataError(std::int64_t code, plat::Data data) {
    StatusCodeError e(Case::rawDataError, code);
    e.data_ = std::move(data);
    return e;
}

StatusCodeError StatusCodeError::messageError(std::int64_t code, std::string message) {
    StatusCodeError e(Case::messageError, code);
    e.message_ = std::move(message);
    return e;
}

StatusCodeError StatusCodeError::decodingError(std::int64_t code, std::exception_ptr error,
                                               plat::Data data) {
    StatusCodeError e(Case::decodingError, code);
    e.error_ = std::move(error);
    e.data_ = std::move(data);
    return e;
}

std::string StatusCodeError::textualForm() const {
    const std::string c = plat::describe(code_);
    switch (case_) {
    case Case::wrappedError:
        return "wrappedError(" + c + ", " + nestedForm(error_) + ")";
    case Case::noData:
        return "noData(" + c + ")";
    case Case::restResult:
        return "restResult(" + c + ", " + result_->description() + ")";
    case Case::rawDataError:
        return "rawDataError(" + c + ", " + dataForm(data_) + ")";
    case Case::messageError:
        return "messageError(" + c + ", " + quotedText(message_) + ")";
    case Case::decodingError:
        return "decodingError(" + c + ", " + nestedForm(error_) + ", " + dataForm(data_) + ")";
    }
    return "noData(" + c + ")";
}

std::optional<std::string> StatusCodeError::errorDescription() const {
    switch (case_) {
    case Case::wrappedError:
        return "Wrapped: " + localizedDescription(error_);
    case Case::noData:
        return "No data.";
    case Case::restResult:
        return result_->description();
    case Case::rawDataError:
        return "RawData: \"" + utf8OrNil(data_) + "\"";
    case Case::messageError:
        // The bare message, without the status code; fullDescription puts the code in front.
        return message_;
    case Case::decodingError:
        // The tz:: is needed: inside the class the plain name finds the member textualForm(),
        // which takes no argument.
        return "JsonDecodingError: " + tz::textualForm(error_) + ", rawData=" + utf8OrNil(data_);
    }
    return std::nullopt;
}

std::string StatusCodeError::fullDescription() const {
    // Every case continues this prefix, so code 404 without data reads "StatusCode 404, no data."
    std::string text = "StatusCode " + plat::describe(code_);
    switch (case_) {
    case Case::wrappedError:
        return text + ", wrapped: " + localizedDescription(error_);
    case Case::noData:
        return text + ", no data.";
    case Case::restResult:
        return text + ", " + result_->description();
    case Case::rawDataError:
        return text + ", rawData=\"" + utf8OrNil(data_) + "\"";
    case Case::messageError:
        return text + ", " + message_;
    case Case::decodingError:
        return text + ", JsonDecodingError: " + tz::textualForm(error_) +
               ", rawData=" + utf8OrNil(data_);
    }
    return text;
}

} // namespace tz
