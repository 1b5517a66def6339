#include "emojis/rendering/MetalHelper.hpp"

#include "emojis/database/EmojisLog.hpp"
#include "platform/dispatch/DispatchQueue.hpp"
#include "platform/foundation/FileError.hpp"
#include "platform/foundation/FileHandle.hpp"
#include "platform/foundation/ProcessInfo.hpp"
#include "platform/foundation/XXH3.hpp"
#include "platform/gpu/MTLCommandQueue.hpp"
#include "platform/graphics/CGContext.hpp"
#include "platform/runtime/Fatal.hpp"
#include "platform/runtime/TextForms.hpp"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <set>

namespace emojis {

namespace {

const plat::Logger& logger() {
    static const plat::Logger log = emojisLogger("MetalHelper");
    return log;
}

struct SliceGeometry {
    std::size_t width;
    std::size_t height;
    std::size_t bytesPerRow;
    std::size_t bytesPerSlice;
    plat::MTLRegion region;
};

SliceGeometry sliceGeometry(plat::CGSize size) {
    const auto whole = [](double side) {
        return std::isfinite(side) && side >= 1 && side <= 16384 && side == std::floor(side);
    };
    if (!whole(size.width) || !whole(size.height))
        plat::preconditionFailure("MetalHelper: no textures of " + plat::format("%f", size.width) +
                                  " x " + plat::format("%f", size.height) + " pixels");
    const auto w = static_cast<std::size_t>(size.width);
    const auto h = static_cast<std::size_t>(size.height);
    return {w, h, w * 4, w * 4 * h, plat::makeRegion2D(0, 0, w, h)};
}

std::shared_ptr<plat::MTLTexture> makeTexture(const std::shared_ptr<plat::MTLDevice>& device,
                                              const SliceGeometry& slice, std::int64_t index,
                                              std::int64_t length) {
    plat::MTLTextureDescriptor descriptor;
    descriptor.textureType = plat::MTLTextureType::type2DArray;
    descriptor.width = slice.width;
    descriptor.height = slice.height;
    descriptor.depth = 1;
    descriptor.arrayLength = static_cast<std::size_t>(length);
    auto texture = device->makeTexture(descriptor);
    if (!texture)
        throw MetalHelper::Lrror::textureNotMade(index, length);
    return texture;
}

// Waits until the GPU thread has done every upload posted so far, so that a build is over when
// it returns and its bytes are no longer held.
void waitForUploads(const std::shared_ptr<plat::MTLDevice>& device) {
    auto buffer = device->makeCommandQueue()->makeCommandBuffer();
    buffer->commit();
    buffer->waitUntilCompleted();
}

// One slice file being written, hashed as it goes; the first failure ends the writing of
// every file.
class SliceFiles {
public:
    SliceFiles(const MetalHelper::PersistSlicedTo& urlFor, std::optional<std::string>& failure,
               std::vector<std::uint64_t>& digests)
        : urlFor_(urlFor)
        , failure_(failure)
        , digests_(digests) {}

    void open(std::int64_t textureIndex) {
        if (!urlFor_ || failure_)
            return;
        url_ = urlFor_(textureIndex);
        hasher_ = plat::XXH3Hasher();
        attempt([&] {
            plat::writeData(plat::Data(), url_, false);
            handle_ = plat::FileHandle::forWritingTo(url_);
        });
    }
    void append(const plat::Data& slice) {
        if (!handle_)
            return;
        hasher_.update(slice.span());
        attempt([&] { handle_->write(slice); });
    }
    // Flushed to disk, so that a file renamed into place later holds what it claims.
    void close() {
        if (handle_)
            attempt([&] {
                handle_->synchronize();
                handle_->close();
                digests_.push_back(hasher_.digest());
            });
        handle_.reset();
    }

private:
    template <class F>
    void attempt(F&& f) {
        try {
            f();
        } catch (const plat::FileError& error) {
            // The caller logs it, once for the whole build.
            failure_ = "slice file " + url_.path() + ": " + error.what();
            handle_.reset();
        }
    }

