/*
 * Resolves font descriptors to faces in files, lists the faces of a file and reads the raw tables
 * of a font. A descriptor that names only a family is looked up through fontconfig, which leads to
 * an installed face with an sbix table; one that already names a face is used as it is. Creating a
 * font reads just the table directory, and the bytes of a table are fetched later by opening the
 * file again, so no file stays open between calls. FreeType serves only to count and name faces.
 */
#include "platform/graphics/CTFont.hpp"

#include "platform/runtime/Fatal.hpp"
#include "platform/runtime/TextForms.hpp"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <tuple>
#include <unistd.h>

namespace plat {

namespace {

// Packs the characters in the big-endian order of tags in font files: "sbix" becomes 0x73626978.
// The array size of 5 counts the closing zero, so a literal must have exactly four characters;
// going through unsigned char prevents sign extension.
constexpr std::uint32_t tagValue(const char (&tag)[5]) {
    return (static_cast<std::uint32_t>(static_cast<unsigned char>(tag[0])) << 24) |
           (static_cast<std::uint32_t>(static_cast<unsigned char>(tag[1])) << 16) |
           (static_cast<std::uint32_t>(static_cast<unsigned char>(tag[2])) << 8) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(tag[3]));
}

// An open regular file read at any position; every read is checked against the file's size.
// The open never waits, so a FIFO in a font's place cannot hang it.
class FileBytes {
public:
    explicit FileBytes(const std::string& path)
        : fd_(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)) {
        // The opened descriptor is examined, not the path, so the check and the later reads
        // concern the same file. Anything but a regular file is closed at once and then looks like
        // a failed open.
        struct stat status {};
        if (fd_ >= 0 && ::fstat(fd_, &status) == 0 && S_ISREG(status.st_mode))
            size_ = static_cast<std::uint64_t>(status.st_size);
        else if (fd_ >= 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }
    ~FileBytes() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    // A copy would close the same descriptor twice.
    FileBytes(const FileBytes&) = delete;
    FileBytes& operator=(const FileBytes&) = delete;

    bool isOpen() const { return fd_ >= 0; }
    std::uint64_t size() const { return size_; }

    bool fits(std::uint64_t offset, std::uint64_t count) const {
        // Written as a subtraction because offset + count could wrap; the first test keeps the
        // subtraction from doing so. With size 100, offset 90 and count 20, 20 <= 10 fails.
        return offset <= size_ && count <= size_ - offset;
    }

    std::optional<std::vector<std::uint8_t>> read(std::uint64_t offset, std::uint64_t count) const {
        // The range is checked before the buffer is allocated, so a length from a damaged font
        // cannot ask for more memory than the file has bytes. A count of zero within the file
        // succeeds with an empty vector.
        if (!isOpen() || !fits(offset, count))
            return std::nullopt;
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(count));
        std::uint64_t done = 0;
        // pread may deliver less than asked, so the loop goes on until all is there. An error, or
        // an early end because the file has shrunk since it was opened, fails the whole read
        // instead of returning a part.
        while (done < count) {
            const ssize_t n =
                ::pread(fd_, bytes.data() + done, static_cast<std::size_t>(count - done),
                        static_cast<off_t>(offset + done));
            if (n <= 0)
                return std::nullopt;
            done += static_cast<std::uint64_t>(n);
        }
        return bytes;
    }

    std::optional<std::uint32_t> u32(std::uint64_t offset) const {
        const auto b = read(offset, 4);
        if (!b)
            return std::nullopt;
        // Numbers in these font files are big-endian, so they are put together byte by byte,
        // whatever the order of the machine.
        return (static_cast<std::uint32_t>((*b)[0]) << 24) |
               (static_cast<std::uint32_t>((*b)[1]) << 16) |
               (static_cast<std::uint32_t>((*b)[2]) << 8) | static_cast<std::uint32_t>((*b)[3]);
    }
    std::optional<std::uint16_t> u16(std::uint64_t offset) const {
        const auto b = read(offset, 2);
        if (!b)
            return std::nullopt;
        return static_cast<std::uint16_t>(((*b)[0] << 8) | (*b)[1]);
    }

private:
    int fd_ = -1;
    std::uint64_t size_ = 0;
};

