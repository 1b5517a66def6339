#pragma once
// The registry of the emoji types the running system can draw: built once at start-up from
// the type providers, then only read (from any thread). It keeps the emoji font's bridge when
// a font provider made one, and owns the process's emoji image cacher, which becomes the
// current one.
//
// With no type from any provider, the ten placeholder tiles of Vospel_160 are the only type.
// brand_goodDefault is the default brand given to the initialiser when that brand has a type,
// else the first registered brand: a default with nothing to draw would leave every saver
// that falls back to it blank.

#include "emojis/database/Brand.hpp"
#include "emojis/rendering/EmojiImageCacher.hpp"
#include "emojis/sources/AppleColorEmojiFontBridge.hpp"
#include "emojis/sources/EmojiType.hpp"
#include "emojis/sources/EmojiTypeProvider.hpp"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

namespace emojis {

class TypeManager final {
public:
    // Sets the shared sprite-map cache to keep 3 sets, expands the providers and logs the
    // brands and types. Nothing in it fails.
    TypeManager(const std::vector<EmojiTypeProvider>& providers,
                const std::vector<Brand>& worldBrands, const Brand& defaultBrand);

    const std::optional<AppleColorEmojiFontBridge>& appleColorEmojiFontBridge() const {
        return appleColorEmojiFontBridge_;
    }
    const std::shared_ptr<EmojiImageCacher>& emojiImageCacher() const { return emojiImageCacher_; }
    // Each once, in the order of their first type (ascending by name).
    const std::vector<Brand>& brands() const { return brands_; }
    const std::unordered_set<Brand>& brands_world() const { return brands_world_; }
    // Sorted by brand name, then height; never empty.
    const std::vector<EmojiType>& types() const { return types_; }
    const std::vector<EmojiType::Code>& _duplicateTypeCodesFoundWhileParsing() const {
        return duplicates_;
    }
    const Brand& brand_goodDefault() const { return brand_goodDefault_; }

    // Per brand, in brands order, its largest type.
    std::vector<EmojiType> types_brandRepresentatives() const;
    // brands and the world brands, each once, sorted by name.
    std::vector<Brand> brands_all() const;

    // The registered brand of exactly that name (world brands are not searched).
    std::optional<Brand> brand(const std::string& name) const;
    std::optional<EmojiType> operator[](const std::optional<EmojiType::Code>& code) const;
    // As brand(name), ignoring letter case; the brand as registered.
    std::optional<Brand> brandByName(const std::string& name) const;
    // By height ascending.
    std::vector<EmojiType> typesSortedWith(const Brand& brand) const;
    // Exactly that height; there is no nearest one.
    std::optional<EmojiType> typeOfBrand(const Brand& brand, std::int64_t in) const;
    std::optional<EmojiType> typeLargestOfBrand(const Brand& brand) const;
    std::optional<EmojiType> typeSmallestOfBrand(const Brand& brand) const;

    // A report for diagnostics, one entry per line.
    std::vector<std::string> render() const;

private:
    std::optional<AppleColorEmojiFontBridge> appleColorEmojiFontBridge_;
    std::shared_ptr<EmojiImageCacher> emojiImageCacher_;
    std::vector<Brand> brands_;
    std::unordered_set<Brand> brands_world_;
    std::vector<EmojiType> types_;
    std::vector<EmojiType::Code> duplicates_;
    Brand brand_goodDefault_;
};

} // namespace emojis