    const MetalHelper::PersistSlicedTo& urlFor_;
    std::optional<std::string>& failure_;
    std::vector<std::uint64_t>& digests_;
    plat::XXH3Hasher hasher_;
    plat::URL url_ = plat::URL::fileURLWithPath("/", true);
    std::shared_ptr<plat::FileHandle> handle_;
};

// Room for the images being drawn. A worker takes its image's bytes before it asks for the
// image and gives them back once the image is gone. Waiters are let in lowest position first,
// so the small images after a large one cannot keep it out for good; bytes beyond the whole
// budget are let in only when nothing else is taken. No holder waits for anything before it
// gives its bytes back, so every wait ends.
class DecodeBudget {
public:
    explicit DecodeBudget(std::uint64_t limit)
        : limit_(limit) {}

    // False when the build is cancelled meanwhile.
    bool take(std::size_t position, std::uint64_t bytes) {
        std::unique_lock lock(mutex_);
        if (waiting_.empty() && fits(bytes)) {
            taken_ += bytes;
            return true;
        }
        waiting_.insert(position);
        room_.wait(lock,
                   [&] { return cancelled_ || (*waiting_.begin() == position && fits(bytes)); });
        waiting_.erase(position);
        if (cancelled_)
            return false;
        taken_ += bytes;
        // The next in line may fit beside it.
        if (!waiting_.empty())
            room_.notify_all();
        return true;
    }
    void give(std::uint64_t bytes) {
        std::lock_guard lock(mutex_);
        taken_ -= bytes;
        if (!waiting_.empty())
            room_.notify_all();
    }
    void cancel() {
        std::lock_guard lock(mutex_);
        cancelled_ = true;
        room_.notify_all();
    }

private:
    bool fits(std::uint64_t bytes) const {
        return taken_ == 0 || (taken_ <= limit_ && bytes <= limit_ - taken_);
    }

