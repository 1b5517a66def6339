// Labels and links, background colours, drag types, captures and row reloads; alerts, dark
// mode and the left-aligned flow layout; the small views.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/appkit/NSApplication.hpp"
#include "platform/appkit/NSWindow.hpp"
#include "platform/graphics/NSBitmapImageRep.hpp"
#include "support/AppKitEvents.hpp"
#include "tolvane_macos/views/AlertTolvane.hpp"
#include "tolvane_macos/views/SmallViews.hpp"
#include "tolvane_macos/views/ViewTolvane.hpp"

namespace tzmac {
namespace {

using namespace plat;
using namespace floxwyn::testsupport;

URL url(const char* text) {
    return *URL::fromString(text);
}

TEST(TextConveniences, LinksAndTheParagraphStyleCoverTheirRanges) {
    NSTextView view(CGRect(0, 0, 300, 40));
    setStringAndHighlightLinks(view, "see https://example.org now",
                               NSLineBreakMode::byTruncatingTail);
    const auto& s = *view.textStorage();
    NSRange run;
    EXPECT_FALSE(s.attributesAt(0, &run).link);
    const auto linked = s.attributesAt(4, &run);
    ASSERT_TRUE(linked.link);
    EXPECT_EQ(linked.link->absoluteString(), "https://example.org");
    EXPECT_EQ(run.location, 4u);
    EXPECT_EQ(run.length, 19u);
    for (std::size_t at : {0u, 10u, 25u}) {
        ASSERT_TRUE(s.attributesAt(at).paragraphStyle) << at;
        EXPECT_EQ(s.attributesAt(at).paragraphStyle->lineBreakMode,
                  NSLineBreakMode::byTruncatingTail);
    }
    setStringAndHighlightLinks(view, "no address here", NSLineBreakMode::byClipping);
    EXPECT_FALSE(s.attributesAt(3).link);
    EXPECT_TRUE(s.attributesAt(3).paragraphStyle);
    setStringAndHighlightLinks(view, std::nullopt, NSLineBreakMode::byClipping);
    EXPECT_EQ(view.string(), "");
    EXPECT_TRUE(s.runs().empty());
}

TEST(TextConveniences, NamedLinksAreJoinedByAnUnlinkedSeparator) {
    NSTextView view(CGRect(0, 0, 300, 40));
    setNamedLinks(view, {{"one", url("https://one.example")}, {"two", url("https://two.example")}},
                  NSLineBreakMode::byWordWrapping, ", ");
    const auto& s = *view.textStorage();
    EXPECT_EQ(view.string(), "one, two");
    EXPECT_EQ(s.attributesAt(0).link->host(), "one.example");
    EXPECT_FALSE(s.attributesAt(3).link);
    EXPECT_FALSE(s.attributesAt(4).link);
    EXPECT_EQ(s.attributesAt(5).link->host(), "two.example");
    EXPECT_TRUE(s.attributesAt(4).paragraphStyle);
    setNamedLinks(view, {{"only", url("https://one.example")}}, NSLineBreakMode::byWordWrapping,
                  ", ");
    EXPECT_EQ(view.string(), "only");
    setNamedLinks(view, {}, NSLineBreakMode::byWordWrapping, ", ");
    EXPECT_EQ(view.string(), "");
}

TEST(ViewConveniences, BackgroundColourReadsCyanUntilSetAndAfterAReset) {
    NSView view(CGRect(0, 0, 10, 10));
    EXPECT_EQ(*tzBackgroundColor(view), *NSColor::cyan());
    EXPECT_TRUE(view.wantsLayer()) << "reading makes the view layer-backed";
    setTzBackgroundColor(view, NSColor::red());
    EXPECT_EQ(tzBackgroundColor(view)->cgColor(), NSColor::red()->cgColor());
    tzBackgroundColorReset(view);
    EXPECT_EQ(*tzBackgroundColor(view), *NSColor::cyan());
}

TEST(ViewConveniences, DragTypesAreRegisteredOnlyWhenTheyDiffer) {
    NSView view;
    using Types = std::vector<std::string>;
    setRegisteredDraggedTypes(view, {"a", "b"});
    EXPECT_EQ(view.registeredDraggedTypes(), (Types{"a", "b"}));
    setRegisteredDraggedTypes(view, {"b", "a"});
    EXPECT_EQ(view.registeredDraggedTypes(), (Types{"a", "b"})) << "the same set: untouched";
    setRegisteredDraggedTypes(view, {"a", "b", "c"});
    EXPECT_EQ(view.registeredDraggedTypes(), (Types{"a", "b", "c"})) << "only c added";
    setRegisteredDraggedTypes(view, {"c", "a"});
    EXPECT_EQ(view.registeredDraggedTypes(), (Types{"c", "a"})) << "a subset replaces";
    setRegisteredDraggedTypes(view, {});
    EXPECT_TRUE(view.registeredDraggedTypes().empty());
}

TEST(ViewConveniences, CaptureOfASubviewIsTheWholeContentView) {
    auto window = std::make_shared<NSWindow>(CGRect(0, 0, 120, 80), NSWindowStyle::titled);
    auto small = std::make_shared<NSView>(CGRect(10, 10, 20, 20));
    setTzBackgroundColor(*small, NSColor::red());
    window->contentView()->addSubview(small);
    auto image = capture(*small);
    EXPECT_EQ(image->size(), (CGSize{120, 80}));
    auto rep = std::dynamic_pointer_cast<NSBitmapImageRep>(image->representations().at(0));
    ASSERT_TRUE(rep);
    EXPECT_EQ(rep->pixelsWide(), 120);
    const auto red = rep->colorAt(15, 80 - 15);
    ASSERT_TRUE(red);
    CGFloat r = 0, g = 0, b = 0, a = 0;
    red->getRed(&r, &g, &b, &a);
    EXPECT_GT(r, 0.9) << "the subview is in the picture, y down from the top";
    EXPECT_LT(g, 0.1);
    NSView outside;
    EXPECT_EQ(capture(outside)->size(), (CGSize{0, 0}));
}

TEST(ViewConveniences, SetupAsLabelChains) {
    auto field = std::make_shared<NSTextField>();
    EXPECT_EQ(setupAsLabel(field), field);
    EXPECT_FALSE(field->isBezeled());
    EXPECT_FALSE(field->isEditable());
    EXPECT_FALSE(field->drawsBackground());
    EXPECT_TRUE(field->isSelectable());
}

TEST(Alerts, BuiltAlertsKeepTheirButtonsInOrder) {
    auto alert = alertWithTitle("T", std::nullopt, std::nullopt, {"Yes", "No"});
    EXPECT_EQ(alert->messageText(), "T");
    EXPECT_EQ(alert->alertStyle(), NSAlertStyle::warning) << "the default style";
    EXPECT_EQ(alert->informativeText(), "");
    ASSERT_EQ(alert->buttons().size(), 2u);
    EXPECT_EQ(alert->buttons()[0]->title(), "Yes");
    EXPECT_EQ(alert->buttons()[1]->tag(), 1001);
    auto critical = alertWithTitle("T", NSAlertStyle::critical, "info", {});
    EXPECT_EQ(critical->alertStyle(), NSAlertStyle::critical);
    EXPECT_TRUE(critical->buttons().empty());
    auto error = alertWithErrorText("broken");
    EXPECT_EQ(error->messageText(), "Error");
    EXPECT_EQ(error->informativeText(), "broken");
}

struct Sheets : ::testing::Test {
    std::shared_ptr<NSWindow> parent =
        std::make_shared<NSWindow>(CGRect(0, 0, 500, 300), NSWindowStyle::titled);
    void SetUp() override { parent->makeKeyAndOrderFront(); }
    void TearDown() override {
        while (auto sheet = parent->attachedSheet()) {
            parent->endSheet(sheet, NSModalResponses::abort);
        }
        parent->close();
    }
    std::shared_ptr<NSButton> button(const std::string& title) {
        auto sheet = parent->attachedSheet();
        for (const auto& v : sheet->contentView()->subviews()) {
            if (auto b = std::dynamic_pointer_cast<NSButton>(v); b && b->title() == title) {
                return b;
            }
        }
        return nullptr;
    }
};

TEST_F(Sheets, ShowAsSheetRunsTheHandlerOfTheButton) {
    std::vector<std::string> heard;
    showAsSheet(
        "Go?", [&] { heard.push_back("cancel"); }, [&] { heard.push_back("ok"); });
    ASSERT_TRUE(parent->attachedSheet());
    button("Cancel")->performClick();
    showAsSheet(
        "Go?", [&] { heard.push_back("cancel"); }, [&] { heard.push_back("ok"); });
    button("OK")->performClick();
    showAsSheet("Go?", nullptr, nullptr);
    button("OK")->performClick();
    EXPECT_EQ(heard, (std::vector<std::string>{"cancel", "ok"}));
    EXPECT_FALSE(parent->attachedSheet());
}

TEST_F(Sheets, TheFirstButtonHandlerRunsOnlyForTheFirstButton) {
    int runs = 0;
    auto alert = alertWithTitle("T", std::nullopt, std::nullopt, {"A", "B"});
    beginSheetModalForWindowOnFirstButton(alert, parent, [&] { ++runs; });
    button("B")->performClick();
    beginSheetModalForWindowOnFirstButton(alert, parent, [&] { ++runs; });
    button("A")->performClick();
    EXPECT_EQ(runs, 1);
}

TEST_F(Sheets, RequestStringHandsOverTheTypedText) {
    std::vector<std::string> got;
    int cancels = 0;
    requestString(
        parent, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
        [&] { ++cancels; }, [&](const std::string& s) { got.push_back(s); });
    auto sheet = parent->attachedSheet();
    ASSERT_TRUE(sheet);
    ASSERT_TRUE(button("OK"));
    ASSERT_TRUE(button("Cancel"));
    auto field = std::dynamic_pointer_cast<NSTextField>(sheet->firstResponder());
    ASSERT_TRUE(field) << "the field takes the typing";
    EXPECT_EQ(field->frame().size.width, 300);
    EXPECT_EQ(field->stringValue(), "");
    typeText(*sheet, "héllo");
    keyDown(*sheet, "\r");
    EXPECT_EQ(got, (std::vector<std::string>{"héllo"}));
    requestString(parent, "T", "I", "Go", "Stop", "type", "x", nullptr,
                  [&](const std::string& s) { got.push_back(s); });
    button("Stop")->performClick();
    EXPECT_EQ(got.size(), 1u) << "Cancel without a handler does nothing";
    EXPECT_EQ(cancels, 0);
}

TEST(Alerts, WithoutAMainWindowShowAsSheetReportsAndShowsNothing) {
    if (NSApplication::shared()->mainWindow()) {
        GTEST_SKIP() << "a window of another test is main";
    }
    ::testing::internal::CaptureStdout();
    showAsSheet("Hello", nullptr, nullptr);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Error: NoWindow: Hello\n");
}

TEST(DarkMode, AppearancesAnswerByTheirBestMatch) {
    EXPECT_FALSE(isDarkMode(*NSAppearance::named(NSAppearance::aqua)));
    EXPECT_TRUE(isDarkMode(*NSAppearance::named(NSAppearance::darkAqua)));
    EXPECT_TRUE(isDarkMode(*NSAppearance::named(NSAppearance::vibrantDark)));
    EXPECT_FALSE(isDarkMode(NSAppearance("SomeTheme"))) << "no match";
    auto app = NSApplication::shared();
    auto previous = app->appearance();
    app->setAppearance(NSAppearance::named(NSAppearance::darkAqua));
    EXPECT_TRUE(isDarkMode(*app));
    app->setAppearance(NSAppearance::named(NSAppearance::aqua));
    EXPECT_FALSE(isDarkMode(*app));
    app->setAppearance(previous);
    EXPECT_TRUE(FlippedClipView().isFlipped());
}

TEST(FlowLayoutLeft, RowsStartAtTheLeftInsetWithTheMinimumSpacing) {
    NSCollectionViewFlowLayoutLeft layout;
    layout.setItemSize(CGSize{50, 20});
    layout.setMinimumInteritemSpacing(5);
    layout.setSectionInset(NSEdgeInsets{0, 7, 0, 7});
    layout.setCollectionWidth(200);
    layout.setItemCounts({4});
    const auto justified =
        layout.NSCollectionViewFlowLayout::layoutAttributesForElements(CGRect(0, 0, 200, 1000));
    ASSERT_EQ(justified.size(), 4u);
    EXPECT_EQ(justified[2]->frame().origin.x, 143) << "the base justifies: 3 in a row";
    const auto left = layout.layoutAttributesForElements(CGRect(0, 0, 200, 1000));
    std::vector<CGFloat> xs;
    for (const auto& a : left) {
        xs.push_back(a->frame().origin.x);
    }
    EXPECT_EQ(xs, (std::vector<CGFloat>{7, 62, 117, 7})) << "a new row starts at the inset";
    EXPECT_EQ(left[3]->frame().origin.y, 30);
    EXPECT_TRUE(layout.layoutAttributesForElements(CGRect(0, 500, 10, 10)).empty());
}

TEST(SmallViews, EmptyStateViewKeepsItsTextWhenGivenNone) {
    auto view = EmptyStateView::make("Nothing here");
    EXPECT_EQ(view->textLabel()->stringValue(), "Nothing here");
    EXPECT_EQ(view->frame(), CGRect(0, 0, 100, 100));
    EXPECT_EQ(view->layer()->backgroundColor(), NSColor::green()->cgColor());
    view->setLabelText(std::nullopt);
    EXPECT_EQ(view->textLabel()->stringValue(), "Nothing here");
    view->setLabelText("Other");
    EXPECT_EQ(view->textLabel()->stringValue(), "Other");
}

TEST(SmallViews, HairlineShowsOnlyWithAColourAndHasAnIntrinsicHeight) {
    TolvaneHairlineView line(2, nullptr);
    EXPECT_TRUE(line.isHidden());
    EXPECT_EQ(line.frame(), TzCGRectDefaultRectView);
    EXPECT_EQ(line.intrinsicContentSize(), (CGSize{NSView::noIntrinsicMetric, 2}));
    line.setHairlineColor(NSColor::red());
    EXPECT_FALSE(line.isHidden());
    EXPECT_EQ(line.layer()->backgroundColor(), NSColor::red()->cgColor());
    line.setHairlineHeight(5);
    EXPECT_EQ(line.intrinsicContentSize().height, 5);
}

// Where the label's drawing has ink: the bounding box of non-clear pixels.
CGRect inkOf(const std::shared_ptr<NSView>& view) {
    auto rep = view->bitmapImageRepForCachingDisplay(view->bounds());
    view->cacheDisplay(view->bounds(), rep);
    int minX = 1 << 20, minY = 1 << 20, maxX = -1, maxY = -1;
    for (int y = 0; y < rep->pixelsHigh(); ++y) {
        for (int x = 0; x < rep->pixelsWide(); ++x) {
            auto c = rep->colorAt(x, y);
            if (c && c->alphaComponent() > 0.3) {
                minX = std::min(minX, x), maxX = std::max(maxX, x);
                minY = std::min(minY, y), maxY = std::max(maxY, y);
            }
        }
    }
    return maxX < 0 ? CGRect::zero : CGRect(minX, minY, maxX - minX + 1, maxY - minY + 1);
}

TEST(SmallViews, MultilineLabelCentresShortTextAndDrawsNothingWhenEmpty) {
    auto label = std::make_shared<MultilineLabel>(CGRect(0, 0, 200, 100));
    label->setTextColor(NSColor::black());
    EXPECT_EQ(inkOf(label), CGRect::zero);
    label->setText("Hi");
    const CGRect ink = inkOf(label);
    EXPECT_NEAR(ink.midX(), 100, 3);
    EXPECT_NEAR(ink.midY(), 50, 4);
    label->setFont(NSFont::systemFont(40));
    EXPECT_GT(inkOf(label).size.height, ink.size.height * 2) << "the font counts at once";
    EXPECT_EQ(label->attributes().paragraphStyle->alignment, NSTextAlignment::center);
}

TEST(SmallViews, PassThroughViewsLetClicksReachWhatLiesBehind) {
    auto window = std::make_shared<NSWindow>(CGRect(0, 0, 200, 100), NSWindowStyle::titled);
    auto button = std::make_shared<NSButton>(CGRect(10, 10, 100, 30));
    int clicks = 0;
    struct Target final : NSObject {
        int* clicks;
        void act(const std::shared_ptr<NSObject>&) { ++*clicks; }
    };
    auto target = std::make_shared<Target>();
    target->clicks = &clicks;
    button->setTarget(target);
    button->setAction(Selector("act:", &Target::act));
    auto field = std::make_shared<HitTestLessTextField>(CGRect(0, 0, 200, 100));
    field->setStringValue("over the button");
    auto image = std::make_shared<HitTestLessImageView>(CGRect(0, 0, 200, 100));
    window->contentView()->addSubview(button);
    window->contentView()->addSubview(field);
    window->contentView()->addSubview(image);
    clickView(*button);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(field->stringValue(), "over the button");
}

using SmallViewsDeathTest = ::testing::Test;
TEST(SmallViewsDeathTest, ArchivesStop) {
    auto root = std::make_shared<const CodingValue>();
    Decoder decoder(root, root.get(), {}, std::make_shared<const DecodingOptions>());
    EXPECT_DEATH(EmptyStateView{decoder}, "init\\(coder:\\) has not been implemented");
    EXPECT_DEATH(TolvaneHairlineView{decoder}, "init\\(coder:\\) has not been implemented");
    EXPECT_DEATH(MultilineLabel{decoder}, "init\\(coder:\\) has not been implemented");
}

} // namespace
} // namespace tzmac
