/*
 * Encodes a sequence of still images with delays as an animated PNG or GIF, built whole in a byte
 * vector. The APNG path encodes each frame as an ordinary PNG, cuts it into chunks and reassembles
 * these under one header. The GIF path reduces each frame to a palette of at most 256 colours,
 * then hands palette and indexes to giflib, which appends its output to the vector through a
 * callback. Both take the canvas size from the first frame, so frames must share one size. A
 * failing step yields nothing instead of a partial result.
 */
#include "platform/graphics/ImageCodecs.hpp"

#include <gif_lib.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <numeric>
#include <unordered_map>

namespace plat::detail {

namespace {

using Rgb = std::array<std::uint8_t, 3>;

// Divides the alpha back out, rounded to nearest: v = 64 at a = 128 gives (16320 + 64) / 128 =
// 128. The clamp catches a colour larger than its alpha, which would otherwise wrap in the cast.
std::uint8_t unpremultiplied(std::uint8_t v, std::uint8_t a) {
    if (a == 0)
        return 0;
    return static_cast<std::uint8_t>(std::min(255, (v * 255 + a / 2) / a));
}

// ---- APNG ----

constexpr std::uint8_t pngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// PNG integers are big-endian, high byte first.
void put16(std::vector<std::uint8_t>& out, std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v >> 8));
    out.push_back(static_cast<std::uint8_t>(v & 0xFF));
}

void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    put16(out, static_cast<std::uint16_t>(v >> 16));
    put16(out, static_cast<std::uint16_t>(v & 0xFFFF));
}

std::uint32_t get32(const std::uint8_t* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
           std::uint32_t{p[3]};
}

// type: four letters.
void putChunk(std::vector<std::uint8_t>& out, std::string_view type,
              std::span<const std::uint8_t> data) {
    put32(out, static_cast<std::uint32_t>(data.size()));
    // The checksum covers the type and the data but not the length field, so its start is noted
    // only after the length is written.
    const std::size_t start = out.size();
    out.insert(out.end(), type.begin(), type.end());
    out.insert(out.end(), data.begin(), data.end());
    const auto crc =
        ::crc32(::crc32(0L, Z_NULL, 0), out.data() + start, static_cast<uInt>(out.size() - start));
    put32(out, static_cast<std::uint32_t>(crc));
}

// data is a view into the PNG it was cut from, which must outlive the chunk.
struct Chunk {
    std::string type;
    std::span<const std::uint8_t> data;
};

// The chunks of a PNG that libpng just wrote; nothing when it is not laid out as expected.
std::optional<std::vector<Chunk>> chunksOf(std::span<const std::uint8_t> png) {
    if (png.size() < 8 || std::memcmp(png.data(), pngSignature, 8) != 0)
        return std::nullopt;
    std::vector<Chunk> chunks;
    std::size_t at = 8;
    // A chunk has 12 bytes around its data: length, type and checksum. The loop condition
    // guarantees them, so the subtraction in the length check cannot wrap below zero.
    while (at + 12 <= png.size()) {
        const std::uint32_t length = get32(png.data() + at);
        if (length > png.size() - at - 12)
            return std::nullopt;
        chunks.push_back({std::string(reinterpret_cast<const char*>(png.data() + at + 4), 4),
                          png.subspan(at + 8, length)});
        at += 12 + std::size_t{length};
    }
    // Between 1 and 11 stray bytes at the end stop the loop early and show up here as a position
    // short of the size.
    if (at != png.size() || chunks.empty() || chunks.front().type != "IHDR")
        return std::nullopt;
    return chunks;
}

// ---- GIF ----

int gifWrite(GifFileType* gif, const GifByteType* bytes, int length) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(gif->UserData);
    out->insert(out->end(), bytes, bytes + length);
    return length;
}

struct GifFrame {
    std::vector<GifColorType> colors; // a power of two, at least 2
    std::vector<GifPixelType> indexes;
    int transparentIndex = NO_TRANSPARENT_COLOR;
};