// Reads the table directory of one face. nullopt means that the face does not exist or its
// directory cannot be read; a list may still be empty.
std::optional<std::vector<SfntTableRecord>> tableRecords(const FileBytes& file,
                                                         std::int64_t faceIndex) {
    if (!file.isOpen() || faceIndex < 0)
        return std::nullopt;
    std::uint64_t faceOffset = 0;
    const auto signature = file.u32(0);
    if (!signature)
        return std::nullopt;
    // A collection holds its face count at byte 8 and one 4-byte offset per face from byte 12, so
    // the offset of face 2 is at 12 + 8 = 20. The index is compared with the count first, as bytes
    // past the list would be taken for an offset.
    if (*signature == tagValue("ttcf")) {
        const auto faces = file.u32(8);
        if (!faces || static_cast<std::uint64_t>(faceIndex) >= *faces)
            return std::nullopt;
        const auto offset = file.u32(12 + 4 * static_cast<std::uint64_t>(faceIndex));
        if (!offset)
            return std::nullopt;
        faceOffset = *offset;
    } else if (faceIndex != 0) {
        // A file that is not a collection has just face 0.
        return std::nullopt;
    }
    const auto numTables = file.u16(faceOffset + 4);
    if (!numTables)
        return std::nullopt;
    // The table count sits 4 bytes into the face's header, and the directory follows the 12-byte
    // header with 16 bytes per entry. It is read in one go, so the accesses below stay inside the
    // buffer.
    const auto directory = file.read(faceOffset + 12, 16 * static_cast<std::uint64_t>(*numTables));
    if (!directory)
        return std::nullopt;
    const auto at = [&](std::size_t i) {
        return (static_cast<std::uint32_t>((*directory)[i]) << 24) |
               (static_cast<std::uint32_t>((*directory)[i + 1]) << 16) |
               (static_cast<std::uint32_t>((*directory)[i + 2]) << 8) |
               static_cast<std::uint32_t>((*directory)[i + 3]);
    };
    std::vector<SfntTableRecord> records;
    for (std::size_t i = 0; i < *numTables; ++i) {
        // An entry is tag, checksum, offset and length; the checksum at + 4 is skipped. For entry
        // 1 the tag is at 16, the offset at 24 and the length at 28. Offsets count from the start
        // of the file even in a collection, so faceOffset is not added.
        const SfntTableRecord record{at(16 * i), at(16 * i + 8), at(16 * i + 12)};
        // An entry pointing outside the file is left out and the others stay, so to callers such a
        // table is simply absent.
        if (file.fits(record.offset, record.length))
            records.push_back(record);
    }
    return records;
}

bool hasTable(const std::vector<SfntTableRecord>& records, std::uint32_t tag) {
    return std::any_of(records.begin(), records.end(),
                       [&](const SfntTableRecord& r) { return r.tag == tag; });
}

struct FreeTypeLibrary {
    FT_Library library = nullptr;
    FreeTypeLibrary() {
        // A failed start leaves a null library, which the user of this struct has to test; the
        // destructor then has nothing to release.
        if (FT_Init_FreeType(&library) != 0)
            library = nullptr;
    }
    ~FreeTypeLibrary() {
        if (library)
            FT_Done_FreeType(library);
    }
    FreeTypeLibrary(const FreeTypeLibrary&) = delete;
    FreeTypeLibrary& operator=(const FreeTypeLibrary&) = delete;
};

std::string displayNameOf(const std::string& family, const std::string& style) {
    // The plain style is not spelled out: "Foo" with "Regular" stays "Foo", while "Bold" gives
    // "Foo Bold".
    if (style.empty() || style == "Regular")
        return family;
    return family + " " + style;
}

