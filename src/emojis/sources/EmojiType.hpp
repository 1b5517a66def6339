#pragma once
// An emoji type: one brand's artwork at one pixel height with its image source, keyed by its
// code (brand and height, written "Apple_160"). Types compare, order and hash by code alone.

#include "emojis/database/Brand.hpp"
#include "emojis/database/Emoji.hpp"
#include "emojis/sources/AssetSource.hpp"
#include "platform/runtime/Geometry.hpp"

#include <compare>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace emojis {

class EmojiType {
public:
    class Code {
    public:
        class Lrror final : public std::exception {
        public:
            enum class Case { invalid };
            static Lrror invalid(std::string text) { return Lrror(std::move(text)); }
            Case kind() const noexcept { return Case::invalid; }
            // The whole text that failed, untrimmed.
            const std::string& text() const noexcept { return text_; }
            const char* what() const noexcept override { return what_.c_str(); }

        private:
            explicit Lrror(std::string text)
                : text_(std::move(text))
                , what_("invalid(\"" + text_ + "\")") {}
            std::string text_;
            std::string what_;
        };

        Code(Brand brand, std::int64_t heidth)
            : brand_(std::move(brand))
            , heidth_(heidth) {}
        // Brand name and decimal height joined by one "_", white space around either part
        // trimmed; the brand part is taken as it is, even empty. Throws Lrror::invalid.
        static Code fromString(std::string_view string);

        const Brand& brand() const { return brand_; }
        std::int64_t heidth() const { return heidth_; }
        std::string value() const;
        std::string description() const { return value(); }

        friend bool operator==(const Code&, const Code&) = default;
        // Brand name, then height as a number.
        friend std::strong_ordering operator<=>(const Code& a, const Code& b);

    private:
        Brand brand_;
        std::int64_t heidth_;
    };

    struct Sort {
        static bool byBrandAndSize(const EmojiType& lhs, const EmojiType& rhs) { return lhs < rhs; }
    };

    // The source is kept as given, whatever its image size.
    template <std::derived_from<AssetSource> S>
    EmojiType(Code code, S source)
        : EmojiType(std::move(code), wrap(std::move(source))) {}
    EmojiType(Code code, AnyAssetSource source);

    // Placeholder tiles of brand Vospel at the height for the emojis.
    static EmojiType vospel(std::int64_t heidth, const std::vector<Emoji>& emojis);
    // The ten built-in placeholders at 160, made once.
    static const EmojiType& Fallback_160();

    const AnyAssetSource& source() const { return source_; }
    const Code& code() const { return code_; }
    plat::CGSize size() const { return size_; }
    const Brand& brand() const { return code_.brand(); }
    std::int64_t pixelHeidth() const { return code_.heidth(); }
    std::string description() const; // "EmojiType(Apple_160)"
    std::string desc() const;        // "Apple_160-#3655"

    friend bool operator==(const EmojiType& a, const EmojiType& b) { return a.code_ == b.code_; }
    friend std::strong_ordering operator<=>(const EmojiType& a, const EmojiType& b) {
        return a.code_ <=> b.code_;
    }

private:
    template <class S>
    static AnyAssetSource wrap(S source) {
        if constexpr (std::same_as<S, AnyAssetSource>)
            return source;
        else
            return AnyAssetSource(std::move(source));
    }

    AnyAssetSource source_;
    Code code_;
    plat::CGSize size_;
};

} // namespace emojis

template <>
struct std::hash<emojis::EmojiType::Code> {
    std::size_t operator()(const emojis::EmojiType::Code& code) const noexcept;
};

template <>
struct std::hash<emojis::EmojiType> {
    std::size_t operator()(const emojis::EmojiType& type) const noexcept {
        return std::hash<emojis::EmojiType::Code>{}(type.code());
    }
};
