/*
 * Runs the copy, remove and sync helpers on real files in scratch folders and checks both the
 * resulting tree and how each failure is told. The throwing helpers raise TolvaneFileManagerError,
 * the silent ones pass the same type to an optional callback, and texts also go to standard output
 * or the log, so the tests watch all of these channels. A recurring concern is what must stay
 * untouched: old files when a copy fails, and anything outside the given folders that a symbolic
 * link points to.
 */
#include "tolvane/system/FileManagerCopying.hpp"
#include "tolvane/system/FileManagerTolvane.hpp"

#include "platform/foundation/ScratchFolder.hpp"
#include "platform/log/Logger.hpp"
#include "tolvane/console/ConsolePrint.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <set>

#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;
using plat::URL;
using plat::testing::readWholeFile;
using plat::testing::ScratchFolder;
using tz::TolvaneFileManagerError;
using Kind = TolvaneFileManagerError::Case;

URL fileUrl(const fs::path& p) {
    return URL::fileURLWithPath(p.string(), false);
}
// Marks the URL as a folder, which changes what a copy does: x.png copied to a folder URL "c"
// lands in c/x.png, while a file URL names the new file itself.
URL dirUrl(const fs::path& p) {
    return URL::fileURLWithPath(p.string(), true);
}
const plat::FileManager& fm() {
    return *tz::Fm();
}

// Returns what work prints. If work throws, the capture stays open, so a handler around this call
// must fetch the text with GetCapturedStdout itself; otherwise the next capture aborts the test
// program.
std::string printed(const std::function<void()>& work) {
    testing::internal::CaptureStdout();
    work();
    tz::flushStandardOutput();
    return testing::internal::GetCapturedStdout();
}

// Lists files, folders and links at every depth by their path relative to folder. The iterator
// does not enter linked folders, so a link counts as one name and nothing behind it appears.
std::set<std::string> namesIn(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        names.insert(entry.path().lexically_relative(folder).string());
    return names;
}

// What the quiet operations hand to their callback.
struct Reported {
    std::vector<TolvaneFileManagerError> errors;
    // The callback holds a pointer to this object, which must therefore outlive the operation. The
    // error arrives as std::exception and is copied in its own type, so kind and message can be
    // checked after the call.
    tz::FileErrorCallback callback() {
        return [this](const std::exception& error) {
            const auto* own = dynamic_cast<const TolvaneFileManagerError*>(&error);
            ASSERT_TRUE(own) << error.what();
            errors.push_back(*own);
        };
    }
};

TEST(TzFileManagerCopy, CopyIfExistsCases) {
    ScratchFolder scratch;
    const auto source = scratch.write("a/b/x.png", "new");
    const auto existing = scratch.write("existing.png", "old");

    // Missing parent folders are made.
    std::string out = printed([&] {
        tz::copyIfExists(fm(), fileUrl(source), fileUrl(scratch.path() / "p/q/x.png"), false);
    });
    EXPECT_EQ(out, "");
    EXPECT_EQ(readWholeFile(scratch.path() / "p/q/x.png"), "new");

    // Into a folder, keeping the name.
    tz::copyIfExists(fm(), fileUrl(source), dirUrl(scratch.path() / "c"));
    EXPECT_EQ(readWholeFile(scratch.path() / "c/x.png"), "new");

    // No overwrite: the old file stays, with the fixed texts.
    try {
        out = printed([&] { tz::copyIfExists(fm(), fileUrl(source), fileUrl(existing), false); });
        FAIL() << "copied over an existing file";
    } catch (const TolvaneFileManagerError& error) {
        // The exception left printed before it could end the capture, so the text is fetched here.
        out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(error.kind(), Kind::failedToCopy);
        EXPECT_EQ(error.message(), "Failed to copy '" + fileUrl(source).absoluteString() +
                                       "' to '" + fileUrl(existing).absoluteString() +
                                       "':Couldn't copy to the item \u201C" + existing.string() +
                                       "\u201D: File exists.");
        EXPECT_EQ(out, "❌ Error: Couldn't copy to the item \u201C" + existing.string() +
                           "\u201D: File exists.\n");
    }
    EXPECT_EQ(readWholeFile(existing), "old");
    // The same call with overwriting allowed replaces the file that the refused copy left alone.
    tz::copyIfExists(fm(), fileUrl(source), fileUrl(existing), true);
    EXPECT_EQ(readWholeFile(existing), "new");

    // A missing source.
    const auto missing = scratch.path() / "missing.png";
    try {
        // The destination exists and overwriting is allowed, so the missing source is the only
        // reason to fail.
        printed([&] { tz::copyIfExists(fm(), fileUrl(missing), fileUrl(existing), true); });
        FAIL();
    } catch (const TolvaneFileManagerError& error) {
        EXPECT_EQ(testing::internal::GetCapturedStdout(),
                  "❌ Error: File Not Found: " + missing.string() + "\n");
        EXPECT_EQ(error.kind(), Kind::fileNotFound);
        EXPECT_EQ(error.message(),
                  "Source file not found: '" + fileUrl(missing).absoluteString() + "'.");
        // The general description gives only the type and a number; the path is found in message()
        // alone.
        EXPECT_EQ(tz::localizedDescription(error),
                  "The operation couldn\u2019t be completed. (TolvaneFileManagerError error 2.)");
    }

    // A file where the folder should be.
    try {
        printed([&] {
            tz::copyIfExists(fm(), fileUrl(source), fileUrl(existing / "below" / "x.png"), false);
        });
        FAIL();
    } catch (const TolvaneFileManagerError& error) {
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(error.kind(), Kind::couldNotCreateDirectory);
        // This variant names the destination file's URL in the message, while the silent one below
        // names the folder's.
        EXPECT_TRUE(error.message().starts_with(
            "Error Creating Directory " + fileUrl(existing / "below" / "x.png").absoluteString() +
            ":Couldn't create the folder"))
            << error.message();
    }
}

