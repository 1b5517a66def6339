/*
 * Tests the item provider helpers: loading through matching attachments, looking providers up by
 * type, rendering an item as text, and loading data or files. The provider and itemWith functions
 * build the input in memory. Loads report through callbacks that may run on other threads, so the
 * loading tests call done() in each callback and block in waitFor before reading results. Those
 * callbacks hold references to the test's locals, which must outlive them.
 */
#include "tolvane/system/ItemProviderTolvane.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>

using namespace plat;
using tz::TypeIdentifierEnum;

namespace {

// Counts completions and waits for a number of them.
struct Completions {
    std::mutex m;
    std::condition_variable cv;
    int count = 0;
    void done() {
        std::lock_guard lock(m);
        ++count;
        // Notifying with the lock still held keeps the waiting test from returning and destroying
        // cv while notify_all is running.
        cv.notify_all();
    }
    // The count is never reset, so n is a running total: a test with three loads in turn waits for
    // 1, 2 and 3. Completions that arrived before the call count too, and false means 20 seconds
    // passed without reaching n.
    bool waitFor(int n) {
        std::unique_lock lock(m);
        return cv.wait_for(lock, std::chrono::seconds(20), [&] { return count >= n; });
    }
};

// Each type gets its own string, such as "item of public.png", so a result shows which
// registration it came from.
std::shared_ptr<NSItemProvider> provider(std::vector<std::string> types) {
    auto p = NSItemProvider::make();
    for (auto& t : types)
        p->registerItem(t, std::any(std::string("item of ") + t));
    return p;
}

// Passing {} sets an empty attachment list, which differs from leaving attachments unset:
// RenderLines expects an extra line for it.
std::shared_ptr<NSExtensionItem> itemWith(std::vector<std::shared_ptr<NSItemProvider>> a) {
    auto item = NSExtensionItem::make();
    item->attachments = std::move(a);
    return item;
}

} // namespace

// Conformance picks the attachment, and then all its registered types are loaded. The first
// attachment matches through its images, so its plain text is loaded as well; the third has no
// image and is skipped. That makes 3 + 1 = 4 loads out of five registrations.
TEST(ItemProviders, OneLoadPerRegisteredTypeOfEveryConformingAttachment) {
    auto item = itemWith({provider({"public.png", "public.jpeg", "public.utf8-plain-text"}),
                          provider({"public.tiff"}), provider({"public.plain-text"})});
    Completions completions;
    std::mutex m;
    std::vector<std::string> loaded;
    const bool started = tz::loadItem<std::string>(*item, TypeIdentifierEnum::image,
                                                   [&](Result<std::string, std::exception_ptr> r) {
                                                       {
                                                           // Callbacks may overlap, so the vector needs the
                                                           // lock. The inner block releases it before done()
                                                           // wakes the test, which takes the same mutex.
                                                           std::lock_guard lock(m);
                                                           loaded.push_back(r.get());
                                                       }
                                                       completions.done();
                                                   });
    EXPECT_TRUE(started);
    ASSERT_TRUE(completions.waitFor(4));
    // Leaves time for a surplus fifth callback to arrive, which the size check would then catch.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::lock_guard lock(m);
    ASSERT_EQ(loaded.size(), 4u);
    // Loads may finish in any order.
    std::sort(loaded.begin(), loaded.end());
    EXPECT_EQ(loaded,
              (std::vector<std::string>{"item of public.jpeg", "item of public.png",
                                        "item of public.tiff", "item of public.utf8-plain-text"}));
}

TEST(ItemProviders, NoAttachmentsNoLoads) {
    bool called = false;
    // Covers both attachments left unset and an empty list. False means no load was started, so
    // the callback must stay silent.
    for (auto item : {NSExtensionItem::make(), itemWith({})}) {
        EXPECT_FALSE(tz::loadItem<std::string>(
            *item, TypeIdentifierEnum::image,
            [&](Result<std::string, std::exception_ptr>) { called = true; }));
        EXPECT_FALSE(
            tz::loadItem(*item, TypeIdentifierEnum::image, std::nullopt,
                         [&](std::optional<std::any>, std::optional<NSError>) { called = true; }));
    }
    std::vector<std::shared_ptr<NSExtensionItem>> items{NSExtensionItem::make(),
                                                        NSExtensionItem::make()};
    EXPECT_TRUE(tz::itemProviders(items).empty());
    EXPECT_EQ(tz::firstItemProviderWithRepresentationConfirming(items, TypeIdentifierEnum::data),
              nullptr);
    EXPECT_TRUE(tz::itemProviders(items, TypeIdentifierEnum::data).empty());
    EXPECT_TRUE(tz::renderAvailabilityOf(items, {TypeIdentifierEnum::data}).empty());
    // A wrongly started load would report later, so the flag is read after a short pause.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(called);
}

