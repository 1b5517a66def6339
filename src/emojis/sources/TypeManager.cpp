/*
 * Builds the list of drawable emoji types once and answers lookups on it. The constructor runs the
 * providers through factor(), keeps the resulting types, derives the brands from them and then
 * settles the default brand, and each of these steps reads what the one before it stored. The
 * lookups are linear scans of types_ or brands_ that return copies, or nothing when there is no
 * match. The smallest and largest lookups compare no heights: they rely on types_ being sorted by
 * height within a brand.
 */
#include "emojis/sources/TypeManager.hpp"

#include "emojis/rendering/SpriteMapMruCache.hpp"
#include "platform/runtime/TextForms.hpp"
#include "platform/runtime/Unicode.hpp"

#include <algorithm>

namespace emojis {

namespace {

// An empty list gets the one fallback type, so types_ and the brands derived from it have at least
// one entry.
std::vector<EmojiType> typesOrFallback(std::vector<EmojiType> types) {
    if (types.empty())
        types.push_back(EmojiType::Fallback_160());
    return types;
}

// Keeps the order of first appearance: types of brands A, A, B give A, B.
std::vector<Brand> brandsOf(const std::vector<EmojiType>& types) {
    std::vector<Brand> brands;
    for (const auto& type : types)
        if (std::find(brands.begin(), brands.end(), type.brand()) == brands.end())
            brands.push_back(type.brand());
    return brands;
}

} // namespace

TypeManager::TypeManager(const std::vector<EmojiTypeProvider>& providers,
                         const std::vector<Brand>& worldBrands, const Brand& defaultBrand)
    : brand_goodDefault_(defaultBrand) {
    SpriteMapMruCache::si().setMaximumNumberOfCachedSpriteMaps(3);
    auto factored = EmojiTypeProviderContainer(providers).factor();
    // types_ must be filled before brandsOf() reads it below.
    types_ = typesOrFallback(std::move(factored.types));
    duplicates_ = std::move(factored.duplicates);
    appleColorEmojiFontBridge_ = std::move(factored.bridge);
    brands_ = brandsOf(types_);
    brands_world_.insert(worldBrands.begin(), worldBrands.end());
    // The member starts as the requested default and is replaced only if no type has that brand.
    // front() has an element here because types_ is not empty.
    if (std::find(brands_.begin(), brands_.end(), defaultBrand) == brands_.end())
        brand_goodDefault_ = brands_.front();
    emojiImageCacher_ = EmojiImageCacher::make();

    std::vector<std::string> brandNames, codes;
    for (const auto& brand : brands_)
        brandNames.push_back(brand.name());
    for (const auto& type : types_)
        codes.push_back(type.code().value());
    typeManagerLogger().notice("%ld Brands = %s", static_cast<long>(brands_.size()),
                               plat::describe(brandNames));
    typeManagerLogger().notice("%ld Types = %s", static_cast<long>(types_.size()),
                               plat::describe(codes));
}

// Follows the order of brands_. Since those brands were taken from types_, each of them finds a
// largest type.
std::vector<EmojiType> TypeManager::types_brandRepresentatives() const {
    std::vector<EmojiType> representatives;
    for (const auto& brand : brands_)
        if (auto largest = typeLargestOfBrand(brand))
            representatives.push_back(std::move(*largest));
    return representatives;
}

std::vector<Brand> TypeManager::brands_all() const {
    std::vector<Brand> all = brands_;
    for (const auto& brand : brands_world_)
        if (std::find(all.begin(), all.end(), brand) == all.end())
            all.push_back(brand);
    // The world brands come out of an unordered set, so without the sort their order could differ
    // from run to run.
    std::sort(all.begin(), all.end());
    return all;
}

std::optional<Brand> TypeManager::brand(const std::string& name) const {
    for (const auto& brand : brands_)
        if (brand.name() == name)
            return brand;
    return std::nullopt;
}

// Takes an optional so that a caller can pass a code that may be absent; no code gives no type.
std::optional<EmojiType> TypeManager::operator[](const std::optional<EmojiType::Code>& code) const {
    if (!code)
        return std::nullopt;
    for (const auto& type : types_)
        if (type.code() == *code)
            return type;
    return std::nullopt;
}

// Both sides are lowercased before comparing. If two registered names differed only in case, the
// first in brands_ would be returned.
std::optional<Brand> TypeManager::brandByName(const std::string& name) const {
    const std::string wanted = plat::unicode::lowercased(name);
    for (const auto& brand : brands_)
        if (plat::unicode::lowercased(brand.name()) == wanted)
            return brand;
    return std::nullopt;
}

std::vector<EmojiType> TypeManager::typesSortedWith(const Brand& brand) const {
    std::vector<EmojiType> types;
    for (const auto& type : types_)
        if (type.brand() == brand)
            types.push_back(type);
    return types;
}

std::optional<EmojiType> TypeManager::typeOfBrand(const Brand& brand, std::int64_t in) const {
    for (const auto& type : types_)
        if (type.brand() == brand && type.pixelHeidth() == in)
            return type;
    return std::nullopt;
}

// Walks backwards, so the first match is the last type of the brand, which the ascending height
// order makes the largest.
std::optional<EmojiType> TypeManager::typeLargestOfBrand(const Brand& brand) const {
    for (auto it = types_.rbegin(); it != types_.rend(); ++it)
        if (it->brand() == brand)
            return *it;
    return std::nullopt;
}

// The forward counterpart: the first match is the smallest by the same order.
std::optional<EmojiType> TypeManager::typeSmallestOfBrand(const Brand& brand) const {
    for (const auto& type : types_)
        if (type.brand() == brand)
            return type;
    return std::nullopt;
}

std::vector<std::string> TypeManager::render() const {
    const std::string rule(81, '-');
    std::vector<std::string> lines{rule, "Brands:"};
    for (const auto& brand : brands_)
        lines.push_back("   " + brand.name());
    lines.push_back(rule);
    lines.push_back("EmojiTypes:");
    for (const auto& type : types_)
        lines.push_back("   " + type.desc() + ", " + type.source().description());
    std::string arrows;
    for (int i = 0; i < 38; ++i)
        arrows += "⬆️";
    lines.push_back(arrows);
    return lines;
}

} // namespace emojis
