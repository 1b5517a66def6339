#include "platform/graphics/ImageCodecs.hpp"

#include <fcntl.h>
#include <jerror.h>
#include <jpeglib.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string_view>

namespace plat::detail {

namespace {

bool withinDecodingLimits(std::size_t width, std::size_t height) {
    return width <= kImageDecodingMaximumSide && height <= kImageDecodingMaximumSide &&
           width * height <= kImageDecodingMaximumPixels;
}

std::uint8_t unpremultiply(std::uint8_t v, std::uint8_t a) {
    if (a == 0)
        return 0;
    return static_cast<std::uint8_t>(std::min(255, (v * 255 + a / 2) / a));
}

std::uint8_t premultiply(std::uint8_t v, std::uint8_t a) {
    return static_cast<std::uint8_t>((v * a + 127) / 255);
}

// ---- PNG ----

// Reads the segments one after the other, as one stream.
struct PngReader {
    std::vector<std::span<const std::uint8_t>> segments;
    std::size_t segment = 0;
    std::size_t position = 0;
};

void pngWrite(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

void pngFlush(png_structp) {}

void pngRead(png_structp png, png_bytep data, png_size_t length) {
    auto* in = static_cast<PngReader*>(png_get_io_ptr(png));
    while (length > 0) {
        if (in->segment >= in->segments.size())
            png_error(png, "truncated PNG");
        const auto& segment = in->segments[in->segment];
        const std::size_t n = std::min<std::size_t>(length, segment.size() - in->position);
        std::memcpy(data, segment.data() + in->position, n);
        data += n;
        length -= n;
        in->position += n;
        if (in->position == segment.size())
            ++in->segment, in->position = 0;
    }
}

std::uint32_t bigEndian32(const std::uint8_t* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
           std::uint32_t{p[3]};
}

bool isTextChunk(const std::uint8_t* type) {
    return std::memcmp(type, "tEXt", 4) == 0 || std::memcmp(type, "zTXt", 4) == 0 ||
           std::memcmp(type, "iTXt", 4) == 0;
}

// libpng's header read stops at the first image-data chunk, and text may follow the image
// data. For a properties read, libpng is given the file up to its first image-data chunk, then
// every whole text chunk after the image data, then an empty image-data chunk header: it parses
// (and checks) those text chunks as though they stood before the image, and decodes no pixel.
std::vector<std::span<const std::uint8_t>>
headerAndTrailingText(std::span<const std::uint8_t> bytes) {
    static const std::uint8_t emptyImageData[8] = {0, 0, 0, 0, 'I', 'D', 'A', 'T'};
    std::optional<std::size_t> firstImageData;
    std::vector<std::span<const std::uint8_t>> trailing;
    std::size_t at = 8;
    while (at + 12 <= bytes.size()) {
        const std::size_t length = bigEndian32(bytes.data() + at);
        if (length > bytes.size() - at - 12)
            break; // a truncated chunk ends the walk
        const std::uint8_t* type = bytes.data() + at + 4;
        if (std::memcmp(type, "IEND", 4) == 0)
            break;
        if (std::memcmp(type, "IDAT", 4) == 0) {
            if (!firstImageData)
                firstImageData = at;
        } else if (firstImageData && isTextChunk(type)) {
            trailing.push_back(bytes.subspan(at, length + 12));
        }
        at += length + 12;
    }
    if (!firstImageData)
        return {bytes};
    std::vector<std::span<const std::uint8_t>> segments{bytes.first(*firstImageData)};
    segments.insert(segments.end(), trailing.begin(), trailing.end());
    segments.emplace_back(emptyImageData, sizeof emptyImageData);
    return segments;
}

// The bytes up to the end of the last whole chunk: a chunk other than image data that claims
// more bytes than the file has left is cut off, since libpng would allocate the claimed size
// before finding the file short. The read then stops there, as for any truncated file. Image
// data is read in small pieces, so a file cut inside it keeps what comes before.
std::span<const std::uint8_t> wholeChunks(std::span<const std::uint8_t> bytes) {
    std::size_t at = 8;
    while (at + 8 <= bytes.size()) {
        const std::size_t length = bigEndian32(bytes.data() + at);
        if (length > bytes.size() - at - 8 || bytes.size() - at - 8 - length < 4)
            return std::memcmp(bytes.data() + at + 4, "IDAT", 4) == 0 ? bytes : bytes.first(at);
        if (std::memcmp(bytes.data() + at + 4, "IEND", 4) == 0)
            break;
        at += length + 12;
    }
    return bytes;
}

std::string latin1ToUTF8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            out.push_back(c);
        } else {
            out.push_back(static_cast<char>(0xC0 | (byte >> 6)));
            out.push_back(static_cast<char>(0x80 | (byte & 0x3F)));
        }
    }
    return out;
}

