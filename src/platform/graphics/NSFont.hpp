#pragma once
// Fonts: a fontconfig family, a weight, a slant and a size in points. The system font is
// "DejaVu Sans", the monospaced system font "DejaVu Sans Mono". Named fonts are looked up with
// fontconfig ("Family-Style" names split at the last "-"); a family fontconfig does not have is
// replaced by the system font with the named weight, and the substitution is logged once.

#include <memory>
#include <string>

#include "platform/runtime/Geometry.hpp"

namespace plat {

class NSFont;
using NSFontRef = std::shared_ptr<const NSFont>;

class NSFont final {
public:
    // AppKit's weight scale.
    struct Weight {
        CGFloat value = 0;
        static constexpr CGFloat ultraLight = -0.8, thin = -0.6, light = -0.4, regular = 0,
                                 medium = 0.23, semibold = 0.3, bold = 0.4, heavy = 0.56,
                                 black = 0.62;
    };

    static NSFontRef systemFont(CGFloat size, CGFloat weight = Weight::regular);
    static NSFontRef boldSystemFont(CGFloat size);
    static NSFontRef monospacedSystemFont(CGFloat size, CGFloat weight = Weight::regular);
    // The system font with figures of one width (the OpenType feature "tnum"), so numbers that
    // change in place do not jitter.
    static NSFontRef monospacedDigitSystemFont(CGFloat size, CGFloat weight = Weight::regular);
    // Menus draw in the system font.
    static NSFontRef menuFont(CGFloat size);
    // Never nullptr: a missing family gives the documented substitute.
    static NSFontRef named(const std::string& name, CGFloat size);
    static CGFloat systemFontSize() { return 13; }

    // The name asked for (or the system font's name) and the family actually used.
    const std::string& fontName() const { return fontName_; }
    const std::string& familyName() const { return familyName_; }
    CGFloat pointSize() const { return pointSize_; }
    CGFloat weight() const { return weight_; }
    bool isItalic() const { return italic_; }
    bool isSubstitute() const { return substitute_; }
    // Digits laid out with tabular figures.
    bool hasMonospacedDigits() const { return monospacedDigits_; }

    // Metrics from the laid-out font, in points.
    CGFloat ascender() const;
    CGFloat descender() const;
    CGFloat lineHeight() const;

    NSFontRef withSize(CGFloat size) const;

    NSFont(std::string fontName, std::string familyName, CGFloat pointSize, CGFloat weight,
           bool italic, bool substitute, bool monospacedDigits = false)
        : fontName_(std::move(fontName))
        , familyName_(std::move(familyName))
        , pointSize_(pointSize)
        , weight_(weight)
        , italic_(italic)
        , substitute_(substitute)
        , monospacedDigits_(monospacedDigits) {}

private:
    std::string fontName_;
    std::string familyName_;
    CGFloat pointSize_;
    CGFloat weight_;
    bool italic_;
    bool substitute_;
    bool monospacedDigits_;
};

} // namespace plat
