#include "platform/graphics/FontMachinery.hpp"

#include <dirent.h>
#include <glib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <thread>
#include <tuple>

#include "platform/graphics/NSFont.hpp"
#include "platform/graphics/NSText.hpp"
#include "platform/graphics/PangoText.hpp"
#include "platform/runtime/Fatal.hpp"

namespace plat {

namespace {

// The process's threads by id.
std::set<long> threadIds() {
    std::set<long> ids;
    if (DIR* tasks = ::opendir("/proc/self/task")) {
        while (const dirent* entry = ::readdir(tasks))
            if (entry->d_name[0] != '.')
                ids.insert(std::strtol(entry->d_name, nullptr, 10));
        ::closedir(tasks);
    }
    return ids;
}

// Waits, at most a second, until the threads made since `before` (pango's, which end once they
// have matched) have ended, so that none still runs, allocating, when the program goes on to take
// most of its memory.
void awaitThreadsMadeSince(const std::set<long>& before) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    for (;;) {
        const std::set<long> now = threadIds();
        if (std::includes(before.begin(), before.end(), now.begin(), now.end()) ||
            std::chrono::steady_clock::now() > deadline)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// Pango matches a font on two threads at once, and each new thread's malloc arena reserves
// 64 MiB of address space; fontconfig's tables take some 30 MiB more, and it crashes where an
// allocation fails. With less room than this left the program cannot run anyway.
bool fontconfigHasRoom() {
    return addressSpaceHasRoomFor(std::size_t{192} << 20);
}

} // namespace

void startFontMachinery() {
    thread_local bool started = false;
    if (started)
        return;
    started = true;
    if (!fontconfigHasRoom())
        resourceStop("too little memory to set up the fonts");
    const std::set<long> before = threadIds();
    // The first context sets fontconfig up and makes this thread's font map. An empty text has
    // no run to name a font: pango measures its line in a font of its own.
    (void)NSAttributedString("").lineMetrics();
    awaitThreadsMadeSince(before);
    prepareFont(*NSFont::systemFont(NSFont::systemFontSize()));
}

void prepareFont(const NSFont& font) {
    // Pango's font map, and with it what it matched, is the thread's own.
    thread_local std::set<std::tuple<std::string, CGFloat, CGFloat, bool>> prepared;
    if (!prepared.emplace(font.familyName(), font.pointSize(), font.weight(), font.isItalic())
             .second)
        return;
    const std::set<long> before = threadIds();
    // A line and the font's metrics, as a text field measures its text.
    NSTextAttributes attributes;
    attributes.font = std::make_shared<const NSFont>(font);
    (void)NSAttributedString("Floxwyn 0123456789", attributes).lineMetrics();
    (void)font.lineHeight();
    awaitThreadsMadeSince(before);
}

namespace {

// GLib's own words for the two wants, which it does not translate: g_thread_new's and
// g_malloc's (and its kin's).
bool isThreadCreation(const char* message) {
    return std::strncmp(message, "creating thread '", 17) == 0;
}

bool isFailedAllocation(const char* message) {
    return std::strstr(message, ": failed to allocate ") != nullptr;
}

void onGLibError(const gchar* domain, GLogLevelFlags level, const gchar* message, gpointer) {
    if (message != nullptr) {
        const bool memory = isFailedAllocation(message);
        if (memory || isThreadCreation(message)) {
            // A fixed buffer: memory may be what is short.
            char line[320];
            std::snprintf(line, sizeof line, "%s in GLib (%.240s)",
                          memory ? "out of memory" : "out of resources", message);
            resourceStop(line);
        }
    }
    // The trap follows, as without this handler.
    g_log_default_handler(domain, level, message, nullptr);
}

} // namespace

void stopCleanlyWhenGLibRunsOut() {
    static const bool installed = [] {
        // GLib reports its own errors in its domain, always fatal. (A report that cannot even
        // allocate its text goes to GLib's fallback handler, past this one.)
        g_log_set_handler("GLib", static_cast<GLogLevelFlags>(G_LOG_LEVEL_ERROR | G_LOG_FLAG_FATAL),
                          onGLibError, nullptr);
        return true;
    }();
    (void)installed;
}

} // namespace plat