void pngWarning(png_structp, png_const_charp) {}

// Damaged input is reported by the result, not on standard error.
[[noreturn]] void pngError(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}

// libpng's allocations while decoding, so that a failure for want of memory is told from a
// damaged file: the flag the structure carries is set when one is refused.
png_voidp pngMalloc(png_structp png, png_alloc_size_t size) {
    void* block = std::malloc(size);
    if (block == nullptr)
        *static_cast<bool*>(png_get_mem_ptr(png)) = true;
    return block;
}

void pngFree(png_structp, png_voidp block) {
    std::free(block);
}

// ---- JPEG ----

struct JpegError {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    // Set, where given, when libjpeg stops for want of memory.
    bool* outOfMemory = nullptr;
};

void jpegErrorExit(j_common_ptr info) {
    auto* error = reinterpret_cast<JpegError*>(info->err);
    if (error->outOfMemory != nullptr && info->err->msg_code == JERR_OUT_OF_MEMORY)
        *error->outOfMemory = true;
    std::longjmp(error->jump, 1);
}

void jpegSilent(j_common_ptr, int) {}

void put16(std::vector<std::uint8_t>& out, unsigned v) {
    out.push_back(static_cast<std::uint8_t>(v & 0xFF));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

// An EXIF block: IFD0 pointing at an Exif IFD with one UserComment entry.
std::vector<std::uint8_t> exifWithUserComment(const std::string& comment) {
    std::vector<std::uint8_t> out = {'E', 'x', 'i', 'f', 0, 0, 'I', 'I', 42, 0};
    put32(out, 8);
    put16(out, 1);
    put16(out, 0x8769), put16(out, 4), put32(out, 1), put32(out, 26);
    put32(out, 0);
    put16(out, 1);
    const auto count = static_cast<std::uint32_t>(8 + comment.size());
    put16(out, 0x9286), put16(out, 7), put32(out, count), put32(out, 44);
    put32(out, 0);
    const bool ascii = std::all_of(comment.begin(), comment.end(),
                                   [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    // Non-ASCII text is kept as UTF-8 under the undefined character code.
    const char* code = ascii ? "ASCII\0\0\0" : "\0\0\0\0\0\0\0\0";
    out.insert(out.end(), code, code + 8);
    out.insert(out.end(), comment.begin(), comment.end());
    return out;
}

struct Tiff {
    std::span<const std::uint8_t> b;
    bool little = true;
    std::optional<std::uint32_t> u16(std::size_t at) const {
        if (at + 2 > b.size())
            return std::nullopt;
        return little ? b[at] | (b[at + 1] << 8) : (b[at] << 8) | b[at + 1];
    }
    std::optional<std::uint32_t> u32(std::size_t at) const {
        const auto lo = u16(at), hi = u16(at + 2);
        if (!lo || !hi)
            return std::nullopt;
        return little ? (*hi << 16) | *lo : (*lo << 16) | *hi;
    }
};

std::map<std::string, std::string> parseExif(std::span<const std::uint8_t> app1) {
    std::map<std::string, std::string> result;
    if (app1.size() < 14 || std::memcmp(app1.data(), "Exif\0\0", 6) != 0)
        return result;
    Tiff t{app1.subspan(6)};
    if (t.b[0] == 'M' && t.b[1] == 'M')
        t.little = false;
    else if (!(t.b[0] == 'I' && t.b[1] == 'I'))
        return result;
    const auto ifd0 = t.u32(4);
    if (!ifd0)
        return result;
    const auto findTag =
        [&](std::uint32_t ifd,
            std::uint32_t tag) -> std::optional<std::pair<std::uint32_t, std::uint32_t>> {
        const auto n = t.u16(ifd);
        if (!n)
            return std::nullopt;
        for (std::uint32_t i = 0; i < *n; ++i) {
            const std::size_t at = ifd + 2 + 12 * i;
            const auto id = t.u16(at), count = t.u32(at + 4), value = t.u32(at + 8);
            if (!id || !count || !value)
                return std::nullopt;
            if (*id == tag)
                return std::pair{*count, *value};
        }
        return std::nullopt;
    };
    const auto exifPointer = findTag(*ifd0, 0x8769);
    if (!exifPointer)
        return result;
    const auto comment = findTag(exifPointer->second, 0x9286);
    if (!comment || comment->first < 8 || comment->first > t.b.size() ||
        comment->second > t.b.size() - comment->first)
        return result;
    const auto* p = t.b.data() + comment->second;
    std::string text(reinterpret_cast<const char*>(p + 8), comment->first - 8);
    if (std::memcmp(p, "UNICODE\0", 8) == 0) {
        std::string narrow;
        for (std::size_t i = 0; i + 1 < text.size(); i += 2) {
            const unsigned unit = t.little ? static_cast<unsigned char>(text[i]) |
                                                 (static_cast<unsigned char>(text[i + 1]) << 8)
                                           : (static_cast<unsigned char>(text[i]) << 8) |
                                                 static_cast<unsigned char>(text[i + 1]);
            narrow.push_back(unit < 0x80 ? static_cast<char>(unit) : '?');
        }
        text = narrow;
    }
    while (!text.empty() && (text.back() == '\0' || text.back() == ' '))
        text.pop_back();
    result["UserComment"] = text;
    return result;
}

// Kept out of the functions that call setjmp.
[[gnu::noinline]] void collectText(png_structp png, png_infop info,
                                   std::map<std::string, std::string>& into) {
    png_textp texts = nullptr;
    const int count = png_get_text(png, info, &texts, nullptr);
    for (int i = 0; i < count; ++i) {
        const png_text& entry = texts[i];
        // Keywords are Latin-1 in every text chunk; the text of tEXt and zTXt too, of iTXt UTF-8.
        const bool international = entry.compression >= PNG_ITXT_COMPRESSION_NONE;
        const std::string_view text(entry.text ? entry.text : "",
                                    international ? entry.itxt_length : entry.text_length);
        into[latin1ToUTF8(entry.key)] = international ? std::string(text) : latin1ToUTF8(text);
    }
}

[[gnu::noinline]] void collectExif(jpeg_decompress_struct& info, DecodedImage& into) {
    for (auto* marker = info.marker_list; marker; marker = marker->next)
        if (marker->marker == JPEG_APP0 + 1) {
            auto exif = parseExif({marker->data, marker->data_length});
            if (!exif.empty())
                into.exif = std::move(exif);
        }
}

std::optional<DecodedImage> decodePNG(std::span<const std::uint8_t> file, bool pixels) {
    const auto bytes = wholeChunks(file);
    // Everything changed after setjmp lives on the heap, so a longjmp leaves it intact.
    struct State {
        PngReader reader;
        DecodedImage result;
        std::vector<std::uint8_t> rgba;
        std::vector<png_bytep> rows;
        bool outOfMemory = false;
    };
    const auto state = std::make_unique<State>();
    png_structp png = png_create_read_struct_2(PNG_LIBPNG_VER_STRING, nullptr, pngError, pngWarning,
                                               &state->outOfMemory, pngMalloc, pngFree);
    if (!png) {
        if (state->outOfMemory)
            throw std::bad_alloc();
        return std::nullopt;
    }
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        throw std::bad_alloc();
    }
    state->reader.segments =
        pixels ? std::vector<std::span<const std::uint8_t>>{bytes} : headerAndTrailingText(bytes);
    state->result.format = ImageFormat::png;
    auto& result = state->result;
    auto& rgba = state->rgba;
    auto& rows = state->rows;
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        // A picture that could not be had for want of memory is no damaged file.
        if (state->outOfMemory)
            throw std::bad_alloc();
        return std::nullopt;
    }
    png_set_read_fn(png, &state->reader, pngRead);
    // Bounds what a compressed text or profile may expand to; a longer one is skipped with a
    // warning.
    png_set_chunk_malloc_max(png, kPngChunkMaximumBytes);
    if (pixels)
        png_set_user_limits(png, kImageDecodingMaximumSide, kImageDecodingMaximumSide);
    png_read_info(png, info);
    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    if (pixels && !withinDecodingLimits(width, height))
        png_error(png, "image too large");
    const int colorType = png_get_color_type(png, info);
    result.width = width;
    result.height = height;
    result.hasAlpha = (colorType & PNG_COLOR_MASK_ALPHA) || png_get_valid(png, info, PNG_INFO_tRNS);
    if (pixels) {
        png_set_expand(png);
        png_set_strip_16(png);
        png_set_gray_to_rgb(png);
        png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
        png_set_interlace_handling(png);
        png_read_update_info(png, info);
        if (png_get_rowbytes(png, info) != std::size_t{width} * 4)
            png_error(png, "unexpected row layout");
        try {
            rgba.resize(std::size_t{width} * height * 4);
            rows.resize(height);
        } catch (const std::bad_alloc&) {
            png_destroy_read_struct(&png, &info, nullptr);
            throw;
        }
        for (png_uint_32 y = 0; y < height; ++y)
            rows[y] = rgba.data() + std::size_t{y} * width * 4;
        png_read_image(png, rows.data());
        png_read_end(png, info);
    }
    collectText(png, info, result.pngText);
    png_destroy_read_struct(&png, &info, nullptr);
    if (pixels) {
        for (std::size_t i = 0; i < rgba.size(); i += 4)
            for (int c = 0; c < 3; ++c)
                rgba[i + c] = premultiply(rgba[i + c], rgba[i + 3]);
        result.image = CGImage::fromPremultipliedRGBA(width, height, std::move(rgba));
        if (!result.image)
            return std::nullopt;
    }
    return std::move(result);
}

std::optional<DecodedImage> decodeJPEG(std::span<const std::uint8_t> bytes, bool pixels) {
    jpeg_decompress_struct info{};
    JpegError error{};
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = jpegErrorExit;
    error.manager.emit_message = jpegSilent;
    struct State {
        DecodedImage result;
        std::vector<std::uint8_t> rgba;
        std::vector<std::uint8_t> line;
        bool outOfMemory = false;
    };
    const auto state = std::make_unique<State>();
    error.outOfMemory = &state->outOfMemory;
    state->result.format = ImageFormat::jpeg;
    auto& result = state->result;
    auto& rgba = state->rgba;
    auto& line = state->line;
    if (setjmp(error.jump)) {
        jpeg_destroy_decompress(&info);
        // A picture that could not be had for want of memory is no damaged file.
        if (state->outOfMemory)
            throw std::bad_alloc();
        return std::nullopt;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_save_markers(&info, JPEG_APP0 + 1, 0xFFFF);
    jpeg_read_header(&info, TRUE);
    result.width = info.image_width;
    result.height = info.image_height;
    collectExif(info, result);
    if (pixels && !withinDecodingLimits(info.image_width, info.image_height)) {
        jpeg_destroy_decompress(&info);
        return std::nullopt;
    }
    if (pixels) {
        // libjpeg turns no four-channel file into RGB: CMYK and YCCK come as CMYK, converted
        // here. The inks are stored inverted (255 for none), as Photoshop writes them; other
        // readers take every such file so, with an Adobe marker or without.
        const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
        info.out_color_space = cmyk ? JCS_CMYK : JCS_RGB;
        jpeg_start_decompress(&info);
        const std::size_t width = info.output_width, height = info.output_height;
        const std::size_t channels = cmyk ? 4 : 3;
        try {
            line.resize(width * channels);
            rgba.resize(width * height * 4);
        } catch (const std::bad_alloc&) {
            jpeg_destroy_decompress(&info);
            throw;
        }
        while (info.output_scanline < info.output_height) {
            JSAMPROW row = line.data();
            const std::size_t y = info.output_scanline;
            jpeg_read_scanlines(&info, &row, 1);
            for (std::size_t x = 0; x < width; ++x) {
                std::uint8_t* p = rgba.data() + (y * width + x) * 4;
                const std::uint8_t* q = line.data() + channels * x;
                if (cmyk) {
                    // What is left of white under each ink, darkened by the black.
                    const unsigned k = q[3];
                    for (int c = 0; c < 3; ++c)
                        p[c] = static_cast<std::uint8_t>((q[c] * k + 127) / 255);
                } else {
                    p[0] = q[0], p[1] = q[1], p[2] = q[2];
                }
                p[3] = 255;
            }
        }
        jpeg_finish_decompress(&info);
        result.image = CGImage::fromPremultipliedRGBA(width, height, std::move(rgba));
    }
    jpeg_destroy_decompress(&info);
    if (pixels && !result.image)
        return std::nullopt;
    return std::move(result);
}

// The size of a JPEG file's frame and what its decoding keeps beside the pixels: a progressive
// file's coefficients for the whole frame, two bytes each. libjpeg reads the markers through to
// the first scan, a few kilobytes, skipping what it does not need.
struct JpegFrame {
    std::size_t width = 0;
    std::size_t height = 0;
    std::uint64_t coefficientBytes = 0;
};

std::optional<JpegFrame> readJpegFrame(std::FILE* file) {
    jpeg_decompress_struct info{};
    JpegError error{};
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = jpegErrorExit;
    error.manager.emit_message = jpegSilent;
    const auto frame = std::make_unique<std::optional<JpegFrame>>();
    if (setjmp(error.jump)) {
        jpeg_destroy_decompress(&info);
        return std::nullopt;
    }
    jpeg_create_decompress(&info);
    jpeg_stdio_src(&info, file);
    if (jpeg_read_header(&info, TRUE) == JPEG_HEADER_OK) {
        JpegFrame found{info.image_width, info.image_height, 0};
        if (info.progressive_mode)
            for (int c = 0; c < info.num_components; ++c) {
                const auto& component = info.comp_info[c];
                // At least the coefficient buffer, which is rounded up to whole MCUs.
                const std::uint64_t across = component.width_in_blocks + info.max_h_samp_factor;
                const std::uint64_t down = component.height_in_blocks + info.max_v_samp_factor;
                found.coefficientBytes += across * down * DCTSIZE2 * sizeof(JCOEF);
            }
        *frame = found;
    }
    jpeg_destroy_decompress(&info);
    return *frame;
}

} // namespace

std::optional<ImageFormat> sniffFormat(std::span<const std::uint8_t> bytes) {
    static const std::uint8_t pngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (bytes.size() >= 8 && std::memcmp(bytes.data(), pngSignature, 8) == 0)
        return ImageFormat::png;
    if (bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF)
        return ImageFormat::jpeg;
    return std::nullopt;
}

std::optional<std::vector<std::uint8_t>> encodePNG(const CGImage& image,
                                                   const std::map<std::string, std::string>& text) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, pngError, pngWarning);
    if (!png)
        return std::nullopt;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return std::nullopt;
    }
    struct State {
        std::vector<std::uint8_t> out;
        std::vector<std::uint8_t> row;
        std::vector<png_text> entries;
        std::vector<std::string> keys, values;
    };
    const auto state = std::make_unique<State>();
    auto& out = state->out;
    auto& row = state->row;
    auto& entries = state->entries;
    auto& keys = state->keys;
    auto& values = state->values;
    row.resize(image.width() * 4);
    keys.reserve(text.size()), values.reserve(text.size());
    for (const auto& [key, value] : text) {
        // PNG keywords are 1 to 79 Latin-1 characters.
        if (key.empty() || key.size() > 79)
            continue;
        keys.push_back(key);
        values.push_back(value);
    }
    for (std::size_t i = 0; i < keys.size(); ++i) {
        png_text entry{};
        entry.compression = PNG_ITXT_COMPRESSION_NONE;
        entry.key = keys[i].data();
        entry.text = values[i].data();
        entry.itxt_length = values[i].size();
        entry.lang = nullptr;
        entry.lang_key = nullptr;
        entries.push_back(entry);
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return std::nullopt;
    }
    png_set_write_fn(png, &out, pngWrite, pngFlush);
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.width()),
                 static_cast<png_uint_32>(image.height()), 8, PNG_COLOR_TYPE_RGBA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (!entries.empty())
        png_set_text(png, info, entries.data(), static_cast<int>(entries.size()));
    png_write_info(png, info);
    for (std::size_t y = 0; y < image.height(); ++y) {
        const std::uint8_t* src = image.row(y);
        for (std::size_t x = 0; x < image.width() * 4; x += 4) {
            const std::uint8_t a = src[x + 3];
            row[x] = unpremultiply(src[x], a);
            row[x + 1] = unpremultiply(src[x + 1], a);
            row[x + 2] = unpremultiply(src[x + 2], a);
            row[x + 3] = a;
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return std::move(out);
}

std::optional<std::vector<std::uint8_t>> encodeJPEG(const CGImage& image, double quality,
                                                    const std::optional<std::string>& userComment) {
    if (image.width() > JPEG_MAX_DIMENSION || image.height() > JPEG_MAX_DIMENSION)
        return std::nullopt;
    jpeg_compress_struct info{};
    JpegError error{};
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = jpegErrorExit;
    error.manager.emit_message = jpegSilent;
    struct State {
        unsigned char* buffer = nullptr;
        unsigned long size = 0;
        std::vector<std::uint8_t> line;
        std::vector<std::uint8_t> exif;
    };
    const auto state = std::make_unique<State>();
    auto& line = state->line;
    auto& exif = state->exif;
    line.resize(image.width() * 3);
    if (userComment)
        exif = exifWithUserComment(*userComment);
    if (exif.size() > 65533)
        return std::nullopt;
    if (setjmp(error.jump)) {
        jpeg_destroy_compress(&info);
        std::free(state->buffer);
        return std::nullopt;
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, &state->buffer, &state->size);
    info.image_width = static_cast<JDIMENSION>(image.width());
    info.image_height = static_cast<JDIMENSION>(image.height());
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, static_cast<int>(std::clamp(quality, 0.0, 1.0) * 100 + 0.5), TRUE);
    // Full-resolution colour: small tiles would lose their colours to subsampling.
    for (int c = 0; c < info.num_components; ++c)
        info.comp_info[c].h_samp_factor = info.comp_info[c].v_samp_factor = 1;
    jpeg_start_compress(&info, TRUE);
    if (!exif.empty())
        jpeg_write_marker(&info, JPEG_APP0 + 1, exif.data(), static_cast<unsigned>(exif.size()));
    while (info.next_scanline < info.image_height) {
        // Premultiplied colour is the picture over black.
        const std::uint8_t* src = image.row(info.next_scanline);
        for (std::size_t x = 0; x < image.width(); ++x)
            line[3 * x] = src[4 * x], line[3 * x + 1] = src[4 * x + 1],
                     line[3 * x + 2] = src[4 * x + 2];
        JSAMPROW row = line.data();
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::vector<std::uint8_t> out(state->buffer, state->buffer + state->size);
    std::free(state->buffer);
    return out;
}

std::optional<DecodedImage> decode(std::span<const std::uint8_t> bytes, bool pixels) {
    const auto format = sniffFormat(bytes);
    if (!format)
        return std::nullopt;
    return *format == ImageFormat::png ? decodePNG(bytes, pixels) : decodeJPEG(bytes, pixels);
}

std::uint64_t decodingBytes(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return 0;
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) ||
        static_cast<std::uint64_t>(status.st_size) > kImageFileMaximumBytes) {
        ::close(fd);
        return 0;
    }
    const auto fileBytes = static_cast<std::uint64_t>(status.st_size);
    // Read whole in growing pieces, the file takes up to twice its size for a moment.
    const std::uint64_t reading = 2 * fileBytes;
    // The signature and the header chunk: length 13, "IHDR", width, height and five bytes more.
    std::uint8_t head[33] = {};
    const ssize_t got = ::pread(fd, head, sizeof head, 0);
    const auto format =
        got > 0 ? sniffFormat(std::span<const std::uint8_t>(head, static_cast<std::size_t>(got)))
                : std::nullopt;
    std::size_t width = 0, height = 0;
    std::uint64_t beside = 0;
    if (format == ImageFormat::png) {
        ::close(fd);
        if (got == sizeof head && bigEndian32(head + 8) == 13 &&
            std::memcmp(head + 12, "IHDR", 4) == 0)
            width = bigEndian32(head + 16), height = bigEndian32(head + 20);
    } else if (format == ImageFormat::jpeg) {
        std::FILE* file = ::fdopen(fd, "rb");
        if (!file) {
            ::close(fd);
            return reading;
        }
        const auto frame = readJpegFrame(file);
        std::fclose(file);
        if (frame)
            width = frame->width, height = frame->height, beside = frame->coefficientBytes;
    } else {
        ::close(fd);
    }
    // A header past the limits decodes to nothing: the file's bytes are all it costs.
    if (width == 0 || height == 0 || !withinDecodingLimits(width, height))
        return reading;
    // Decoding holds the file, the pixels and what the decoder keeps beside them; drawing the
    // image holds its pixels and the drawing's copy of them.
    const std::uint64_t pixels = std::uint64_t{width} * height * 4;
    return std::max({reading, fileBytes + pixels + beside, 2 * pixels});
}

} // namespace plat::detail
