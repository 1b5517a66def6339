#pragma once
// One base record of the emoji master list: an emoji without skin tone and the kind of its
// skin-toned variants, with its name, status, Unicode versions, group and subgroup. Records
// are equal, ordered and hashed by their emoji text alone (canonical equivalence).
//
// The JSON form (the bases file): "string", "scalars" (the values in lower-case hexadecimal
// joined by "-", written but not read), "name", "kind" (written unless unfancy), "status"
// (written only for "component"), "versions" (decimal integers joined by ","), "group" and
// "subgroup". Reading also accepts "skinToneSupport" (true: sixer, false: unfancy; it decides
// over "kind") and "version" (one version text such as "E13.1"; it decides over "versions").
// The version list is kept as written. A record that cannot be read (a missing or mistyped key,
// an empty "string", an unknown status or kind, an unreadable version) fails with a
// dataCorrupted, keyNotFound or typeMismatch error whose path names the record and the key.

#include "emojis/database/Emoji.hpp"
#include "emojis/database/EmojiInfo3.hpp"
#include "platform/runtime/Coding.hpp"

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace emojis {

class Base3 {
public:
    class Kind {
    public:
        enum class Case { unfancy, sixer, sixPlusTwenty, twentySix };

        static Kind unfancy() { return Kind(Case::unfancy, {}); }
        static Kind sixer() { return Kind(Case::sixer, {}); }
        static Kind twentySix() { return Kind(Case::twentySix, {}); }
        // The full two-person sequence of the mixed-tone forms; its values at position 1 and
        // at the end are the places of the two modifiers.
        static Kind sixPlusTwenty(std::vector<std::uint32_t> sequence) {
            return Kind(Case::sixPlusTwenty, std::move(sequence));
        }

        Case which() const { return case_; }
        bool isSixPlusTwenty() const { return case_ == Case::sixPlusTwenty; }
        // The carried sequence of sixPlusTwenty; empty for the other kinds.
        const std::vector<std::uint32_t>& sequence() const { return sequence_; }

        int count() const;        // records made: 1, 6, 26, 26
        int sortIndex() const;    // unfancy 1, sixer 2, sixPlusTwenty 3, twentySix 4
        std::string code() const; // " ", "6", "6+20", "26"
        // "unfancy", "sixer", "twentySix", "sixPlusTwenty_" + the values in lower-case
        // hexadecimal joined by "-".
        std::string text() const;
        // The text forms, and "singleSkinTone" for sixer; a "sixPlusTwenty_" list needs at
        // least two elements, each hexadecimal within 32 bits. Nothing for anything else.
        static std::optional<Kind> fromText(std::string_view text);

        // The text form as a single value; an unreadable text is dataCorrupted.
        void encode(plat::Encoder& encoder) const;
        static Kind decode(plat::Decoder& decoder);

        friend bool operator==(const Kind&, const Kind&) = default;

    private:
        Kind(Case c, std::vector<std::uint32_t> sequence)
            : case_(c)
            , sequence_(std::move(sequence)) {}
        Case case_;
        std::vector<std::uint32_t> sequence_;
    };

    enum class Status { fullyQualified, component };
    // Exactly "fullyQualified" or "component".
    static std::optional<Status> statusFromRawValue(std::string_view rawValue);
    static std::string rawValue(Status status);
    static std::string code(Status status); // "fq", "c"

    // Stops when versions is empty; repeated versions are dropped (the first stays) and the
    // rest sorted ascending.
    Base3(Kind kind, std::string string, std::string name, Status status,
          std::vector<std::int64_t> versions, std::string group, std::string subgroup);

    const Kind& kind() const { return kind_; }
    void setKind(Kind kind) { kind_ = std::move(kind); }
    const std::string& string() const { return string_; }
    const std::vector<std::uint32_t>& uint32s() const { return uint32s_; }
    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    Status status() const { return status_; }
    const std::vector<std::int64_t>& versions() const { return versions_; }
    const std::string& group() const { return group_; }
    const std::string& subgroup() const { return subgroup_; }

    EmojiInfo3::Status status_emojiInfo() const;
    Emoji uint32s_emoji() const { return Emoji(uint32s_); }
    int emojiCount() const { return kind_.count(); }
    std::string hex() const;
    std::string hex_bracketed() const;
    std::string desc() const;
    std::string description() const; // "Base(" + string + ", " + hex + ")"

    // Comparators: true when lhs goes first.
    struct Sort {
        // Highest versions ascending, then the lists lexicographically, then the names.
        static bool versions(const Base3& lhs, const Base3& rhs);
        // Kind sort index ascending, then the names.
        static bool kind(const Base3& lhs, const Base3& rhs);
        // Case-insensitive by the user's locale rules.
        static bool name(const Base3& lhs, const Base3& rhs);
    };

    void encode(plat::Encoder& encoder) const;
    static Base3 decode(plat::Decoder& decoder);

    friend bool operator==(const Base3& a, const Base3& b);
    friend std::strong_ordering operator<=>(const Base3& a, const Base3& b);

private:
    struct AsRead {};
    // The record as read from a file: the versions as written.
    Base3(AsRead, Kind kind, std::string string, std::string name, Status status,
          std::vector<std::int64_t> versions, std::string group, std::string subgroup);

    Kind kind_;
    std::string string_;
    std::vector<std::uint32_t> uint32s_;
    std::string name_;
    Status status_;
    std::vector<std::int64_t> versions_;
    std::string group_;
    std::string subgroup_;
};

} // namespace emojis

template <>
struct std::hash<emojis::Base3> {
    std::size_t operator()(const emojis::Base3& base) const noexcept;
};
