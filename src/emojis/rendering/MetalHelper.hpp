#pragma once
// Numbered emoji become 2-D array textures of equal slices, at most 1,875 slices a texture, on
// two roads: images drawn into a bitmap (optionally also appended to one file per texture), or
// raw slice bytes such as those files hold. Both number slices alike: position n is slice
// n mod 1,875 of texture n / 1,875.
//
// Slice bytes: rows top first, 4 bytes a pixel (red, green, blue, alpha, colour premultiplied),
// width × 4 bytes a row, no padding. The textures are rgba8Unorm with one mipmap level.
//
// Drawing runs on DispatchQueue::concurrentPerform's workers, each with a bitmap of its own, so
// the image provider is called from several threads at once; the calling thread takes the
// slices in position order, writes the files and uploads. Results are the same as drawing one
// image after the other. The images being drawn hold at most decodeBudgetBytes at once, as the
// decoded-bytes provider tells them before each is asked for: a worker waits for room first,
// and an image larger than the budget is drawn while no other is.
//
// An image that cannot be made or drawn for want of memory ends the program with one line and
// status 1, so nothing of the build is kept; one that cannot be drawn for another reason (the
// graphics layer logs why) leaves its slice empty, listed with the missing ones.

#include "platform/foundation/URL.hpp"
#include "platform/gpu/MTLDevice.hpp"
#include "platform/gpu/MTLTexture.hpp"
#include "platform/graphics/CGImage.hpp"
#include "platform/runtime/Data.hpp"
#include "platform/runtime/Geometry.hpp"

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace emojis {

struct MtlTexturesTuple {
    std::vector<std::shared_ptr<plat::MTLTexture>> textures;
    // Positions the provider had no image for, or one that could not be drawn, rising; their
    // slices are all zero.
    std::vector<std::int64_t> missing;
    // Set when a slice file could not be written: the files are then incomplete (and left as
    // they are, for the caller to remove), the textures whole all the same.
    std::optional<std::string> persistFailure;
    // The XXH3 64-bit hash of each slice file written, in texture order.
    std::vector<std::uint64_t> sliceFileDigests;
    // Set when the program was asked to end during the build: the slices from some position on
    // were never drawn and the files are incomplete (left, like those of a persist failure, for
    // the caller to remove).
    bool abandoned = false;
};

class MetalHelper final {
public:
    MetalHelper() = delete;

    static constexpr std::int64_t slicesPerTexture = 1875;

    class Lrror final : public std::exception {
    public:
        enum class Case { textureNotMade, sliceDataMissing };
        static Lrror textureNotMade(std::int64_t textureIndex, std::int64_t sliceCount);
        // The provider gave nothing or fewer bytes than the slices need.
        static Lrror sliceDataMissing(std::int64_t textureIndex, std::string detail);
        Case kind() const noexcept { return kind_; }
        std::int64_t textureIndex() const noexcept { return textureIndex_; }
        const char* what() const noexcept override { return what_.c_str(); }

    private:
        Lrror(Case kind, std::int64_t textureIndex, std::string what)
            : kind_(kind)
            , textureIndex_(textureIndex)
            , what_(std::move(what)) {}
        Case kind_;
        std::int64_t textureIndex_;
        std::string what_;
    };

    using CgImagesProvider = std::function<plat::CGImageRef(std::int64_t position)>;
    // The most memory the image of a position takes while it is made and drawn, told before it
    // is asked for (plat::imageDecodingBytes of its file); 0 leaves it out of the budget.
    using DecodedBytesProvider = std::function<std::uint64_t(std::int64_t position)>;
    static constexpr std::uint64_t decodeBudgetBytes = std::uint64_t{256} << 20;
    using PersistSlicedTo = std::function<plat::URL(std::int64_t textureIndex)>;
    using TextureDataProvider = std::function<std::optional<plat::Data>(std::int64_t textureIndex)>;
    // Bytes that stay their owner's (a file mapping): held until the GPU thread has them.
    struct BorrowedSlices {
        std::shared_ptr<const void> owner;
        std::span<const std::uint8_t> bytes;
    };
    // The slices firstSlice to firstSlice + sliceCount - 1 of a texture.
    using BorrowedSlicesProvider = std::function<std::optional<BorrowedSlices>(
        std::int64_t textureIndex, std::int64_t firstSlice, std::int64_t sliceCount)>;
    // Borrowed slices are asked for and uploaded this many at a time.
    static constexpr std::int64_t borrowedPieceSlices = 64;

    // Every image is scaled to fill its whole slice and replaces it (copy, not blending);
    // flip mirrors them top to bottom. Without persistSlicedTo no file is written; with it,
    // the file of texture k is made (an existing one emptied) and holds its slices in order.
    // A request to end the program (ProcessInfo) gives up the build at the next slice, or while
    // it waits for one, marked abandoned; the images in hand are finished first. Without
    // decodedBytes no image counts against the budget. A size that is not a positive whole number
    // of pixels stops the program, a drawing bitmap that cannot be made (memory short) ends it
    // with one line and status 1; throws Lrror::textureNotMade, before uploading or writing
    // anything, when the device cannot make a texture.
    static MtlTexturesTuple create2DTextureArray_cgImages(
        const std::shared_ptr<plat::MTLDevice>& device, plat::CGSize textureSize, bool flip,
        const PersistSlicedTo& persistSlicedTo, std::int64_t cgImagesCount,
        const CgImagesProvider& cgImagesProvider, const DecodedBytesProvider& decodedBytes = {});

    // The slices of texture k from textureDataProvider(k), read no further than they reach.
    // Throws Lrror (textureNotMade; sliceDataMissing for no data or too few bytes).
    static std::vector<std::shared_ptr<plat::MTLTexture>>
    create2DTextureArray_data(const std::shared_ptr<plat::MTLDevice>& device,
                              plat::CGSize textureSize, std::int64_t emojisCount,
                              const TextureDataProvider& textureDataProvider);
    // The same from borrowed bytes, uploaded as they are, without a copy of ours. Each texture
    // is asked for in pieces of at most borrowedPieceSlices slices, in order, each posted to the
    // GPU thread before the next is asked for (waiting while the GPU worker's bound is queued);
    // a piece's owner is released as soon as the piece is uploaded.
    static std::vector<std::shared_ptr<plat::MTLTexture>>
    create2DTextureArray_borrowed(const std::shared_ptr<plat::MTLDevice>& device,
                                  plat::CGSize textureSize, std::int64_t emojisCount,
                                  const BorrowedSlicesProvider& borrowedSlicesProvider);

    // The slice counts of the textures for a number of slices.
    static std::vector<std::int64_t> chunkLengths(std::int64_t count);
};

} // namespace emojis
