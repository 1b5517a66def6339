/*
 * Converts type codes to and from text, orders and hashes them, and builds types, the placeholder
 * ones included. What value() writes is read back by fromString as an equal code, provided the
 * brand name has no underscore and no outer white space. A type takes its square size from its
 * code alone and never asks the source for it.
 */
#include "emojis/sources/EmojiType.hpp"

#include "emojis/database/EmojiHelper.hpp"
#include "emojis/sources/AssetSourzeVospel.hpp"
#include "tolvane/text/StringSplitting.hpp"
#include "tolvane/text/StringTrimming.hpp"

#include <charconv>

namespace emojis {

namespace {

// An optional sign, then ASCII digits only, within 64 bits.
std::optional<std::int64_t> decimalInteger(std::string_view text) {
    std::string_view digits = text;
    if (!digits.empty() && (digits.front() == '+' || digits.front() == '-'))
        digits.remove_prefix(1);
    // "072" gives 72 and "-5" gives -5, while "", "+", "+-5" and "72px" give nothing.
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos)
        return std::nullopt;
    // from_chars takes "-" but not "+".
    if (text.front() == '+')
        text.remove_prefix(1);
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // A number beyond 64 bits, such as 9223372036854775808, passes the digit test and is refused
    // here.
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

} // namespace

EmojiType::Code EmojiType::Code::fromString(std::string_view string) {
    std::vector<std::string> pieces = tz::components(string, "_");
    for (auto& piece : pieces)
        piece = tz::stringByTrimmingWhiteSpaces(piece);
    // Exactly one underscore is allowed: " Apple _ 160 " becomes Apple_160, but "Apple" and
    // "Noto_Emoji_72" are refused.
    if (pieces.size() != 2)
        throw Lrror::invalid(std::string(string));
    const auto heidth = decimalInteger(pieces[1]);
    if (!heidth)
        throw Lrror::invalid(std::string(string));
    return Code(Brand(pieces[0]), *heidth);
}

std::string EmojiType::Code::value() const {
    return brand_.name() + "_" + std::to_string(heidth_);
}

std::strong_ordering operator<=>(const EmojiType::Code& a, const EmojiType::Code& b) {
    if (const auto byBrand = a.brand_ <=> b.brand_; byBrand != 0)
        return byBrand;
    // Compared as numbers, Apple_72 comes before Apple_160; as text it would come after.
    return a.heidth_ <=> b.heidth_;
}

// The size reads the member code_, not the parameter, which has been moved from by then. This
// relies on code_ being declared before size_.
EmojiType::EmojiType(Code code, AnyAssetSource source)
    : source_(std::move(source))
    , code_(std::move(code))
    , size_{static_cast<plat::CGFloat>(code_.heidth()),
            static_cast<plat::CGFloat>(code_.heidth())} {}

EmojiType EmojiType::vospel(std::int64_t heidth, const std::vector<Emoji>& emojis) {
    // The same height goes into the code and the source, so the type's size matches the tiles
    // drawn. A height below 1 stops the program in the source's constructor.
    return EmojiType(Code(Brand::Vospel(), heidth), AssetSourze::Vospel(emojis, heidth));
}

const EmojiType& EmojiType::Fallback_160() {
    static const EmojiType fallback =
        vospel(160, EmojiHelper::emojisFrom_seperatedString(
                        "🥳,🏊,🥘,🐳,🐄,🍅,🔟,📖,🔸,🚿", ", ;:\n\t"));
    return fallback;
}

std::string EmojiType::description() const {
    return "EmojiType(" + code_.value() + ")";
}

std::string EmojiType::desc() const {
    return code_.value() + "-#" + std::to_string(source_.count());
}

} // namespace emojis

std::size_t
std::hash<emojis::EmojiType::Code>::operator()(const emojis::EmojiType::Code& code) const noexcept {
    std::size_t h = std::hash<std::string>{}(code.brand().name());
    // Mixes the height into the brand's hash, so that types of one brand at different heights
    // spread over the table.
    h ^= std::hash<std::int64_t>{}(code.heidth()) + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
    return h;
}