// The silent helpers let no error out. A failure goes to the callback, if there is one, and a line
// is printed for it.
TEST(TzFileManagerCopy, QuietCopiesReportThroughTheCallback) {
    ScratchFolder scratch;
    const auto source = scratch.write("x.txt", "new");
    const auto blocker = scratch.write("blocker", "file");
    const auto missing = scratch.path() / "missing.txt";

    Reported missingSource;
    EXPECT_EQ(printed([&] {
                  tz::copyIfExists_silent(fm(), fileUrl(missing), fileUrl(scratch.path() / "y"),
                                          true, missingSource.callback());
              }),
              "❌ File Not Found: " + missing.string() + "\n");
    ASSERT_EQ(missingSource.errors.size(), 1u);
    EXPECT_EQ(missingSource.errors[0],
              TolvaneFileManagerError::fileNotFound("Source file not found: '" +
                                                    fileUrl(missing).absoluteString() + "'."));
    // With no source there must be no empty file left at the destination either.
    EXPECT_FALSE(fs::exists(scratch.path() / "y"));

    // A folder that cannot be made is reported with the folder's text, and the copy is still
    // tried and reported.
    Reported twice;
    printed([&] {
        tz::copyIfExists_silent(fm(), fileUrl(source), fileUrl(blocker / "sub" / "x.txt"), false,
                                twice.callback());
    });
    ASSERT_EQ(twice.errors.size(), 2u);
    EXPECT_EQ(twice.errors[0].kind(), Kind::couldNotCreateDirectory);
    EXPECT_TRUE(twice.errors[0].message().starts_with(
        "Error Creating Directory " + dirUrl(blocker / "sub").absoluteString() + ":"))
        << twice.errors[0].message();
    // The throwing variant stops at the folder; this one goes on to the copy, which fails for the
    // same reason and gives the second report.
    EXPECT_EQ(twice.errors[1].kind(), Kind::failedToCopy);

    Reported into;
    tz::copyIfExists_silent(fm(), fileUrl(source), dirUrl(scratch.path() / "into"),
                            into.callback());
    EXPECT_TRUE(into.errors.empty());
    EXPECT_EQ(readWholeFile(scratch.path() / "into" / "x.txt"), "new");

    // Without a callback a failure is only printed.
    EXPECT_NE(printed([&] {
                  tz::copy_silent(fm(), fileUrl(missing), fileUrl(scratch.path() / "z"), false,
                                  nullptr);
              }).find("❌ Error: "),
              std::string::npos);
    Reported plain;
    tz::copy_silent(fm(), fileUrl(source), fileUrl(scratch.path() / "into" / "x.txt"), true,
                    plain.callback());
    EXPECT_TRUE(plain.errors.empty());
}

