#pragma once
// Attributed text: runs of text with font, colours and a paragraph style; measuring and drawing
// into the current graphics context. Texts are laid out top down from the top of their
// rectangle. Without usesLineFragmentOrigin a text is measured and drawn without wrapping; with
// it, lines wrap at the rectangle's width. Bounding rectangles start at (0, 0).
//
// Tabs: a paragraph style without tab stops keeps the layout's default tab interval, a stop
// every eight space widths of the text's font. Explicit stops are measured in points from the
// left edge of the text (not from the indent) and are used in order of location; a tab after
// the last stop goes on at the last stop's interval (the distance between the last two stops,
// or the one stop's location). The first-line head indent moves the first line of every
// paragraph to the right; the other lines start at the left edge.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/RegularExpression.hpp"
#include "platform/foundation/URL.hpp"
#include "platform/graphics/NSColor.hpp"
#include "platform/graphics/NSFont.hpp"
#include "platform/runtime/Geometry.hpp"

namespace plat {

enum class NSTextAlignment { left = 0, right = 1, center = 2, justified = 3, natural = 4 };
enum class NSLineBreakMode {
    byWordWrapping = 0,
    byCharWrapping = 1,
    byClipping = 2,
    byTruncatingHead = 3,
    byTruncatingTail = 4,
    byTruncatingMiddle = 5
};

// A tab stop. Left, natural and justified stops start the text after the tab at the location,
// right stops end it there, centred stops centre it there. The options are kept with the stop
// and do not change the layout.
struct NSTextTab {
    NSTextAlignment alignment = NSTextAlignment::left;
    CGFloat location = 0;
    std::map<std::string, std::string> options = {};
    friend bool operator==(const NSTextTab&, const NSTextTab&) = default;
};

struct NSParagraphStyle {
    NSTextAlignment alignment = NSTextAlignment::natural;
    NSLineBreakMode lineBreakMode = NSLineBreakMode::byWordWrapping;
    CGFloat lineSpacing = 0;
    // Greater than 0: every line is this high.
    CGFloat maximumLineHeight = 0;
    // Points; negative values count as 0.
    CGFloat firstLineHeadIndent = 0;
    // Empty: the default tab interval.
    std::vector<NSTextTab> tabStops = {};
    friend bool operator==(const NSParagraphStyle&, const NSParagraphStyle&) = default;
};

// The attribute keys the system uses, as fields. Absent font: the system font of size 12;
// absent colour: black. A link is kept with its text; drawing shows it like any other text
// (text views colour and underline their links).
struct NSTextAttributes {
    NSFontRef font;
    NSColorRef foregroundColor;
    NSColorRef backgroundColor;
    std::optional<NSParagraphStyle> paragraphStyle;
    std::optional<URL> link = std::nullopt;
    bool underline = false;

    // The fields the other has set replace these.
    void merge(const NSTextAttributes& other);
    // Equal fonts, colours (by value), styles and links.
    friend bool operator==(const NSTextAttributes& a, const NSTextAttributes& b);
};

enum class NSAttributedStringKey {
    font,
    foregroundColor,
    backgroundColor,
    paragraphStyle,
    link,
    underlineStyle
};

using NSStringDrawingOptions = std::uint32_t;
inline constexpr NSStringDrawingOptions NSStringDrawingUsesLineFragmentOrigin = 1;
inline constexpr NSStringDrawingOptions NSStringDrawingUsesFontLeading = 2;
inline constexpr NSStringDrawingOptions NSStringDrawingUsesDeviceMetrics = 8;
inline constexpr NSStringDrawingOptions NSStringDrawingTruncatesLastVisibleLine = 32;

// One measurement of unwrapped text: its size and the distance from its top to the baseline of
// its first line.
struct NSTextLineMetrics {
    CGSize size;
    CGFloat firstBaseline = 0;
};

class NSAttributedString {
public:
    struct Run {
        std::size_t start;  // byte offset into the UTF-8 text
        std::size_t length; // bytes
        NSTextAttributes attributes;
    };

    NSAttributedString() = default;
    explicit NSAttributedString(std::string text, NSTextAttributes attributes = {});

