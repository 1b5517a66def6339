/*
 * Defines a value type for a row's emoji, name, position, tones and grouping, with the
 * comparators, hash, status coding and table output that work on it. Emoji and status have no
 * setters; the other fields do. The name has a dependent copy, the lower-case cache, so it is
 * changed through setUnicodeName or modifyUnicodeName. Equality and hash both use the emoji's
 * scalar values, which lets rows serve as keys in hash containers.
 */
#pragma once
// One row of the emoji database. Every skin-toned form of an emoji is a row of its own.

#include "emojis/database/Emoji.hpp"
#include "emojis/database/SkinTone.hpp"
#include "platform/runtime/Coding.hpp"
#include "tolvane/console/FeskTable.hpp"

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <ranges>
#include <string>
#include <vector>

namespace emojis {

class EmojiInfo3 {
public:
    // These numbers are the coded form: encode writes them and statusFromRawValue accepts just
    // these two, so renumbering would change how existing data reads.
    enum class Status : int { fullyQualified = 0, component = 1 };
    static std::optional<Status> statusFromRawValue(std::int64_t rawValue);
    static std::string desc(Status status); // ".fullyQualified", ".component"

    EmojiInfo3(Emoji emoji, Status status, std::string unicodeName, std::int64_t sortIndex,
               std::vector<SkinTone> skinTones, std::string group, std::string subgroup);

    const Emoji& emoji() const { return emoji_; }
    Status status() const { return status_; }

    const std::string& unicodeName() const { return unicodeName_; }
    // Keeps the lower-case cache in step.
    void setUnicodeName(std::string name);
    // Hands the callable a mutable reference to the name and refreshes the cache once it returns.
    // The callable must not keep the reference, as a later write through it would skip the
    // refresh.
    template <class F>
    void modifyUnicodeName(F&& change) {
        change(unicodeName_);
        refreshLowercase();
    }
    const std::string& unicodeName_cachedInLowercase() const { return lowercaseName_; }
    // Replaces the cache alone; the next setUnicodeName or modifyUnicodeName overwrites it.
    void setUnicodeName_cachedInLowercase(std::string name) { lowercaseName_ = std::move(name); }

    std::int64_t sortIndex() const { return sortIndex_; }
    // The index takes part in operator==, so a changed row no longer equals its earlier copies,
    // although its hash stays the same.
    void setSortIndex(std::int64_t sortIndex) { sortIndex_ = sortIndex; }
    const std::vector<SkinTone>& skinTones() const { return skinTones_; }
    void setSkinTones(std::vector<SkinTone> tones) { skinTones_ = std::move(tones); }
    const std::string& group() const { return group_; }
    void setGroup(std::string group) { group_ = std::move(group); }
    const std::string& subgroup() const { return subgroup_; }
    void setSubgroup(std::string subgroup) { subgroup_ = std::move(subgroup); }

    std::optional<SkinTone> skinTone() const;
    // An empty list means no support; a list that holds just SkinTone::neutral counts as support.
    bool supportsSkinTones() const { return !skinTones_.empty(); }

    std::string description() const;
    std::string desc() const;

    // Sort index and scalar values only.
    friend bool operator==(const EmojiInfo3& a, const EmojiInfo3& b) {
        return a.sortIndex_ == b.sortIndex_ && a.emoji_.uint32s() == b.emoji_.uint32s();
    }
    bool tzIsEqualTo(const EmojiInfo3& other) const;

    // Comparators: true when lhs sorts first; the optional ones are absent on a tie.
    struct Sort {
        static bool emoji(const EmojiInfo3& lhs, const EmojiInfo3& rhs);
        static bool byUnicodeName(const EmojiInfo3& lhs, const EmojiInfo3& rhs);
        // An absent result lets callers chain criteria: ask this one first and turn to the next
        // when it gives nothing.
        static std::optional<bool> byUnicodeNameOptional(const EmojiInfo3& lhs,
                                                         const EmojiInfo3& rhs);
        // Compares identifiers, whereas emoji compares the full scalar values, so rows can tie
        // here and still differ there.
        static bool byEid(const EmojiInfo3& lhs, const EmojiInfo3& rhs);
        static bool byScalars(const EmojiInfo3& lhs, const EmojiInfo3& rhs);
        static bool byScalarCount(const EmojiInfo3& lhs, const EmojiInfo3& rhs);
        // Rows with the same index tie, so keeping their given order takes a stable sort.
        static bool bySortIndex(const EmojiInfo3& lhs, const EmojiInfo3& rhs);
        static bool byGroupSubgroup(const EmojiInfo3& lhs, const EmojiInfo3& rhs);
        static bool byGroup(const EmojiInfo3& lhs, const EmojiInfo3& rhs);
        static std::optional<bool> byGroupOptional(const EmojiInfo3& lhs, const EmojiInfo3& rhs);
        static std::optional<bool> bySupportsSkinTones(const EmojiInfo3& lhs,
                                                       const EmojiInfo3& rhs);
    };

private:
    // Has to run after each write to unicodeName_, or the cached name goes stale.
    void refreshLowercase();

    Emoji emoji_;
    Status status_;
    std::string unicodeName_;
    std::int64_t sortIndex_;
    std::vector<SkinTone> skinTones_;
    std::string lowercaseName_;
    std::string group_;
    std::string subgroup_;
};

// The records as a console table, in sequence order: the name right-aligned under a
// 30-character title, and the emoji with its bracketed hex.
template <std::ranges::input_range Rows>
requires std::same_as<std::ranges::range_value_t<Rows>, EmojiInfo3> std::shared_ptr<tz::FeskTable>
makeTextTable(const Rows& rows) {
    // An empty range still returns a table, with its columns but no rows added.
    auto table = tz::FeskTable::make({tz::FeskTable::Column("Name" + std::string(26, ' '),
                                                            tz::FeskTable::ColumnAlignment::right),
                                      "Emoji"},
                                     "EmojiInfos without JoyPixels assets", std::nullopt);
    for (const EmojiInfo3& row : rows)
        table->addRow(row.unicodeName(), row.emoji().string() + " " + row.emoji().hex_bracketed());
    return table;
}

} // namespace emojis

// The raw integer as a single value; any other integer is dataCorrupted.
template <>
struct plat::Codable<emojis::EmojiInfo3::Status> {
    static void encode(const emojis::EmojiInfo3::Status& status, plat::Encoder& encoder);
    static emojis::EmojiInfo3::Status decode(plat::Decoder& decoder);
};

// Leaves out the sort index, which operator== also checks. Equal rows still hash alike; rows with
// the same emoji but indices 3 and 7 share a hash and are told apart by the comparison.
template <>
struct std::hash<emojis::EmojiInfo3> {
    std::size_t operator()(const emojis::EmojiInfo3& info) const noexcept {
        return emojis::detail::hashValues(info.emoji().uint32s());
    }
};
