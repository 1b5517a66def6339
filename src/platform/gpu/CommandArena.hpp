#pragma once
// For the GPU layer's own sources: what encoders record into a command buffer, as plain
// records in vectors that are reused from one command buffer to the next (the device keeps a
// pool of arenas), so that encoding allocates nothing once the vectors have grown. Objects the
// records point to are kept alive by `retained` until the buffer has completed.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/gpu/MTLTypes.hpp"

namespace plat {
class MTLBuffer;
class MTLDepthStencilState;
class MTLRenderPipelineState;
class MTLTexture;
} // namespace plat

namespace plat::gpu {

class GpuWorker;

enum class Op : std::uint8_t {
    beginPass, // index: the pass record
    endPass,
    setPipeline,     // object: the pipeline
    setDepthStencil, // object: the state
    setFrontFacing,  // index: MTLWinding
    setCullMode,     // index: MTLCullMode
    setBuffer,       // index; object: the buffer (may be null); a: offset
    setBufferOffset, // index; a: offset
    setBytes,        // index; a: offset in the arena's bytes; b: length
    setTexture,      // index; object: the texture (may be null)
    draw,            // index: MTLPrimitiveType; a: vertex start; b: vertex count; c: instances
    blitCopy,        // index: the copy record
};

struct Command {
    Op op;
    std::uint32_t index = 0;
    std::size_t a = 0;
    std::size_t b = 0;
    std::size_t c = 0;
    const void* object = nullptr;
};

struct PassAttachment {
    MTLTexture* texture = nullptr;
    std::size_t level = 0;
    std::size_t slice = 0;
    MTLLoadAction loadAction = MTLLoadAction::dontCare;
    MTLClearColor clearColor{0, 0, 0, 1};
    double clearDepth = 1.0;
};

struct PassRecord {
    static constexpr std::size_t maxColours = 8;
    std::array<PassAttachment, maxColours> colours;
    PassAttachment depth;
    std::size_t width = 0;
    std::size_t height = 0;
};

// A copy out of a texture: into a buffer, or (destinationTexture set) into a texture.
struct CopyRecord {
    MTLTexture* texture = nullptr;
    std::size_t slice = 0;
    std::size_t level = 0;
    MTLOrigin origin;
    MTLSize size;
    MTLBuffer* buffer = nullptr;
    std::size_t offset = 0;
    std::size_t bytesPerRow = 0;
    std::size_t pixel = 0;
    std::size_t span = 0;
    MTLTexture* destinationTexture = nullptr;
    std::size_t destinationSlice = 0;
    std::size_t destinationLevel = 0;
    MTLOrigin destinationOrigin;
};

struct CommandArena {
    std::vector<Command> commands;
    // The bytes of setVertexBytes, each entry at an offset aligned for a storage binding. They
    // reach the GPU as one block of the upload ring.
    std::vector<std::uint8_t> bytes;
    std::vector<PassRecord> passes;
    std::vector<CopyRecord> copies;
    std::vector<std::shared_ptr<const void>> retained;
    std::size_t drawCount = 0;

    void clear();
};

// Arenas kept for reuse; shared by a device's queues. Taken on the encoding thread, given back
// on the GPU thread.
class ArenaPool {
public:
    std::unique_ptr<CommandArena> take();
    void giveBack(std::unique_ptr<CommandArena> arena);

private:
    std::mutex mutex_;
    std::vector<std::unique_ptr<CommandArena>> free_;
};

// GPU thread: runs the arena's commands in order. Errors of the GL are left for the caller.
void executeCommands(GpuWorker& worker, CommandArena& arena);

} // namespace plat::gpu
