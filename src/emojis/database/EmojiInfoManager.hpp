#pragma once
// The loaded emoji database: rows in sort order, lookups by exact emoji and by identifier,
// classification, the same emoji in another skin tone, one group per Unicode subgroup.
// Read-only after construction, so any thread may read it.

#include "emojis/database/EmojiGroup.hpp"
#include "emojis/database/EmojiInfo3.hpp"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace emojis {

class EmojiInfoManager {
public:
    enum class Fundort { truth, identifiers, broken, notFound };

    struct Classification {
        std::unordered_set<Emoji> reals;
        std::unordered_set<Emoji> inEids;
        std::unordered_set<Emoji> brokens;
        std::unordered_set<Emoji> notFounds;
    };

    explicit EmojiInfoManager(const std::vector<EmojiInfo3>& emojiInfos);
    virtual ~EmojiInfoManager() = default;

    // The row with the smallest sort index; the manager must hold a row.
    virtual const EmojiInfo3& fallBackEmojiInfo() const;

    virtual Fundort classify(const Emoji& emoji) const;
    virtual Classification classify(const std::vector<Emoji>& emojis) const;

    virtual bool isAvailable(const Emoji& emoji) const;
    virtual std::optional<EmojiInfo3> operator[](const Emoji& emoji) const;
    // Stops the program with "Cannot find ei for " + the emoji when there is no row.
    virtual const EmojiInfo3& forced(const Emoji& emoji) const;
    virtual std::optional<EmojiInfo3> operator[](const std::optional<Emoji>& emoji) const;
    virtual bool isAvailable(const EmojiIdentifier& eid) const;
    // Stops the program with "Cannod find ei for " + the identifier when there is no row.
    virtual const EmojiInfo3& forced(const EmojiIdentifier& eid) const;
    virtual std::optional<EmojiInfo3> operator[](const EmojiIdentifier& eid) const;
    virtual std::optional<EmojiInfo3> operator[](const std::optional<EmojiIdentifier>& eid) const;

    // The row of the same emoji in skinTone; rows without exactly one tone are logged and come
    // back unchanged.
    EmojiInfo3 get(const EmojiInfo3& emojiInfo, SkinTone inSkinTone) const;

    const std::vector<EmojiInfo3>& all() const { return all_; }
    const std::vector<EmojiIdentifier>& eids() const { return eids_; }
    const std::unordered_set<EmojiIdentifier>& eids_set() const { return eids_set_; }
    const std::unordered_map<std::string, EmojiGroup>& subgroupsMap() const {
        return subgroupsMap_;
    }
    const std::vector<EmojiGroup>& subgroups() const { return subgroups_; }

private:
    std::vector<EmojiInfo3> all_;
    std::vector<EmojiIdentifier> eids_;
    std::unordered_set<EmojiIdentifier> eids_set_;
    std::unordered_map<Emoji, EmojiInfo3> real2emojiInfo_;
    std::unordered_map<EmojiIdentifier, EmojiInfo3> eid2emojiInfo_;
    std::unordered_map<std::string, EmojiGroup> subgroupsMap_;
    std::vector<EmojiGroup> subgroups_;
};

} // namespace emojis
