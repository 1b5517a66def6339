/*
 * Creates GL textures and moves pixels between CPU memory and the GPU. Arguments are checked on
 * the calling thread, so a bad region stops the program at the call and not later on the worker.
 * Uploads then pass through one path: rows are packed tightly if needed, tied to an owner that
 * keeps them alive, and handed to the GPU thread, where the GL calls run. Reading back waits for
 * that thread instead. allocateStorage has to succeed before pixels are moved either way, since
 * both directions need a GL name.
 */
#include "platform/gpu/MTLTexture.hpp"

#include <epoxy/gl.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <vector>

#include "platform/gpu/GlFormats.hpp"
#include "platform/gpu/GpuWorker.hpp"
#include "platform/gpu/MTLDevice.hpp"
#include "platform/runtime/Fatal.hpp"
#include "platform/runtime/TextForms.hpp"

namespace plat {

MTLTextureDescriptor MTLTextureDescriptor::texture2DDescriptor(MTLPixelFormat pixelFormat,
                                                               std::size_t width,
                                                               std::size_t height, bool mipmapped) {
    MTLTextureDescriptor descriptor;
    descriptor.pixelFormat = pixelFormat;
    descriptor.width = width;
    descriptor.height = height;
    if (mipmapped) {
        // Counts halvings of the longer side down to 1: for 300 x 200 the sides are 300, 150, 75,
        // 37, 18, 9, 4, 2, 1, which makes 9 levels. The shorter side reaches 1 earlier and stays
        // there.
        std::size_t levels = 1;
        for (std::size_t side = std::max(width, height); side > 1; side /= 2) {
            ++levels;
        }
        descriptor.mipmapLevelCount = levels;
    }
    return descriptor;
}

MTLTexture::MTLTexture(PrivateTag, std::shared_ptr<MTLDevice> device,
                       const MTLTextureDescriptor& descriptor)
    : device_(std::move(device))
    , descriptor_(descriptor)
    , uniqueID_([] {
        // Atomic because textures may be made on several threads. GL can hand a deleted texture's
        // name to a new one, whereas this counter moves on, so an id kept in a cache does not come
        // to mean another texture.
        static std::atomic<std::uint64_t> next{1};
        return next.fetch_add(1);
    }()) {
    // A plain 2-D texture has exactly one slice whatever the descriptor asked for; checkRegion
    // relies on this to refuse any slice but 0.
    if (descriptor_.textureType == MTLTextureType::type2D) {
        descriptor_.arrayLength = 1;
    }
    descriptor_.depth = 1;
}

MTLTexture::~MTLTexture() {
    // No storage was ever made, or allocateStorage failed and reset the name, so GL holds nothing
    // to release.
    if (name_ == 0) {
        return;
    }
    // Cached framebuffers of the texture go with it.
    gpu::GpuWorker& worker = device_->worker();
    // Copies the name and id because the posted call may run after the members are gone. Unlike
    // upload, it cannot hold the texture itself: shared_from_this no longer works in a destructor.
    auto release = [&worker, name = name_, id = uniqueID_] {
        worker.forgetTexture(id);
        glDeleteTextures(1, &name);
    };
    if (worker.isCurrentThread()) {
        release();
    } else {
        worker.post(release);
    }
}

// Makes immutable GL storage for the whole mip chain and returns the GL errors as text, empty on
// success. It calls GL directly, so it has to run on the GPU thread.
std::string MTLTexture::allocateStorage() {
    const gpu::GlFormat format = gpu::glFormat(descriptor_.pixelFormat);
    const auto levels = static_cast<GLsizei>(descriptor_.mipmapLevelCount);
    const auto w = static_cast<GLsizei>(descriptor_.width);
    const auto h = static_cast<GLsizei>(descriptor_.height);
    if (descriptor_.textureType == MTLTextureType::type2DArray) {
        glCreateTextures(GL_TEXTURE_2D_ARRAY, 1, &name_);
        glTextureStorage3D(name_, levels, format.internalFormat, w, h,
                           static_cast<GLsizei>(descriptor_.arrayLength));
    } else {
        glCreateTextures(GL_TEXTURE_2D, 1, &name_);
        glTextureStorage2D(name_, levels, format.internalFormat, w, h);
    }
    // GL numbers levels from 0, so a texture with 9 levels has 8 as its highest.
    glTextureParameteri(name_, GL_TEXTURE_MAX_LEVEL, levels - 1);
    std::string errors = gpu::takeGlErrors();
    if (!errors.empty()) {
        glDeleteTextures(1, &name_);
        // Back to the "no storage" state, so the destructor does not delete the name again and
        // gpuName stops the program if the texture is used.
        name_ = 0;
    }
    return errors;
}

std::uint32_t MTLTexture::gpuName() {
    precondition(name_ != 0, "a texture without storage was used");
    return name_;
}

// Stops the program unless the level, slice and region all exist in this texture. The level is
// tested first because the shifts below depend on it. Empty regions pass, so callers handle those
// themselves.
void MTLTexture::checkRegion(MTLRegion region, std::size_t mipmapLevel, std::size_t slice,
                             const char* operation) const {
    // Render passes and uploads check here: messages are only made for a stop.
    if (mipmapLevel >= descriptor_.mipmapLevelCount) [[unlikely]] {
        preconditionFailure(
            format("%s: mipmap level %zu past the texture's levels", operation, mipmapLevel));
    }
    if (slice >= descriptor_.arrayLength) [[unlikely]] {
        preconditionFailure(format("%s: slice %zu past the texture's %zu slices", operation, slice,
                                   descriptor_.arrayLength));
    }
    // Sides halve per level, rounding down, but never below 1: a 300 x 200 texture is 37 x 25 at
    // level 3, and 1 x 1 at level 8, where 200 >> 8 would give 0.
    const std::size_t levelWidth = std::max<std::size_t>(descriptor_.width >> mipmapLevel, 1);
    const std::size_t levelHeight = std::max<std::size_t>(descriptor_.height >> mipmapLevel, 1);
    // Each origin is compared before it is subtracted, so the unsigned difference cannot wrap, and
    // no origin + size sum is formed that could overflow. On a level 37 wide, origin 30 allows
    // widths up to 7 and origin 37 only 0.
    const bool inside =
        region.origin.z == 0 && region.size.depth == 1 && region.origin.x <= levelWidth &&
        region.size.width <= levelWidth - region.origin.x && region.origin.y <= levelHeight &&
        region.size.height <= levelHeight - region.origin.y;
    if (!inside) [[unlikely]] {
        preconditionFailure(format("%s: region outside the texture", operation));
    }
}

void MTLTexture::replace(MTLRegion region, std::size_t mipmapLevel, std::size_t slice,
                         const void* bytes, std::size_t bytesPerRow, std::size_t bytesPerImage) {
    (void)bytesPerImage; // one image per call
    checkRegion(region, mipmapLevel, slice, "replace");
    precondition(descriptor_.storageMode != MTLStorageMode::private_,
                 "replace on a texture in private storage");
    const std::size_t pixel = bytesPerPixel(descriptor_.pixelFormat);
    const std::size_t rowBytes = region.size.width * pixel;
    precondition(bytesPerRow >= rowBytes && bytesPerRow % pixel == 0,
                 "replace: bytesPerRow shorter than a row or not whole pixels");
    if (region.size.width == 0 || region.size.height == 0) {
        return;
    }
    // Packed rows travel to the GPU thread; the caller's bytes are free when we return.
    std::vector<std::uint8_t> packed(rowBytes * region.size.height);
    const auto* source = static_cast<const std::uint8_t*>(bytes);
    // For 3 pixels of 4 bytes and a bytesPerRow of 16, rowBytes is 12: row 2 is read at byte 32
    // and written at byte 24. The padding is never read.
    for (std::size_t row = 0; row < region.size.height; ++row) {
        std::memcpy(packed.data() + row * rowBytes, source + row * bytesPerRow, rowBytes);
    }
    upload(region, mipmapLevel, slice, 1, Data(std::move(packed)));
}

// Shared checks of both replaceSlices forms. Returns true when there are pixels to upload, false
// when the request is empty, and stops the program when it is invalid.
bool MTLTexture::checkSlices(MTLRegion region, std::size_t mipmapLevel, std::size_t firstSlice,
                             std::size_t sliceCount, std::size_t size, std::size_t bytesPerRow,
                             std::size_t bytesPerImage) const {
    // Comes before every other check, so a count of zero is accepted even with an otherwise
    // invalid region or slice.
    if (sliceCount == 0) {
        return false;
    }
    checkRegion(region, mipmapLevel, firstSlice, "replaceSlices");
    // checkRegion has proved firstSlice < arrayLength, so the subtraction cannot wrap.
    precondition(sliceCount <= descriptor_.arrayLength - firstSlice,
                 format("replaceSlices: slices %zu ..< %zu past the texture's %zu slices",
                        firstSlice, firstSlice + sliceCount, descriptor_.arrayLength));
    precondition(descriptor_.storageMode != MTLStorageMode::private_,
                 "replaceSlices on a texture in private storage");
    const std::size_t pixel = bytesPerPixel(descriptor_.pixelFormat);
    const std::size_t rowBytes = region.size.width * pixel;
    precondition(bytesPerRow >= rowBytes && bytesPerRow % pixel == 0,
                 "replaceSlices: bytesPerRow shorter than a row or not whole pixels");
    // Has to precede the size checks: a height of 0 would wrap height - 1, and an empty region
    // could allow a bytesPerImage of 0, which is a divisor below.
    if (region.size.width == 0 || region.size.height == 0) {
        return false;
    }
    precondition(bytesPerImage >= bytesPerRow * region.size.height,
                 "replaceSlices: bytesPerImage shorter than its rows");
    // The last image needs only its rows, not its whole pitch.
    const std::size_t lastImage = bytesPerRow * (region.size.height - 1) + rowBytes;
    // Dividing first shows that the leading images fit, so the product and the subtraction after
    // it cannot overflow or wrap. Take 3 images of 2 rows, rowBytes 12, bytesPerRow 16 and
    // bytesPerImage 40: lastImage is 16 + 12 = 28 and the least size is 2 * 40 + 28 = 108. With
    // 107 bytes, 107 / 40 = 2 passes but 27 >= 28 fails.
    precondition(
        size / bytesPerImage >= sliceCount - 1 &&
            size - (sliceCount - 1) * bytesPerImage >= lastImage,
        format("replaceSlices: %zu bytes are fewer than %zu images need", size, sliceCount));
    return true;
}

// Copies the images into one block without row or image padding, the layout upload passes to GL.
// It reads nothing after the last row's pixels, which matches the minimum size that checkSlices
// accepts.
Data MTLTexture::packed(MTLRegion region, std::size_t rowBytes, std::size_t sliceCount,
                        const std::uint8_t* bytes, std::size_t bytesPerRow,
                        std::size_t bytesPerImage) {
    const std::size_t imageBytes = rowBytes * region.size.height;
    std::vector<std::uint8_t> tight(imageBytes * sliceCount);
    for (std::size_t image = 0; image < sliceCount; ++image) {
        for (std::size_t row = 0; row < region.size.height; ++row) {
            std::memcpy(tight.data() + image * imageBytes + row * rowBytes,
                        bytes + image * bytesPerImage + row * bytesPerRow, rowBytes);
        }
    }
    return Data(std::move(tight));
}

void MTLTexture::replaceSlices(MTLRegion region, std::size_t mipmapLevel, std::size_t firstSlice,
                               std::size_t sliceCount, Data bytes, std::size_t bytesPerRow,
                               std::size_t bytesPerImage) {
    if (!checkSlices(region, mipmapLevel, firstSlice, sliceCount, bytes.size(), bytesPerRow,
                     bytesPerImage)) {
        return;
    }
    const std::size_t rowBytes = region.size.width * bytesPerPixel(descriptor_.pixelFormat);
    const std::size_t imageBytes = rowBytes * region.size.height;
    // Either pitch can carry padding: rows may be tight while the images still have gaps between
    // them, so both are compared.
    if (bytesPerRow != rowBytes || bytesPerImage != imageBytes) {
        bytes = packed(region, rowBytes, sliceCount, bytes.data(), bytesPerRow, bytesPerImage);
    } else {
        // Drops surplus bytes after the last image, so that upload reserves only what is sent.
        // With tight pitches checkSlices has already ensured at least this many bytes, so the
        // resize never grows the block.
        bytes.bytes().resize(imageBytes * sliceCount);
    }
    upload(region, mipmapLevel, firstSlice, sliceCount, std::move(bytes));
}

// Uploads without copying when the layout is already tight. The bytes must then stay valid and
// unchanged for as long as owner is held, which is until GL has read them on the GPU thread.
// Padded input is packed before returning, so owner is not kept.
void MTLTexture::replaceSlices(MTLRegion region, std::size_t mipmapLevel, std::size_t firstSlice,
                               std::size_t sliceCount, std::shared_ptr<const void> owner,
                               std::span<const std::uint8_t> bytes, std::size_t bytesPerRow,
                               std::size_t bytesPerImage) {
    if (!checkSlices(region, mipmapLevel, firstSlice, sliceCount, bytes.size(), bytesPerRow,
                     bytesPerImage)) {
        return;
    }
    const std::size_t rowBytes = region.size.width * bytesPerPixel(descriptor_.pixelFormat);
    const std::size_t imageBytes = rowBytes * region.size.height;
    if (bytesPerRow != rowBytes || bytesPerImage != imageBytes) {
        upload(region, mipmapLevel, firstSlice, sliceCount,
               packed(region, rowBytes, sliceCount, bytes.data(), bytesPerRow, bytesPerImage));
        return;
    }
    // Counted like bytes of our own: a mapping's pages are memory too once read.
    upload(region, mipmapLevel, firstSlice, sliceCount, std::move(owner), bytes.data(),
           imageBytes * sliceCount);
}

void MTLTexture::upload(MTLRegion region, std::size_t mipmapLevel, std::size_t firstSlice,
                        std::size_t sliceCount, Data packed) {
    // Read before the move below empties packed.
    const std::size_t size = packed.size();
    auto owner = std::make_shared<const Data>(std::move(packed));
    // Taken from the shared object and not from the parameter, so the pointer stays valid while
    // ownership travels with the work.
    const std::uint8_t* bytes = owner->data();
    upload(region, mipmapLevel, firstSlice, sliceCount, std::move(owner), bytes, size);
}

// Every upload ends here. On the GPU thread the work runs at once; from elsewhere it is posted,
// after reserving its size against the worker's limit on pending upload bytes. The region must
// already be checked and the bytes tightly packed.
void MTLTexture::upload(MTLRegion region, std::size_t mipmapLevel, std::size_t firstSlice,
                        std::size_t sliceCount, std::shared_ptr<const void> owner,
                        const std::uint8_t* bytes, std::size_t reserved) {
    gpu::GpuWorker& worker = device_->worker();
    const bool onGpuThread = worker.isCurrentThread();
    // The upload holds the texture, so a texture dropped right after replace is still there.
    auto work = [self = shared_from_this(), region, mipmapLevel, firstSlice, sliceCount,
                 owner = std::move(owner), bytes, reserved, onGpuThread]() mutable {
        const gpu::GlFormat format = gpu::glFormat(self->descriptor_.pixelFormat);
        const GLuint name = self->gpuName();
        // An array texture takes the slices as GL's z range, from firstSlice for sliceCount
        // layers. A 2-D texture has no such range, and the checks allow it only slice 0 and a
        // count of 1.
        if (self->descriptor_.textureType == MTLTextureType::type2DArray) {
            glTextureSubImage3D(
                name, static_cast<GLint>(mipmapLevel), static_cast<GLint>(region.origin.x),
                static_cast<GLint>(region.origin.y), static_cast<GLint>(firstSlice),
                static_cast<GLsizei>(region.size.width), static_cast<GLsizei>(region.size.height),
                static_cast<GLsizei>(sliceCount), format.format, format.type, bytes);
        } else {
            glTextureSubImage2D(
                name, static_cast<GLint>(mipmapLevel), static_cast<GLint>(region.origin.x),
                static_cast<GLint>(region.origin.y), static_cast<GLsizei>(region.size.width),
                static_cast<GLsizei>(region.size.height), format.format, format.type, bytes);
        }
        // Freed before the bound lets the poster go on, so the bound holds for memory too.
        owner.reset();
        // Mirrors the condition around reserveUpload below, so each reservation is given back
        // exactly once.
        if (!onGpuThread && reserved > 0) {
            self->device_->worker().finishUpload(reserved);
        }
    };
    // No reservation is made here: waiting for room on this thread would block the very thread
    // that frees it.
    if (onGpuThread) {
        work();
    } else {
        // Reserved before posting, or the worker could finish the upload before its bytes were
        // counted.
        if (reserved > 0) {
            worker.reserveUpload(reserved);
        }
        worker.post(std::move(work));
    }
}

void MTLTexture::replace(MTLRegion region, std::size_t mipmapLevel, const void* bytes,
                         std::size_t bytesPerRow) {
    replace(region, mipmapLevel, 0, bytes, bytesPerRow, 0);
}

// Blocks until the GPU thread has written the pixels to the caller's memory, which is why the
// lambda can capture locals by reference. Padding between rows in the destination is left as it
// was.
void MTLTexture::getBytes(void* bytes, std::size_t bytesPerRow, std::size_t bytesPerImage,
                          MTLRegion region, std::size_t mipmapLevel, std::size_t slice) const {
    (void)bytesPerImage;
    checkRegion(region, mipmapLevel, slice, "getBytes");
    precondition(descriptor_.storageMode != MTLStorageMode::private_,
                 "getBytes on a texture in private storage");
    const std::size_t pixel = bytesPerPixel(descriptor_.pixelFormat);
    precondition(bytesPerRow >= region.size.width * pixel && bytesPerRow % pixel == 0,
                 "getBytes: bytesPerRow shorter than a row or not whole pixels");
    if (region.size.width == 0 || region.size.height == 0) {
        return;
    }
    // gpuName is not declared const, though it changes nothing.
    auto* self = const_cast<MTLTexture*>(this);
    device_->worker().runSync([&] {
        const gpu::GlFormat format = gpu::glFormat(descriptor_.pixelFormat);
        // The last row counts without padding: 2 rows of 12 bytes with a bytesPerRow of 16 need 28
        // bytes, not 32. GL refuses to write past the size it is given.
        const std::size_t size = bytesPerRow * (region.size.height - 1) + region.size.width * pixel;
        // GL takes the row length in pixels, hence the check for whole pixels above: 16 bytes at 4
        // per pixel become 4.
        glPixelStorei(GL_PACK_ROW_LENGTH, static_cast<GLint>(bytesPerRow / pixel));
        glGetTextureSubImage(
            self->gpuName(), static_cast<GLint>(mipmapLevel), static_cast<GLint>(region.origin.x),
            static_cast<GLint>(region.origin.y), static_cast<GLint>(slice),
            static_cast<GLsizei>(region.size.width), static_cast<GLsizei>(region.size.height), 1,
            format.format, format.type, static_cast<GLsizei>(size), bytes);
        // Pack state belongs to the context, so a row length left set would change the layout of
        // later reads.
        glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    });
}

void MTLTexture::getBytes(void* bytes, std::size_t bytesPerRow, MTLRegion region,
                          std::size_t mipmapLevel) const {
    getBytes(bytes, bytesPerRow, 0, region, mipmapLevel, 0);
}

} // namespace plat
