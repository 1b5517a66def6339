/*
 * Reads a folder of JSON files into records, builds a bag from each of them and from the caller's
 * extra records, and keeps the bags sorted by code. All of this happens in the constructor, and
 * the methods here do not change the two lists afterwards. Lookups scan from the front, which is
 * why the order of equal codes matters. A built-in bag steps in when there are no bags, or when
 * AlwaysBags asks for a code that no bag has.
 */
#include "emojis/catalogues/EmojiBagManager.hpp"

#include "emojis/database/EmojiHelper.hpp"
#include "emojis/database/EmojisLog.hpp"

#include "platform/foundation/FileError.hpp"
#include "platform/foundation/FileManager.hpp"
#include "platform/runtime/Unicode.hpp"
#include "tolvane/coding/FeskCodable.hpp"
#include "tolvane/system/DirectoryIterators.hpp"
#include "tolvane/system/Error.hpp"
#include "tolvane/values/DataTolvane.hpp"

#include <algorithm>
#include <map>
#include <mutex>
#include <set>

namespace emojis {

namespace {

const plat::Logger& logger() {
    static const plat::Logger logger = emojisLogger("EmojiBagManager");
    return logger;
}

// A damaged file can be large; the log line shows its beginning.
constexpr std::size_t shownCharacters = 1000;

// Two emojis come out as ["🐞", "🐼"], an empty list as [].
std::string quotedList(const std::vector<Emoji>& emojis) {
    std::string text = "[";
    for (std::size_t i = 0; i < emojis.size(); ++i)
        text += (i > 0 ? ", \"" : "\"") + emojis[i].string() + "\"";
    return text + "]";
}

// Every occurrence of an emoji already seen earlier in the list, in list order.
std::vector<Emoji> repetitions(const std::vector<Emoji>& emojis) {
    // insert reports false for an emoji already in the set, so the first occurrence is left out:
    // A, B, A, A gives A, A.
    std::unordered_set<Emoji> seen;
    std::vector<Emoji> repeated;
    for (const Emoji& emoji : emojis)
        if (!seen.insert(emoji).second)
            repeated.push_back(emoji);
    return repeated;
}

// The bag files of the folder; nothing, after one error line, when it cannot be listed.
std::optional<std::vector<plat::URL>> bagFiles(const plat::URL& folder) {
    const auto fm = plat::FileManager::defaultManager();
    // The listing itself is discarded. The call is made for the FileError it throws, which carries
    // the reason for the log line; the iterator below can only come back empty.
    try {
        (void)fm->contentsOfDirectory(folder.path());
    } catch (const plat::FileError& error) {
        logger().error("☢️ Cannot list the bags folder %{public}s: %{public}s", folder.path(),
                       error.localizedDescription());
        return std::nullopt;
    }
    auto files = tz::urlIteratorForFiles(*fm, folder, std::nullopt, false, {"json"});
    if (!files)
        return std::nullopt;
    return files->all();
}

} // namespace

// --- AlwaysBags

const EmojiBag& EmojiBagManager::AlwaysBags::_signature() {
    // Built on the first call and kept until the program ends, so a reference to it does not
    // depend on a manager. With nune the one toned entry, the sequence starting U+1F469 U+1F3FD,
    // stays as written.
    static const EmojiBag bag(
        EmojiBagCode("_private_signature_bag"),
        EmojiHelper::emojisFrom_commaSeparatedString(
            "\u26BD,\U0001F30E,\U0001F31F,\U0001F33C,\U0001F381,\U0001F389,\U0001F41E,"
            "\U0001F43C,\U0001F913,\U0001F469\U0001F3FD\u200D\U0001F680,\U0001F47B,\U0001F496,"
            "\U0001F4A0,\U0001F680,\U0001F912,\U0001F981,\U0001F984,\U0001FA85,\U0001F9A4,"
            "\u2604\uFE0F,\U0001FAE3"),
        std::nullopt, EmojiBagSkinToneHandling::nune, true);
    return bag;
}

// bm must point to a manager. A bag that is found is returned as a reference into that manager's
// list, so the reference must not outlive the manager.
const EmojiBag& EmojiBagManager::AlwaysBags::bag(const char* code) const {
    const EmojiBagCode wanted{std::string(code)};
    for (const EmojiBag& candidate : bm->all())
        if (candidate.code() == wanted)
            return candidate;
    // Shared by all managers in the process, hence the lock around the set. insert is true only
    // the first time a code comes in, and the lock is released before the message is logged.
    static std::mutex mutex;
    static std::set<std::string> reported;
    bool first = false;
    {
        std::lock_guard lock(mutex);
        first = reported.insert(code).second;
    }
    if (first)
        logger().error("☢️ No bag has the code %{public}s: the built-in bag stands in for it",
                       code);
    return _signature();
}

// --- EmojiBagManager

EmojiBagManager::EmojiBagManager(const plat::URL& emojiBagsUrl,
                                 const std::vector<EmojiBagDto>& moreBags,
                                 const std::optional<std::unordered_set<EmojiIdentifier>>&) {
    // Remembers the path of the first file with each code, for the message about equal codes.
    // Extra records from the caller are not entered.
    std::map<EmojiBagCode, std::string> fileOfCode;
    // A folder that cannot be listed counts as an empty one, so the extra records are still built.
    for (const plat::URL& file : bagFiles(emojiBagsUrl).value_or(std::vector<plat::URL>{})) {
        const std::string path = file.path();
        plat::Data data;
        try {
            data = tz::detail::readWholeFile(file, maximumBagFileSize);
        } catch (const std::exception& error) {
            logger().error("Could not load data from: %{public}s", path);
            logger().error("☢️ Bag file %{public}s skipped: %{public}s", path, error.what());
            continue;
        }
        std::optional<EmojiBagDto> record;
        // Decoding has a handler of its own because, unlike a failed read, it has contents to show
        // in the log.
        try {
            record = tz::feskDecode<EmojiBagDto>(data, tz::FeskDecodableStyle::default_);
        } catch (const std::exception& error) {
            const std::string text = tz::makeString_safe(data, tz::StringEncoding::utf8);
            logger().error("Could not parse contents of %{public}s: %{public}s", path,
                           plat::unicode::prefixCharacters(text, shownCharacters));
            logger().error("☢️ Bag file %{public}s skipped: %{public}s", path,
                           tz::localizedDescription(error));
            continue;
        }
        // Duplicates are only reported. The record keeps them, and so does the ordered list of the
        // bag.
        if (const auto repeated = repetitions(record->emojis); !repeated.empty())
            logger().error("Bag %{public}s contains duplicates: %{public}s!", path,
                           quotedList(repeated));
        // emplace leaves an existing entry alone, so known->second is the path of the earlier
        // file.
        if (auto [known, inserted] = fileOfCode.emplace(record->code, path); !inserted)
            logger().error("☢️ Bag files %{public}s and %{public}s have the same code "
                           "%{public}s: the first is used",
                           known->second, path, record->code.rawValue);
        // Must stay last in the loop: the checks above still read the record, which is moved away
        // here.
        allDto_.push_back(std::move(*record));
    }

    std::vector<EmojiBag> bags;
    bags.reserve(allDto_.size() + moreBags.size());
    auto build = [&bags](const EmojiBagDto& dto) {
        bags.emplace_back(dto.code, dto.emojis, dto.previewEmojis, dto.skinToneHandling,
                          dto.ordered);
    };
    // Files go in before the extra records. Together with the stable sort this lets a file's bag
    // win lookups over an extra one with the same code.
    std::for_each(allDto_.begin(), allDto_.end(), build);
    std::for_each(moreBags.begin(), moreBags.end(), build);
    // Stable: of two bags with one code the one read first stays first.
    std::stable_sort(bags.begin(), bags.end(),
                     [](const EmojiBag& a, const EmojiBag& b) { return a.code() < b.code(); });
    // Tested after both sources are in, so the built-in bag enters only when neither gave one.
    if (bags.empty())
        bags.push_back(AlwaysBags::_signature());
    all_ = std::move(bags);
}

// Can be empty although the catalogue is not: the code of the built-in bag begins with "_".
std::vector<EmojiBag> EmojiBagManager::all_userFacing() const {
    std::vector<EmojiBag> bags;
    for (const EmojiBag& bag : all_)
        if (!bag.code().rawValue.starts_with('_'))
            bags.push_back(bag);
    return bags;
}

// Gives a copy that carries the tones picked at construction, so a randomizing bag looks the same
// through each lookup.
std::optional<EmojiBag> EmojiBagManager::operator[](const EmojiBagCode& code) const {
    for (const EmojiBag& bag : all_)
        if (bag.code() == code)
            return bag;
    return std::nullopt;
}

// Uses the virtual operator[] and isDisabled, so overriding either changes the result. Codes b, x,
// b with no bag x give b twice.
std::vector<EmojiBag>
EmojiBagManager::enabledBagsFor(const std::vector<EmojiBagCode>& codes) const {
    std::vector<EmojiBag> bags;
    for (const EmojiBagCode& code : codes)
        if (auto bag = (*this)[code])
            bags.push_back(std::move(*bag));
    std::erase_if(bags, [this](const EmojiBag& bag) { return isDisabled(bag); });
    return bags;
}

std::vector<EmojiBag>
EmojiBagManager::enabledBagsFor_fallbackToAll(const std::vector<EmojiBagCode>& codes) const {
    std::vector<EmojiBag> bags = enabledBagsFor(codes);
    if (!bags.empty())
        return bags;
    // The fallback keeps code order and includes the bags whose code begins with "_". It reads the
    // member, so an override of all() has no effect here.
    for (const EmojiBag& bag : all_)
        if (!isDisabled(bag))
            bags.push_back(bag);
    return bags;
}

// No bag is disabled in this class; a derived class can override this to take bags out of both
// methods above.
bool EmojiBagManager::isDisabled(const EmojiBag&) const {
    return false;
}

} // namespace emojis
