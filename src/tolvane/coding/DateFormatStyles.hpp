#pragma once
// Date stamps for file names, log lines and notices, as format styles:
//   FeskFilename  240305_140709   with fractions 240305_140709_123
//   FeskHuman     24-03-05_14:07_09   with fractions 24-03-05_14:07_09.123
//   FeskHour      140709
//   FeskExpiry    the FeskFilename text, " (in ", the time left as hours, minutes and seconds
//                 in the user's words, ")"
// ASCII digits, every field zero-padded, hours 00 to 23. The styles print with the locale
// "en_US", the Gregorian calendar and the time zone current when a style first prints; that
// zone stays for the life of the process.

#include "platform/runtime/Coding.hpp"
#include "platform/runtime/Date.hpp"

#include "platform/foundation/Locale.hpp"

#include <cstddef>
#include <functional>
#include <string>

namespace tz {

struct FeskFilename {
    bool withFractionalSeconds = false;

    explicit constexpr FeskFilename(bool withFractionalSeconds)
        : withFractionalSeconds(withFractionalSeconds) {}

    static const FeskFilename feskFilename;
    static const FeskFilename feskFilename_with;

    std::string format(plat::Date date) const;
    // A locale handed in has no effect.
    FeskFilename locale(const plat::Locale&) const { return *this; }

    void encode(plat::Encoder& encoder) const;
    static FeskFilename decode(plat::Decoder& decoder);
    friend bool operator==(const FeskFilename&, const FeskFilename&) = default;
};

struct FeskHuman {
    bool withFractionalSeconds = false;

    explicit constexpr FeskHuman(bool withFractionalSeconds)
        : withFractionalSeconds(withFractionalSeconds) {}

    static const FeskHuman feskHuman;
    static const FeskHuman feskHuman_with;

    std::string format(plat::Date date) const;
    FeskHuman locale(const plat::Locale&) const { return *this; }

    void encode(plat::Encoder& encoder) const;
    static FeskHuman decode(plat::Decoder& decoder);
    friend bool operator==(const FeskHuman&, const FeskHuman&) = default;
};

struct FeskHour {
    static const FeskHour feskHour;

    std::string format(plat::Date date) const;
    FeskHour locale(const plat::Locale&) const { return *this; }

    void encode(plat::Encoder& encoder) const;
    static FeskHour decode(plat::Decoder& decoder);
    friend bool operator==(const FeskHour&, const FeskHour&) { return true; }
};

struct FeskExpiry {
    static const FeskExpiry feskExpiry;

    std::string format(plat::Date date) const;
    FeskExpiry locale(const plat::Locale&) const { return *this; }

    void encode(plat::Encoder& encoder) const;
    static FeskExpiry decode(plat::Decoder& decoder);
    friend bool operator==(const FeskExpiry&, const FeskExpiry&) { return true; }
};

inline constexpr FeskFilename FeskFilename::feskFilename{false};
inline constexpr FeskFilename FeskFilename::feskFilename_with{true};
inline constexpr FeskHuman FeskHuman::feskHuman{false};
inline constexpr FeskHuman FeskHuman::feskHuman_with{true};
inline constexpr FeskHour FeskHour::feskHour{};
inline constexpr FeskExpiry FeskExpiry::feskExpiry{};

// The platform's date.formatted(style).
template <class Style>
std::string formatted(plat::Date date, const Style& style) {
    return style.format(date);
}

// The styles applied to a date.
std::string feskFilename(plat::Date date);
std::string feskFilename_with(plat::Date date);
std::string feskHuman(plat::Date date);
std::string feskHuman_with(plat::Date date);
std::string feskHour(plat::Date date);

} // namespace tz

template <>
struct std::hash<tz::FeskFilename> {
    std::size_t operator()(const tz::FeskFilename& s) const noexcept {
        return std::hash<bool>{}(s.withFractionalSeconds);
    }
};
template <>
struct std::hash<tz::FeskHuman> {
    std::size_t operator()(const tz::FeskHuman& s) const noexcept {
        return std::hash<bool>{}(s.withFractionalSeconds) ^ 0x5bd1e995u;
    }
};
template <>
struct std::hash<tz::FeskHour> {
    std::size_t operator()(const tz::FeskHour&) const noexcept { return 0; }
};
template <>
struct std::hash<tz::FeskExpiry> {
    std::size_t operator()(const tz::FeskExpiry&) const noexcept { return 0; }
};
