/*
 * Turns base records into their JSON form and back, and orders and compares them. Decoding settles
 * kind, status and versions, each with a fallback or an older key, and then builds the record
 * through the private AsRead constructor, while the public constructor tidies the versions first.
 * The scalar values are derived from the text once, at construction, and the hexadecimal forms are
 * built from them. Both constructions leave at least one version, which the version comparator
 * relies on.
 */
#include "emojis/database/Base3.hpp"

#include "emojis/database/UnicodeVersionHelper.hpp"
#include "platform/runtime/TextForms.hpp"
#include "platform/runtime/Unicode.hpp"
#include "tolvane/system/Fatal.hpp"
#include "tolvane/text/CodePointStrings.hpp"

#include <algorithm>
#include <set>

namespace emojis {

namespace {

constexpr std::string_view sixPlusTwentyPrefix = "sixPlusTwenty_";

std::vector<std::uint32_t> scalarValues(std::string_view text) {
    std::vector<std::uint32_t> values;
    for (const char32_t scalar : plat::unicode::scalars(text))
        values.push_back(static_cast<std::uint32_t>(scalar));
    return values;
}

// Always gives at least one piece: an empty text gives one empty piece, and "a--b" split at "-"
// gives "a", "" and "b". The pieces are views into the text, so it must outlive them.
std::vector<std::string_view> splitAt(std::string_view text, char separator) {
    std::vector<std::string_view> pieces;
    while (true) {
        const auto at = text.find(separator);
        // Without a separator, at is npos and substr takes the whole rest, which makes it the last
        // piece.
        pieces.push_back(text.substr(0, at));
        if (at == std::string_view::npos)
            return pieces;
        text.remove_prefix(at + 1);
    }
}

// The error path is the container's own path with the key appended, so the message points at the
// field and not just at the record.
[[noreturn]] void throwCorrupted(const plat::KeyedDecodingContainer& container,
                                 std::string_view key, std::string description) {
    plat::CodingPath path = container.codingPath();
    path.push_back(plat::CodingKey::named(key));
    throw plat::DecodingError(plat::DecodingError::Kind::dataCorrupted, std::move(path),
                              std::move(description));
}

// Names that compare equal put neither record first, so a sort may leave them in any order unless
// it is a stable one.
bool nameFirst(const Base3& lhs, const Base3& rhs) {
    return plat::unicode::localizedCaseInsensitiveCompare(lhs.name(), rhs.name()) < 0;
}

} // namespace

// ---- Kind ----

int Base3::Kind::count() const {
    // Both remaining kinds make 26 records; sixPlusTwenty splits them into 6 and 20.
    return case_ == Case::unfancy ? 1 : case_ == Case::sixer ? 6 : 26;
}

int Base3::Kind::sortIndex() const {
    switch (case_) {
    case Case::unfancy:
        return 1;
    case Case::sixer:
        return 2;
    case Case::sixPlusTwenty:
        return 3;
    case Case::twentySix:
        return 4;
    }
    // Reached only if case_ holds a value outside the enumeration, since every case above returns.
    tz::fatal("unknown Base3.Kind");
}

std::string Base3::Kind::code() const {
    switch (case_) {
    case Case::unfancy:
        return " ";
    case Case::sixer:
        return "6";
    case Case::sixPlusTwenty:
        return "6+20";
    case Case::twentySix:
        return "26";
    }
    tz::fatal("unknown Base3.Kind");
}

std::string Base3::Kind::text() const {
    switch (case_) {
    case Case::unfancy:
        return "unfancy";
    case Case::sixer:
        return "sixer";
    case Case::twentySix:
        return "twentySix";
    case Case::sixPlusTwenty:
        // The hexadecimal list after the prefix is what fromText splits at "-" and reads back in
        // base 16, so the two must change together.
        return std::string(sixPlusTwentyPrefix) + Emoji(sequence_).hex();
    }
    tz::fatal("unknown Base3.Kind");
}

std::optional<Base3::Kind> Base3::Kind::fromText(std::string_view text) {
    if (text == "unfancy")
        return unfancy();
    // "singleSkinTone" is accepted on reading only; such a kind is written back as "sixer".
    if (text == "sixer" || text == "singleSkinTone")
        return sixer();
    if (text == "twentySix")
        return twentySix();
    if (!text.starts_with(sixPlusTwentyPrefix))
        return std::nullopt;
    std::vector<std::uint32_t> sequence;
    // For "sixPlusTwenty_1f9d1-200d-1f91d" the three pieces become 0x1f9d1, 0x200d and 0x1f91d.
    // One unreadable piece refuses the whole text, and a list with a single piece fails the length
    // check below.
    for (const std::string_view element : splitAt(text.substr(sixPlusTwentyPrefix.size()), '-')) {
        const auto value = plat::parseInteger<std::uint32_t>(element, 16);
        if (!value)
            return std::nullopt;
        sequence.push_back(*value);
    }
    // The mixed forms fill position 1 and the last one: there must be two places.
    if (sequence.size() < 2)
        return std::nullopt;
    return sixPlusTwenty(std::move(sequence));
}

void Base3::Kind::encode(plat::Encoder& encoder) const {
    encoder.singleValueContainer().encode(text());
}

// Unlike fromText, which returns nothing, this throws, so a bad kind makes the surrounding record
// fail with the path of the kind.
Base3::Kind Base3::Kind::decode(plat::Decoder& decoder) {
    const std::string text = decoder.singleValueContainer().decode<std::string>();
    auto kind = fromText(text);
    if (!kind)
        throw plat::DecodingError(plat::DecodingError::Kind::dataCorrupted, decoder.codingPath(),
                                  "Cannot read the kind \"" + text + "\"");
    return std::move(*kind);
}

// ---- Status ----

std::optional<Base3::Status> Base3::statusFromRawValue(std::string_view rawValue) {
    if (rawValue == "fullyQualified")
        return Status::fullyQualified;
    if (rawValue == "component")
        return Status::component;
    return std::nullopt;
}

std::string Base3::rawValue(Status status) {
    return status == Status::fullyQualified ? "fullyQualified" : "component";
}

std::string Base3::code(Status status) {
    return status == Status::fullyQualified ? "fq" : "c";
}

// ---- Base3 ----

Base3::Base3(Kind kind, std::string string, std::string name, Status status,
             std::vector<std::int64_t> versions, std::string group, std::string subgroup)
    : kind_(std::move(kind))
    , string_(std::move(string))
    , uint32s_(scalarValues(string_))
    , name_(std::move(name))
    , status_(status)
    , group_(std::move(group))
    , subgroup_(std::move(subgroup)) {
    tz::precondition(!versions.empty(), "Base3: a record needs at least one version");
    // The set only remembers what was seen; insert reports false for a repeat, which is then
    // dropped. Versions {13, 12, 13} become {13, 12} and, after the sort, {12, 13}.
    std::set<std::int64_t> seen;
    for (const std::int64_t version : versions)
        if (seen.insert(version).second)
            versions_.push_back(version);
    std::sort(versions_.begin(), versions_.end());
}

// Neither checks nor sorts the versions, so the caller must pass a list that is not empty. The
// scalar values are taken from string_, since the parameter is already moved from; string_ must
// therefore stay declared before uint32s_.
Base3::Base3(AsRead, Kind kind, std::string string, std::string name, Status status,
             std::vector<std::int64_t> versions, std::string group, std::string subgroup)
    : kind_(std::move(kind))
    , string_(std::move(string))
    , uint32s_(scalarValues(string_))
    , name_(std::move(name))
    , status_(status)
    , versions_(std::move(versions))
    , group_(std::move(group))
    , subgroup_(std::move(subgroup)) {}

EmojiInfo3::Status Base3::status_emojiInfo() const {
    return status_ == Status::fullyQualified ? EmojiInfo3::Status::fullyQualified
                                             : EmojiInfo3::Status::component;
}

std::string Base3::hex() const {
    return Emoji(uint32s_).hex();
}

std::string Base3::hex_bracketed() const {
    return Emoji(uint32s_).hex_bracketed();
}

std::string Base3::desc() const {
    return string_ + " " + hex_bracketed();
}

std::string Base3::description() const {
    return "Base(" + string_ + ", " + hex() + ")";
}

bool Base3::Sort::versions(const Base3& lhs, const Base3& rhs) {
    const auto& a = lhs.versions_;
    const auto& b = rhs.versions_;
    // The last entry decides first, and back() needs a list that is not empty. With sorted lists,
    // {3, 4} goes before {1, 5} because 4 is below 5, while {1, 5} goes before {3, 5} because the
    // last entries tie and 1 is below 3.
    if (a.back() != b.back())
        return a.back() < b.back();
    if (a != b)
        return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end());
    return nameFirst(lhs, rhs);
}

