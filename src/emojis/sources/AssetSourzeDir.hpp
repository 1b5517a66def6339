#pragma once
// A folder of one PNG file per emoji, each named by the emoji's scalar values in hexadecimal
// under one of three naming rules, chosen from the names found in the folder. The folder is
// listed once, when the source is made; every picture is read from disk when asked for.
//
// Listings come sorted by name, so the rule taken from the first name and the duplicate that
// wins repeat from run to run. The parse records the real name of each file it lists, and url
// answers that name; only identifiers the folder did not list get the rule's name. A folder
// that cannot be listed, or has no visible entries, makes no source: the constructor throws.

#include "emojis/database/EmojiIdentifier.hpp"
#include "emojis/sources/AssetSource.hpp"
#include "emojis/sources/UInt32sStruct.hpp"

#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <variant>
#include <vector>

namespace emojis::AssetSourze {

class Dir final : public AssetSource {
public:
    class FilenameConstructionRule {
    public:
        enum class Value { regular, regularPadded, prefixEmojiUnderscoreSeparated };
        using enum Value;

        constexpr FilenameConstructionRule(Value value)
            : value_(value) {}
        Value value() const { return value_; }
        std::string name() const;

        // First match wins: the first name starts with "emoji_u"; some name is exactly
        // "00AE.png" or "002a.png" (padded); otherwise regular.
        static FilenameConstructionRule from(const std::vector<std::string>& sampleFilenames);
        // The values a name without its extension spells: pieces split at "-" (or "_" after
        // an optional "emoji_u"), each hexadecimal of 32 bits in either case; values that are
        // no Unicode scalar dropped. Nothing for an empty or other piece, and nothing when no
        // value remains.
        std::optional<std::vector<std::uint32_t>> uint32s(std::string_view from) const;
        // Lower-case hexadecimal, padded to four digits but for regular, then ".png".
        std::string filename(const std::vector<std::uint32_t>& from) const;

        friend bool operator==(const FilenameConstructionRule&,
                               const FilenameConstructionRule&) = default;

    private:
        Value value_;
    };

    class FilenameKind {
    public:
        enum class Case { ignored, excess, eid, notNormalizedUint32s };
        static FilenameKind ignored(std::string name) { return {Case::ignored, std::move(name)}; }
        static FilenameKind excess(std::string name) { return {Case::excess, std::move(name)}; }
        static FilenameKind eid(EmojiIdentifier eid) { return {Case::eid, std::move(eid)}; }
        static FilenameKind notNormalizedUint32s(UInt32sStruct sequence) {
            return {Case::notNormalizedUint32s, std::move(sequence)};
        }

        Case kind() const { return kind_; }
        // The payload of ignored and excess; of eid; of notNormalizedUint32s.
        const std::string& filename() const { return std::get<std::string>(payload_); }
        const EmojiIdentifier& identifier() const { return std::get<EmojiIdentifier>(payload_); }
        const UInt32sStruct& uint32sStruct() const { return std::get<UInt32sStruct>(payload_); }
        std::string description() const;

        friend bool operator==(const FilenameKind&, const FilenameKind&) = default;

    private:
        using Payload = std::variant<std::string, EmojiIdentifier, UInt32sStruct>;
        FilenameKind(Case kind, Payload payload)
            : kind_(kind)
            , payload_(std::move(payload)) {}
        Case kind_;
        Payload payload_;
    };

    struct FilenameHandler {
        FilenameConstructionRule constructionRule;

        // The class of one file name, extension included; the label does not change it.
        FilenameKind analyseFilename(std::string_view filename,
                                     std::string_view assetSourceDebugInfo) const;
    };

    class DirEnumeratorError final : public std::exception {
    public:
        enum class Case { emptyAssetsDirectory };
        static DirEnumeratorError emptyAssetsDirectory(plat::URL url) {
            return DirEnumeratorError(std::move(url));
        }
        Case kind() const noexcept { return Case::emptyAssetsDirectory; }
        const plat::URL& url() const noexcept { return url_; }
        const char* what() const noexcept override { return what_.c_str(); }

    private:
        explicit DirEnumeratorError(plat::URL url);
        plat::URL url_;
        std::string what_;
    };

    struct ParsingData {
        FilenameHandler filenameHandler;
        std::unordered_set<EmojiIdentifier> eids;
        std::unordered_map<EmojiIdentifier, UInt32sStruct> eid2uintStruct;
        std::vector<std::string> excessFilenames;
        // The file of every listed identifier: its not-normalised file's name when it has one
        // (the last such), else its first eid file's name.
        std::unordered_map<EmojiIdentifier, std::string> eid2filename;
        // Derived: eids and the keys of eid2uintStruct, each once, ascending.
        std::vector<EmojiIdentifier> eids_all;

        explicit ParsingData(FilenameHandler filenameHandler)
            : filenameHandler(filenameHandler) {}
        void updateDerivedPropreties();
        bool isPure() const { return eid2uintStruct.empty() && excessFilenames.empty(); }
        // "DirSourceParsingData(10 eids + 2 eid2uintStructs = 12 total, 1 excessFilenames)".
        std::string description() const;

        // Throws the listing's FileError or DirEnumeratorError.
        static ParsingData fromParsingDir(const plat::URL& url,
                                          std::string_view assetSourceDebugInfo);
    };

    // Throws as fromParsingDir.
    explicit Dir(plat::URL url);

    std::string info() const override { return info_; }
    std::string code() const override { return code_; }
    bool isStoredAsIndividualFiles() const override { return true; }
    const std::vector<EmojiIdentifier>& eids() const override { return eids_; }
    const std::unordered_set<EmojiIdentifier>& eids_set() const override { return eids_set_; }
    std::int64_t count() const override { return static_cast<std::int64_t>(eids_.size()); }
    const std::vector<std::string>& excessFilenames() const override { return excessFilenames_; }
    // Asks the file system every time; the identifier need not be listed.
    bool hasImage(const EmojiIdentifier& eid) const override;
    plat::NSImageRef image(const EmojiIdentifier& eid) const override;
    plat::CGImageRef cgImage(const EmojiIdentifier& eid) const override;
    // Never throws; no disk access.
    plat::URL url(const EmojiIdentifier& eid) const override;
    std::optional<plat::Data> pngData(const EmojiIdentifier& eid) const override;

    const plat::URL& directoryURL() const { return url_; }
    const ParsingData& parsingData() const { return parsingData_; }

private:
    plat::URL url_;
    std::string info_;
    std::string code_;
    ParsingData parsingData_;
    std::vector<EmojiIdentifier> eids_;
    std::unordered_set<EmojiIdentifier> eids_set_;
    std::vector<std::string> excessFilenames_;
};

} // namespace emojis::AssetSourze