TEST(ItemProviders, AnItemOfAnotherTypeIsAFailure) {
    auto p = NSItemProvider::make();
    // The type identifier matches but the stored value is an int. The load therefore starts and
    // returns true, and the mismatch shows up only in the Result.
    p->registerItem("public.png", std::any(42));
    Completions completions;
    std::optional<std::string> message;
    ASSERT_TRUE(tz::loadItem<std::string>(*itemWith({p}), TypeIdentifierEnum::png,
                                          [&](Result<std::string, std::exception_ptr> r) {
                                              try {
                                                  // get() throws the stored error. Were there none,
                                                  // message would stay empty and the comparison below
                                                  // would fail.
                                                  r.get();
                                              } catch (const tz::ItemLoadError& e) {
                                                  message = e.what();
                                              }
                                              completions.done();
                                          }));
    ASSERT_TRUE(completions.waitFor(1));
    EXPECT_EQ(message, "the loaded item is not of the requested type");
}

TEST(ItemProviders, AvailabilityAndConformanceFollowTheTypeTable) {
    auto a = provider({"public.png"});
    auto b = provider({"public.utf8-plain-text"});
    // The bare item takes index 0, so the expected lines begin with "Item 1": items without
    // attachments still count.
    std::vector<std::shared_ptr<NSExtensionItem>> items{NSExtensionItem::make(), itemWith({a, b})};
    // Lines are grouped by attachment, then follow the order of the requested types. A PNG
    // conforms to image and data but not to text, hence two lines for it. The last argument leaves
    // no trace in these lines.
    EXPECT_EQ(
        tz::renderAvailabilityOf(
            items, {TypeIdentifierEnum::image, TypeIdentifierEnum::text, TypeIdentifierEnum::data},
            std::string("ignored")),
        (std::vector<std::string>{"Item 1, attachment 0 has representation \"public.image\"",
                                  "Item 1, attachment 0 has representation \"public.data\"",
                                  "Item 1, attachment 1 has representation \"public.text\"",
                                  "Item 1, attachment 1 has representation \"public.data\""}));
    EXPECT_EQ(tz::firstItemProviderWithRepresentationConfirming(items, TypeIdentifierEnum::text),
              b);
    EXPECT_EQ(tz::itemProviders(items, TypeIdentifierEnum::data).size(), 2u);
    // The attachment does carry public.png, but registered as an item and not as a file, so asking
    // for openInPlace gives false.
    EXPECT_FALSE(tz::hasRepresentationConforming(*a, TypeIdentifierEnum::png,
                                                 NSItemProviderFileOptions::openInPlace));
}

TEST(ItemProviders, RenderLines) {
    auto bare = NSExtensionItem::make();
    auto lines = tz::render(*bare, std::nullopt);
    // With nothing set, only the header and the END line remain. The identifiers in them vary from
    // run to run, so just the fixed beginnings and ends are compared.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_TRUE(lines[0].starts_with("NSExtensionItem ObjectIdentifier(0x"));
    EXPECT_TRUE(lines[0].ends_with(") ---------------------------:"));
    EXPECT_TRUE(lines[1].starts_with("/\\ -- END ObjectIdentifier(0x"));
    EXPECT_TRUE(lines[1].ends_with(") ----------------------------------"));
    // An empty prefix and no prefix give the same lines.
    EXPECT_EQ(tz::render(*bare, std::string()), lines);

    auto empty = itemWith({});
    auto emptyLines = tz::render(*empty, std::string("> "));
    ASSERT_EQ(emptyLines.size(), 3u);
    EXPECT_EQ(emptyLines[1], "> -> .attachments (count=0):");
    for (const auto& l : emptyLines)
        EXPECT_TRUE(l.starts_with("> "));

    auto p = provider({"public.png", "public.jpeg"});
    p->setSuggestedName("photo");
    auto full = itemWith({p});
    full->attributedTitle = NSAttributedString("A title");
    full->attributedContentText = NSAttributedString("Some text");
    full->setUserInfo(NSExtensionItem::UserInfo{{"origin", "test"}});
    auto all = tz::render(*full, std::nullopt);
    // Header, attachment count, one attachment, title, content text, userInfo heading, two
    // userInfo entries and the END line.
    ASSERT_EQ(all.size(), 9u);
    EXPECT_EQ(all[1], "-> .attachments (count=1):");
    EXPECT_TRUE(all[2].starts_with("    #0 public.png, public.jpeg: <NSItemProvider:0x"));
    EXPECT_TRUE(all[2].ends_with(">{types=(\"public.png\",\"public.jpeg\")} suggestedName:photo"));
    EXPECT_EQ(all[3], "-> .attributedTitle: \"A title\"");
    EXPECT_EQ(all[4], "-> .attributedContentText: \"Some text\"");
    // The test sets only "origin"; the second entry is the attachments key, which the item adds to
    // the dictionary.
    EXPECT_EQ(all[5], "-> .userInfo dictionary (2 entries):");
    EXPECT_TRUE(all[6].starts_with("    NSExtensionItemAttachmentsKey: (<NSItemProvider:0x"));
    const std::string printed =
        all[6].substr(std::string("    NSExtensionItemAttachmentsKey: ").size());
    // The attachment list has to print as one unbroken word, so the entry stays on a single line.
    EXPECT_EQ(printed.find_first_of(" \n"), std::string::npos);
    EXPECT_EQ(all[7], "    origin: test");

    std::vector<std::string> some{"a", "b"};
    // prefixingLinesWith returns a new list, while prefixLinesWith changes the one it is given.
    EXPECT_EQ(tz::prefixingLinesWith(some, std::nullopt), some);
    tz::prefixLinesWith(some, std::nullopt);
    EXPECT_EQ(some, (std::vector<std::string>{"a", "b"}));
    tz::prefixLinesWith(some, std::string("- "));
    EXPECT_EQ(some, (std::vector<std::string>{"- a", "- b"}));
}

