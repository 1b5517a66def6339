// PDF contexts written into memory and frames of text laid out over pango, read back with the
// poppler tools.

#include "platform/graphics/CGContext.hpp"
#include "platform/graphics/CTFramesetter.hpp"
#include "platform/graphics/NSColor.hpp"
#include "platform/graphics/NSFont.hpp"
#include "platform/graphics/NSGraphicsContext.hpp"
#include "platform/graphics/NSText.hpp"
#include "support/Poppler.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace plat {
namespace {

namespace fs = std::filesystem;

// The process id in the name keeps test processes running at the same time off each other's files.
// The stream is a temporary that closes at the end of its statement, so the bytes are on disk
// before a command reads the path. The caller removes the file.
fs::path writeTemporary(const Data& data, const std::string& name) {
    const fs::path path =
        fs::temp_directory_path() / ("floxwyn-" + std::to_string(getpid()) + "-" + name);
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
    return path;
}

NSAttributedString text(const std::string& s, CGFloat size,
                        NSTextAlignment alignment = NSTextAlignment::left) {
    NSParagraphStyle paragraph;
    paragraph.alignment = alignment;
    return NSAttributedString(
        s, NSTextAttributes{NSFont::systemFont(size), NSColor::black(), nullptr, paragraph});
}

TEST(PdfContext, WritesPagesTextAndTheDocumentInformation) {
    // The context writes into this shared buffer, which the test reads only after closePDF has
    // completed the document.
    auto data = std::make_shared<Data>();
    auto cg = CGContext::pdf(data, CGRect(0, 0, 595, 842),
                             {"A Title", "An Author", "https://example.org/", ""});
    ASSERT_TRUE(cg);
    EXPECT_TRUE(cg->isPDF());
    EXPECT_EQ(cg->width(), 595U);
    // A PDF context has no pixels, so both the image and the bitmap data are null.
    EXPECT_EQ(cg->makeImage(), nullptr);
    EXPECT_EQ(cg->data(), nullptr);
    for (const char* words : {"first page", "second page"}) {
        cg->beginPDFPage();
        cg->setFillColor(CGColor::rgb(1, 0, 0, 1));
        cg->fill(CGRect(0, 0, 100, 100));
        // Text through the current context, as views draw it.
        NSGraphicsContext::saveGraphicsState();
        // Unflipped, y counts upwards, so the rectangle from 700 to 750 lies near the top of the
        // 842 point page.
        NSGraphicsContext::setCurrent(NSGraphicsContext::fromCGContext(cg, false));
        text(words, 20).drawInRect(CGRect(100, 700, 300, 50));
        NSGraphicsContext::restoreGraphicsState();
        cg->endPDFPage();
    }
    // Both pages are ended by now; the trailer is needed before the buffer can be read as a PDF.
    cg->closePDF();
    ASSERT_GT(data->size(), 100U);
    EXPECT_EQ(std::string(data->asStringView().substr(0, 5)), "%PDF-");
    const fs::path file = writeTemporary(*data, "pages.pdf");
    const std::string info = test_support::commandOutput("pdfinfo '" + file.string() + "'");
    EXPECT_EQ(test_support::pdfInfoValue(info, "Pages"), "2");
    EXPECT_EQ(test_support::pdfInfoValue(info, "Title"), "A Title");
    EXPECT_EQ(test_support::pdfInfoValue(info, "Author"), "An Author");
    EXPECT_EQ(test_support::pdfInfoValue(info, "Subject"), "https://example.org/");
    EXPECT_EQ(test_support::pdfInfoValue(info, "Encrypted"), "no");
    // Only the first 14 characters are compared, because pdfinfo may add the name of the paper
    // size after them.
    EXPECT_EQ(test_support::pdfInfoValue(info, "Page size").substr(0, 14), "595 x 842 pts ");
    const std::string words =
        test_support::commandOutput("pdftotext -layout '" + file.string() + "' -");
    EXPECT_NE(words.find("first page"), std::string::npos);
    EXPECT_NE(words.find("second page"), std::string::npos);
    // y is up: the text drawn near the top stands at the top of the page.
    const std::string top = test_support::commandOutput(
        "pdftotext -f 1 -l 1 -y 0 -H 200 -W 595 -x 0 '" + file.string() + "' -");
    // pdftotext measures its crop from the top of the page, so these 200 points are the heights
    // 642 to 842, where the text at 700 belongs.
    EXPECT_NE(top.find("first page"), std::string::npos);
    fs::remove(file);
}

TEST(PdfContext, RefusesAbsurdMediaBoxes) {
    auto data = std::make_shared<Data>();
    // A zero width, an enormous width and a missing buffer each give a null context instead of an
    // unusable one.
    EXPECT_EQ(CGContext::pdf(data, CGRect(0, 0, 0, 842), {}), nullptr);
    EXPECT_EQ(CGContext::pdf(data, CGRect(0, 0, 1e9, 842), {}), nullptr);
    EXPECT_EQ(CGContext::pdf(nullptr, CGRect(0, 0, 595, 842), {}), nullptr);
}

TEST(PdfContext, EndingTheContextCompletesTheDocument) {
    auto data = std::make_shared<Data>();
    {
        // Neither the page nor the document is ended by hand; dropping the last reference at the
        // end of the scope must do both.
        auto cg = CGContext::pdf(data, CGRect(0, 0, 200, 100), {});
        cg->beginPDFPage();
        cg->fill(CGRect(0, 0, 10, 10));
    }
    // Seven bytes hold the five of the end marker and up to two of a line ending.
    const std::string tail(data->asStringView().substr(data->size() - 7));
    EXPECT_NE(tail.find("%%EOF"), std::string::npos);
}

TEST(CTFramesetter, KeepsTheLinesThatFitAndGivesTheirBaselines) {
    const auto setter = CTFramesetter::create(text("one two three four five six", 12));
    // The rectangle starts at (10, 20), yet the baselines are compared with its height of 200, so
    // they count from its own bottom and not from the origin of the page.
    const auto roomy = setter->createFrame(CGRect(10, 20, 60, 200));
    ASSERT_GE(roomy->lineCount(), 3U);
    const auto& origins = roomy->lineOrigins();
    // Lines go down the rectangle; baselines are heights above its bottom.
    for (std::size_t i = 1; i < origins.size(); ++i)
        EXPECT_LT(origins[i].y, origins[i - 1].y);
    // The first baseline has to lie less than 16 points below the top, about one line at size 12.
    EXPECT_GT(origins.front().y, 200 - 16);
    EXPECT_LT(origins.front().y, 200);
    // Only the lines whose bottom fits; none when the first does not.
    const auto two =
        setter->createFrame(CGRect(0, 0, 60, origins.size() > 2 ? 200 - origins[1].y + 4 : 40));
    // The height used is the depth of the second baseline below the top plus 4 points for what
    // hangs under it. With that baseline at 170, say, it is 34: enough for two lines but not for a
    // third.
    EXPECT_EQ(two->lineCount(), 2U);
    EXPECT_EQ(setter->createFrame(CGRect(0, 0, 60, 5))->lineCount(), 0U);
    EXPECT_EQ(CTFramesetter::create(text("", 12))->createFrame(CGRect(0, 0, 60, 50))->lineCount(),
              0U);
    // Centred lines start right of the left edge.
    const auto centred = CTFramesetter::create(text("ab", 12, NSTextAlignment::center))
                             ->createFrame(CGRect(0, 0, 200, 50));
    ASSERT_EQ(centred->lineCount(), 1U);
    // The text is narrow in a width of 200, so centring starts it a little left of 100, whereas
    // left alignment would start it near 0.
    EXPECT_GT(centred->lineOrigins()[0].x, 80);
}

TEST(CTFramesetter, DrawsItsLinesIntoABitmapFromTheTop) {
    auto cg = CGContext::bitmap(100, 100, 8, 0, CGColorSpace::deviceRGB(),
                                kCGImageAlphaPremultipliedLast);
    ASSERT_TRUE(cg);
    // Full blocks fill their cells, so the ink count below is large without depending on the
    // shapes of letters.
    CTFramesetter::create(text("██████", 20))->createFrame(CGRect(0, 0, 100, 100))->draw(*cg);
    const auto image = cg->makeImage();
    // Counts the pixels more than half opaque in the rows from fromRow up to but not including
    // toRow.
    auto inked = [&](std::size_t fromRow, std::size_t toRow) {
        std::size_t count = 0;
        for (std::size_t y = fromRow; y < toRow; ++y)
            for (std::size_t x = 0; x < 100; ++x)
                count += image->pixel(x, y)[3] > 128;
        return count;
    };
    // Row 0 is the top row of the picture.
    EXPECT_GT(inked(0, 30), 500U);
    // A frame drawn upside down would put its ink in this lower half.
    EXPECT_EQ(inked(50, 100), 0U);
}

} // namespace
} // namespace plat