// Each of the three overwriting copies must leave the old file whole when it fails, so the old
// file may go only after the new one is complete.
TEST(TzFileManagerCopy, AFailedOverwritingCopyKeepsTheOldFile) {
    ScratchFolder scratch;
    const auto fifo = scratch.path() / "fifo";
    // A named pipe exists, so it passes the check for a missing source, yet cannot be copied as a
    // file. Taking away read permission instead would not stop root.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const auto destination = scratch.write("out/dest.txt", "old");
    using Copy = std::function<void(Reported&)>;
    // Brings the throwing and the silent forms to one shape, each adding its errors to a Reported,
    // so one loop can check them alike.
    const std::vector<std::pair<std::string, Copy>> copies = {
        {"copyIfExists",
         [&](Reported& r) {
             try {
                 tz::copyIfExists(fm(), fileUrl(fifo), fileUrl(destination), true);
             } catch (const TolvaneFileManagerError& error) {
                 r.errors.push_back(error);
             }
         }},
        {"copyIfExists_silent",
         [&](Reported& r) {
             tz::copyIfExists_silent(fm(), fileUrl(fifo), fileUrl(destination), true, r.callback());
         }},
        {"copy_silent",
         [&](Reported& r) {
             tz::copy_silent(fm(), fileUrl(fifo), fileUrl(destination), true, r.callback());
         }},
    };
    for (const auto& [name, copy] : copies) {
        Reported reported;
        const std::string out = printed([&] { copy(reported); });
        ASSERT_EQ(reported.errors.size(), 1u) << name;
        EXPECT_EQ(reported.errors[0].kind(), Kind::failedToCopy) << name;
        EXPECT_TRUE(out.starts_with("❌ Error: ")) << name << ": " << out;
        EXPECT_EQ(readWholeFile(destination), "old") << name;
        // No partial or temporary file may stay beside the destination.
        EXPECT_EQ(namesIn(scratch.path() / "out"), (std::set<std::string>{"dest.txt"})) << name;
    }
    // A folder in the way goes only once the copy exists.
    const auto folder = scratch.write("asFolder/inner.txt", "i").parent_path();
    // A file URL for an existing folder means the path itself: the folder and its inner.txt give
    // way to a file, rather than receiving a copy inside.
    tz::copyIfExists(fm(), fileUrl(destination), fileUrl(folder), true);
    EXPECT_EQ(readWholeFile(folder), "old");
}

// Links lead from the folder to the outside at the top and one level down. Removal has to delete
// the links themselves; following one would delete keep.txt.
TEST(TzFileManagerRemove, RemovalsStayInsideTheFolderGiven) {
    ScratchFolder scratch;
    const auto outside = scratch.write("outside/keep.txt", "k").parent_path();
    const auto folder = scratch.path() / "temp";
    scratch.write("temp/a.txt", "a");
    scratch.write("temp/.hidden", "h");
    scratch.write("temp/sub/deep/b.txt", "b");
    fs::create_directory_symlink(outside, folder / "toOutside");
    fs::create_directory_symlink(outside, folder / "sub" / "toOutside");

    EXPECT_EQ(printed([&] { tz::removeContentsRecursively(fm(), dirUrl(folder)); }), "");
    EXPECT_TRUE(fs::is_directory(folder));
    EXPECT_TRUE(fs::is_empty(folder));
    EXPECT_EQ(readWholeFile(outside / "keep.txt"), "k");

    // A link as the folder: a line, and nothing is removed; removeRecursively takes the link.
    const auto link = scratch.path() / "linkToOutside";
    fs::create_directory_symlink(outside, link);
    const std::string line = printed([&] { tz::removeContentsRecursively(fm(), dirUrl(link)); });
    EXPECT_TRUE(line.starts_with("Could not clear temp folder: Error Domain=NSPOSIXErrorDomain"))
        << line;
    EXPECT_EQ(readWholeFile(outside / "keep.txt"), "k");
    printed([&] { tz::removeRecursively(fm(), dirUrl(link)); });
    // symlink_status looks at the link itself. A plain exists would follow it to the outside
    // folder, which is still there, and report true.
    EXPECT_FALSE(fs::exists(fs::symlink_status(link)));
    EXPECT_EQ(readWholeFile(outside / "keep.txt"), "k");

    scratch.write("temp/again/x", "x");
    EXPECT_EQ(printed([&] { tz::removeRecursively(fm(), dirUrl(folder)); }), "");
    EXPECT_FALSE(fs::exists(folder));
    // The folder is already gone, so the second removal prints its failure and throws nothing.
    const std::string missing = printed([&] { tz::removeRecursively(fm(), dirUrl(folder)); });
    EXPECT_NE(missing.find("Could not clear temp folder: "), std::string::npos) << missing;
    EXPECT_NE(missing.find("❌ Error: Could not clear temp folder: "), std::string::npos) << missing;
}