    const std::uint64_t limit_;
    std::mutex mutex_;
    std::condition_variable room_;
    std::uint64_t taken_ = 0;
    std::set<std::size_t> waiting_;
    bool cancelled_ = false;
};

} // namespace

MetalHelper::Lrror MetalHelper::Lrror::textureNotMade(std::int64_t textureIndex,
                                                      std::int64_t sliceCount) {
    return Lrror(Case::textureNotMade, textureIndex,
                 "textureNotMade(texture " + std::to_string(textureIndex) + ", " +
                     std::to_string(sliceCount) + " slices)");
}

MetalHelper::Lrror MetalHelper::Lrror::sliceDataMissing(std::int64_t textureIndex,
                                                        std::string detail) {
    return Lrror(Case::sliceDataMissing, textureIndex,
                 "sliceDataMissing(texture " + std::to_string(textureIndex) + ": " + detail + ")");
}

std::vector<std::int64_t> MetalHelper::chunkLengths(std::int64_t count) {
    std::vector<std::int64_t> lengths;
    for (std::int64_t start = 0; start < count; start += slicesPerTexture)
        lengths.push_back(std::min(slicesPerTexture, count - start));
    return lengths;
}

MtlTexturesTuple MetalHelper::create2DTextureArray_cgImages(
    const std::shared_ptr<plat::MTLDevice>& device, plat::CGSize textureSize, bool flip,
    const PersistSlicedTo& persistSlicedTo, std::int64_t cgImagesCount,
    const CgImagesProvider& cgImagesProvider, const DecodedBytesProvider& decodedBytes) {
    const SliceGeometry slice = sliceGeometry(textureSize);
    MtlTexturesTuple result;
    const auto lengths = chunkLengths(cgImagesCount);
    if (cgImagesCount <= 0)
        return result;

    const auto count = static_cast<std::size_t>(cgImagesCount);
    const std::size_t workers = std::min(plat::DispatchQueue::concurrentPerformWidth(), count);
    // Slices drawn ahead of the uploads wait in a ring; its size bounds the memory they take.
    const std::size_t window = std::max<std::size_t>(32, 16 * workers);
    struct Slot {
        bool ready = false;
        bool missing = false;
        plat::Data bytes;
    };
    std::vector<Slot> ring(window);
    std::mutex mutex;
    // Only the uploader waits for filled slots; the worker of position p waits on the cv of
    // slot p mod window, which the uploader notifies as it frees that slot, so no wake-up is
    // wasted on the other workers.
    std::condition_variable filled;
    std::vector<std::condition_variable> freed(window);
    std::size_t consumed = 0;
    bool workersDone = false;
    bool cancelled = false;
    std::atomic<std::size_t> next{0};
    DecodeBudget budget(decodeBudgetBytes);
    logger().info("Drawing %ld images, %ld side by side, at most %ld MiB of them at once",
                  static_cast<long>(count), static_cast<long>(workers),
                  static_cast<long>(decodeBudgetBytes >> 20));

    const plat::CGRect whole(0, 0, static_cast<double>(slice.width),
                             static_cast<double>(slice.height));
    const auto draw = [&](std::size_t) {
        std::shared_ptr<plat::CGContext> context;
        try {
            context = plat::CGContext::bitmap(slice.width, slice.height, 8, slice.bytesPerRow,
                                              plat::CGColorSpace::deviceRGB(),
                                              plat::kCGImageAlphaPremultipliedLast);
        } catch (const std::bad_alloc&) {
        }
        if (!context)
            // The size is a valid one: only memory can be short.
            plat::resourceStop("out of memory for a drawing bitmap of ",
                               std::to_string(slice.width) + " x " + std::to_string(slice.height));
        if (flip) {
            context->translateBy(0, static_cast<double>(slice.height));
            context->scaleBy(1, -1);
        }
        context->setBlendMode(plat::CGBlendMode::copy);
        // Positions are taken in rising order, so the one the uploader waits for is always
        // being drawn: waiting for room in the ring cannot block it.
        for (std::size_t p = next++; p < count; p = next++) {
            {
                std::unique_lock lock(mutex);
                freed[p % window].wait(lock, [&] { return cancelled || p < consumed + window; });
                if (cancelled)
                    return;
            }
            // Waiting for room holds nothing another worker needs: its ring slot is its own.
            const std::uint64_t cost =
                decodedBytes ? decodedBytes(static_cast<std::int64_t>(p)) : 0;
            if (cost > 0 && !budget.take(p, cost))
                return;
            plat::Data bytes;
            bool missing = false;
            try {
                const auto image = cgImagesProvider(static_cast<std::int64_t>(p));
                // An image that cannot be drawn (the context says why) leaves its slice empty,
                // like one the provider has not: the context still holds the image before it.
                missing = !image || !context->draw(*image, whole);
                if (!missing)
                    bytes = plat::Data(context->data(), slice.bytesPerSlice);
                else
                    bytes = plat::Data(std::vector<std::uint8_t>(slice.bytesPerSlice, 0));
            } catch (const std::exception& error) {
                // An image that cannot be had or drawn for want of memory is never a slice: the
                // program ends before anything of the build is kept.
                if (plat::isResourceExhaustion(error))
                    plat::resourceExhaustionStop(error, "the texture build, at image " +
                                                            std::to_string(p + 1) + " of " +
                                                            std::to_string(count));
                throw;
            }
            if (cost > 0)
                budget.give(cost);
            {
                std::lock_guard lock(mutex);
                ring[p % window] = Slot{true, missing, std::move(bytes)};
            }
            filled.notify_one();
        }
    };
    plat::DispatchQueue::global(plat::QualityOfService::userInitiated)->async([&] {
        plat::DispatchQueue::concurrentPerform(workers, draw);
        // Under the lock: the caller may return, ending this state, as soon as it is free.
        std::lock_guard lock(mutex);
        workersDone = true;
        filled.notify_all();
    });
    const auto waitForWorkers = [&] {
        std::unique_lock lock(mutex);
        filled.wait(lock, [&] { return workersDone; });
    };
    const auto cancelWorkers = [&] {
        {
            std::lock_guard lock(mutex);
            cancelled = true;
        }
        for (auto& slot : freed)
            slot.notify_all();
        budget.cancel();
        waitForWorkers();
    };

    // The textures' storage is made while the first images are drawn. A device that cannot
    // hold them fails before anything is uploaded or written.
    try {
        for (std::size_t k = 0; k < lengths.size(); ++k)
            result.textures.push_back(
                makeTexture(device, slice, static_cast<std::int64_t>(k), lengths[k]));
    } catch (const Lrror&) {
        cancelWorkers();
        throw;
    }

    SliceFiles files(persistSlicedTo, result.persistFailure, result.sliceFileDigests);
    std::size_t position = 0;
    for (std::size_t k = 0; k < lengths.size(); ++k) {
        files.open(static_cast<std::int64_t>(k));
        for (std::int64_t j = 0; j < lengths[k]; ++j, ++position) {
            // The program ends: a build of thousands of images would only delay it. It is looked
            // for while a slice is awaited too, which may wait behind large images. The open
            // file is closed unflushed as the files go out of scope.
            bool ending = plat::ProcessInfo::isTerminationRequested();
            Slot taken;
            if (!ending) {
                std::unique_lock lock(mutex);
                while (!ring[position % window].ready &&
                       !(ending = plat::ProcessInfo::isTerminationRequested()))
                    filled.wait_for(lock, std::chrono::milliseconds(50));
                if (!ending) {
                    taken = std::move(ring[position % window]);
                    ring[position % window] = Slot{};
                    ++consumed;
                }
            }
            if (ending) {
                cancelWorkers();
                waitForUploads(device);
                result.abandoned = true;
                return result;
            }
            freed[position % window].notify_all();
            if (taken.missing)
                result.missing.push_back(static_cast<std::int64_t>(position));
            files.append(taken.bytes);
            result.textures[k]->replaceSlices(slice.region, 0, static_cast<std::size_t>(j), 1,
                                              std::move(taken.bytes), slice.bytesPerRow,
                                              slice.bytesPerSlice);
        }
        files.close();
    }
    waitForWorkers();
    waitForUploads(device);
    return result;
}

std::vector<std::shared_ptr<plat::MTLTexture>>
MetalHelper::create2DTextureArray_data(const std::shared_ptr<plat::MTLDevice>& device,
                                       plat::CGSize textureSize, std::int64_t emojisCount,
                                       const TextureDataProvider& textureDataProvider) {
    const SliceGeometry slice = sliceGeometry(textureSize);
    std::vector<std::shared_ptr<plat::MTLTexture>> textures;
    const auto lengths = chunkLengths(emojisCount);
    for (std::size_t k = 0; k < lengths.size(); ++k) {
        const auto index = static_cast<std::int64_t>(k);
        const auto length = static_cast<std::size_t>(lengths[k]);
        auto data = textureDataProvider(index);
        if (!data)
            throw Lrror::sliceDataMissing(index, "no data");
        if (data->size() / slice.bytesPerSlice < length)
            throw Lrror::sliceDataMissing(index, std::to_string(data->size()) + " bytes for " +
                                                     std::to_string(length) + " slices");
        auto texture = makeTexture(device, slice, index, lengths[k]);
        texture->replaceSlices(slice.region, 0, 0, length, std::move(*data), slice.bytesPerRow,
                               slice.bytesPerSlice);
        textures.push_back(std::move(texture));
    }
    waitForUploads(device);
    return textures;
}

std::vector<std::shared_ptr<plat::MTLTexture>>
MetalHelper::create2DTextureArray_borrowed(const std::shared_ptr<plat::MTLDevice>& device,
                                           plat::CGSize textureSize, std::int64_t emojisCount,
                                           const BorrowedSlicesProvider& borrowedSlicesProvider) {
    const SliceGeometry slice = sliceGeometry(textureSize);
    std::vector<std::shared_ptr<plat::MTLTexture>> textures;
    const auto lengths = chunkLengths(emojisCount);
    for (std::size_t k = 0; k < lengths.size(); ++k) {
        const auto index = static_cast<std::int64_t>(k);
        auto texture = makeTexture(device, slice, index, lengths[k]);
        for (std::int64_t first = 0; first < lengths[k]; first += borrowedPieceSlices) {
            const auto count = std::min(borrowedPieceSlices, lengths[k] - first);
            auto borrowed = borrowedSlicesProvider(index, first, count);
            if (!borrowed)
                throw Lrror::sliceDataMissing(index, "no data for slice " + std::to_string(first));
            const auto n = static_cast<std::size_t>(count);
            if (borrowed->bytes.size() / slice.bytesPerSlice < n)
                throw Lrror::sliceDataMissing(index, std::to_string(borrowed->bytes.size()) +
                                                         " bytes for " + std::to_string(count) +
                                                         " slices from slice " +
                                                         std::to_string(first));
            texture->replaceSlices(slice.region, 0, static_cast<std::size_t>(first), n,
                                   std::move(borrowed->owner),
                                   borrowed->bytes.first(n * slice.bytesPerSlice),
                                   slice.bytesPerRow, slice.bytesPerSlice);
        }
        textures.push_back(std::move(texture));
    }
    waitForUploads(device);
    return textures;
}

} // namespace emojis
