#include "emojis/rendering/TextureCacheFiles.hpp"

#include "platform/runtime/Unicode.hpp"

#include <unordered_set>

namespace emojis {

namespace {

constexpr std::string_view temporaryMark = ".tmp-";

bool allDigits(std::string_view text) {
    if (text.empty())
        return false;
    for (char c : text)
        if (c < '0' || c > '9')
            return false;
    return true;
}

// A decimal number as the cache writes it: no leading zeros.
bool isPlainDecimal(std::string_view text) {
    return allDigits(text) && (text.size() == 1 || text.front() != '0');
}

bool isOwnFinalName(std::string_view name) {
    if (name == TextureCacheFiles::versionFileName)
        return true;
    if (!name.starts_with('s'))
        return false;
    name.remove_prefix(1);
    if (name.ends_with("_textures.txt"))
        return true;
    if (!name.ends_with(".bin"))
        return false;
    name.remove_suffix(4);
    const auto mark = name.rfind("_texture");
    return mark != std::string_view::npos && isPlainDecimal(name.substr(mark + 8));
}

std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> pieces;
    for (;;) {
        const auto at = text.find(separator);
        pieces.push_back(text.substr(0, at));
        if (at == std::string_view::npos)
            return pieces;
        text.remove_prefix(at + 1);
    }
}

} // namespace

std::string TextureCacheFiles::listFileName(std::string_view cacheKey) {
    return "s" + std::string(cacheKey) + "_textures.txt";
}

std::string TextureCacheFiles::sliceFileName(std::string_view cacheKey, std::int64_t index) {
    return "s" + std::string(cacheKey) + "_texture" + std::to_string(index) + ".bin";
}

std::string TextureCacheFiles::temporaryName(std::string_view name, pid_t pid) {
    return std::string(name) + std::string(temporaryMark) + std::to_string(pid);
}

std::optional<pid_t> TextureCacheFiles::temporaryOwner(std::string_view name) {
    const auto mark = name.rfind(temporaryMark);
    if (mark == std::string_view::npos || !isOwnFinalName(name.substr(0, mark)))
        return std::nullopt;
    const std::string_view digits = name.substr(mark + temporaryMark.size());
    if (!isPlainDecimal(digits) || digits.size() > 9)
        return std::nullopt;
    return static_cast<pid_t>(std::stol(std::string(digits)));
}

bool TextureCacheFiles::isOwnName(std::string_view name) {
    return isOwnFinalName(name) || temporaryOwner(name).has_value();
}

bool TextureCacheFiles::isUsableCacheKey(std::string_view cacheKey) {
    return cacheKey.find('/') == std::string_view::npos &&
           cacheKey.find('\0') == std::string_view::npos;
}

std::string TextureCacheFiles::listLine(const std::vector<EmojiIdentifier>& eids) {
    std::string line;
    for (std::size_t i = 0; i < eids.size(); ++i) {
        if (i > 0)
            line += ' ';
        line += eids[i].string();
    }
    return line;
}

std::string TextureCacheFiles::listFileText(const std::vector<EmojiIdentifier>& eids,
                                            const std::vector<EmojiIdentifier>& missing) {
    return listLine(eids) + "\n" + listLine(missing);
}

TextureCacheFiles::Parsed TextureCacheFiles::parseListFile(std::string_view text) {
    if (!plat::unicode::isValidUtf8(text))
        return {std::nullopt, "the list file is not UTF-8"};
    const auto lines = split(text, '\n');
    if (lines.size() > 2)
        return {std::nullopt,
                "the list file has " + std::to_string(lines.size()) + " lines, not two"};
    ListFile list;
    std::unordered_set<EmojiIdentifier> listed;
    std::unordered_set<EmojiIdentifier> missing;
    for (std::size_t l = 0; l < lines.size(); ++l) {
        if (lines[l].empty())
            continue;
        for (const auto piece : split(lines[l], ' ')) {
            if (piece.empty())
                return {std::nullopt, "line " + std::to_string(l + 1) + " has an empty identifier"};
            auto eid = EmojiIdentifier::fromString(piece);
            auto& seen = l == 0 ? listed : missing;
            if (!seen.insert(eid).second)
                return {std::nullopt,
                        "line " + std::to_string(l + 1) + " lists " + eid.description() + " twice"};
            if (l == 1 && !listed.contains(eid))
                return {std::nullopt,
                        "the missing " + eid.description() + " is not among the identifiers"};
            (l == 0 ? list.eids : list.missing).push_back(std::move(eid));
        }
    }
    return {std::move(list), {}};
}

} // namespace emojis
