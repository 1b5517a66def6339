#pragma once
// The keycap-letter source: every character of the keycap table as a keycap in the colours of
// one theme, painted on request and never stored. The identifier of a keycap is the character's
// scalar followed by U+20E3, so the source also covers the keycap emojis of the digits, "#" and
// "*". Not stored as files.
//
// Two sources are equal, and hash alike, when their heights and theme codes are equal: a cache
// keyed by source must not mix themes.

#include "emojis/feskcode/KeycapStyleKitEntry.hpp"
#include "emojis/sources/AssetSource.hpp"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

namespace emojis {

class FeskCodeAssetsSource final : public AssetSource {
public:
    // size is the pixel height (and width) of every picture and must be at least 1; a theme
    // code that is no key of keycapThemes() stops the program.
    FeskCodeAssetsSource(std::int64_t size, const std::string& themeCode);

    static const std::vector<KeycapStyleKitEntry>& entries() { return KeycapEntries(); }
    static const std::map<std::string, KeycapStyleKitTheme>& themes() { return keycapThemes(); }

    std::int64_t heidth() const { return heidth_; }
    const KeycapStyleKitTheme& theme() const { return theme_; }
    const std::string& themeCode() const { return themeCode_; }
    const std::unordered_map<EmojiIdentifier, KeycapStyleKitEntry>& eid2keycapEntry() const {
        return eid2keycapEntry_;
    }

    std::string info() const override { return info_; } // "FeskCode blue 160"
    std::string code() const override { return code_; } // "fc_blue_160"
    bool isStoredAsIndividualFiles() const override { return false; }
    // Ascending; 109 identifiers.
    const std::vector<EmojiIdentifier>& eids() const override { return eids_; }
    const std::unordered_set<EmojiIdentifier>& eids_set() const override { return eids_set_; }
    std::int64_t count() const override { return static_cast<std::int64_t>(eids_.size()); }
    const std::vector<std::string>& excessFilenames() const override { return excessFilenames_; }
    bool hasImage(const EmojiIdentifier& eid) const override;
    // Drawn whenever the image is rendered; the tab's image is empty.
    plat::NSImageRef image(const EmojiIdentifier& eid) const override;
    // A new bitmap of heidth × heidth pixels at every call (the tab's key without a glyph).
    plat::CGImageRef cgImage(const EmojiIdentifier& eid) const override;
    // Always throws assetsNotStoredAsIndividualFiles.
    plat::URL url(const EmojiIdentifier& eid) const override;
    std::optional<plat::Data> pngData(const EmojiIdentifier& eid) const override;

    friend bool operator==(const FeskCodeAssetsSource& a, const FeskCodeAssetsSource& b) {
        return a.heidth_ == b.heidth_ && a.themeCode_ == b.themeCode_;
    }

private:
    // Into the current graphics context, at (0, 0, heidth, heidth).
    static void drawKeycap(const KeycapStyleKitTheme& theme, std::int64_t heidth,
                           const KeycapStyleKitEntry& entry);

    std::int64_t heidth_;
    KeycapStyleKitTheme theme_;
    std::string themeCode_;
    std::unordered_map<EmojiIdentifier, KeycapStyleKitEntry> eid2keycapEntry_;
    std::string info_;
    std::string code_;
    std::vector<EmojiIdentifier> eids_;
    std::unordered_set<EmojiIdentifier> eids_set_;
    std::vector<std::string> excessFilenames_;
};

// U+0020 U+20E3, the keycap of the space.
const EmojiIdentifier& spaceKeycapped();

} // namespace emojis

template <>
struct std::hash<emojis::FeskCodeAssetsSource> {
    std::size_t operator()(const emojis::FeskCodeAssetsSource& source) const noexcept {
        return std::hash<std::int64_t>{}(source.heidth()) * 31 +
               std::hash<std::string>{}(source.themeCode());
    }
};
