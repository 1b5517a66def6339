// Image and font files that are no regular files of a sane size (a FIFO, a device link, a
// folder, a file past the limit, an unreadable file, a failing read): no source and no face, at
// once, as for a damaged file.

#include <gtest/gtest.h>

#include "platform/foundation/ScratchFolder.hpp"
#include "platform/graphics/CTFont.hpp"
#include "platform/graphics/Graphics.hpp"
#include "support/HostileFiles.hpp"

namespace plat {
namespace {

using floxwyn::testing::AsUnprivilegedUser;
using floxwyn::testing::HostileKind;

TEST(HostileGraphicsFiles, AnImageFileGivesNoSource) {
    plat::testing::ScratchFolder scratch;
    const auto path = scratch.path() / "1f600.png";
    AsUnprivilegedUser::openFolders(scratch.path(), scratch.path());
    for (const auto& hostile : floxwyn::testing::hostileFiles()) {
        floxwyn::testing::makeHostileFile(hostile.kind, path, kImageFileMaximumBytes);
        AsUnprivilegedUser unprivileged(hostile.kind == HostileKind::unreadable);
        EXPECT_EQ(CGImageSource::createWithURL(URL::fileURLWithPath(path.string(), false)), nullptr)
            << hostile.name;
    }
}

TEST(HostileGraphicsFiles, AFontFileGivesNoFace) {
    plat::testing::ScratchFolder scratch;
    const auto path = scratch.path() / "Apple Color Emoji.ttc";
    AsUnprivilegedUser::openFolders(scratch.path(), scratch.path());
    for (const auto& hostile : floxwyn::testing::hostileFiles()) {
        floxwyn::testing::makeHostileFile(hostile.kind, path, std::uint64_t{64} << 20);
        AsUnprivilegedUser unprivileged(hostile.kind == HostileKind::unreadable);
        EXPECT_TRUE(
            CTFontManagerCreateFontDescriptorsFromURL(URL::fileURLWithPath(path.string(), false))
                .empty())
            << hostile.name;
    }
}

} // namespace
} // namespace plat
