#include "platform/runtime/Fatal.hpp"

#include <cstdio>
#include <cstdlib>

namespace plat {
namespace {

[[noreturn]] void stop(const char* kind, std::string_view message, std::source_location where) {
    std::fflush(stdout);
    std::fprintf(stderr, "%s:%u: %s", where.file_name(), static_cast<unsigned>(where.line()), kind);
    if (!message.empty())
        std::fprintf(stderr, ": %.*s", static_cast<int>(message.size()), message.data());
    std::fputc('\n', stderr);
    std::fflush(stderr);
    std::abort();
}

} // namespace

void fatalError(std::string_view message, std::source_location where) {
    stop("Fatal error", message, where);
}

void preconditionFailure(std::string_view message, std::source_location where) {
    stop("Precondition failed", message, where);
}

} // namespace plat