    const std::string& string() const { return text_; }
    const std::vector<Run>& runs() const { return runs_; }
    // In UTF-16 code units, as ranges count.
    std::size_t length() const;
    // The attributes at a UTF-16 offset (inside the text) and the range of the run that holds
    // them; empty attributes past the end.
    NSTextAttributes attributesAt(std::size_t location, NSRange* effectiveRange = nullptr) const;
    // A copy whose runs take the given attributes where they have none of their own.
    NSAttributedString withDefaultAttributes(const NSTextAttributes& defaults) const;
    friend bool operator==(const NSAttributedString& a, const NSAttributedString& b);

    // The size of the unwrapped text.
    CGSize size() const;
    CGRect boundingRect(CGSize size, NSStringDrawingOptions options) const;
    NSTextLineMetrics lineMetrics() const;
    // The text's lower-left corner at the point (its top-left in a flipped context).
    void drawAtPoint(CGPoint point) const;
    // From the top of the rectangle, clipped to it, wrapping at its width.
    void drawInRect(const CGRect& rect) const;
    void draw(const CGRect& rect, NSStringDrawingOptions options) const;

protected:
    // The other's text and runs after this one's; an empty text leaves no run behind.
    void append(const NSAttributedString& other);

    std::string text_;
    std::vector<Run> runs_;
};

// The form that is changed in place; an NSAttributedString itself never changes. Ranges are
// UTF-16 ranges of the text; one that does not lie inside it (or splits a surrogate pair) changes
// nothing and answers false.
class NSMutableAttributedString : public NSAttributedString {
public:
    using NSAttributedString::NSAttributedString;
    NSMutableAttributedString() = default;
    explicit NSMutableAttributedString(const NSAttributedString& other)
        : NSAttributedString(other) {}

    using NSAttributedString::append;
    // The set fields of the attributes over the range (the others stay).
    bool addAttributes(const NSTextAttributes& attributes, NSRange range);
    // Exactly these attributes over the range.
    bool setAttributes(const NSTextAttributes& attributes, NSRange range);
    bool removeAttribute(NSAttributedStringKey key, NSRange range);
    // New text takes the attributes of the text before it (after it at the start).
    bool replaceCharacters(NSRange range, const std::string& text);
    bool replaceCharacters(NSRange range, const NSAttributedString& text);
    bool deleteCharacters(NSRange range) { return replaceCharacters(range, std::string()); }
    void setString(const std::string& text);

    // Byte range forms, for the view layer's editing.
    void replaceBytes(std::size_t from, std::size_t to, const std::string& text);
    void replaceBytes(std::size_t from, std::size_t to, const NSAttributedString& text);
    void applyToBytes(std::size_t from, std::size_t to,
                      const std::function<void(NSTextAttributes&)>& change);

protected:
    // After every change of the text or its attributes.
    virtual void textDidChange() {}
};

// A laid-out text, for views that edit or select it: its lines, where a caret goes at a byte
// offset and which offset lies under a point. Coordinates are top-down from the text's top-left
// corner. Width < 0: no wrapping.
class NSTextLayout final {
public:
    NSTextLayout(const NSAttributedString& text, CGFloat width);
    ~NSTextLayout();
    NSTextLayout(const NSTextLayout&) = delete;
    NSTextLayout& operator=(const NSTextLayout&) = delete;

    CGSize size() const;
    CGFloat firstBaseline() const;
    std::size_t lineCount() const;
    // The caret at a byte offset: its x, the top and the height of its line.
    CGRect caretRect(std::size_t byteOffset) const;
    // The character boundary nearest to the point.
    std::size_t offsetAtPoint(CGPoint point) const;
    // Rectangles covering the bytes from..to, one per line.
    std::vector<CGRect> selectionRects(std::size_t from, std::size_t to) const;
    // Draws the text with its top-left corner at the point of the current context.
    void draw(CGPoint topLeft) const;

private:
    struct Impl;
    Impl* impl_;
};

// The plain-string forms: one set of attributes for the whole text.
CGSize sizeWithAttributes(const std::string& text, const NSTextAttributes& attributes);
NSTextLineMetrics lineMetricsWithAttributes(const std::string& text,
                                            const NSTextAttributes& attributes);
CGRect boundingRectWithSize(const std::string& text, CGSize size, NSStringDrawingOptions options,
                            const NSTextAttributes& attributes);
void drawAtPoint(const std::string& text, CGPoint point, const NSTextAttributes& attributes);
void drawInRect(const std::string& text, const CGRect& rect, const NSTextAttributes& attributes);
void drawWithRect(const std::string& text, const CGRect& rect, NSStringDrawingOptions options,
                  const NSTextAttributes& attributes);

} // namespace plat