// The installed face of the family with an sbix table, first by file and face index.
std::optional<CTFontDescriptor> installedFace(const std::string& family,
                                              std::optional<CGFloat> size) {
    // A configuration of its own, read now, so a changed FONTCONFIG_FILE is honoured. Fontconfig
    // does not check its allocations: without room for the configuration and its caches the
    // heap would be damaged.
    if (!addressSpaceHasRoomFor(std::size_t{64} << 20))
        resourceStop("too little memory to read the font configuration");
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (!config)
        return std::nullopt;
    // File, index, style: the order of the members is what makes the plain sort below go by file
    // and then by face index.
    std::vector<std::tuple<std::string, int, std::string>> candidates;
    FcPattern* pattern = FcPatternCreate();
    // Names the properties to be filled in for each listed font; one not named here could not be
    // read from the results. The list must end with a null pointer.
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_STYLE, FC_FILE, FC_INDEX, nullptr);
    if (pattern && objects &&
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()))) {
        if (FcFontSet* set = FcFontList(config, pattern, objects)) {
            for (int i = 0; i < set->nfont; ++i) {
                FcPattern* font = set->fonts[i];
                FcChar8* file = nullptr;
                int index = 0;
                if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch ||
                    FcPatternGetInteger(font, FC_INDEX, 0, &index) != FcResultMatch || index < 0 ||
                    (index >> 16) != 0) // a named instance of a variable font
                    continue;
                // Fontconfig matches family names more loosely, for instance without regard to
                // case, so an exact match is asked for here. A font may carry several family
                // names, and one equal name is enough.
                bool exact = false;
                FcChar8* name = nullptr;
                for (int n = 0; FcPatternGetString(font, FC_FAMILY, n, &name) == FcResultMatch; ++n)
                    exact = exact || family == reinterpret_cast<const char*>(name);
                if (!exact)
                    continue;
                FcChar8* style = nullptr;
                std::string styleText;
                if (FcPatternGetString(font, FC_STYLE, 0, &style) == FcResultMatch)
                    styleText = reinterpret_cast<const char*>(style);
                // The strings belong to the font set, so they are copied before it is destroyed.
                candidates.emplace_back(reinterpret_cast<const char*>(file), index, styleText);
            }
            FcFontSetDestroy(set);
        }
    }
    // Nothing returns between loading the configuration and this point, so a failed pattern,
    // object set or listing comes through here too and releases whatever was made.
    if (objects)
        FcObjectSetDestroy(objects);
    if (pattern)
        FcPatternDestroy(pattern);
    FcConfigDestroy(config);

    // Sorting makes the choice independent of the order in which fontconfig lists fonts. Files are
    // opened only from here on, and the search stops at the first face with the table; unreadable
    // files are passed over.
    std::sort(candidates.begin(), candidates.end());
    for (const auto& [file, index, style] : candidates) {
        const FileBytes bytes(file);
        const auto records = tableRecords(bytes, index);
        if (records && hasTable(*records, tagValue("sbix")))
            return CTFontDescriptor::forFace(URL::fileURLWithPath(file, false), index, family,
                                             displayNameOf(family, style), size);
    }
    return std::nullopt;
}

} // namespace

CTFontDescriptor CTFontDescriptor::forFace(URL file, std::int64_t faceIndex, std::string family,
                                           std::string displayName, std::optional<CGFloat> size) {
    CTFontDescriptor d;
    d.url_ = std::move(file);
    d.faceIndex_ = faceIndex;
    d.family_ = std::move(family);
    d.displayName_ = std::move(displayName);
    d.size_ = size;
    return d;
}

CTFontDescriptor CTFontDescriptor::named(std::string family, std::optional<CGFloat> size) {
    CTFontDescriptor d;
    // The display name must be copied before the family is moved from on the next line.
    d.displayName_ = family;
    d.family_ = std::move(family);
    d.size_ = size;
    return d;
}

std::optional<CTFontDescriptor> CTFontDescriptor::resolved() const {
    if (isFace())
        return *this;
    // The search runs anew on each call, as the result is not stored in this descriptor. The
    // requested size is carried over to the face found.
    return installedFace(family_, size_);
}

std::string CTFontDescriptor::description() const {
    std::string size = "none";
    // %g drops needless zeros, so a family "Foo" at 12 points without a file reads:
    // CTFontDescriptor(family "Foo", size 12).
    if (size_)
        size = format("%g", *size_);
    std::string text = "CTFontDescriptor(";
    if (url_)
        text += "file \"" + url_->path() + "\" face " + std::to_string(faceIndex_) + ", ";
    text += "family \"" + family_ + "\"";
    if (url_)
        text += ", name \"" + displayName_ + "\"";
    return text + ", size " + size + ")";
}

CTFontDescriptor CTFontDescriptorCreateWithNameAndSize(std::string name, CGFloat size) {
    return CTFontDescriptor::named(std::move(name), size);
}

