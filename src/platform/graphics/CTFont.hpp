#pragma once
// Font files as the text framework names them: descriptors of faces, fonts made from them and
// the raw tables of a font, over FreeType (faces of a file), fontconfig (installed fonts) and a
// bounds-checked reader of the sfnt table directory (tables by tag).
//
// - A descriptor either names one face of a file (file, face index, family, display name) or
//   only a family name; a family name is resolved whenever a font is made from it or its file
//   is asked for: by fontconfig's list of installed faces, reading the configuration in force
//   at that moment (FONTCONFIG_FILE included), with no substitution and no fallback family, to
//   the first face, by file and face index, whose family is exactly the name and that has an
//   "sbix" table. A name that resolves to nothing makes no font.
// - Sizes are kept but not used: tables are the same at every size.
// - Table bytes are read from the file when asked for; a table whose record lies outside the
//   file is taken as absent. A face whose table directory does not fit the file makes no font.

#include "platform/foundation/URL.hpp"
#include "platform/runtime/Data.hpp"
#include "platform/runtime/Geometry.hpp"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace plat {

class CTFontDescriptor final {
public:
    // One face of a font file.
    static CTFontDescriptor forFace(URL file, std::int64_t faceIndex, std::string family,
                                    std::string displayName,
                                    std::optional<CGFloat> size = std::nullopt);
    // A family name, resolved when used.
    static CTFontDescriptor named(std::string family, std::optional<CGFloat> size);

    bool isFace() const { return url_.has_value(); }
    // Of a face; none for a family name.
    const std::optional<URL>& url() const { return url_; }
    std::int64_t faceIndex() const { return faceIndex_; }
    const std::string& family() const { return family_; }
    // Of a face: the family, followed by the style unless that is "Regular"; of a family name,
    // the name.
    const std::string& displayName() const { return displayName_; }
    const std::optional<CGFloat>& size() const { return size_; }

    // The face this descriptor stands for: itself, or the installed face its name resolves to.
    std::optional<CTFontDescriptor> resolved() const;

    // CTFontDescriptor(file "/f.ttc" face 1, family "F", name "F", size 40) or
    // CTFontDescriptor(family "F", size none).
    std::string description() const;

    friend bool operator==(const CTFontDescriptor&, const CTFontDescriptor&) = default;

private:
    CTFontDescriptor() = default;
    std::optional<URL> url_;
    std::int64_t faceIndex_ = 0;
    std::string family_;
    std::string displayName_;
    std::optional<CGFloat> size_;
};

enum class CTFontDescriptorAttribute { url, displayName, size };
inline constexpr CTFontDescriptorAttribute kCTFontURLAttribute = CTFontDescriptorAttribute::url;
inline constexpr CTFontDescriptorAttribute kCTFontDisplayNameAttribute =
    CTFontDescriptorAttribute::displayName;
inline constexpr CTFontDescriptorAttribute kCTFontSizeAttribute = CTFontDescriptorAttribute::size;

// A URL, a text or a number.
using CTFontAttributeValue = std::variant<URL, std::string, double>;

// The descriptor of a family name at a size.
CTFontDescriptor CTFontDescriptorCreateWithNameAndSize(std::string name, CGFloat size);

// The faces of a font file or collection, in face order, without a size; none for a missing
// file or one FreeType cannot open, a collection of which FreeType cannot open every face
// included.
std::vector<CTFontDescriptor> CTFontManagerCreateFontDescriptorsFromURL(const URL& fileURL);

// The file URL and display name of the face (resolving a family name; none when it resolves to
// nothing), and the size as a number (none when the descriptor has none).
std::optional<CTFontAttributeValue>
CTFontDescriptorCopyAttribute(const CTFontDescriptor& descriptor,
                              CTFontDescriptorAttribute attribute);

class CTFont;
class CGFont;
using CTFontRef = std::shared_ptr<const CTFont>;
using CGFontRef = std::shared_ptr<const CGFont>;

// A table record of a face: where its bytes lie in the file.
struct SfntTableRecord {
    std::uint32_t tag = 0;
    std::uint64_t offset = 0;
    std::uint64_t length = 0;
    friend bool operator==(const SfntTableRecord&, const SfntTableRecord&) = default;
};

class CGFont final {
public:
    CGFont(CTFontDescriptor face, std::vector<SfntTableRecord> tables)
        : face_(std::move(face))
        , tables_(std::move(tables)) {}
    const CTFontDescriptor& face() const { return face_; }
    const std::vector<SfntTableRecord>& tables() const { return tables_; }

private:
    CTFontDescriptor face_;
    std::vector<SfntTableRecord> tables_;
};

class CTFont final {
public:
    CTFont(CGFontRef graphicsFont, CGFloat size)
        : graphicsFont_(std::move(graphicsFont))
        , size_(size) {}
    const CGFontRef& graphicsFont() const { return graphicsFont_; }
    const CTFontDescriptor& face() const { return graphicsFont_->face(); }
    CGFloat size() const { return size_; }

private:
    CGFontRef graphicsFont_;
    CGFloat size_;
};

// A font of the descriptor's face, or nullptr when the name resolves to nothing, the file
// cannot be read or its face has no readable table directory. Size 0 keeps the descriptor's;
// a matrix is not applied (tables do not depend on it).
CTFontRef CTFontCreateWithFontDescriptor(const CTFontDescriptor& descriptor, CGFloat size,
                                         const CGAffineTransform* matrix);
CGFontRef CTFontCopyGraphicsFont(const CTFontRef& font, const void* attributes);
// The bytes of the table with the tag ('head' is 0x68656164), or none when the face has no
// such table or it cannot be read whole.
std::optional<Data> CGFontCopyTableForTag(const CGFontRef& font, std::uint32_t tag);

namespace detail {
// The table records of face faceIndex of a font file (an sfnt font or a "ttcf" collection);
// none when the file cannot be read, or its header, the collection's offset list or the face's
// table directory lies outside it, or the collection has no such face. Records whose table
// lies outside the file are left out.
std::optional<std::vector<SfntTableRecord>> sfntTableRecords(const std::string& path,
                                                             std::int64_t faceIndex);
} // namespace detail

} // namespace plat
