#pragma once
// The catalogue of every drama: the drama files of one folder (direct children named *.json in
// any case), in reading order (name order), never empty once read from a folder.
//
// Nothing here fails: a file that cannot be read or decoded is logged and skipped, a folder
// that cannot be listed is logged, and a folder without dramas gives the built-in "thunder".

#include "emojis/catalogues/EmojiDrama.hpp"

#include "platform/foundation/URL.hpp"

#include <cstdint>
#include <optional>
#include <source_location>
#include <string>
#include <vector>

namespace emojis {

class EmojiDramaManager {
public:
    // A drama file is a few hundred bytes; one beyond this is refused as damaged.
    static constexpr std::uint64_t maximumDramaFileSize = std::uint64_t{4} << 20;

    // An empty catalogue: no built-in drama either.
    EmojiDramaManager() = default;
    explicit EmojiDramaManager(const plat::URL& baseUrl);
    virtual ~EmojiDramaManager() = default;
    EmojiDramaManager(const EmojiDramaManager&) = delete;
    EmojiDramaManager& operator=(const EmojiDramaManager&) = delete;

    // The first drama with the code.
    virtual std::optional<EmojiDrama> operator[](const EmojiDramaCode& code) const;
    // The dramas whose code is one of the texts, in catalogue order, each once.
    virtual std::vector<EmojiDrama> operator[](const std::vector<std::string>& codes) const;
    // Stops with "Cannot find drama with code \"<code>\"" when there is none.
    virtual EmojiDrama forced(const EmojiDramaCode& code,
                              std::source_location where = std::source_location::current()) const;
    virtual bool isDisabled(const EmojiDramaCode& code) const;

    const std::vector<EmojiDrama>& all() const { return all_; }

private:
    std::vector<EmojiDrama> all_;
};

} // namespace emojis
