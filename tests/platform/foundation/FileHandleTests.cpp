/*
 * Checks file handles and the whole-file read and write helpers against real files. Each test
 * works in its own temporary folder, which the fixture creates before and deletes after it.
 * Failures are expected as FileError carrying an errno value, so most negative tests compare
 * codes, not messages. Reads of a whole file take a size limit, and the last two tests pin down
 * what is refused and where the limit lies.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>

#include <sys/stat.h>

#include "platform/foundation/FileHandle.hpp"
#include "support/HostileFiles.hpp"

namespace fs = std::filesystem;
using plat::Data;
using plat::FileHandle;
using plat::URL;

namespace {

class FileHandleTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test name keep test programs that run at the same time out of
        // each other's folders. Clearing the folder first removes leftovers of an earlier run that
        // had the same id.
        root = fs::temp_directory_path() /
               ("plat_fh_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root);
        fs::create_directories(root);
    }
    void TearDown() override { fs::remove_all(root); }
    URL file(const char* name) { return URL::fileURLWithPath((root / name).string(), false); }
    std::vector<std::string> names() {
        std::vector<std::string> result;
        for (const auto& entry : fs::directory_iterator(root))
            result.push_back(entry.path().filename().string());
        // Directory iteration has no defined order, so the names are sorted to make comparisons
        // stable.
        std::sort(result.begin(), result.end());
        return result;
    }
    fs::path root;
};

TEST_F(FileHandleTest, ReadsSeeksAndTruncates) {
    plat::writeString("0123456789", file("f"), false);
    auto h = FileHandle::forUpdating(file("f"));
    EXPECT_EQ(h->read(4), Data::fromString("0123"));
    EXPECT_EQ(h->offset(), 4u);
    h->seek(8);
    // Asking for more than is left gives the remaining two bytes, and the next read at the end
    // gives empty data, not an error.
    EXPECT_EQ(h->read(10), Data::fromString("89"));
    EXPECT_TRUE(h->read(10).empty());
    h->seek(2);
    // Overwrites in place at offset 2: "0123456789" becomes "01ab456789", still 10 bytes long.
    h->write(Data::fromString("ab"));
    EXPECT_EQ(h->seekToEnd(), 10u);
    h->truncate(6);
    // The offset stood at 10 before the cut and must now be the new end, not a position past it.
    EXPECT_EQ(h->offset(), 6u);
    h->seek(0);
    EXPECT_EQ(h->readToEnd(), Data::fromString("01ab45"));
    h->synchronize();
    h->close();
    try {
        h->read(1);
        FAIL() << "a closed handle must refuse";
    } catch (const plat::FileError& e) {
        EXPECT_EQ(e.code(), EBADF);
    }
}

TEST_F(FileHandleTest, AppendingWritesAtTheEndEvenAfterASeek) {
    {
        auto h = FileHandle::forAppending(file("log")); // created
        h->write("one\n");
    }
    auto h = FileHandle::forAppending(file("log"));
    // The seek must not matter: if the write went to offset 0, "two" would replace "one".
    h->seek(0);
    h->write("two\n");
    h->close();
    EXPECT_EQ(plat::readString(file("log"), 1024), "one\ntwo\n");
}

TEST_F(FileHandleTest, OpeningFailuresThrowWithTheCode) {
    // Each action is paired with the errno it must report. Opening for writing does not create a
    // missing file, and a missing parent folder fails both with and without the atomic flag.
    const std::pair<std::function<void()>, int> cases[] = {
        {[&] { FileHandle::forReadingFrom(file("missing")); }, ENOENT},
        {[&] { FileHandle::forWritingTo(file("missing")); }, ENOENT},
        {[&] { FileHandle::forUpdating(URL::fileURLWithPath(root.string(), true)); }, EISDIR},
        {[&] { plat::readData(file("missing"), 1024); }, ENOENT},
        {[&] { plat::writeData(Data{1}, file("no/such/folder"), true); }, ENOENT},
        {[&] { plat::writeData(Data{1}, file("no/such/folder"), false); }, ENOENT},
    };
    for (const auto& [action, code] : cases) {
        try {
            action();
            // A non-fatal failure, so the remaining cases still run.
            ADD_FAILURE() << "no error for code " << code;
        } catch (const plat::FileError& e) {
            EXPECT_EQ(e.code(), code) << e.what();
        }
    }
    // The failed calls must leave nothing behind, neither a newly created target nor a temporary
    // file.
    EXPECT_TRUE(names().empty());
}

TEST_F(FileHandleTest, AtomicWriteReplacesAndLeavesNoTemporaryFile) {
    plat::writeString("old", file("prefs.plist"), true);
    ::chmod((root / "prefs.plist").c_str(), 0600);
    // A zero byte and 255 show that the data is handled as raw bytes, with no end at the zero.
    const Data payload{0, 1, 2, 255};
    plat::writeData(payload, file("prefs.plist"), true);
    EXPECT_EQ(plat::readData(file("prefs.plist"), 1024), payload);
    EXPECT_EQ(names(), std::vector<std::string>{"prefs.plist"});
    // The mode set by chmod must survive the replacement, so a file private to its owner does not
    // become readable to others by being rewritten.
    EXPECT_EQ(fs::status(root / "prefs.plist").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    // Writing an empty string over the old four bytes must shorten the file to nothing.
    plat::writeString("", file("prefs.plist"), false);
    EXPECT_EQ(plat::readString(file("prefs.plist"), 1024), "");
}

TEST_F(FileHandleTest, TextMustBeUtf8) {
    plat::writeString("gr\xC3\xBC\xC3\x9F", file("ok"), true);
    EXPECT_EQ(plat::readString(file("ok"), 1024), "gr\xC3\xBC\xC3\x9F");
    // The byte 0xFF cannot occur in UTF-8. Writing it as data is fine; only reading it back as
    // text fails.
    plat::writeData(Data{0x61, 0xFF, 0x62}, file("bad"), true);
    try {
        plat::readString(file("bad"), 1024);
        FAIL();
    } catch (const plat::FileError& e) {
        EXPECT_EQ(e.code(), EILSEQ);
    }
}

TEST_F(FileHandleTest, WholeFileReadsRefuseAtOnceWhatIsNoSmallRegularFile) {
    using floxwyn::testing::AsUnprivilegedUser;
    using floxwyn::testing::HostileKind;
    constexpr std::uint64_t limit = 4096;
    // Looked up with at(), so a kind missing from this table throws and fails the test. A new kind
    // in the shared list needs an entry here.
    const std::map<HostileKind, int> codes{
        {HostileKind::fifo, EINVAL},          {HostileKind::linkToZero, EINVAL},
        {HostileKind::linkToUrandom, EINVAL}, {HostileKind::folder, EISDIR},
        {HostileKind::oversized, EFBIG},      {HostileKind::unreadable, EACCES},
        {HostileKind::ioError, EIO},
    };
    AsUnprivilegedUser::openFolders(root, root);
    for (const auto& hostile : floxwyn::testing::hostileFiles()) {
        const fs::path path = root / "cache_version.txt";
        floxwyn::testing::makeHostileFile(hostile.kind, path, limit);
        // The text and the data helper must refuse each file with the same code, path and reason.
        for (const bool asText : {false, true}) {
            // Only the unreadable kind needs lowered rights, because permission bits do not stop
            // root from reading. The object lives for one pass of the inner loop.
            AsUnprivilegedUser unprivileged(hostile.kind == HostileKind::unreadable);
            try {
                if (asText)
                    plat::readString(file("cache_version.txt"), limit);
                else
                    plat::readData(file("cache_version.txt"), limit);
                ADD_FAILURE() << hostile.name << " was read";
            } catch (const plat::FileError& e) {
                EXPECT_EQ(e.code(), codes.at(hostile.kind)) << hostile.name << ": " << e.what();
                EXPECT_EQ(e.path(), path.string()) << hostile.name;
                EXPECT_NE(std::string(e.what()).find(hostile.reason), std::string::npos)
                    << hostile.name << ": " << e.what();
            }
        }
        std::error_code error;
        fs::permissions(path, fs::perms::owner_all, error);
    }
    // A FIFO does not hold up a handle's open either.
    floxwyn::testing::makeHostileFile(HostileKind::fifo, root / "list.txt");
    // Opening a FIFO for reading normally waits for a writer. There is none here, so a plain
    // blocking open would hang the test.
    EXPECT_THROW(FileHandle::forReadingRegularFile(file("list.txt")), plat::FileError);
}

// The limit is inclusive. A file of 4096 bytes passes with 4096, throws with 4095 without giving
// back a shortened text, and with 4097 yields just its own bytes.
TEST_F(FileHandleTest, AFileAtTheLimitIsReadWhole) {
    const std::string bytes(4096, 'x');
    plat::writeString(bytes, file("full"), true);
    EXPECT_EQ(plat::readString(file("full"), 4096), bytes);
    EXPECT_THROW(plat::readString(file("full"), 4095), plat::FileError);
    EXPECT_EQ(plat::readString(file("full"), 4097), bytes);
}

} // namespace
