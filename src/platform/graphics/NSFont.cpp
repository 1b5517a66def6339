/*
 * Builds immutable font descriptions and measures them with Pango. The factories for system fonts
 * fill in a fixed family directly, while a lookup by name splits off a style suffix, asks
 * fontconfig whether the family exists and falls back to the system family if it does not. Answers
 * from fontconfig are kept in a process-wide cache behind a mutex, so a family string is matched
 * once. Measuring goes the other way: a finished font is turned into a Pango description, its
 * metrics are fetched afresh on each call, and the result is converted from Pango units.
 */
#include "platform/graphics/NSFont.hpp"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <map>
#include <mutex>

#include "platform/graphics/PangoText.hpp"
#include "platform/log/Logger.hpp"
#include "platform/runtime/TextForms.hpp"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace plat {

namespace {

constexpr const char* systemFamily = "DejaVu Sans";
constexpr const char* monospacedFamily = "DejaVu Sans Mono";

// Makes names comparable despite spelling differences: "DejaVu Sans", "dejavu-sans" and
// "DejaVuSans" all become "dejavusans". Only ASCII letters are lowercased.
std::string normalized(std::string_view name) {
    std::string out;
    for (char c : name)
        if (c != ' ' && c != '-' && c != '_')
            out.push_back(asciiLowercased(c));
    return out;
}

struct Style {
    CGFloat weight = NSFont::Weight::regular;
    bool italic = false;
};

// Searches for substrings, so combined styles work: "BoldOblique" becomes "boldoblique", giving
// weight 0.4 and italic. An empty or unknown style stays regular and upright.
Style styleFromName(std::string_view style) {
    const std::string s = normalized(style);
    Style result;
    result.italic = s.find("italic") != std::string::npos || s.find("oblique") != std::string::npos;
    // The order of these tests matters because the longer names contain the shorter ones:
    // "ultralight" must be tried before "light", and "semibold" and "demibold" before "bold", or
    // the shorter word would win.
    if (s.find("ultralight") != std::string::npos)
        result.weight = NSFont::Weight::ultraLight;
    else if (s.find("thin") != std::string::npos)
        result.weight = NSFont::Weight::thin;
    else if (s.find("light") != std::string::npos)
        result.weight = NSFont::Weight::light;
    else if (s.find("medium") != std::string::npos)
        result.weight = NSFont::Weight::medium;
    else if (s.find("semibold") != std::string::npos || s.find("demibold") != std::string::npos)
        result.weight = NSFont::Weight::semibold;
    else if (s.find("bold") != std::string::npos)
        result.weight = NSFont::Weight::bold;
    else if (s.find("heavy") != std::string::npos)
        result.weight = NSFont::Weight::heavy;
    else if (s.find("black") != std::string::npos)
        result.weight = NSFont::Weight::black;
    return result;
}

// The family fontconfig has under this name, or none.
std::optional<std::string> installedFamily(const std::string& family) {
    static std::mutex mutex;
    static std::map<std::string, std::optional<std::string>> cache;
    // Held for the whole lookup, so it guards the cache and also keeps two threads from running
    // the fontconfig calls below at the same time.
    std::lock_guard lock(mutex);
    // fontconfig's configuration lives until the process ends; the leak checker is told so.
    static const bool initialized = [] {
#if defined(__SANITIZE_ADDRESS__)
        __lsan_disable();
#endif
        const bool ok = FcInit();
#if defined(__SANITIZE_ADDRESS__)
        __lsan_enable();
#endif
        return ok;
    }();
    (void)initialized;
    if (const auto it = cache.find(family); it != cache.end())
        return it->second;
    std::optional<std::string> found;
    if (FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(family.c_str()))) {
        // Both substitution steps have to run before FcFontMatch, which expects a pattern already
        // completed by the configuration and the defaults.
        FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result;
        // FcFontMatch returns the nearest font it has rather than failing on an unknown family, so
        // a match alone proves nothing; the family names have to be compared as well.
        if (FcPattern* match = FcFontMatch(nullptr, pattern, &result)) {
            FcChar8* name = nullptr;
            // A font can carry several family names, for instance in different languages. The loop
            // tries each index until fontconfig reports that there are no more.
            for (int i = 0; FcPatternGetString(match, FC_FAMILY, i, &name) == FcResultMatch; ++i)
                if (normalized(reinterpret_cast<const char*>(name)) == normalized(family)) {
                    // The string is copied here because name points into match, which is destroyed
                    // below. The result is fontconfig's spelling, not the caller's.
                    found = reinterpret_cast<const char*>(name);
                    break;
                }
            FcPatternDestroy(match);
        }
        FcPatternDestroy(pattern);
    }
    if (!found) {
        static const Logger log("plat.graphics", "Fonts");
        log.info("Font family %{public}s not installed, drawing with %{public}s", family.c_str(),
                 systemFamily);
    }
    // Misses are stored too, as an empty optional. That is what keeps the message above to one per
    // family string, and it also means a font installed later is not noticed by the running
    // process.
    cache[family] = found;
    return found;
}

} // namespace