// Splits the pixels at alpha 128, because GIF knows only fully clear or fully opaque. Opaque ones
// are unpremultiplied and quantized in row order; the clear ones share one extra palette slot
// after the real colours.
GifFrame quantizedFrame(const CGImage& image) {
    const std::size_t width = image.width(), height = image.height();
    std::vector<Rgb> opaque;
    opaque.reserve(width * height);
    bool anyTransparent = false;
    for (std::size_t y = 0; y < height; ++y) {
        const std::uint8_t* row = image.row(y);
        for (std::size_t x = 0; x < width; ++x) {
            const std::uint8_t* p = row + 4 * x;
            if (p[3] < 128) {
                anyTransparent = true;
                continue;
            }
            opaque.push_back({unpremultiplied(p[0], p[3]), unpremultiplied(p[1], p[3]),
                              unpremultiplied(p[2], p[3])});
        }
    }
    // With clear pixels present one of the 256 indexes is kept back for them.
    const QuantizedPixels quantized = quantize(opaque, anyTransparent ? 255 : 256);
    GifFrame frame;
    const std::size_t used = quantized.palette.size() + (anyTransparent ? 1 : 0);
    // GIF colour tables have power-of-two sizes. Five colours and a transparent slot need 6
    // entries, so the table grows 2, 4, 8; the unused entries stay black. A wholly clear frame has
    // no colours and gets a table of 2 with transparent index 0.
    std::size_t size = 2;
    while (size < used)
        size *= 2;
    frame.colors.assign(size, GifColorType{0, 0, 0});
    for (std::size_t i = 0; i < quantized.palette.size(); ++i)
        frame.colors[i] = {quantized.palette[i][0], quantized.palette[i][1],
                           quantized.palette[i][2]};
    if (anyTransparent)
        frame.transparentIndex = static_cast<int>(quantized.palette.size());
    frame.indexes.resize(width * height);
    // Walks the opaque pixels' indexes. This pass must use the same alpha test and the same order
    // as the first one, or next would drift and give pixels their neighbours' colours.
    std::size_t next = 0;
    for (std::size_t y = 0; y < height; ++y) {
        const std::uint8_t* row = image.row(y);
        for (std::size_t x = 0; x < width; ++x)
            frame.indexes[y * width + x] = row[4 * x + 3] < 128
                                               ? static_cast<GifPixelType>(frame.transparentIndex)
                                               : quantized.indexes[next++];
    }
    return frame;
}

// Owns a giflib colour map and frees it on every return path. map is null when giflib could not
// make it, so it must be checked before use; copying is off because two owners would free it
// twice.
struct ColorMap {
    ColorMapObject* map;
    explicit ColorMap(std::vector<GifColorType>& colors)
        : map(GifMakeMapObject(static_cast<int>(colors.size()), colors.data())) {}
    ~ColorMap() { GifFreeMapObject(map); }
    ColorMap(const ColorMap&) = delete;
    ColorMap& operator=(const ColorMap&) = delete;
};

// Writes everything but the trailer, in the order GIF demands: screen descriptor, loop extension,
// then a control extension, descriptor and rows for each frame. frames must not be empty. Each
// frame must be as large as the first, whose width and height drive the row loop.
bool writeGif(GifFileType* gif, std::span<const AnimationFrame> frames,
              std::optional<std::uint16_t> loopCount) {
    const auto width = static_cast<int>(frames.front().image->width());
    const auto height = static_cast<int>(frames.front().image->height());
    // Selects GIF89a, the version with extension blocks, and has to come before the screen
    // descriptor, which writes the version.
    EGifSetGifVersion(gif, true);
    for (std::size_t i = 0; i < frames.size(); ++i) {
        GifFrame frame = quantizedFrame(*frames[i].image);
        ColorMap colors(frame.colors);
        if (!colors.map)
            return false;
        if (i == 0) {
            // The first frame's palette is the global table; the others carry their own.
            if (EGifPutScreenDesc(gif, width, height, 8, 0, colors.map) == GIF_ERROR)
                return false;
            if (loopCount) {
                // Sub-block id 1, then the count low byte first: 300 becomes 1, 0x2C, 0x01. A
                // count of 0 means endless looping; without a loopCount the block is left out.
                const GifByteType loop[3] = {1, static_cast<GifByteType>(*loopCount & 0xFF),
                                             static_cast<GifByteType>(*loopCount >> 8)};
                if (EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) == GIF_ERROR ||
                    EGifPutExtensionBlock(gif, 11, "NETSCAPE2.0") == GIF_ERROR ||
                    EGifPutExtensionBlock(gif, 3, loop) == GIF_ERROR ||
                    EGifPutExtensionTrailer(gif) == GIF_ERROR)
                    return false;
            }
        }
        GraphicsControlBlock control{};
        // Clears each frame before the next is drawn, so that the next one's transparent pixels do
        // not show the old picture through.
        control.DisposalMode = DISPOSE_BACKGROUND;
        control.UserInputFlag = false;
        control.DelayTime = gifDelayCentiseconds(frames[i].delay);
        control.TransparentColor = frame.transparentIndex;
        GifByteType extension[4];
        const std::size_t length = EGifGCBToExtension(&control, extension);
        if (EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), extension) ==
            GIF_ERROR)
            return false;
        if (EGifPutImageDesc(gif, 0, 0, width, height, false, i == 0 ? nullptr : colors.map) ==
            GIF_ERROR)
            return false;
        for (int y = 0; y < height; ++y)
            if (EGifPutLine(gif, frame.indexes.data() + std::size_t(y) * std::size_t(width),
                            width) == GIF_ERROR)
                return false;
    }
    return true;
}

} // namespace

