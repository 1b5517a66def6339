/*
 * Checks the one-shot hash against two fixed digests, then that a hasher fed the same bytes in
 * pieces reaches the one-shot result, and that a single changed bit gives a different digest.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/foundation/XXH3.hpp"

namespace {

std::span<const std::uint8_t> bytesOf(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

TEST(XXH3Test, KnownValues) {
    EXPECT_EQ(plat::xxh3(bytesOf("")), 0x2D06800538D394C2u);
    EXPECT_EQ(plat::xxh3(bytesOf("abc")), 0x78AF5F94892F3950u);
}

// Pieces of any length give the hash of the whole, past the library's internal block sizes.
TEST(XXH3Test, PiecesGiveTheHashOfTheWhole) {
    std::vector<std::uint8_t> bytes(300000);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<std::uint8_t>(i * 7919 % 251);
    const std::span<const std::uint8_t> all(bytes);
    const std::uint64_t whole = plat::xxh3(all);
    // The last piece is cut to what remains: with 102400, the 300000 bytes go in as two full
    // pieces and one of 95200.
    for (const std::size_t piece : {1u, 3u, 64u, 240u, 1024u, 102400u}) {
        plat::XXH3Hasher hasher;
        for (std::size_t at = 0; at < all.size(); at += piece)
            hasher.update(all.subspan(at, std::min(piece, all.size() - at)));
        EXPECT_EQ(hasher.digest(), whole) << piece;
    }
    // A hasher that was never updated must agree with the hash of an empty span.
    EXPECT_EQ(plat::XXH3Hasher().digest(), plat::xxh3({}));
    // One flipped bit anywhere changes it.
    for (const std::size_t at : {std::size_t{0}, bytes.size() / 2, bytes.size() - 1}) {
        auto changed = bytes;
        changed[at] ^= 0x10;
        EXPECT_NE(plat::xxh3(changed), whole) << at;
    }
}

} // namespace
