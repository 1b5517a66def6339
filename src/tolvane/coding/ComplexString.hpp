#pragma once
// A typed value carried as text: a kind tag and the value's canonical text, so that values of
// several types are stored, compared and coded alike. Coded as one string, the kind's text, "_"
// and the raw text ("int_42", "stringArray_a◊b").
//
// Lists are joined with "◊" and bit fields written sorted with "•". A list or a field whose text
// would read back as another value (a text holding "◊", the list of one empty text, a key
// holding "•", a true key starting with "!", only the empty true key) stops the program rather
// than storing something else; the empty text reads as the empty list and the empty field.
//
// The cs_ functions read a text as a value of one kind: the canonical value, or nothing.

#include "platform/foundation/ISO8601DateFormatter.hpp"
#include "platform/runtime/Coding.hpp"
#include "platform/runtime/Date.hpp"
#include "tolvane/observable/StringBitField.hpp"
#include "tolvane/system/Error.hpp"

#include <concepts>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tz {

// Names that are C++ keywords carry a "_".
enum class ComplexStringKind { string, bool_, int_, double_, date, stringArray, stringBitField };

std::string_view kindText(ComplexStringKind kind);
// Exact, case-sensitive.
std::optional<ComplexStringKind> complexStringKind(std::string_view text);

// One formatter for the process: internet date-time with milliseconds, in GMT.
std::shared_ptr<const plat::ISO8601DateFormatter> internetDateFormatter_cs();

class ComplexString {
public:
    using Kind = ComplexStringKind;

    inline static const std::string arraySeparator = "◊";
    inline static const std::string bitFieldSeparator = "•";

    // What decoding refuses; both carry the whole coded text.
    class Lrror final : public Error {
    public:
        enum class Case { invalidJsonComplexString, invalidJsonComplexStringKind };
        Lrror(Case kind, std::string text)
            : kind_(kind)
            , text_(std::move(text)) {}
        Case kind() const { return kind_; }
        const std::string& text() const { return text_; }
        std::string textualForm() const override;
        int errorCode() const override { return static_cast<int>(kind_); }

    private:
        Case kind_;
        std::string text_;
    };

    ComplexString(Kind kind, std::string raw)
        : kind_(kind)
        , raw_(std::move(raw)) {}

    static ComplexString from(std::string_view text);
    static ComplexString from(const char* text) { return from(std::string_view(text)); }
    static ComplexString from(bool value);
    template <class I>
    requires std::integral<I> &&(!std::same_as<I, bool>)&&(!std::same_as<I, char>)&&(
        std::signed_integral<I> || sizeof(I) < sizeof(std::int64_t)) static ComplexString
        from(I value) {
        return fromInt(static_cast<std::int64_t>(value));
    }
    static ComplexString from(double value);
    static ComplexString from(plat::Date date);
    static ComplexString from(const std::vector<std::string>& texts);
    static ComplexString from(const StringBitField& field);
    // The canonical value of that kind, or nothing when the text does not read as one.
    static std::optional<ComplexString> from(std::optional<std::string_view> text, Kind castTo);

    Kind kind() const { return kind_; }
    const std::string& raw() const { return raw_; }
    void setRaw(std::string raw) { raw_ = std::move(raw); }

    // Nothing for another kind, or for a raw text that does not read as this kind.
    std::optional<std::string> value_string() const;
    std::optional<bool> value_bool() const;
    std::optional<std::int64_t> value_int() const;
    std::optional<double> value_double() const;
    std::optional<plat::Date> value_date() const;
    std::optional<std::vector<std::string>> value_stringArray() const;
    std::optional<StringBitField> value_stringBitField() const;

    bool operator==(const ComplexString&) const = default;

    // The raw text is not checked against the kind.
    void encode(plat::Encoder& encoder) const;
    static ComplexString decode(plat::Decoder& decoder);

private:
    static ComplexString fromInt(std::int64_t value);

    Kind kind_;
    std::string raw_;
};

std::optional<std::string> cs_string(std::string_view text);
std::optional<bool> cs_bool(std::string_view text);
std::optional<std::int64_t> cs_int(std::string_view text);
std::optional<double> cs_double(std::string_view text);
// At the formatter's millisecond precision.
std::optional<plat::Date> cs_date(std::string_view text);
std::optional<std::vector<std::string>> cs_stringArray(std::string_view text);
// The field read back from its sorted text.
std::optional<StringBitField> cs_stringBitField(std::string_view text);

} // namespace tz

template <>
struct plat::Codable<tz::ComplexStringKind> {
    static void encode(const tz::ComplexStringKind& kind, plat::Encoder& encoder);
    static tz::ComplexStringKind decode(plat::Decoder& decoder);
};