bool Base3::Sort::kind(const Base3& lhs, const Base3& rhs) {
    if (lhs.kind_.sortIndex() != rhs.kind_.sortIndex())
        return lhs.kind_.sortIndex() < rhs.kind_.sortIndex();
    return nameFirst(lhs, rhs);
}

bool Base3::Sort::name(const Base3& lhs, const Base3& rhs) {
    return nameFirst(lhs, rhs);
}

// Kind and status are left out when they hold the values decode falls back to, unfancy and
// fullyQualified. Changing a default on one side alone would alter records on their way through a
// file.
void Base3::encode(plat::Encoder& encoder) const {
    auto container = encoder.container();
    container.encode(string_, "string");
    container.encode(tz::scalarsHexRepresentation(string_, false, "-"), "scalars");
    container.encode(name_, "name");
    if (kind_.which() != Kind::Case::unfancy)
        container.encode(kind_, "kind");
    if (status_ == Status::component)
        container.encode(rawValue(status_), "status");
    std::string versions;
    // The comma goes before every entry but the first, so {5, 12} is written as "5,12", the form
    // decode splits again.
    for (std::size_t i = 0; i < versions_.size(); ++i)
        versions += (i ? "," : "") + std::to_string(versions_[i]);
    container.encode(versions, "versions");
    container.encode(group_, "group");
    container.encode(subgroup_, "subgroup");
}

