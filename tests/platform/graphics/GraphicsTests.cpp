/*
 * Draws into small bitmaps, writes and reads back images, and measures text, then compares the
 * pixels and sizes with values worked out by hand. Two directions of y meet throughout: drawing
 * rectangles count up from the bottom, while pixel(x, y) counts rows down from the top, so a unit
 * square drawn at the origin of a bitmap 4 high shows at pixel (0, 3). The tests of the NS classes
 * replace a shared current context and have to put it back, because some of them expect to find
 * none. Inputs that are refused give null or false.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/graphics/Graphics.hpp"
#include "support/TestLocales.hpp"

namespace plat {
namespace {

using Px = std::array<std::uint8_t, 4>;

// Red and green on top, blue and a clear pixel below. Each corner differs, so a picture that is
// flipped, mirrored or shifted cannot pass for the original. A row takes 8 bytes: two pixels of 32
// bits.
std::shared_ptr<CGImage> fourColors() {
    const std::uint8_t bytes[] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 0, 0, 0, 0};
    return CGImage::create(2, 2, 8, 32, 8, CGColorSpace::deviceRGB(),
                           kCGImageAlphaPremultipliedLast, bytes, sizeof bytes);
}

// A folder of its own for a test; it goes with everything in it when the scope ends, also when an
// assertion leaves the test early.
class TempDir {
public:
    TempDir() {
        // mkdtemp writes the name it picks over the X's, so this has to be a writable array and
        // not a pointer to a literal.
        char pattern[] = "/tmp/plat_graphics_XXXXXX";
        path_ = mkdtemp(pattern);
    }
    ~TempDir() { std::filesystem::remove_all(path_); }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

TEST(CGImage, RowZeroIsTheTopAndCropsSharePixels) {
    auto image = fourColors();
    ASSERT_TRUE(image);
    EXPECT_EQ(image->pixel(0, 0), (Px{255, 0, 0, 255}));
    EXPECT_EQ(image->pixel(1, 1), (Px{0, 0, 0, 0}));
    // The right column: one pixel wide, both rows high.
    auto crop = image->cropping(CGRect(1, 0, 1, 2));
    ASSERT_TRUE(crop);
    EXPECT_EQ(crop->width(), 1u);
    EXPECT_EQ(crop->pixel(0, 0), (Px{0, 255, 0, 255}));
    // Compares addresses, not colours: the crop's first row starts one pixel, 4 bytes, into the
    // image's own row. A crop that copied its pixels would fail here.
    EXPECT_EQ(crop->row(0), image->row(0) + 4);
    // A rectangle wholly outside the image gives null, not an empty image.
    EXPECT_EQ(image->cropping(CGRect(5, 5, 2, 2)), nullptr);
}

TEST(CGImage, LittleEndianSkipFirstIsBGRX) {
    // Read as a little-endian 32-bit word these bytes are 0x001E140A: the skipped byte on top,
    // then red 30, green 20 and blue 10. The skipped byte is 0, yet the pixel must read as opaque.
    const std::uint8_t bgrx[] = {10, 20, 30, 0};
    auto image = CGImage::create(1, 1, 8, 32, 4, CGColorSpace::deviceRGB(),
                                 kCGImageAlphaNoneSkipFirst | kCGBitmapByteOrder32Little, bgrx, 4);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->pixel(0, 0), (Px{30, 20, 10, 255}));
    EXPECT_EQ(CGImage::create(1, 1, 16, 64, 8, CGColorSpace::deviceRGB(),
                              kCGImageAlphaPremultipliedLast, bgrx, 4),
              nullptr);
}

TEST(CGContext, IsYUpStartsTransparentAndDrawsImagesUpright) {
    auto context =
        CGContext::bitmap(4, 4, 8, 0, CGColorSpace::deviceRGB(), kCGImageAlphaPremultipliedLast);
    ASSERT_TRUE(context);
    EXPECT_EQ(context->makeImage()->pixel(0, 3), (Px{0, 0, 0, 0}));
    context->setFillColor(CGColor::rgb(0, 0, 1));
    // Drawing counts y from the bottom, so this unit square lands in the last row of the image.
    context->fill(CGRect(0, 0, 1, 1));
    auto image = context->makeImage();
    EXPECT_EQ(image->pixel(0, 3), (Px{0, 0, 255, 255})); // bottom-left
    EXPECT_EQ(image->pixel(0, 0), (Px{0, 0, 0, 0}));

    auto upright =
        CGContext::bitmap(2, 2, 8, 0, CGColorSpace::deviceRGB(), kCGImageAlphaPremultipliedLast);
    upright->draw(*fourColors(), CGRect(0, 0, 2, 2));
    // The y axis points up, but the image's top row must still end on top. Comparing all bytes
    // with the source shows any flip.
    EXPECT_EQ(upright->makeImage()->premultipliedRGBA(), fourColors()->premultipliedRGBA());
}

TEST(CGContext, DataHoldsPremultipliedRGBARowsTopFirstAsDrawnUpToTheCall) {
    // Rows padded to 12 bytes: the padding reads as zero.
    auto context =
        CGContext::bitmap(2, 2, 8, 12, CGColorSpace::deviceRGB(), kCGImageAlphaPremultipliedLast);
    ASSERT_TRUE(context);
    context->draw(*fourColors(), CGRect(0, 0, 2, 2));
    // At half alpha the premultiplied bytes are 0.2 x 0.5 x 255 = 25.5, 51 and 76.5, with alpha
    // 127.5; they are expected as 26, 51, 77 and 128, give or take 1 for rounding.
    context->setFillColor(CGColor::rgb(0.2, 0.4, 0.6, 0.5));
    // Copy replaces what is there, alpha included, so the result does not depend on the pixel
    // below.
    context->setBlendMode(CGBlendMode::copy);
    context->fill(CGRect(1, 0, 1, 1)); // bottom right
    const std::uint8_t* data = context->data();
    const std::vector<std::uint8_t> rows(data, data + 24);
    // Each line is one row of 12 bytes: two pixels of 4 bytes, then 4 of padding.
    const std::vector<std::uint8_t> expected{255, 0, 0,   255, 0,  255, 0,  255, 0, 0, 0, 0,
                                             0,   0, 255, 255, 26, 51,  77, 128, 0, 0, 0, 0};
    ASSERT_EQ(rows.size(), expected.size());
    for (std::size_t i = 0; i < rows.size(); ++i)
        EXPECT_NEAR(rows[i], expected[i], 1) << i;
    // A copy: later drawing shows only in the next call.
    context->clear(CGRect(0, 0, 2, 2));
    EXPECT_EQ(rows[0], 255);
    EXPECT_EQ(context->data()[0], 0);
}

TEST(CGContext, NearestNeighbourScalesIntoExactBlocks) {
    auto context =
        CGContext::bitmap(8, 8, 8, 0, CGColorSpace::deviceRGB(), kCGImageAlphaPremultipliedLast);
    // Without smoothing no pixel is a mixture of its neighbours, which is what allows the exact
    // comparison below.
    context->setInterpolationQuality(CGInterpolationQuality::none);
    context->draw(*fourColors(), CGRect(0, 0, 8, 8));
    auto image = context->makeImage();
    const auto source = fourColors();
    // Each source pixel fills a block of 4 x 4: columns 0 to 3 come from source column 0, and 4 to
    // 7 from column 1.
    for (std::size_t y = 0; y < 8; ++y)
        for (std::size_t x = 0; x < 8; ++x)
            ASSERT_EQ(image->pixel(x, y), source->pixel(x / 4, y / 4)) << x << "," << y;
}

TEST(CGContext, BlendModes) {
    struct Case {
        CGBlendMode mode;
        Px expected;
    };
    // Half-transparent red onto opaque blue, and onto a transparent pixel.
    const Case cases[] = {
        {CGBlendMode::normal, {128, 0, 127, 255}},
        {CGBlendMode::copy, {128, 0, 0, 128}},
        {CGBlendMode::sourceAtop, {128, 0, 127, 255}},
        {CGBlendMode::clear, {0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        auto context = CGContext::bitmap(2, 1, 8, 0, CGColorSpace::deviceRGB(),
                                         kCGImageAlphaPremultipliedLast);
        context->setFillColor(CGColor::rgb(0, 0, 1));
        // Only the left pixel gets a background; the right one stays transparent, while the second
        // fill covers both.
        context->fill(CGRect(0, 0, 1, 1));
        context->setBlendMode(c.mode);
        context->setFillColor(CGColor::rgb(1, 0, 0, 0.5));
        context->fill(CGRect(0, 0, 2, 1));
        auto image = context->makeImage();
        const auto p = image->pixel(0, 0);
        for (int i = 0; i < 4; ++i) {
            EXPECT_NEAR(p[i], c.expected[i], 1) << static_cast<int>(c.mode) << " channel " << i;
        }
        // On an opaque pixel sourceAtop gives the same as normal. Only the transparent pixel tells
        // them apart, as sourceAtop paints nothing where nothing was.
        if (c.mode == CGBlendMode::sourceAtop) {
            EXPECT_EQ(image->pixel(1, 0), (Px{0, 0, 0, 0}));
        }
    }
}

TEST(CGContext, SaveRestoreTransformsAndClip) {
    auto context =
        CGContext::bitmap(4, 4, 8, 0, CGColorSpace::deviceRGB(), kCGImageAlphaPremultipliedLast);
    context->saveGState();
    context->translateBy(2, 2);
    // Clips to the square from (2, 2) to (3, 3) of the bitmap, because the translation is already
    // in force.
    context->clip(CGRect(0, 0, 1, 1));
    EXPECT_EQ(context->ctm(), CGAffineTransform::translation(2, 2));
    context->restoreGState();
    EXPECT_EQ(context->ctm(), CGAffineTransform::identity);
    context->setFillColor(CGColor::rgb(0, 1, 0));
    context->fill(CGRect(0, 0, 4, 4));
    // This corner lies outside the earlier clip, so it turns green only if restoring the state
    // lifted the clip along with the transform.
    EXPECT_EQ(context->makeImage()->pixel(0, 0), (Px{0, 255, 0, 255}));
}

TEST(CGContext, RefusesFormatsItCannotDraw) {
    const auto rgb = CGColorSpace::deviceRGB();
    EXPECT_EQ(CGContext::bitmap(0, 4, 8, 0, rgb, kCGImageAlphaPremultipliedLast), nullptr);
    EXPECT_EQ(CGContext::bitmap(4, 4, 16, 0, rgb, kCGImageAlphaPremultipliedLast), nullptr);
    // Four pixels need 16 bytes a row, so a row length of 8 is too short. A row length of 0, as in
    // the other calls, leaves the choice to the context.
    EXPECT_EQ(CGContext::bitmap(4, 4, 8, 8, rgb, kCGImageAlphaPremultipliedLast), nullptr);
    EXPECT_EQ(
        CGContext::bitmap(4, 4, 8, 0, CGColorSpace::deviceGray(), kCGImageAlphaPremultipliedLast),
        nullptr);
    EXPECT_EQ(CGContext::bitmap(1u << 20, 4, 8, 0, rgb, kCGImageAlphaPremultipliedLast), nullptr);
    // Ten pixels need 40 bytes. The 3 more make a row length that is no multiple of 4, which must
    // be accepted and kept as given.
    auto odd = CGContext::bitmap(10, 5, 8, 43, rgb, kCGImageAlphaPremultipliedLast);
    ASSERT_TRUE(odd);
    EXPECT_EQ(odd->makeImage()->bytesPerRow(), 43u);
}

TEST(ImageIO, PNGRoundTripKeepsPixelsAndTextChunks) {
    TempDir dir;
    const auto url = URL::fileURLWithPath(dir.path() + "/four.png");
    auto destination = CGImageDestination::createWithURL(url, kUTTypePNG, 1);
    ASSERT_TRUE(destination);
    CGImageProperties properties;
    // The description has a letter outside ASCII, so its encoding has to survive both writing and
    // reading.
    properties.png =
        std::map<std::string, std::string>{{std::string(kCGImagePropertyPNGAuthor), "2x2"},
                                           {std::string(kCGImagePropertyPNGTitle), "Brand"},
                                           {std::string(kCGImagePropertyPNGDescription), "ä b"},
                                           {std::string(kCGImagePropertyPNGSoftware), "Floxwyn"}};
    destination->addImage(fourColors(), properties);
    ASSERT_TRUE(destination->finalize());

    auto source = CGImageSource::createWithURL(url);
    ASSERT_TRUE(source);
    EXPECT_EQ(source->type(), kUTTypePNG);
    const auto read = source->propertiesAtIndex(0);
    ASSERT_TRUE(read && read->png);
    // Compares the whole map, so a text entry that is lost, altered or added by the writer fails.
    EXPECT_EQ(*read->png, *properties.png);
    EXPECT_EQ(read->pixelWidth, 2u);
    auto image = source->createImageAtIndex(0);
    ASSERT_TRUE(image);
    // PNG loses nothing, so the pixels must match byte for byte.
    EXPECT_EQ(image->premultipliedRGBA(), fourColors()->premultipliedRGBA());
}

TEST(ImageIO, JPEGRoundTripKeepsColoursAndUserComment) {
    auto data = std::make_shared<Data>();
    auto destination = CGImageDestination::createWithData(data, kUTTypeJPEG, 1);
    CGImageProperties properties;
    properties.exif = std::map<std::string, std::string>{
        {std::string(kCGImagePropertyExifUserComment), "hithere"}};
    destination->addImage(fourColors(), properties);
    // The data is read only after this call, which completes the file in the buffer shared with
    // the destination.
    ASSERT_TRUE(destination->finalize());
    auto source = CGImageSource::createWithData(*data);
    ASSERT_TRUE(source);
    const auto read = source->propertiesAtIndex(0);
    ASSERT_TRUE(read && read->exif);
    EXPECT_EQ(read->exif->at("UserComment"), "hithere");
    auto image = source->createImageAtIndex(0);
    ASSERT_TRUE(image);
    const auto original = fourColors();
    for (std::size_t y = 0; y < 2; ++y)
        for (std::size_t x = 0; x < 2; ++x)
            for (int c = 0; c < 3; ++c) { // JPEG has no alpha: the clear pixel reads back black
                // JPEG is lossy, so the colours may move. A margin of 40 still tells them apart,
                // since the channels of the source are either 0 or 255.
                EXPECT_NEAR(image->pixel(x, y)[c], original->pixel(x, y)[c], 40)
                    << x << "," << y << " channel " << c;
            }
}

TEST(ImageIO, FailuresGiveNoBytesAndNoFile) {
    TempDir dir;
    // The folder "no" does not exist, so the destination is refused when it is made and not later
    // at finalize.
    EXPECT_EQ(CGImageDestination::createWithURL(URL::fileURLWithPath(dir.path() + "/no/x.png"),
                                                kUTTypePNG, 1),
              nullptr);
    EXPECT_EQ(CGImageDestination::createWithData(std::make_shared<Data>(), "public.tiff", 1),
              nullptr);
    auto data = std::make_shared<Data>();
    auto empty = CGImageDestination::createWithData(data, kUTTypePNG, 1);
    EXPECT_FALSE(empty->finalize()); // no image added
    EXPECT_TRUE(data->empty());
    EXPECT_EQ(CGImageSource::createWithData(Data::fromString("not an image")), nullptr);
    Data truncated;
    {
        auto full = std::make_shared<Data>();
        auto d = CGImageDestination::createWithData(full, kUTTypePNG, 1);
        d->addImage(fourColors());
        ASSERT_TRUE(d->finalize());
        truncated = full->subdata(0, full->size() / 2);
    }
    // Half a PNG still has its header, so a source is made from it; the failure shows only when
    // the image is decoded. A caller has to check both results.
    auto source = CGImageSource::createWithData(truncated);
    ASSERT_TRUE(source);
    EXPECT_EQ(source->createImageAtIndex(0), nullptr);
}

TEST(NSGraphicsContext, SaveRestoreBringsBackTheCurrentContext) {
    EXPECT_EQ(NSGraphicsContext::current(), nullptr);
    auto rep = NSBitmapImageRep::create(2, 2, 8, 4, true, false, NSColorSpaceName::calibratedRGB);
    ASSERT_TRUE(rep);
    auto context = NSGraphicsContext::fromBitmapImageRep(rep);
    // Saved while no context is current, so the restore below has to bring back that absence, and
    // not merely some earlier context.
    NSGraphicsContext::saveGraphicsState();
    NSGraphicsContext::setCurrent(context);
    NSColor::red()->setFill();
    NSBezierPath::fillRect(CGRect(0, 0, 1, 1));
    NSGraphicsContext::restoreGraphicsState();
    EXPECT_EQ(NSGraphicsContext::current(), nullptr);
    // The unit square at the origin is in the bottom row, which is row 1 of an image 2 high.
    EXPECT_EQ(rep->cgImage()->pixel(0, 1), (Px{255, 0, 0, 255}));
    EXPECT_EQ(NSBitmapImageRep::create(2, 2, 16, 4, true, false, NSColorSpaceName::calibratedRGB),
              nullptr);
}

TEST(NSColor, ModelsAndEquality) {
    EXPECT_EQ(NSColor::black()->colorSpaceModel(), CGColorSpaceModel::monochrome);
    EXPECT_EQ(NSColor::red()->colorSpaceModel(), CGColorSpaceModel::rgb);
    EXPECT_EQ(*NSColor::colorWithRed(0.2, 0.4, 0.6), *NSColor::colorWithRed(0.2, 0.4, 0.6));
    // Both are black to the eye, but one is monochrome and the other RGB, and colours of different
    // models are not equal.
    EXPECT_FALSE(*NSColor::black() == *NSColor::colorWithRed(0, 0, 0));
    CGFloat h, s, b, a;
    NSColor::colorWithHue(0.75, 0.5, 0.8, 1)->getHue(&h, &s, &b, &a);
    // Converting from hue and back goes through floating-point arithmetic, so the values are
    // compared within a tiny margin.
    EXPECT_NEAR(h, 0.75, 1e-12);
    EXPECT_NEAR(s, 0.5, 1e-12);
    EXPECT_NEAR(b, 0.8, 1e-12);
    CGFloat r, g, bl;
    // A grey asked for its RGB parts gives its white value for each of them.
    NSColor::colorWithWhite(0.5)->getRed(&r, &g, &bl, &a);
    EXPECT_EQ(r, 0.5);
    EXPECT_EQ(bl, 0.5);
}

TEST(NSFont, MissingNamesFallBackToTheSystemFamily) {
    // Relies on a system without this font and with the DejaVu fonts. The family is substituted,
    // but the weight still follows the "Bold" in the name asked for.
    auto helvetica = NSFont::named("HelveticaNeue-Bold", 20);
    EXPECT_TRUE(helvetica->isSubstitute());
    EXPECT_EQ(helvetica->familyName(), "DejaVu Sans");
    EXPECT_EQ(helvetica->weight(), NSFont::Weight::bold);
    auto dejavu = NSFont::named("DejaVu Sans Mono", 20);
    EXPECT_FALSE(dejavu->isSubstitute());
    EXPECT_EQ(dejavu->familyName(), "DejaVu Sans Mono");
}

// A style in a font's name reads alike in every locale (a single-byte Turkish one lowers "I"
// to a dotless ı).
TEST(NSFont, StylesInNamesReadAlikeInEveryLocale) {
    plat::testing::ProcessLocale turkish(plat::testing::turkishSingleByteLocale);
    ASSERT_TRUE(turkish.active()) << "localedef could not make the Turkish locale";
    const auto font = NSFont::named("HelveticaNeue-BoldItalic", 20);
    EXPECT_TRUE(font->isItalic());
    EXPECT_EQ(font->weight(), NSFont::Weight::bold);
}

TEST(NSText, DrawnTextLandsInsideItsMeasuredRectangle) {
    NSTextAttributes attributes;
    attributes.font = NSFont::systemFont(24);
    attributes.foregroundColor = NSColor::black();
    // The capital reaches up and the g hangs below the baseline, so the ink tests the measured
    // height at both ends.
    const NSAttributedString text("Hag", attributes);
    const CGSize size = text.size();
    EXPECT_GT(size.width, 30);
    EXPECT_GT(size.height, 20);
    auto rep = NSBitmapImageRep::create(100, 60, 8, 4, true, false, NSColorSpaceName::deviceRGB);
    NSGraphicsContext::saveGraphicsState();
    NSGraphicsContext::setCurrent(NSGraphicsContext::fromBitmapImageRep(rep));
    // Away from the bitmap's edges, so ink to the left of the text or below it would be seen and
    // not cut off.
    const CGPoint origin{20, 15};
    text.drawAtPoint(origin);
    NSGraphicsContext::restoreGraphicsState();
    auto image = rep->cgImage();
    int inked = 0;
    for (std::size_t y = 0; y < 60; ++y)
        for (std::size_t x = 0; x < 100; ++x) {
            if (image->pixel(x, y)[3] == 0)
                continue;
            ++inked;
            // The centre of the pixel in drawing coordinates: row 0 is at 59.5 and row 59 at 0.5.
            // The checks below allow one unit on each side for softened glyph edges.
            const double ux = x + 0.5, uy = 60 - (y + 0.5); // y up
            EXPECT_GE(ux, origin.x - 1);
            EXPECT_LE(ux, origin.x + size.width + 1);
            EXPECT_GE(uy, origin.y - 1);
            EXPECT_LE(uy, origin.y + size.height + 1);
        }
    // Without this a text that drew nothing would pass, since the checks above run only for inked
    // pixels.
    EXPECT_GT(inked, 50);
}

TEST(NSText, WrappingMakesTextTallerAndNarrower) {
    NSTextAttributes attributes;
    attributes.font = NSFont::systemFont(12);
    const std::string text = "one two three four five six seven eight nine ten";
    // Without the line fragment option the text is measured as a single line, which gives the
    // height that the wrapped results are compared with.
    const CGRect line = boundingRectWithSize(text, {1000, 1000}, 0, attributes);
    const CGRect wrapped =
        boundingRectWithSize(text, {60, 1000}, NSStringDrawingUsesLineFragmentOrigin, attributes);
    EXPECT_LE(wrapped.size.width, 60);
    EXPECT_GT(wrapped.size.height, 3 * line.size.height);
    // The alphabet below has no space to break at, so it fits into a width of 30 only if lines may
    // break between letters.
    NSParagraphStyle chars;
    chars.lineBreakMode = NSLineBreakMode::byCharWrapping;
    attributes.paragraphStyle = chars;
    const CGRect byChar = boundingRectWithSize("abcdefghijklmnopqrstuvwxyz", {30, 1000},
                                               NSStringDrawingUsesLineFragmentOrigin, attributes);
    EXPECT_LE(byChar.size.width, 30);
    EXPECT_GT(byChar.size.height, line.size.height * 2);
}

TEST(NSImage, LockFocusDrawsIntoABitmapAndDrawingHandlersRunWhenDrawn) {
    auto image = NSImage::withSize({4, 4});
    image->lockFocus();
    NSColor::blue()->setFill();
    // Fills the lower half, which is rows 2 and 3 of the image; row 0 stays clear.
    NSBezierPath::fillRect(CGRect(0, 0, 4, 2));
    image->unlockFocus();
    EXPECT_EQ(NSGraphicsContext::current(), nullptr);
    auto pixels = image->cgImage();
    ASSERT_TRUE(pixels);
    EXPECT_EQ(pixels->pixel(0, 3), (Px{0, 0, 255, 255}));
    EXPECT_EQ(pixels->pixel(0, 0), (Px{0, 0, 0, 0}));

    int calls = 0;
    auto drawn = NSImage::withDrawingHandler({2, 2}, false, [&](const CGRect& rect) {
        ++calls;
        NSColor::green()->setFill();
        NSBezierPath::fillRect(CGRect(0, 0, rect.size.width, 1));
        return true;
    });
    auto pixels2 = drawn->cgImage();
    // Asking for the pixels ran the handler exactly once.
    EXPECT_EQ(calls, 1);
    // The strip is one unit high at the bottom, so it shows in row 1 of the two.
    EXPECT_EQ(pixels2->pixel(0, 1), (Px{0, 255, 0, 255}));
    EXPECT_EQ(pixels2->pixel(0, 0), (Px{0, 0, 0, 0}));
}

TEST(NSImage, WritesAPictureToLookAt) {
    // A small picture for eyes: red, green, blue and clear quarters, text below.
    auto rep = NSBitmapImageRep::create(96, 64, 8, 4, true, false, NSColorSpaceName::deviceRGB);
    NSGraphicsContext::saveGraphicsState();
    NSGraphicsContext::setCurrent(NSGraphicsContext::fromBitmapImageRep(rep));
    // Keeps the edges between the quarters sharp when two pixels are stretched to 40.
    NSGraphicsContext::current()->setImageInterpolation(NSImageInterpolation::none);
    NSImage::withCGImage(fourColors(), {2, 2})->draw(CGRect(0, 24, 40, 40));
    NSColor::yellow()->setFill();
    NSBezierPath::withOvalInRect(CGRect(50, 30, 40, 30))->fill();
    NSTextAttributes attributes;
    attributes.font = NSFont::systemFont(14);
    attributes.foregroundColor = NSColor::white();
    attributes.backgroundColor = NSColor::colorWithRed(0, 0, 1, 0.5);
    drawAtPoint("Floxwyn", {4, 4}, attributes);
    NSGraphicsContext::restoreGraphicsState();
    const auto png = rep->representation(NSBitmapImageFileType::png);
    ASSERT_TRUE(png);
    // Set this variable to a path to keep the picture as a PNG there; when it is unset, the test
    // writes no file.
    const char* keep = std::getenv("FLOXWYN_GRAPHICS_SAMPLE");
    if (keep) {
        auto destination =
            CGImageDestination::createWithURL(URL::fileURLWithPath(keep), kUTTypePNG, 1);
        ASSERT_TRUE(destination);
        destination->addImage(rep->cgImage());
        EXPECT_TRUE(destination->finalize());
    }
    auto back = NSImage::fromData(*png);
    ASSERT_TRUE(back);
    // The image read back from the PNG takes its size from the pixels, one unit for each.
    EXPECT_EQ(back->size(), (CGSize{96, 64}));
}

} // namespace
} // namespace plat
