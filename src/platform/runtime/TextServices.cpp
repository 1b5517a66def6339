/*
 * Passes UTF-8 text to ICU and turns the results back into UTF-8 or comparison results: character
 * names, locale-aware ordering, substring search and title casing. The two comparisons share
 * collate and differ only in the strength of their collators, each built from ICU's default locale
 * at its first use and then kept, so a later change of that locale does not reach them. The search
 * brings both texts to one decomposed form and looks for one inside the other. ICU objects that
 * cannot be made end in fatalError, while a comparison that fails falls back to canonical order.
 */
#include "platform/runtime/TextServices.hpp"

#include "platform/runtime/Fatal.hpp"
#include "platform/runtime/Unicode.hpp"

#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/translit.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

namespace plat {

namespace text {

namespace {

icu::UnicodeString toUnicode(std::string_view text) {
    return icu::UnicodeString::fromUTF8(
        icu::StringPiece(text.data(), static_cast<std::int32_t>(text.size())));
}

std::string toUtf8(const icu::UnicodeString& text) {
    std::string out;
    text.toUTF8String(out);
    return out;
}

// A transliterator instance is not safe to share between threads: one per thread.
const icu::Transliterator& nameTransliterator() {
    // Built at the first call in each thread. The returned reference belongs to the calling thread
    // and must not be handed to another.
    thread_local std::unique_ptr<icu::Transliterator> transliterator = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::Transliterator> t(
            icu::Transliterator::createInstance("Any-Name", UTRANS_FORWARD, status));
        if (U_FAILURE(status) || !t)
            fatalError("ICU has no Any-Name transform");
        return t;
    }();
    return *transliterator;
}

std::unique_ptr<icu::Collator> makeCollator(icu::Collator::ECollationStrength strength) {
    UErrorCode status = U_ZERO_ERROR;
    // The C locale maps to ICU's en_US_POSIX, whose tailoring orders by code point and makes
    // case a primary difference; the root collation is what a user of that locale expects.
    const icu::Locale& locale = icu::Locale::getDefault();
    const bool posix = std::string_view(locale.getVariant()) == "POSIX";
    std::unique_ptr<icu::Collator> collator(
        icu::Collator::createInstance(posix ? icu::Locale::getRoot() : locale, status));
    // A locale without a usable collator gets the root one. The status is cleared first because
    // ICU calls do nothing when handed a failed status.
    if (U_FAILURE(status) || !collator) {
        status = U_ZERO_ERROR;
        collator.reset(icu::Collator::createInstance(icu::Locale::getRoot(), status));
    }
    if (U_FAILURE(status) || !collator)
        fatalError("ICU has no collator");
    collator->setStrength(strength);
    // With normalization on, combining marks given in a different order still compare as
    // canonically equivalent.
    collator->setAttribute(UCOL_NORMALIZATION_MODE, UCOL_ON, status);
    return collator;
}

ComparisonResult fromCollation(UCollationResult result) {
    switch (result) {
    case UCOL_LESS:
        return ComparisonResult::orderedAscending;
    case UCOL_GREATER:
        return ComparisonResult::orderedDescending;
    default:
        return ComparisonResult::orderedSame;
    }
}

ComparisonResult collate(const icu::Collator& collator, std::string_view a, std::string_view b) {
    UErrorCode status = U_ZERO_ERROR;
    const UCollationResult result = collator.compareUTF8(
        icu::StringPiece(a.data(), static_cast<std::int32_t>(a.size())),
        icu::StringPiece(b.data(), static_cast<std::int32_t>(b.size())), status);
    // Canonical scalar order stands in when ICU cannot compare, so equivalent spellings of a text
    // still come out as the same.
    if (U_FAILURE(status))
        return comparisonResult(unicode::canonicalCompare(a, b));
    return fromCollation(result);
}

// The decomposed form, case-folded and without combining marks as asked.
icu::UnicodeString searchForm(std::string_view text, bool ignoreCase, bool ignoreDiacritics) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(status);
    icu::UnicodeString form = toUnicode(text);
    if (U_SUCCESS(status))
        form = nfd->normalize(form, status);
    if (ignoreCase && U_SUCCESS(status)) // folding can compose again ("İ"), so decompose twice
        form = nfd->normalize(form.foldCase(), status);
    // This relies on the decomposition above: "é" is now "e" followed by U+0301, and dropping the
    // mark leaves "e". Spacing marks are of another category and stay.
    if (ignoreDiacritics) {
        icu::UnicodeString stripped;
        for (std::int32_t i = 0; i < form.length();) {
            const UChar32 c = form.char32At(i);
            if (u_charType(c) != U_NON_SPACING_MARK)
                stripped.append(c);
            // Scalars above U+FFFF take two UTF-16 units, so the step is 2 for them and 1 for the
            // rest.
            i += U16_LENGTH(c);
        }
        form = stripped;
    }
    return form;
}

} // namespace

std::string unicodeNameTransform(char32_t scalar) {
    icu::UnicodeString text(static_cast<UChar32>(scalar));
    nameTransliterator().transliterate(text);
    return toUtf8(text);
}

ComparisonResult localizedCompare(std::string_view a, std::string_view b) {
    // Tertiary strength counts case as well as letters and accents: "a" and "A" differ here but
    // are the same at the secondary strength used below.
    static const std::unique_ptr<icu::Collator> collator = makeCollator(icu::Collator::TERTIARY);
    return collate(*collator, a, b);
}

ComparisonResult localizedCaseInsensitiveCompare(std::string_view a, std::string_view b) {
    static const std::unique_ptr<icu::Collator> collator = makeCollator(icu::Collator::SECONDARY);
    return collate(*collator, a, b);
}

bool contains(std::string_view text, std::string_view substring, bool ignoreCase,
              bool ignoreDiacritics) {
    if (substring.empty())
        return true;
    const icu::UnicodeString haystack = searchForm(text, ignoreCase, ignoreDiacritics);
    const icu::UnicodeString needle = searchForm(substring, ignoreCase, ignoreDiacritics);
    // A substring made up of combining marks alone is empty once they are dropped, and then
    // matches as the empty substring does.
    if (needle.isEmpty())
        return true;
    for (std::int32_t from = 0;;) {
        const std::int32_t hit = haystack.indexOf(needle, from);
        if (hit < 0)
            return false;
        // A hit that a combining mark continues is part of another character ("e" in "é").
        const std::int32_t end = hit + needle.length();
        if (end >= haystack.length() || u_getCombiningClass(haystack.char32At(end)) == 0)
            return true;
        // Moving on by one unit also finds overlapping hits. Searching "e" in "éte" with
        // diacritics counted, the hit at 0 is refused because U+0301 follows it, and the next, at
        // 3, ends the text and is accepted.
        from = hit + 1;
    }
}

std::string titlecased(std::string_view character) {
    icu::UnicodeString text = toUnicode(character);
    // Without the no-lowercase option ICU would also lower whatever follows the first letter. The
    // root locale keeps language-specific casing out.
    text.toTitle(nullptr, icu::Locale::getRoot(), U_TITLECASE_NO_LOWERCASE);
    return toUtf8(text);
}

} // namespace text

} // namespace plat
