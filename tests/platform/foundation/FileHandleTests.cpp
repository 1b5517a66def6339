#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <sys/stat.h>

#include "platform/foundation/FileHandle.hpp"

namespace fs = std::filesystem;
using plat::Data;
using plat::FileHandle;
using plat::URL;

namespace {

class FileHandleTest : public ::testing::Test {
protected:
    void SetUp() override {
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
    EXPECT_EQ(h->read(10), Data::fromString("89"));
    EXPECT_TRUE(h->read(10).empty());
    h->seek(2);
    h->write(Data::fromString("ab"));
    EXPECT_EQ(h->seekToEnd(), 10u);
    h->truncate(6);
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
    h->seek(0);
    h->write("two\n");
    h->close();
    EXPECT_EQ(plat::readString(file("log")), "one\ntwo\n");
}

TEST_F(FileHandleTest, OpeningFailuresThrowWithTheCode) {
    const std::pair<std::function<void()>, int> cases[] = {
        {[&] { FileHandle::forReadingFrom(file("missing")); }, ENOENT},
        {[&] { FileHandle::forWritingTo(file("missing")); }, ENOENT},
        {[&] { FileHandle::forUpdating(URL::fileURLWithPath(root.string(), true)); }, EISDIR},
        {[&] { plat::readData(file("missing")); }, ENOENT},
        {[&] { plat::writeData(Data{1}, file("no/such/folder"), true); }, ENOENT},
        {[&] { plat::writeData(Data{1}, file("no/such/folder"), false); }, ENOENT},
    };
    for (const auto& [action, code] : cases) {
        try {
            action();
            ADD_FAILURE() << "no error for code " << code;
        } catch (const plat::FileError& e) {
            EXPECT_EQ(e.code(), code) << e.what();
        }
    }
    EXPECT_TRUE(names().empty());
}

TEST_F(FileHandleTest, AtomicWriteReplacesAndLeavesNoTemporaryFile) {
    plat::writeString("old", file("prefs.plist"), true);
    ::chmod((root / "prefs.plist").c_str(), 0600);
    const Data payload{0, 1, 2, 255};
    plat::writeData(payload, file("prefs.plist"), true);
    EXPECT_EQ(plat::readData(file("prefs.plist")), payload);
    EXPECT_EQ(names(), std::vector<std::string>{"prefs.plist"});
    EXPECT_EQ(fs::status(root / "prefs.plist").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    plat::writeString("", file("prefs.plist"), false);
    EXPECT_EQ(plat::readString(file("prefs.plist")), "");
}

TEST_F(FileHandleTest, TextMustBeUtf8) {
    plat::writeString("gr\xC3\xBC\xC3\x9F", file("ok"), true);
    EXPECT_EQ(plat::readString(file("ok")), "gr\xC3\xBC\xC3\x9F");
    plat::writeData(Data{0x61, 0xFF, 0x62}, file("bad"), true);
    try {
        plat::readString(file("bad"));
        FAIL();
    } catch (const plat::FileError& e) {
        EXPECT_EQ(e.code(), EILSEQ);
    }
}

} // namespace
