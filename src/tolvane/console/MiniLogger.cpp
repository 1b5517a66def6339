/*
 * Formats short messages with a name and a kind, for standard output or for the unified log.
 * MiniLogger builds each line as a string and prints it, reading the name anew for each message,
 * so setName affects the next one. MiniOsLogger maps the six kinds onto four log levels and marks
 * the message text public, so pass it nothing sensitive.
 */
#include "tolvane/console/MiniLogger.hpp"

#include "tolvane/console/ConsolePrint.hpp"

namespace tz {

namespace {

void say(std::string_view marker, const std::string& name, std::string_view tag,
         std::string_view message) {
    // For the name "Net", erro("timeout") prints "🟥 Net Erro: timeout"; the marker brings its own
    // space.
    printLine(std::string(marker) + name + " " + std::string(tag) + ": " + std::string(message));
}

} // namespace

void MiniLogger::erro(std::string_view message) const {
    say("🟥 ", name_, "Erro", message);
}
void MiniLogger::warn(std::string_view message) const {
    say("🟨 ", name_, "Warn", message);
}
void MiniLogger::succ(std::string_view message) const {
    say("🟩 ", name_, "Succ", message);
}
void MiniLogger::debu(std::string_view message) const {
    say("⬛️ ", name_, "Debu", message);
}
void MiniLogger::info(std::string_view message) const {
    say("🟦 ", name_, "Info", message);
}
void MiniLogger::plai(std::string_view message) const {
    printLine(name_ + ": " + std::string(message));
}

// l_ is declared before name_ and so initialised first: it reads name before the move empties it.
MiniOsLogger::MiniOsLogger(std::string name)
    : l_(name, "gnrl")
    , name_(std::move(name)) {}

void MiniOsLogger::erro(std::string_view message) const {
    l_.error("🟥 %{public}s Erro: %{public}s", name_, message);
}
void MiniOsLogger::warn(std::string_view message) const {
    // Shares the error level with erro; only the emoji and tag differ.
    l_.error("🟨 %{public}s Warn: %{public}s", name_, message);
}
void MiniOsLogger::succ(std::string_view message) const {
    l_.notice("🟩 %{public}s Succ: %{public}s", name_, message);
}
void MiniOsLogger::debu(std::string_view message) const {
    l_.debug("⬛️ %{public}s Debu: %{public}s", name_, message);
}
void MiniOsLogger::info(std::string_view message) const {
    l_.info("🟦 %{public}s Info: %{public}s", name_, message);
}
void MiniOsLogger::plai(std::string_view message) const {
    l_.notice("%s: %{public}s", name_, message);
}

} // namespace tz