std::vector<CTFontDescriptor> CTFontManagerCreateFontDescriptorsFromURL(const URL& fileURL) {
    std::vector<CTFontDescriptor> faces;
    if (!fileURL.isFileURL())
        return faces;
    const std::string path = fileURL.path();
    // The font library opens with a waiting open and reads devices as files.
    if (!FileBytes(path).isOpen())
        return faces;
    const FreeTypeLibrary freeType;
    if (!freeType.library)
        return faces;
    FT_Face face = nullptr;
    // Face index -1 makes FreeType only recognise the file and report how many faces it has; that
    // face object is released before the real ones are opened.
    if (FT_New_Face(freeType.library, path.c_str(), -1, &face) != 0)
        return faces;
    const FT_Long count = face->num_faces;
    FT_Done_Face(face);
    for (FT_Long i = 0; i < count; ++i) {
        // A collection with a face that cannot be opened is damaged as a whole: which face is
        // which can no longer be trusted.
        if (FT_New_Face(freeType.library, path.c_str(), i, &face) != 0)
            return {};
        // FreeType may leave either name null, which becomes an empty string. The names belong to
        // the face, so they are copied before it is released.
        const std::string family = face->family_name ? face->family_name : "";
        const std::string style = face->style_name ? face->style_name : "";
        FT_Done_Face(face);
        faces.push_back(CTFontDescriptor::forFace(URL::fileURLWithPath(path, false), i, family,
                                                  displayNameOf(family, style)));
    }
    return faces;
}

std::optional<CTFontAttributeValue>
CTFontDescriptorCopyAttribute(const CTFontDescriptor& descriptor,
                              CTFontDescriptorAttribute attribute) {
    switch (attribute) {
    case CTFontDescriptorAttribute::url:
        // The file and the display name need a real face, so a descriptor with only a family
        // triggers a search of the installed fonts and gives nullopt if none fits. The size below
        // comes from the descriptor itself, without a search.
        if (const auto face = descriptor.resolved())
            return CTFontAttributeValue(*face->url());
        return std::nullopt;
    case CTFontDescriptorAttribute::displayName:
        if (const auto face = descriptor.resolved())
            return CTFontAttributeValue(face->displayName());
        return std::nullopt;
    case CTFontDescriptorAttribute::size:
        if (descriptor.size())
            return CTFontAttributeValue(static_cast<double>(*descriptor.size()));
        return std::nullopt;
    }
    return std::nullopt;
}

CTFontRef CTFontCreateWithFontDescriptor(const CTFontDescriptor& descriptor, CGFloat size,
                                         const CGAffineTransform*) {
    const auto face = descriptor.resolved();
    if (!face)
        return nullptr;
    const FileBytes file(face->url()->path());
    auto records = tableRecords(file, face->faceIndex());
    if (!records)
        return nullptr;
    // Size 0 means the descriptor's own size, or 0 if it has none: 0 with a descriptor of 14 gives
    // 14, while 20 overrides it.
    const CGFloat used = size != 0 ? size : face->size().value_or(0);
    // The font keeps the face and its directory, not the file, which is closed on return.
    return std::make_shared<const CTFont>(
        std::make_shared<const CGFont>(*face, std::move(*records)), used);
}

CGFontRef CTFontCopyGraphicsFont(const CTFontRef& font, const void*) {
    // A null font is passed on as null, and the table lookup below accepts that, so the calls can
    // be chained without a test in between.
    return font ? font->graphicsFont() : nullptr;
}

std::optional<Data> CGFontCopyTableForTag(const CGFontRef& font, std::uint32_t tag) {
    if (!font)
        return std::nullopt;
    // The first record with the tag decides, even if its bytes cannot be read. An empty table
    // gives empty Data, while a missing one gives nullopt.
    for (const auto& record : font->tables()) {
        if (record.tag != tag)
            continue;
        // The file is opened again by path, and the stored offset and length are checked against
        // its present size; a file since removed or cut short gives nullopt.
        const FileBytes file(font->face().url()->path());
        auto bytes = file.read(record.offset, record.length);
        if (!bytes)
            return std::nullopt;
        return Data(std::move(*bytes));
    }
    return std::nullopt;
}

namespace detail {

std::optional<std::vector<SfntTableRecord>> sfntTableRecords(const std::string& path,
                                                             std::int64_t faceIndex) {
    // The file is open only for this call. If it could not be opened, tableRecords() answers
    // nullopt, so no test is needed here.
    const FileBytes file(path);
    return tableRecords(file, faceIndex);
}

} // namespace detail

} // namespace plat