// A missing path is no error for removeIfExists, and removeAndRecreateDir makes it along with its
// parents. A removal the system refuses is printed and logged by both helpers, but thrown only by
// removeIfExists.
TEST(TzFileManagerRemove, RemoveIfExistsRecreateAndQuietRemoval) {
    ScratchFolder scratch;
    EXPECT_NO_THROW(tz::removeIfExists(fm(), fileUrl(scratch.path() / "missing")));
    scratch.write("tree/a/b.txt", "b");
    tz::removeIfExists(fm(), dirUrl(scratch.path() / "tree"));
    EXPECT_FALSE(fs::exists(scratch.path() / "tree"));

    scratch.write("again/old.txt", "o");
    tz::removeAndRecreateDir(fm(), dirUrl(scratch.path() / "again"));
    EXPECT_TRUE(fs::is_directory(scratch.path() / "again"));
    EXPECT_TRUE(fs::is_empty(scratch.path() / "again"));
    tz::removeAndRecreateDir(fm(), dirUrl(scratch.path() / "fresh" / "deep"));
    EXPECT_TRUE(fs::is_directory(scratch.path() / "fresh" / "deep"));

    // The kernel's own files refuse removal, even to root.
    const URL refusing = fileUrl("/proc/self/status");
    plat::LogCapture capture;
    try {
        printed([&] { tz::removeIfExists(fm(), refusing); });
        FAIL() << "removed a file of /proc";
    } catch (const TolvaneFileManagerError& error) {
        // As above, the throw left the capture open; it must be closed here before printed starts
        // another below.
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(error.kind(), Kind::errorDeletingPath);
        EXPECT_TRUE(
            error.message().starts_with("Error deleting 'file:///proc/self/status': Couldn't"))
            << error.message();
        EXPECT_TRUE(out.starts_with("Error deleting 'file:///proc/self/status': ")) << out;
    }
    const std::string quiet = printed([&] { tz::removeItem_silent(fm(), refusing); });
    EXPECT_TRUE(quiet.starts_with("Error deleting 'file:///proc/self/status': ")) << quiet;
    const auto entries = capture.entries();
    // One entry from the throwing call and one from the silent one.
    ASSERT_EQ(entries.size(), 2u);
    for (const auto& entry : entries) {
        EXPECT_EQ(entry.level, plat::LogLevel::error);
        EXPECT_EQ(entry.category, "FileManager");
        EXPECT_TRUE(entry.revealedMessage.starts_with("Error deleting 'file:///proc/self/status'"));
    }
}

TEST(TzFileManagerSync, MirrorsFilesByExtensionAndExistence) {
    struct Case {
        std::optional<std::set<std::string>> extensions;
        std::set<std::string> copied;
    };
    // Extensions are compared without regard to case, so "PNG" takes in a.png and b.Png. An empty
    // set filters nothing, just like no set at all.
    for (const Case& c : std::vector<Case>{{std::set<std::string>{"PNG"}, {"a.png", "b.Png"}},
                                           {std::set<std::string>{}, {"a.png", "b.Png", "c.jpg"}},
                                           {std::nullopt, {"a.png", "b.Png", "c.jpg"}}}) {
        ScratchFolder scratch;
        for (const char* name : {"src/a.png", "src/b.Png", "src/c.jpg"})
            scratch.write(name, name);
        fs::create_directory(scratch.path() / "dst");
        tz::sync(fm(), dirUrl(scratch.path() / "src"), dirUrl(scratch.path() / "dst"), true,
                 c.extensions, false);
        EXPECT_EQ(namesIn(scratch.path() / "dst"), c.copied);
    }

    ScratchFolder scratch;
    scratch.write("src/a.txt", "new");
    scratch.write("dst/a.txt", "old");
    tz::sync(fm(), dirUrl(scratch.path() / "src"), dirUrl(scratch.path() / "dst"), true, {}, false);
    // Without overwriting, an existing target is passed over without an error, unlike in
    // copyIfExists.
    EXPECT_EQ(readWholeFile(scratch.path() / "dst/a.txt"), "old");
    tz::sync(fm(), dirUrl(scratch.path() / "src"), dirUrl(scratch.path() / "dst"), true, {}, true);
    EXPECT_EQ(readWholeFile(scratch.path() / "dst/a.txt"), "new");

    // No folders are made: a file in a sub-folder fails with the platform's error.
    scratch.write("src/sub/x.txt", "x");
    try {
        tz::sync(fm(), dirUrl(scratch.path() / "src"), dirUrl(scratch.path() / "dst"), true, {},
                 true);
        FAIL() << "sync made a folder";
    } catch (const plat::FileError& error) {
        // The target has no folder "sub", so the copy fails with ENOENT, and the error comes
        // through as the platform's own type, not as TolvaneFileManagerError.
        EXPECT_EQ(error.code(), ENOENT);
    }

    // A source that cannot be walked is logged and no error.
    plat::LogCapture capture;
    EXPECT_NO_THROW(tz::sync(fm(), dirUrl(scratch.path() / "none"), dirUrl(scratch.path() / "dst"),
                             true, {}, true));
    ASSERT_EQ(capture.entries().size(), 1u);
    EXPECT_EQ(capture.entries()[0].revealedMessage, "📮📮📮 Error: Could not get enumerator(atPath:" +
                                                        (scratch.path() / "none").string() + ")");
}

