/*
 * Checks which folder URL containerURL builds from a group identifier, with XDG_DATA_HOME pointed
 * at a scratch folder, and which identifiers it answers with nullopt.
 */
#include "platform/foundation/FileManager.hpp"

#include "ScratchFolder.hpp"

#include <gtest/gtest.h>

namespace {

using plat::FileManager;
using plat::testing::ScopedEnvironment;
using plat::testing::ScratchFolder;

TEST(GroupContainer, LiesBelowTheApplicationSupportFolder) {
    ScratchFolder scratch;
    // Declared after scratch, so it is destroyed first and the folder outlives the override that
    // names it.
    ScopedEnvironment data("XDG_DATA_HOME", scratch.path().string());
    const auto fm = FileManager::defaultManager();
    const auto url = fm->containerURL("group.com.example.shared");
    ASSERT_TRUE(url.has_value());
    EXPECT_EQ(url->path(), (scratch.path() / "GroupContainers/group.com.example.shared").string());
    EXPECT_TRUE(url->hasDirectoryPath());
    // Nothing is created on disk.
    EXPECT_FALSE(fm->fileExists(url->path()));
}

TEST(GroupContainer, RefusesIdentifiersThatAreNoFolderName) {
    const auto fm = FileManager::defaultManager();
    // The explicit length 3 keeps the NUL inside the last identifier; from the bare literal the
    // string would end after "a".
    for (const std::string& identifier : {std::string(), std::string("."), std::string(".."),
                                          std::string("a/b"), std::string("a\0b", 3)})
        EXPECT_EQ(fm->containerURL(identifier), std::nullopt) << identifier;
}

} // namespace
