#pragma once
// A console report over a whole managers bundle: what the types, bags and dramas are, and for
// each tested type which emojis the bags and dramas use that the type has no image for. Only
// images missing without being known to be missing for the brand fail the test. Nothing in
// the saver makes one; tools do.
//
// An emoji that has no database row is shown by its text and bracketed hex with
// "(no database row)" instead of stopping the report.

#include "emojis/catalogues/EmojiUtilizer.hpp"
#include "emojis/database/Brand.hpp"
#include "emojis/database/EmojiIdentifier.hpp"
#include "emojis/sources/EmojiManagers.hpp"
#include "emojis/sources/EmojiType.hpp"
#include "tolvane/system/PrintWrap.hpp"

#include <memory>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace emojis {

// Per brand the emojis whose image that brand is known to lack; other brands lack none.
const std::unordered_map<Brand, std::unordered_set<EmojiIdentifier>>& KnownToFailEids();

class Truth {
public:
    explicit Truth(const EmojiManagers& emojiManagers);
    virtual ~Truth() = default;

    // Changes no output.
    virtual bool verbose() const { return verbose_; }
    virtual void setVerbose(bool value) { verbose_ = value; }
    // With it each type's misses are also printed as a table of their rows.
    virtual bool verbose2() const { return verbose2_; }
    virtual void setVerbose2(bool value) { verbose2_ = value; }

    virtual void printInfo() const;
    // Without codes, the representative type of every brand. True when every miss is known;
    // throws SimpleError "Cannot find type <code>" (before printing) for a code of no type.
    virtual bool testImageAvailability(const std::optional<std::vector<EmojiType::Code>>& typeCodes,
                                       bool testBags, bool testDramas) const;
    virtual bool
    _testImageAvailabilityFor(const std::vector<EmojiType>& types,
                              const std::vector<const EmojiUtilizer*>& utilizers) const;
    // The users' emojis the type has no image for; each user with misses counts one error.
    virtual std::unordered_set<Emoji>
    _testType(tz::PrintWrap& pw, const EmojiType& et,
              const std::vector<const EmojiUtilizer*>& utilizers) const;

private:
    std::shared_ptr<const TypeManager> tm_;
    std::shared_ptr<const EmojiInfoManager> eim_;
    std::shared_ptr<const EmojiBagManager> bm_;
    std::shared_ptr<const EmojiDramaManager> dm_;
    bool verbose_ = false;
    bool verbose2_ = false;
};

} // namespace emojis