// Covers links on both sides: in the source, where following one would bring outside content in,
// and in the target, where it would write outside.
TEST(TzFileManagerSync, NeverFollowsALinkOutOfTheTrees) {
    ScratchFolder scratch;
    const auto outside = scratch.write("outside/secret.txt", "secret").parent_path();
    scratch.write("src/a.txt", "a");
    scratch.write("src/sub/b.txt", "b");
    fs::create_directory_symlink(outside, scratch.path() / "src" / "toOutside");
    fs::create_symlink(outside / "secret.txt", scratch.path() / "src" / "toSecret");
    fs::create_directory(scratch.path() / "dst");
    // sync makes no folders, so "sub" has to exist before b.txt can be copied into it.
    fs::create_directory(scratch.path() / "dst" / "sub");
    tz::sync(fm(), dirUrl(scratch.path() / "src"), dirUrl(scratch.path() / "dst"), true, {}, false);
    // The link to a folder is left out with all that lies behind it, while the link to a file is
    // copied as a link, so the secret text itself never enters the target.
    EXPECT_EQ(namesIn(scratch.path() / "dst"),
              (std::set<std::string>{"a.txt", "sub", "sub/b.txt", "toSecret"}));
    EXPECT_TRUE(fs::is_symlink(scratch.path() / "dst" / "toSecret"));

    // A target whose sub-folder is a link to the outside: nothing is written there.
    ScratchFolder second;
    // b.txt exists behind the link and c.txt does not, so both replacing a file and adding one
    // would show up there.
    const auto elsewhere = second.write("elsewhere/b.txt", "untouched").parent_path();
    second.write("src/sub/b.txt", "b");
    second.write("src/sub/c.txt", "c");
    fs::create_directory(second.path() / "dst");
    fs::create_directory_symlink(elsewhere, second.path() / "dst" / "sub");
    // Both settings must fail: without overwriting, c.txt would still be added outside; with it,
    // b.txt would be replaced too.
    for (const bool overwrite : {false, true}) {
        try {
            tz::sync(fm(), dirUrl(second.path() / "src"), dirUrl(second.path() / "dst"), true, {},
                     overwrite);
            FAIL() << "wrote through a link";
        } catch (const TolvaneFileManagerError& error) {
            EXPECT_EQ(error.kind(), Kind::failedToCopy);
            EXPECT_NE(error.message().find("is a symbolic link"), std::string::npos)
                << error.message();
        }
        EXPECT_EQ(namesIn(elsewhere), (std::set<std::string>{"b.txt"}));
        EXPECT_EQ(readWholeFile(elsewhere / "b.txt"), "untouched");
    }
}

// The fourth argument asks for recursion, and false ends the process with this text on standard
// error, before it matters that source and target are the same folder.
TEST(TzFileManagerSyncDeathTest, OnlyRecursiveMirroringExists) {
    ScratchFolder scratch;
    EXPECT_DEATH(tz::sync(fm(), dirUrl(scratch.path()), dirUrl(scratch.path()), false, {}, false),
                 "mirrors recursively only");
}

} // namespace