// Tries each denominator and keeps the closest fraction. For 0.1 the best moves from 0/1 to 1/6,
// 1/7, 1/8 and 1/9 until 1/10 is exact and ends the search. Only a strictly smaller error replaces
// the best, so ties keep the smaller denominator. Delays above 65535 seconds are held at 65535/1.
std::pair<std::uint16_t, std::uint16_t> apngDelayFraction(double seconds) {
    std::pair<std::uint16_t, std::uint16_t> best{0, 1};
    double bestError = std::numeric_limits<double>::infinity();
    for (std::uint32_t den = 1; den <= 65535; ++den) {
        const double exact = seconds * den;
        const double num = std::min(65535.0, std::round(exact));
        const double error = std::fabs(num / den - seconds);
        if (error < bestError) {
            bestError = error;
            best = {static_cast<std::uint16_t>(num), static_cast<std::uint16_t>(den)};
            if (error == 0)
                break;
        }
    }
    return best;
}

std::uint16_t gifDelayCentiseconds(double seconds) {
    const double hundredths = std::round(seconds * 100);
    // Written as a negation so that NaN also lands here. Delays that round to zero become 1 as
    // well: 0.004 s is 0.4 hundredths, hence 1.
    if (!(hundredths >= 1))
        return 1;
    return hundredths >= 65535 ? 65535 : static_cast<std::uint16_t>(hundredths);
}

