// The emoji list files and the bases file where a user's folder holds no small regular file (a
// FIFO, a device link, a folder, a file past the limit, an unreadable file, a failing read):
// refused at once with the file error, which names the file and the reason.

#include "emojis/database/Base3Persistence.hpp"
#include "emojis/database/EmojisFile.hpp"
#include "emojis/sources/EmojiManagersHelper.hpp"
#include "platform/foundation/FileError.hpp"
#include "platform/foundation/ScratchFolder.hpp"
#include "support/HostileFiles.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using floxwyn::testing::AsUnprivilegedUser;
using floxwyn::testing::HostileKind;

void drill(const char* fileName, std::uint64_t limit,
           const std::function<void(const plat::URL& folder, const plat::URL& file)>& read) {
    for (const auto& hostile : floxwyn::testing::hostileFiles()) {
        plat::testing::ScratchFolder scratch;
        const auto path = scratch.path() / fileName;
        floxwyn::testing::makeHostileFile(hostile.kind, path, limit);
        AsUnprivilegedUser::openFolders(scratch.path(), scratch.path());
        AsUnprivilegedUser unprivileged(hostile.kind == HostileKind::unreadable);
        try {
            read(plat::URL::fileURLWithPath(scratch.path().string(), true),
                 plat::URL::fileURLWithPath(path.string(), false));
            ADD_FAILURE() << hostile.name << " was read";
        } catch (const plat::FileError& error) {
            EXPECT_EQ(error.path(), path.string()) << hostile.name;
            EXPECT_NE(std::string(error.what()).find(hostile.reason), std::string::npos)
                << hostile.name << ": " << error.what();
        }
    }
}

TEST(HostileDatabaseFiles, AnEmojiListFileIsRefused) {
    drill("MoTwemoji_64.0.txt", emojis::EmojisFile::maximumFileSize,
          [](const plat::URL&, const plat::URL& file) { (void)emojis::EmojisFile::from(file); });
}

TEST(HostileDatabaseFiles, ABasesFileIsRefused) {
    drill("bases.json", emojis::Base3Persistence::maximumFileSize,
          [](const plat::URL& folder, const plat::URL&) {
              (void)emojis::EmojiManagersHelper::createEmojiInfos(folder);
          });
}

} // namespace