Base3 Base3::decode(plat::Decoder& decoder) {
    const auto container = decoder.container();
    std::string string = container.decode<std::string>("string");
    if (string.empty())
        throwCorrupted(container, "string", "The emoji text is empty");
    // Written for people; only its presence is required.
    container.decode<std::string>("scalars");
    std::string name = container.decode<std::string>("name");

    Kind kind = Kind::unfancy();
    // When "skinToneSupport" is present, even as false, "kind" is not looked at, so an unreadable
    // kind beside it goes unnoticed.
    if (const auto support = container.decodeIfPresent<bool>("skinToneSupport"))
        kind = *support ? Kind::sixer() : Kind::unfancy();
    else if (auto stored = container.decodeIfPresent<Kind>("kind"))
        kind = std::move(*stored);

    Status status = Status::fullyQualified;
    if (const auto text = container.decodeIfPresent<std::string>("status")) {
        // An absent status means fullyQualified, but one that is present and unknown is refused
        // instead of falling back.
        const auto read = statusFromRawValue(*text);
        if (!read)
            throwCorrupted(container, "status", "Unknown status \"" + *text + "\"");
        status = *read;
    }

    std::vector<std::int64_t> versions;
    // "versions" is required only when "version" is absent. Either branch adds at least one entry
    // or throws, because splitAt never returns an empty list; this keeps back() valid in the
    // version comparator.
    if (const auto version = container.decodeIfPresent<std::string>("version")) {
        const auto value = UnicodeVersionHelper::intFrom(*version);
        if (!value)
            throwCorrupted(container, "version", "Cannot read the version \"" + *version + "\"");
        versions.push_back(*value);
    } else {
        const std::string text = container.decode<std::string>("versions");
        for (const std::string_view element : splitAt(text, ',')) {
            const auto value = plat::parseInt(element);
            if (!value)
                throwCorrupted(container, "versions", "Cannot read the versions \"" + text + "\"");
            versions.push_back(*value);
        }
    }
    std::string group = container.decode<std::string>("group");
    std::string subgroup = container.decode<std::string>("subgroup");
    return Base3(AsRead{}, std::move(kind), std::move(string), std::move(name), status,
                 std::move(versions), std::move(group), std::move(subgroup));
}

// Equality, order and hash must all use canonical equivalence on the same text: two spellings of
// one text that compare equal also have to hash alike, or hashed containers would miss them. Kind
// and name take no part, so setKind and setName leave a record's identity unchanged.
bool operator==(const Base3& a, const Base3& b) {
    return plat::unicode::canonicalEquals(a.string_, b.string_);
}

std::strong_ordering operator<=>(const Base3& a, const Base3& b) {
    return plat::unicode::canonicalCompare(a.string_, b.string_);
}

} // namespace emojis

std::size_t std::hash<emojis::Base3>::operator()(const emojis::Base3& base) const noexcept {
    return plat::unicode::canonicalHash(base.string());
}