TEST(ItemProviders, FileLoadsHandOverATemporaryCopyRemovedAfterwards) {
    const auto folder = std::filesystem::temp_directory_path() / "item-provider-test";
    std::filesystem::create_directories(folder);
    const auto original = folder / "picture.png";
    std::ofstream(original, std::ios::binary) << "PNGDATA";

    auto p = NSItemProvider::make();
    p->registerDataRepresentation("public.png", [] { return Data::fromString("made"); });
    p->registerFileRepresentation("public.jpeg", URL::fileURLWithPath(original.string()), true);
    // The folder parts must not steer where the copy is written; the expected file name is
    // "escape.png", with the extension taken from the type.
    p->setSuggestedName("../../escape");

    Completions completions;
    std::vector<std::string> seen;
    std::vector<std::filesystem::path> copies;
    // Reads the file inside the callback, because the temporary copy is gone soon after it
    // returns. The path is kept to check that removal later.
    auto record = [&](const std::optional<URL>& url, const std::string& tag) {
        ASSERT_TRUE(url);
        std::ifstream in(url->path(), std::ios::binary);
        std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        seen.push_back(tag + ":" + std::filesystem::path(url->path()).filename().string() + "=" +
                       content);
        copies.emplace_back(url->path());
    };
    auto progress = tz::loadFileRepresentation(
        *p, TypeIdentifierEnum::png, [&](std::optional<URL> url, std::optional<NSError> e) {
            EXPECT_FALSE(e);
            record(url, "copy");
            completions.done();
        });
    // Waiting before the next load keeps callbacks from overlapping, so seen needs no mutex of its
    // own and its order is fixed.
    ASSERT_TRUE(completions.waitFor(1));
    tz::loadInPlaceFileRepresentation(
        *p, TypeIdentifierEnum::jpeg,
        [&](std::optional<URL> url, bool inPlace, std::optional<NSError>) {
            // The file was registered as openable in place, so the callback gets "picture.png"
            // itself and the suggested name plays no part.
            EXPECT_TRUE(inPlace);
            record(url, "inplace");
            completions.done();
        });
    ASSERT_TRUE(completions.waitFor(2));
    // No GIF was registered, so the callback receives an error and no data.
    tz::loadDataRepresentation(*p, TypeIdentifierEnum::gif,
                               [&](std::optional<Data> data, std::optional<NSError> e) {
                                   EXPECT_FALSE(data);
                                   ASSERT_TRUE(e);
                                   EXPECT_EQ(e->code(), NSItemProviderItemUnavailableError);
                                   completions.done();
                               });
    ASSERT_TRUE(completions.waitFor(3));
    // done() runs within the callback, so waitFor can return before the provider has cleaned up.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(seen,
              (std::vector<std::string>{"copy:escape.png=made", "inplace:picture.png=PNGDATA"}));
    EXPECT_EQ(progress->completedUnitCount(), 1);
    EXPECT_FALSE(std::filesystem::exists(copies[0]));
    // The copy's enclosing folder must go too, while the original opened in place stays.
    EXPECT_FALSE(std::filesystem::exists(copies[0].parent_path()));
    EXPECT_TRUE(std::filesystem::exists(original));
    std::filesystem::remove_all(folder);
}
