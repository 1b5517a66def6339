/*
 * Draws a grid of tumbling cubes with Metal. Construction works out the scene first, because the
 * base class needs the grid's size for its object buffer, and then makes the vertex buffer, the
 * pipeline and the cube instances. A size change sets the projection and camera matrices, a model
 * update moves the cubes, and encoding copies each cube's record into the frame's object buffer
 * and draws them together. The cube instances are the state that updating, encoding and the key
 * handler share.
 */
#include "saver/savers/flyingcubes/FlyingCubesCanvasView.hpp"

#include <cmath>
#include <cstring>

#include "platform/runtime/Fatal.hpp"
#include "saver/metal/EmojiVerticesFactory.hpp"
#include "saver/metal/Float4x4Extensions.hpp"
#include "saver/savers/SpriteSaverHelpers.hpp"
#include "tolvane/values/DoubleHelpers.hpp"

namespace floxwyn {

namespace {

// Distance between two records in the object buffer; it must equal the record size the vertex
// function reads.
constexpr std::size_t recordStride = sizeof(FlyingCubesInstanceVaryables);

// Both variants return three opaque colours, so only the shades differ: dark greys from 0.05 to
// 0.15, or plain black.
std::vector<MetalColor> faceColours(bool colored) {
    if (colored)
        return {{0.05f, 0.05f, 0.05f, 1}, {0.15f, 0.15f, 0.15f, 1}, {0.1f, 0.1f, 0.1f, 1}};
    return {{0, 0, 0, 1}, {0, 0, 0, 1}, {0, 0, 0, 1}};
}

} // namespace

// What must exist before the Metal canvas base: its provider and the grid's size.
struct FlyingCubesCanvasView::Prepared {
    FlyingCubesScene scene;
    std::shared_ptr<EmojiProvider> provider;

