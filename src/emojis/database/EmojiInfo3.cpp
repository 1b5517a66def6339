/*
 * Implements what a database row needs beyond plain field access: the lower-case name, the
 * descriptions, the comparisons and the coding of its status. The constructor and the name setter
 * both end in refreshLowercase, so the cache follows unicodeName_. The comparators order rows by
 * one property, and several fall back to the name or the scalar values on a tie. Decoding a status
 * goes through statusFromRawValue, which decides which integers are valid.
 */
#include "emojis/database/EmojiInfo3.hpp"

#include "platform/runtime/Unicode.hpp"
#include "tolvane/values/ArrayExtensions.hpp"

namespace emojis {

// Compares the full 64-bit number before any narrowing, so 4294967296 is rejected and not cut down
// to 0.
std::optional<EmojiInfo3::Status> EmojiInfo3::statusFromRawValue(std::int64_t rawValue) {
    if (rawValue == 0)
        return Status::fullyQualified;
    if (rawValue == 1)
        return Status::component;
    return std::nullopt;
}

std::string EmojiInfo3::desc(Status status) {
    return status == Status::fullyQualified ? ".fullyQualified" : ".component";
}

EmojiInfo3::EmojiInfo3(Emoji emoji, Status status, std::string unicodeName, std::int64_t sortIndex,
                       std::vector<SkinTone> skinTones, std::string group, std::string subgroup)
    : emoji_(std::move(emoji))
    , status_(status)
    , unicodeName_(std::move(unicodeName))
    , sortIndex_(sortIndex)
    , skinTones_(std::move(skinTones))
    , group_(std::move(group))
    , subgroup_(std::move(subgroup)) {
    // The initializer list leaves lowercaseName_ empty; it is filled here, once unicodeName_ holds
    // the name.
    refreshLowercase();
}

void EmojiInfo3::refreshLowercase() {
    lowercaseName_ = plat::unicode::lowercased(unicodeName_);
}

void EmojiInfo3::setUnicodeName(std::string name) {
    unicodeName_ = std::move(name);
    refreshLowercase();
}

std::optional<SkinTone> EmojiInfo3::skinTone() const {
    if (skinTones_.empty())
        return std::nullopt;
    // A row with several tones reports only its first.
    return skinTones_.front();
}

std::string EmojiInfo3::description() const {
    std::string tones = "[";
    for (std::size_t i = 0; i < skinTones_.size(); ++i) {
        if (i > 0)
            tones += ", ";
        tones += SkinToneInfo::caseName(skinTones_[i]);
    }
    tones += "]";
    return "EmojiInfo(" + emoji_.string() + ", " + tones + ", " + emoji_.eid().description() +
           ", \"" + unicodeName_ + "\", \"" + group_ + "\", \"" + subgroup_ + "\")";
}

std::string EmojiInfo3::desc() const {
    return emoji_.string() + " - " + emoji_.eid().hex() + " " + unicodeName_;
}

// Looks at more than operator==, adding both names and the first skin tone. Status, group,
// subgroup and further tones are left out, so rows that differ only there count as equal. The
// lower-case name is checked separately because it can be set on its own.
bool EmojiInfo3::tzIsEqualTo(const EmojiInfo3& other) const {
    return emoji_.uint32s() == other.emoji_.uint32s() && unicodeName_ == other.unicodeName_ &&
           sortIndex_ == other.sortIndex_ && skinTone() == other.skinTone() &&
           lowercaseName_ == other.lowercaseName_;
}

namespace {

// Only strictly less is true, so equal strings give false both ways, as the standard sort
// algorithms require.
bool plainLess(const std::string& a, const std::string& b) {
    return plat::unicode::canonicalCompare(a, b) < 0;
}

} // namespace

bool EmojiInfo3::Sort::emoji(const EmojiInfo3& lhs, const EmojiInfo3& rhs) {
    return tz::arrayLess(lhs.emoji_.uint32s(), rhs.emoji_.uint32s());
}

bool EmojiInfo3::Sort::byUnicodeName(const EmojiInfo3& lhs, const EmojiInfo3& rhs) {
    return plainLess(lhs.unicodeName_, rhs.unicodeName_);
}

std::optional<bool> EmojiInfo3::Sort::byUnicodeNameOptional(const EmojiInfo3& lhs,
                                                            const EmojiInfo3& rhs) {
    // The tie test uses canonical equality to match the canonical comparison in plainLess; a tie
    // leaves the decision to the caller.
    if (plat::unicode::canonicalEquals(lhs.unicodeName_, rhs.unicodeName_))
        return std::nullopt;
    return byUnicodeName(lhs, rhs);
}

bool EmojiInfo3::Sort::byEid(const EmojiInfo3& lhs, const EmojiInfo3& rhs) {
    return tz::arrayLess(lhs.emoji_.eid().uint32s(), rhs.emoji_.eid().uint32s());
}

bool EmojiInfo3::Sort::byScalars(const EmojiInfo3& lhs, const EmojiInfo3& rhs) {
    // The three-way result separates equal identifiers from a descending pair, so only the equal
    // ones go on to the name.
    switch (tz::compareTo(lhs.emoji_.eid().uint32s(), rhs.emoji_.eid().uint32s())) {
    case plat::NSComparisonResult::orderedAscending:
        return true;
    case plat::NSComparisonResult::orderedDescending:
        return false;
    case plat::NSComparisonResult::orderedSame:
        break;
    }
    return byUnicodeName(lhs, rhs);
}

bool EmojiInfo3::Sort::byScalarCount(const EmojiInfo3& lhs, const EmojiInfo3& rhs) {
    // Counts the values of the identifier, not those of the emoji itself: {1F44B} sorts before
    // {1F44B, 1F3FD}, as 1 < 2.
    auto l = lhs.emoji_.eid().uint32s().size();
    auto r = rhs.emoji_.eid().uint32s().size();
    if (l != r)
        return l < r;
    return byUnicodeName(lhs, rhs);
}

bool EmojiInfo3::Sort::bySortIndex(const EmojiInfo3& lhs, const EmojiInfo3& rhs) {
    return lhs.sortIndex_ < rhs.sortIndex_;
}

// The group decides first and then the subgroup, both without regard to case; rows level on both
// end up in scalar order.
bool EmojiInfo3::Sort::byGroupSubgroup(const EmojiInfo3& lhs, const EmojiInfo3& rhs) {
    auto g = plat::unicode::localizedCaseInsensitiveCompare(lhs.group_, rhs.group_);
    if (g != 0)
        return g < 0;
    auto s = plat::unicode::localizedCaseInsensitiveCompare(lhs.subgroup_, rhs.subgroup_);
    if (s != 0)
        return s < 0;
    return emoji(lhs, rhs);
}

bool EmojiInfo3::Sort::byGroup(const EmojiInfo3& lhs, const EmojiInfo3& rhs) {
    if (lhs.group_ != rhs.group_)
        return plainLess(lhs.group_, rhs.group_);
    return byUnicodeName(lhs, rhs);
}

std::optional<bool> EmojiInfo3::Sort::byGroupOptional(const EmojiInfo3& lhs,
                                                      const EmojiInfo3& rhs) {
    if (lhs.group_ == rhs.group_)
        return std::nullopt;
    return plainLess(lhs.group_, rhs.group_);
}

std::optional<bool> EmojiInfo3::Sort::bySupportsSkinTones(const EmojiInfo3& lhs,
                                                          const EmojiInfo3& rhs) {
    if (lhs.supportsSkinTones() == rhs.supportsSkinTones())
        return std::nullopt;
    // The two sides differ here, so this puts rows without skin tones first: lhs without and rhs
    // with them gives true.
    return !lhs.supportsSkinTones();
}

} // namespace emojis

void plat::Codable<emojis::EmojiInfo3::Status>::encode(const emojis::EmojiInfo3::Status& status,
                                                       plat::Encoder& encoder) {
    // Widened to 64 bits, the type that decode reads back.
    encoder.singleValueContainer().encode(std::int64_t(static_cast<int>(status)));
}

emojis::EmojiInfo3::Status
plat::Codable<emojis::EmojiInfo3::Status>::decode(plat::Decoder& decoder) {
    const auto raw = decoder.singleValueContainer().decode<std::int64_t>();
    auto status = emojis::EmojiInfo3::statusFromRawValue(raw);
    // A raw value of 2, for example, matches no case and throws with the coding path, so the
    // dereference below has a value.
    if (!status)
        throw plat::DecodingError(plat::DecodingError::Kind::dataCorrupted, decoder.codingPath(),
                                  "Cannot initialize Status from invalid Int value " +
                                      std::to_string(raw));
    return *status;
}
