/*
 * Prints dates through a small set of formatters that are built once and kept for the life of the
 * process. Each style value carries at most a flag for fractions, which picks one of two
 * formatters, and the free functions apply the ready-made style constants. FeskExpiry builds on
 * the FeskFilename text and adds the time left. Coding stores only the flag, so the two styles
 * without state write no keys.
 */
#include "tolvane/coding/DateFormatStyles.hpp"

#include "platform/foundation/DateFormatter.hpp"
#include "platform/foundation/DurationFormat.hpp"

#include <memory>

namespace tz {
namespace {

std::shared_ptr<plat::DateFormatter> verbatim(const char* pattern) {
    auto formatter = plat::DateFormatter::make();
    formatter->setDateFormat(pattern);
    formatter->setLocale(plat::Locale("en_US"));
    return formatter;
}

// Both formatters are made on the first call, whichever is asked for, so the two variants share
// one time zone. The references stay valid because the statics are never replaced.
const plat::DateFormatter& filenameFormatter(bool fractions) {
    static const auto plain = verbatim("yyMMdd_HHmmss");
    static const auto with = verbatim("yyMMdd_HHmmss_SSS");
    return fractions ? *with : *plain;
}

const plat::DateFormatter& humanFormatter(bool fractions) {
    static const auto plain = verbatim("yy-MM-dd_HH:mm_ss");
    static const auto with = verbatim("yy-MM-dd_HH:mm_ss.SSS");
    return fractions ? *with : *plain;
}

const plat::DateFormatter& hourFormatter() {
    static const auto formatter = verbatim("HHmmss");
    return *formatter;
}

// FeskFilename and FeskHuman share this key and its reader below; changing the name on one side
// would make stored styles unreadable.
void encodeFlag(bool flag, plat::Encoder& encoder) {
    auto container = encoder.container();
    container.encode(flag, "withFractionalSeconds");
}

bool decodeFlag(plat::Decoder& decoder) {
    return decoder.container().decode<bool>("withFractionalSeconds");
}

} // namespace

std::string FeskFilename::format(plat::Date date) const {
    return filenameFormatter(withFractionalSeconds).string(date);
}

void FeskFilename::encode(plat::Encoder& encoder) const {
    encodeFlag(withFractionalSeconds, encoder);
}

FeskFilename FeskFilename::decode(plat::Decoder& decoder) {
    return FeskFilename(decodeFlag(decoder));
}

std::string FeskHuman::format(plat::Date date) const {
    return humanFormatter(withFractionalSeconds).string(date);
}

void FeskHuman::encode(plat::Encoder& encoder) const {
    encodeFlag(withFractionalSeconds, encoder);
}

FeskHuman FeskHuman::decode(plat::Decoder& decoder) {
    return FeskHuman(decodeFlag(decoder));
}

std::string FeskHour::format(plat::Date date) const {
    return hourFormatter().string(date);
}

// Opens a container but puts no key in it, as the style has no state.
void FeskHour::encode(plat::Encoder& encoder) const {
    encoder.container();
}

// Does not look at the decoder, so whatever was stored reads as the one possible value.
FeskHour FeskHour::decode(plat::Decoder&) {
    return FeskHour{};
}

std::string FeskExpiry::format(plat::Date date) const {
    // Measured against the clock at each call, so the same date prints differently as time passes;
    // a past date gives a negative number. The words follow the current locale, while the stamp
    // before them does not.
    const double secondsLeft = date.timeIntervalSince(plat::Date::now());
    return FeskFilename::feskFilename.format(date) + " (in " +
           plat::formatAbbreviatedHoursMinutesSeconds(secondsLeft, plat::Locale::current()) + ")";
}

void FeskExpiry::encode(plat::Encoder& encoder) const {
    encoder.container();
}

FeskExpiry FeskExpiry::decode(plat::Decoder&) {
    return FeskExpiry{};
}

std::string feskFilename(plat::Date date) {
    return FeskFilename::feskFilename.format(date);
}

std::string feskFilename_with(plat::Date date) {
    return FeskFilename::feskFilename_with.format(date);
}

std::string feskHuman(plat::Date date) {
    return FeskHuman::feskHuman.format(date);
}

std::string feskHuman_with(plat::Date date) {
    return FeskHuman::feskHuman_with.format(date);
}

std::string feskHour(plat::Date date) {
    return FeskHour::feskHour.format(date);
}

} // namespace tz