// Gives a palette of at most maxColors and one index per pixel, in input order. Work is done on
// distinct colours with their counts, so repeated pixels cost only a lookup. Indexes are bytes, so
// maxColors must lie within 1 to 256. No pixels give an empty palette and no indexes.
QuantizedPixels quantize(std::span<const Rgb> pixels, std::size_t maxColors) {
    // Packs a colour into 0xRRGGBB, which the loop over counts unpacks again.
    const auto keyOf = [](const Rgb& c) {
        return (std::uint32_t{c[0]} << 16) | (std::uint32_t{c[1]} << 8) | std::uint32_t{c[2]};
    };
    std::unordered_map<std::uint32_t, std::uint64_t> counts;
    for (const Rgb& pixel : pixels)
        ++counts[keyOf(pixel)];
    struct Entry {
        Rgb color;
        std::uint64_t count;
    };
    std::vector<Entry> colors;
    colors.reserve(counts.size());
    for (const auto& [key, count] : counts)
        colors.push_back(
            {{static_cast<std::uint8_t>(key >> 16), static_cast<std::uint8_t>((key >> 8) & 0xFF),
              static_cast<std::uint8_t>(key & 0xFF)},
             count});
    // Sorted, so that the palette does not depend on the hash map's order.
    std::sort(colors.begin(), colors.end(),
              [](const Entry& a, const Entry& b) { return a.color < b.color; });

    QuantizedPixels result;
    std::unordered_map<std::uint32_t, std::uint8_t> indexOf;
    // Few enough colours are kept exactly, without any averaging.
    if (colors.size() <= maxColors) {
        for (const Entry& entry : colors) {
            indexOf[keyOf(entry.color)] = static_cast<std::uint8_t>(result.palette.size());
            result.palette.push_back(entry.color);
        }
    } else {
        // Median cut: split the box with the widest channel at its weighted median.
        struct Box {
            std::size_t begin, end;
        };
        const auto range = [&](const Box& box, int channel) {
            std::uint8_t low = 255, high = 0;
            for (std::size_t i = box.begin; i < box.end; ++i) {
                low = std::min(low, colors[i].color[channel]);
                high = std::max(high, colors[i].color[channel]);
            }
            return high - low;
        };
        std::vector<Box> boxes{{0, colors.size()}};
        while (boxes.size() < maxColors) {
            // boxes.size() stands for no choice. Boxes with one colour cannot be split; in any
            // other box the distinct colours differ in some channel, so the range exceeds 0.
            std::size_t chosen = boxes.size();
            int channel = 0, widest = 0;
            for (std::size_t b = 0; b < boxes.size(); ++b) {
                if (boxes[b].end - boxes[b].begin < 2)
                    continue;
                for (int c = 0; c < 3; ++c)
                    if (const int r = range(boxes[b], c); r > widest)
                        widest = r, channel = c, chosen = b;
            }
            if (chosen == boxes.size())
                break;
            const Box box = boxes[chosen];
            // Equal channel values fall back to the whole colour, which makes the order, and so
            // the palette, repeatable.
            std::sort(colors.begin() + static_cast<std::ptrdiff_t>(box.begin),
                      colors.begin() + static_cast<std::ptrdiff_t>(box.end),
                      [channel](const Entry& a, const Entry& b) {
                          return a.color[channel] != b.color[channel]
                                     ? a.color[channel] < b.color[channel]
                                     : a.color < b.color;
                      });
            std::uint64_t total = 0;
            for (std::size_t i = box.begin; i < box.end; ++i)
                total += colors[i].count;
            std::uint64_t running = 0;
            std::size_t split = box.begin + 1;
            for (std::size_t i = box.begin; i < box.end; ++i) {
                running += colors[i].count;
                // The median counts pixels, not colours: counts 5, 1, 1, 1 total 8, and 2 * 5 >= 8
                // already cuts after the first colour.
                if (2 * running >= total) {
                    split = i + 1;
                    break;
                }
            }
            // Leaves both halves at least one colour. With counts 1, 1, 6 the median falls in the
            // last colour and split would be the end, 3; it is pulled back to 2. An empty box
            // would later divide by a weight of 0.
            split = std::clamp(split, box.begin + 1, box.end - 1);
            boxes[chosen] = {box.begin, split};
            boxes.push_back({split, box.end});
        }
        for (const Box& box : boxes) {
            std::uint64_t sum[3] = {0, 0, 0}, weight = 0;
            for (std::size_t i = box.begin; i < box.end; ++i) {
                for (int c = 0; c < 3; ++c)
                    sum[c] += std::uint64_t{colors[i].color[c]} * colors[i].count;
                weight += colors[i].count;
            }
            Rgb mean;
            // The mean weighted by pixels, rounded to nearest: 10 three times and 20 once give (50
            // + 2) / 4 = 13.
            for (int c = 0; c < 3; ++c)
                mean[c] = static_cast<std::uint8_t>((sum[c] + weight / 2) / weight);
            result.palette.push_back(mean);
        }
        // Each colour goes to the nearest palette entry by squared distance, which may be the mean
        // of another box than its own. On a tie the lower index wins.
        for (const Entry& entry : colors) {
            std::size_t best = 0;
            int bestDistance = std::numeric_limits<int>::max();
            for (std::size_t p = 0; p < result.palette.size(); ++p) {
                int distance = 0;
                for (int c = 0; c < 3; ++c) {
                    const int d = int{entry.color[c]} - int{result.palette[p][c]};
                    distance += d * d;
                }
                if (distance < bestDistance)
                    bestDistance = distance, best = p;
            }
            indexOf[keyOf(entry.color)] = static_cast<std::uint8_t>(best);
        }
    }
    result.indexes.reserve(pixels.size());
    for (const Rgb& pixel : pixels)
        result.indexes.push_back(indexOf.at(keyOf(pixel)));
    return result;
}