NSFontRef NSFont::systemFont(CGFloat size, CGFloat weight) {
    return std::make_shared<const NSFont>(".SystemFont", systemFamily, size, weight, false, false);
}

NSFontRef NSFont::boldSystemFont(CGFloat size) {
    return systemFont(size, Weight::bold);
}

NSFontRef NSFont::monospacedSystemFont(CGFloat size, CGFloat weight) {
    return std::make_shared<const NSFont>(".SystemFontMonospaced", monospacedFamily, size, weight,
                                          false, false);
}

NSFontRef NSFont::monospacedDigitSystemFont(CGFloat size, CGFloat weight) {
    return std::make_shared<const NSFont>(".SystemFont", systemFamily, size, weight, false, false,
                                          true);
}

NSFontRef NSFont::menuFont(CGFloat size) {
    return systemFont(size);
}

// For "DejaVuSans-BoldOblique" the family is "DejaVuSans" and the style bold italic. The returned
// font keeps the full requested name as its font name, whichever family is used.
NSFontRef NSFont::named(const std::string& name, CGFloat size) {
    std::string family = name;
    Style style;
    // A dash in first position does not split the name, since the family would be empty. A
    // trailing dash leaves an empty style, which reads as regular.
    if (const auto dash = name.rfind('-'); dash != std::string::npos && dash > 0) {
        family = name.substr(0, dash);
        style = styleFromName(name.substr(dash + 1));
    }
    if (auto installed = installedFamily(family))
        return std::make_shared<const NSFont>(name, *installed, size, style.weight, style.italic,
                                              false);
    // The whole name may be a family with a dash in it.
    if (family != name)
        if (auto installed = installedFamily(name))
            return std::make_shared<const NSFont>(name, *installed, size, Weight::regular, false,
                                                  false);
    // Setting the substitute flag lets callers tell this font from a real match; the weight and
    // slant parsed from the name are kept.
    return std::make_shared<const NSFont>(name, systemFamily, size, style.weight, style.italic,
                                          true);
}

// Reuses the family that was already resolved, so resizing needs no fontconfig lookup and carries
// over the substitute and digit settings.
NSFontRef NSFont::withSize(CGFloat size) const {
    return std::make_shared<const NSFont>(fontName_, familyName_, size, weight_, italic_,
                                          substitute_, monospacedDigits_);
}

namespace {
// The caller owns both results: it must unref the returned metrics and the context stored through
// the pointer, as the three methods below do. The description is needed only for the query and is
// freed here.
PangoFontMetrics* metricsOf(const NSFont& font, PangoContext** context) {
    *context = detail::textContext(nullptr);
    PangoFontDescription* description = detail::fontDescription(font);
    PangoFontMetrics* metrics = pango_context_get_metrics(*context, description, nullptr);
    pango_font_description_free(description);
    return metrics;
}
} // namespace

CGFloat NSFont::ascender() const {
    PangoContext* context;
    PangoFontMetrics* metrics = metricsOf(*this, &context);
    // Pango counts in 1/1024 units, so an ascent of 12288 gives 12. Dividing by a double keeps the
    // fraction.
    const CGFloat value = pango_font_metrics_get_ascent(metrics) / double(PANGO_SCALE);
    pango_font_metrics_unref(metrics);
    g_object_unref(context);
    return value;
}

CGFloat NSFont::descender() const {
    PangoContext* context;
    PangoFontMetrics* metrics = metricsOf(*this, &context);
    // Pango reports the descent as a positive distance; the sign is turned so that a descent of
    // 3072 gives -3, below the baseline.
    const CGFloat value = -pango_font_metrics_get_descent(metrics) / double(PANGO_SCALE);
    pango_font_metrics_unref(metrics);
    g_object_unref(context);
    return value;
}

CGFloat NSFont::lineHeight() const {
    PangoContext* context;
    PangoFontMetrics* metrics = metricsOf(*this, &context);
    const int height = pango_font_metrics_get_height(metrics);
    // Pango reports a height of 0 when the font gives no line height; ascent plus descent then
    // stands in for it.
    const CGFloat value = (height > 0 ? height
                                      : pango_font_metrics_get_ascent(metrics) +
                                            pango_font_metrics_get_descent(metrics)) /
                          double(PANGO_SCALE);
    pango_font_metrics_unref(metrics);
    g_object_unref(context);
    return value;
}

} // namespace plat
