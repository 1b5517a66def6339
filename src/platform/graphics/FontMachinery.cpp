#include "platform/graphics/FontMachinery.hpp"

#include <glib.h>

#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <tuple>

#include "platform/graphics/NSFont.hpp"
#include "platform/graphics/NSText.hpp"
#include "platform/graphics/PangoText.hpp"
#include "platform/runtime/Fatal.hpp"

namespace plat {

void startFontMachinery() {
    thread_local bool started = false;
    if (started)
        return;
    started = true;
    // The first context sets fontconfig up and makes this thread's font map. An empty text has
    // no run to name a font: pango measures its line in a font of its own.
    (void)NSAttributedString("").lineMetrics();
    prepareFont(*NSFont::systemFont(NSFont::systemFontSize()));
}

void prepareFont(const NSFont& font) {
    // Pango's font map, and with it what it matched, is the thread's own.
    thread_local std::set<std::tuple<std::string, CGFloat, CGFloat, bool>> prepared;
    if (!prepared.emplace(font.familyName(), font.pointSize(), font.weight(), font.isItalic())
             .second)
        return;
    // A line and the font's metrics, as a text field measures its text.
    NSTextAttributes attributes;
    attributes.font = std::make_shared<const NSFont>(font);
    (void)NSAttributedString("Floxwyn 0123456789", attributes).lineMetrics();
    (void)font.lineHeight();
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