// Only the first frame's header and extra chunks are written, so encodePNG must give all frames
// the same size and pixel layout. Other frames contribute just their IDAT data.
std::optional<std::vector<std::uint8_t>>
encodeAPNG(std::span<const AnimationFrame> frames, std::uint32_t plays,
           const std::map<std::string, std::string>& text) {
    // PNG limits its four-byte integers to 31 bits.
    if (frames.empty() || frames.size() > 0x7FFFFFFF || plays > 0x7FFFFFFF)
        return std::nullopt;
    const auto width = static_cast<std::uint32_t>(frames.front().image->width());
    const auto height = static_cast<std::uint32_t>(frames.front().image->height());
    std::vector<std::uint8_t> out(pngSignature, pngSignature + 8);
    // One counter runs through fcTL and fdAT together. With one data chunk per frame, frame 0
    // takes 0 for its fcTL, frame 1 takes 1 and 2, frame 2 takes 3 and 4; the IDAT of frame 0 has
    // no number.
    std::uint32_t sequence = 0;
    std::vector<std::uint8_t> payload;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const auto png =
            encodePNG(*frames[i].image, i == 0 ? text : std::map<std::string, std::string>{});
        if (!png)
            return std::nullopt;
        const auto chunks = chunksOf(*png);
        if (!chunks)
            return std::nullopt;
        if (i == 0) {
            putChunk(out, "IHDR", chunks->front().data);
            payload.clear();
            put32(payload, static_cast<std::uint32_t>(frames.size()));
            put32(payload, plays);
            putChunk(out, "acTL", payload);
            // acTL and the copied chunks, the text among them, go ahead of the first IDAT,
            // wherever encodePNG had placed them.
            for (const Chunk& chunk : *chunks)
                if (chunk.type != "IHDR" && chunk.type != "IDAT" && chunk.type != "IEND")
                    putChunk(out, chunk.type, chunk.data);
        }
        const auto [num, den] = apngDelayFraction(frames[i].delay);
        payload.clear();
        put32(payload, sequence++);
        put32(payload, width);
        put32(payload, height);
        put32(payload, 0); // x offset
        put32(payload, 0); // y offset
        put16(payload, num);
        put16(payload, den);
        payload.push_back(0); // dispose: none
        payload.push_back(0); // blend: source, so clear pixels stay clear
        putChunk(out, "fcTL", payload);
        for (const Chunk& chunk : *chunks) {
            if (chunk.type != "IDAT")
                continue;
            // The first frame stays in plain IDAT chunks, so a decoder without APNG support still
            // shows it as a still image.
            if (i == 0) {
                putChunk(out, "IDAT", chunk.data);
            } else {
                payload.clear();
                put32(payload, sequence++);
                payload.insert(payload.end(), chunk.data.begin(), chunk.data.end());
                putChunk(out, "fdAT", payload);
            }
        }
    }
    putChunk(out, "IEND", {});
    return out;
}

// Returns nothing for no frames, for a side of 0 or over 65535, which GIF's 16-bit size fields
// cannot hold, and for a giflib failure.
std::optional<std::vector<std::uint8_t>> encodeGIF(std::span<const AnimationFrame> frames,
                                                   std::optional<std::uint16_t> loopCount) {
    if (frames.empty())
        return std::nullopt;
    const std::size_t width = frames.front().image->width();
    const std::size_t height = frames.front().image->height();
    if (width == 0 || height == 0 || width > 65535 || height > 65535)
        return std::nullopt;
    std::vector<std::uint8_t> out;
    int error = 0;
    // giflib keeps the address of out and writes through it until closing, so out must stay in
    // place and is complete only after EGifCloseFile.
    GifFileType* gif = EGifOpen(&out, gifWrite, &error);
    if (!gif)
        return std::nullopt;
    const bool written = writeGif(gif, frames, loopCount);
    // Closing writes the trailer and frees the writer, also after a failure.
    if (EGifCloseFile(gif, &error) == GIF_ERROR || !written)
        return std::nullopt;
    return out;
}

} // namespace plat::detail
