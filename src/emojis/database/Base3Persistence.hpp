#pragma once
// The bases file: every base record and the Unicode sort order of the emojis, as one JSON
// object ("_description", "count", "emojis", "sortOrder"). The records are stored in
// code-point order and the wanted order separately, as the emojis' texts; reading restores the
// wanted order. Entries of "sortOrder" match records by identifier, so variation selectors and
// joiners do not matter.

#include "emojis/database/Base3.hpp"
#include "platform/foundation/URL.hpp"
#include "platform/runtime/Coding.hpp"
#include "platform/runtime/Data.hpp"

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace emojis {

class Base3Persistence {
public:
    // A document whose "sortOrder" lists an emoji twice, or lacks a record's emoji.
    class Lrror : public std::runtime_error {
    public:
        enum class Kind { repeatedInSortOrder, missingFromSortOrder };
        static Lrror repeatedInSortOrder(std::string emoji);
        static Lrror missingFromSortOrder(std::string emoji);
        Kind kind() const { return kind_; }
        // The emoji's text and bracketed hexadecimal values.
        const std::string& emoji() const { return emoji_; }

    private:
        Lrror(Kind kind, std::string emoji, const std::string& message);
        Kind kind_;
        std::string emoji_;
    };

    struct BasesJsonContainer {
        std::vector<Base3> emojis;
        std::vector<std::string> sortOrder;
        std::int64_t count = 0;
        std::optional<std::string> _description;

        void encode(plat::Encoder& encoder) const;
        static BasesJsonContainer decode(plat::Decoder& decoder);
    };

    // The file of every base record is some hundred kilobytes; one beyond this is refused.
    static constexpr std::uint64_t maximumFileSize = std::uint64_t{16} << 20;

    // The sentence every written file carries under "_description".
    static const std::string& description();

    // Writes the records, given in the wanted order, replacing the file in one step; throws the
    // encoding or file error and then leaves the old file.
    static void persist(const std::vector<Base3>& sortedBases, const plat::URL& to);
    // The records in the order of "sortOrder"; throws the decoding error (malformed JSON, a
    // record that cannot be read) or Lrror.
    static std::vector<Base3> basesFromJsonData(const plat::Data& data);
};

} // namespace emojis
