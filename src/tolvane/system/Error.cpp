/*
 * Turns exceptions into the one-line texts that log lines show. A reference is tested by
 * dynamic_cast, first as the library's Error, whose virtual methods supply the parts, and where it
 * matters as a platform file error, with the dynamic type name and what() as the last resort. The
 * composed forms are built from the type name, the textual form and the localized text, and
 * Error::what() caches one of them. Overloads for a held exception rethrow it to reach the object,
 * then call the reference overloads, so a std::exception reads the same either way.
 */
#include "tolvane/system/Error.hpp"

#include "platform/foundation/FileError.hpp"
#include "platform/runtime/TextForms.hpp"

#include <cstdlib>
#include <cxxabi.h>
#include <memory>

namespace tz {

namespace {

// Calls use with the held exception, or with nullptr when it is not a std::exception.
template <class F>
auto withException(const std::exception_ptr& held, F&& use) {
    // Rethrowing is how the object behind an exception_ptr is reached. The pointer must not be
    // null here, so callers test it first. The result should be a value, not something pointing
    // into the exception.
    try {
        std::rethrow_exception(held);
    } catch (const std::exception& error) {
        return use(&error);
    } catch (...) {
        return use(static_cast<const std::exception*>(nullptr));
    }
}

} // namespace

std::string simpleTypeName(const std::type_info& type) {
    int status = 0;
    // __cxa_demangle allocates its result with malloc, hence std::free as the deleter. If it
    // fails, the raw type name is used instead.
    std::unique_ptr<char, void (*)(void*)> demangled(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    const std::string full = status == 0 && demangled ? demangled.get() : type.name();
    // The last "::" outside template arguments starts the simple name.
    int depth = 0;
    std::size_t start = 0;
    for (std::size_t i = 0; i < full.size(); ++i) {
        const char c = full[i];
        // Brackets hide the "::" inside them: "a::B<c::D>" gives "B<c::D>", and "f(a::B)::C" gives
        // "C".
        if (c == '<' || c == '(')
            ++depth;
        else if (c == '>' || c == ')')
            --depth;
        else if (depth == 0 && c == ':' && i + 1 < full.size() && full[i + 1] == ':') {
            start = i + 2;
            ++i;
        }
    }
    return full.substr(start);
}

std::string simpleTypeName(const std::exception& error) {
    return simpleTypeName(typeid(error));
}

std::string Error::typeName() const {
    return simpleTypeName(typeid(*this));
}

const char* Error::what() const noexcept {
    // An empty what_ means not made yet. Overrides of typeName, textualForm or errorDescription
    // must not call what(), which would come straight back here and recurse.
    if (what_.empty()) {
        try {
            what_ = properDescription(*this);
        } catch (...) {
            // what() is noexcept, so a failure while composing ends in a literal. what_ stays
            // empty and the next call tries again.
            return "tz::Error";
        }
    }
    return what_.c_str();
}

std::string textualForm(const std::exception& error) {
    if (const auto* own = dynamic_cast<const Error*>(&error))
        return own->textualForm();
    if (const auto* file = dynamic_cast<const plat::FileError*>(&error))
        return file->description();
    return error.what();
}

// Asks the virtual typeName first, so that an override in a library error is respected.
static std::string typeNameOf(const std::exception& error) {
    if (const auto* own = dynamic_cast<const Error*>(&error))
        return own->typeName();
    return simpleTypeName(error);
}

std::string localizedDescription(const std::exception& error) {
    if (const auto* own = dynamic_cast<const Error*>(&error)) {
        if (own->isLocalizedError())
            if (auto text = own->errorDescription())
                return *text;
        // Also reached by a localized error that returns no errorDescription.
        return "The operation couldn’t be completed. (" + own->typeName() + " error " +
               plat::describe(own->errorCode()) + ".)";
    }
    if (const auto* file = dynamic_cast<const plat::FileError*>(&error))
        return file->localizedDescription();
    return error.what();
}

std::string properDescription(const std::exception& error) {
    const std::string plain = typeNameOf(error) + "." + textualForm(error);
    // For a type E with the form noData(404) and the description "Gone", this gives "Gone
    // [[E.noData(404)]]"; without a description, "E.noData(404)".
    if (const auto* own = dynamic_cast<const Error*>(&error); own && own->isLocalizedError())
        if (auto text = own->errorDescription())
            return *text + " [[" + plain + "]]";
    return plain;
}

std::string goodDescription(const std::exception& error) {
    return "[[" + localizedDescription(error) + " | " + typeNameOf(error) + ": " +
           textualForm(error) + "]]";
}

std::string selfDescription(const std::exception& error) {
    return "[" + typeNameOf(error) + ": " + textualForm(error) + "]";
}

std::string properDescription(const std::exception* error) {
    return error ? properDescription(*error) : "<n/a>";
}

std::string goodDescription(const std::exception* error) {
    return error ? goodDescription(*error) : "<n/a>";
}

std::string properDescription(const std::exception_ptr& error) {
    if (!error)
        return "<n/a>";
    return withException(error, [](const std::exception* e) {
        return e ? properDescription(*e) : std::string("unknown.unknown error");
    });
}

std::string goodDescription(const std::exception_ptr& error) {
    if (!error)
        return "<n/a>";
    return withException(error, [](const std::exception* e) {
        return e ? goodDescription(*e) : std::string("[[unknown error | unknown: unknown error]]");
    });
}

std::string textualForm(const std::exception_ptr& error) {
    // An empty pointer reads "nil" here and in simpleTypeName, but "<n/a>" in the description
    // functions.
    if (!error)
        return "nil";
    return withException(error, [](const std::exception* e) {
        return e ? textualForm(*e) : std::string("unknown error");
    });
}

std::string localizedDescription(const std::exception_ptr& error) {
    if (!error)
        return "<n/a>";
    return withException(error, [](const std::exception* e) {
        return e ? localizedDescription(*e) : std::string("unknown error");
    });
}

std::string simpleTypeName(const std::exception_ptr& error) {
    if (!error)
        return "nil";
    return withException(
        error, [](const std::exception* e) { return e ? typeNameOf(*e) : std::string("unknown"); });
}

std::string quotedText(std::string_view text) {
    return plat::debugDescribe(text);
}

} // namespace tz