    static Prepared make(const plat::CGRect& frame, const emojis::EmojiManagers& managers,
                         const FlyingCubesCanvasViewSettings& settings) {
        // A frame without area (a window not laid out yet) gets a square grid.
        const bool hasArea = frame.size.width > 0 && frame.size.height > 0;
        // A 1920 x 1080 frame gives about 1.78. The test above also keeps a zero height out of the
        // division.
        const auto aspect =
            hasArea ? static_cast<float>(frame.size.width / frame.size.height) : 1.0f;
        FlyingCubesScene scene(aspect, settings.cubeHeidthFactor, settings.cubesDistanceFactor);
        return {scene, shuffledSacksProvider(managers, settings.bagCodes, settings.brand, 1)};
    }
};

// Settings and managers are copied rather than moved into the private constructor: arguments are
// evaluated in no fixed order, and a move could empty them before Prepared::make reads them.
FlyingCubesCanvasView::FlyingCubesCanvasView(const plat::CGRect& frame,
                                             CanvasViewType canvasViewType, std::string saverCode,
                                             emojis::EmojiManagers emojiManagers,
                                             FlyingCubesCanvasViewSettings settings)
    : FlyingCubesCanvasView(Prepared::make(frame, emojiManagers, settings), frame, canvasViewType,
                            std::move(saverCode), emojiManagers, settings) {}

// The base is initialised before the members, so it reads the grid size from prepared and the
// settings before they are moved into settings12. The buffer length allows one record for each
// grid cell: a 12 x 8 grid takes 96 x 80 = 7680 bytes. There must never be more cube instances
// than cells, as encoding writes one record for each instance.
FlyingCubesCanvasView::FlyingCubesCanvasView(Prepared prepared, const plat::CGRect& frame,
                                             CanvasViewType canvasViewType, std::string saverCode,
                                             emojis::EmojiManagers emojiManagers,
                                             FlyingCubesCanvasViewSettings settings)
    : MetalCanvasView(frame, canvasViewType, std::move(saverCode), emojiManagers,
                      static_cast<std::size_t>(prepared.scene.matrixSize.width *
                                               prepared.scene.matrixSize.height) *
                          recordStride,
                      MetalCanvasViewSettings{settings.brand, settings.transmitterSettings},
                      prepared.provider, std::nullopt)
    , settings12(std::move(settings))
    , scene12(prepared.scene) {
    const auto& config = emojiManagers.metalManager->config();

    const auto vertices = EmojiVerticesFactory::createCubeVertices(faceColours(settings12.colored));
    cubeVerticesBuffer_ =
        config.device->makeBuffer(vertices.data(), vertices.size() * sizeof(EmojiTextureVertex),
                                  plat::MTLResourceOptions::storageModeShared);
    if (cubeVerticesBuffer_ == nullptr) {
        plat::fatalError("The cube vertices buffer cannot be made");
    }

    plat::MTLRenderPipelineDescriptor descriptor;
    descriptor.label = "flying cubes";
    descriptor.vertexFunction = config.library->makeFunction("v_flyingCubes");
    descriptor.fragmentFunction = config.library->makeFunction("f_flyingCubes");
    descriptor.colorAttachments[0].pixelFormat = plat::MTLPixelFormat::bgra8Unorm;
    // Taken from the view that the base has already made, so pipeline and render pass agree on the
    // depth format.
    descriptor.depthAttachmentPixelFormat = mtkView->depthStencilPixelFormat();
    try {
        pipelineState_ = config.device->makeRenderPipelineState(descriptor);
    } catch (const plat::MTLRenderPipelineError& error) {
        plat::fatalError(std::string("The flying cubes' pipeline cannot be made: ") + error.what());
    }

    // Comes last because it needs the base's transmitter as well as scene12 and settings12. The
    // rotation rates are drawn once here, and that one result serves the whole grid.
    cubeInstances_ = makeCubeInstances(scene12, settings12, *transmitter,
                                       drawRotationRates(settings12.rotationRate));
}

void FlyingCubesCanvasView::mcv_drawableSizeWillChange(plat::CGSize size) {
    const auto w = static_cast<float>(size.width);
    const auto h = static_cast<float>(size.height);
    // The clipping planes lie one cubeHeidth before and behind this distance: a camera at 10 with
    // cubes of 1 gives near 9 and far 11. Anything moved further in depth is cut off.
    const float distance = std::fabs(scene12.cameraPositionZ);
    const float e = scene12.cubeHeidth;
    sceneVaryables_.projectionMatrix =
        settings12.orthogonal ? Float4x4::orthogonalProjectionMatrixFrom(w * 0.5f, h * 0.5f,
                                                                         distance - e, distance + e)
                              : Float4x4::perpectiveProjectionMatrixFrom(
                                    scene12.cameraFov, w / h, distance - e, distance + e);
    plat::simd_float4x4 camera;
    // The two half turns that follow add up to a half turn about y: x and z change sign while y
    // keeps its own.
    translate(camera, {0, 0, -scene12.cameraPositionZ});
    rotate(camera, plat::floatPi, {1, 0, 0});
    rotate(camera, plat::floatPi, {0, 0, 1});
    sceneVaryables_.cameraMatrix = camera;
}

bool FlyingCubesCanvasView::mcv_updateModel(std::int64_t currentFrameNumber) {
    // A repeated frame number leaves the cubes where they are, so they advance once per frame even
    // if asked twice. The initial -1 lets frame 0 through.
    if (currentFrameNumber == fl_lastAnimatedFrameNumber_)
        return true;
    fl_lastAnimatedFrameNumber_ = currentFrameNumber;
    for (auto& cube : cubeInstances_)
        cube.updateModel(currentFrameNumber, settings12, *transmitter);
    return true;
}

void FlyingCubesCanvasView::mcv_doEncoding(
    const std::shared_ptr<plat::MTLCommandBuffer>& commandBuffer,
    const std::shared_ptr<plat::MTLRenderPassDescriptor>& renderPassDescriptor,
    const std::shared_ptr<plat::MTLBuffer>& intoObjectBuffer, std::int64_t) {
    auto encoder = commandBuffer->makeRenderCommandEncoder(renderPassDescriptor);
    if (encoder == nullptr) {
        plat::fatalError("The flying cubes have no render encoder");
    }
    // Vertex buffer slots are 0 for the cube's vertices, 1 for the instance records and 2 for
    // these constants; the vertex function must use the same numbers. setVertexBytes copies the
    // matrices at once.
    encoder->setVertexBytes(&sceneVaryables_, sizeof(SceneConstants), 2);
    encoder->setDepthStencilState(emojiManagers.metalManager->config().depthStencilState);
    // This winding, the cull mode below and the vertex order of the cube belong together. Changing
    // one of them alone would show the cubes' far faces instead of the near ones.
    encoder->setFrontFacing(plat::MTLWinding::counterClockwise);
    encoder->setCullMode(plat::MTLCullMode::front);
    encoder->setRenderPipelineState(pipelineState_);
    const auto& textures = brandEmojiTextureBundle()->metalTextures();
    for (std::size_t i = 0; i < textures.size(); ++i)
        encoder->setFragmentTexture(textures[i], i);
    encoder->setVertexBuffer(cubeVerticesBuffer_, 0, 0);
    encoder->setVertexBuffer(intoObjectBuffer, 0, 1);

    auto* bytes = static_cast<std::uint8_t*>(intoObjectBuffer->contents());
    // Records follow the order of cubeInstances_, so instance i of the draw finds its own. The
    // world matrix is refreshed just before the copy; cube 3 fills bytes 240 to 315.
    for (std::size_t i = 0; i < cubeInstances_.size(); ++i) {
        auto& cube = cubeInstances_[i];
        cube.varyables.localWorldMatrix = cube.calculateModelMatrix();
        // The record's padding is never written.
        std::memcpy(bytes + i * recordStride, &cube.varyables, 76);
    }
    // For a managed buffer Metal must be told of writes by the CPU, after the last of them and
    // before the GPU reads.
    intoObjectBuffer->didModifyRange({0, intoObjectBuffer->length()});

    // Every cube at once, one instance each: its six faces, of which culling keeps the three or
    // fewer that face the camera.
    if (!cubeInstances_.empty())
        encoder->drawPrimitives(plat::MTLPrimitiveType::triangle, 0, 36, cubeInstances_.size());
    // Needed even when no cube was drawn, since a command buffer cannot be committed while an
    // encoder is open.
    encoder->endEncoding();
}

std::vector<std::string> FlyingCubesCanvasView::cv_getInfoLabelStrings() const {
    if (!flag_drawRenderingData())
        return {};
    // The CPU figure adds the averages of updating and encoding, which are measured separately.
    return {"AVG CPU " + tz::qNice3(fpsMeasure_runningAverageCpu_updating().value +
                                    fpsMeasure_runningAverageCpu_encoding().value),
            "AVG GPU " + tz::qNice3(fpsMeasure_runningAverageGpu().value),
            "MATRIX " + std::to_string(scene12.matrixSize.width) + "x" +
                std::to_string(scene12.matrixSize.height)};
}

bool FlyingCubesCanvasView::cv_canvasKeyPressed(CanvasKey key) {
    // The base class sees the key first, and a key it handles never reaches the cubes.
    if (MetalCanvasView::cv_canvasKeyPressed(key))
        return true;
    if (key != CanvasKey::key_o)
        return false;
    // The order matters: the provider moves to the next sack and the current state is dropped
    // before new numbers are asked for. transmitOne is called once per cube, so cubes can receive
    // different emoji.
    transmitter->provider->advanceToNextSack();
    transmitter->current.reset();
    for (auto& cube : cubeInstances_)
        cube.varyables.setAllEmojiNumbers(transmitter->transmitOne().second);
    return true;
}

} // namespace floxwyn
