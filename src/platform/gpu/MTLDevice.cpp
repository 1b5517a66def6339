/*
 * Makes the GPU objects of a device and starts the process's one default device. Arguments are
 * checked on the calling thread first; GL work that can fail then goes through the worker's
 * runSync, so its outcome is known before the method returns. Buffers and textures report failure
 * with a log line and nullptr, while libraries and pipelines throw, except that the
 * makeDefaultLibrary without arguments logs and returns nullptr.
 */
#include "platform/gpu/MTLDevice.hpp"

#include <epoxy/gl.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <mutex>

#include "platform/foundation/Bundle.hpp"
#include "platform/foundation/FileHandle.hpp"
#include "platform/foundation/URL.hpp"
#include "platform/gpu/GlFormats.hpp"
#include "platform/gpu/GpuWorker.hpp"
#include "platform/gpu/MTLBuffer.hpp"
#include "platform/gpu/MTLCommandQueue.hpp"
#include "platform/gpu/MTLLibrary.hpp"
#include "platform/gpu/MTLRenderPipelineState.hpp"
#include "platform/gpu/MTLTexture.hpp"
#include "platform/log/Logger.hpp"

namespace plat {

namespace {

const Logger& deviceLog() {
    static const Logger log("org.floxwyn.platform", "gpu");
    return log;
}

// Compiles one stage; the log is kept for the error.
GLuint compileStage(GLenum stage, const MTLFunction& function, std::string* log) {
    // Needs the GL context, so it is called inside runSync. The caller owns the returned shader; 0
    // means failure, and only then is *log written.
    const GLuint shader = glCreateShader(stage);
    const char* source = function.glslSource().c_str();
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok != GL_TRUE) {
        GLint length = 0;
        glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
        // At least one character is allocated, so a reported length of 0 still leaves a terminated
        // string. The length GL reports counts the terminator, which the resize cuts off: 24
        // becomes 23 characters of text.
        std::string text(static_cast<std::size_t>(std::max(length, 1)), '\0');
        glGetShaderInfoLog(shader, length, nullptr, text.data());
        text.resize(std::strlen(text.c_str()));
        *log = "function " + function.name() + " does not compile:\n" + text;
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

} // namespace

MTLDevice::MTLDevice(PrivateTag, std::shared_ptr<gpu::GpuWorker> worker)
    : worker_(std::move(worker)) {}

std::string MTLDevice::name() const {
    return worker_->info().renderer;
}

bool MTLDevice::isHeadless() const {
    // An EGL config is absent only on the surfaceless platform, so its absence answers the
    // question.
    return worker_->eglConfig() == nullptr;
}

std::shared_ptr<MTLCommandQueue> MTLDevice::makeCommandQueue() {
    return std::make_shared<MTLCommandQueue>(MTLCommandQueue::PrivateTag{}, shared_from_this());
}

std::shared_ptr<MTLBuffer> MTLDevice::makeBuffer(std::size_t length, MTLResourceOptions options) {
    // GL sizes are signed; anything past that is beyond every device.
    if (length > static_cast<std::size_t>(std::numeric_limits<GLsizeiptr>::max() / 2)) {
        deviceLog().error("makeBuffer refused: %zu bytes", length);
        return nullptr;
    }
    // No GL buffer exists yet; MTLBuffer makes it on the GPU thread when a command first needs it.
    return std::make_shared<MTLBuffer>(MTLBuffer::PrivateTag{}, shared_from_this(), length,
                                       options);
}

std::shared_ptr<MTLBuffer> MTLDevice::makeBuffer(const void* bytes, std::size_t length,
                                                 MTLResourceOptions options) {
    auto buffer = makeBuffer(length, options);
    // With a length of 0, memcpy is skipped, so bytes may then be null.
    if (buffer != nullptr && length > 0) {
        // contents() would be null for private storage, so the bytes are reached this way, which
        // also marks them for upload. No other thread knows the buffer yet.
        std::memcpy(buffer->gpuWritableBytes(), bytes, length);
    }
    return buffer;
}

std::shared_ptr<MTLTexture> MTLDevice::makeTexture(const MTLTextureDescriptor& descriptor) {
    const gpu::GpuInfo& info = worker_->info();
    // The first fault found wins; the order matters where a later test relies on an earlier one.
    const char* fault = nullptr;
    if (bytesPerPixel(descriptor.pixelFormat) == 0) {
        fault = "invalid pixel format";
    } else if (descriptor.width == 0 || descriptor.height == 0 ||
               descriptor.width > info.maxTextureSize || descriptor.height > info.maxTextureSize) {
        fault = "size outside the device's limits";
    } else if (descriptor.textureType == MTLTextureType::type2DArray &&
               (descriptor.arrayLength == 0 ||
                descriptor.arrayLength > info.maxArrayTextureLayers)) {
        // arrayLength is judged for array textures only; other types pass with whatever it holds.
        fault = "array length outside the device's limits";
    } else if (descriptor.depth != 1 || descriptor.sampleCount != 1) {
        fault = "depth and sample count must be 1";
    } else if (descriptor.mipmapLevelCount == 0 || (std::max(descriptor.width, descriptor.height) >>
                                                    (descriptor.mipmapLevelCount - 1)) == 0) {
        // The last level must keep at least one texel on the longer side: 300 x 200 allows 9
        // levels (300 >> 8 is 1) but not 10 (300 >> 9 is 0). Zero levels are tested first because
        // the count minus one would wrap.
        fault = "mipmap level count outside the texture's size";
    }
    if (fault != nullptr) {
        deviceLog().error("makeTexture refused: %{public}s (%zu x %zu, %zu slices)", fault,
                          descriptor.width, descriptor.height, descriptor.arrayLength);
        return nullptr;
    }
    auto texture =
        std::make_shared<MTLTexture>(MTLTexture::PrivateTag{}, shared_from_this(), descriptor);
    // Storage now, so that a device out of memory answers here rather than at the first draw.
    std::string earlier;
    std::string errors;
    worker_->runSync([&] {
        // Drains errors left by other work first, so that what allocateStorage reports belongs to
        // this texture alone.
        earlier = gpu::takeGlErrors();
        errors = texture->allocateStorage();
    });
    if (!earlier.empty()) {
        // Earlier errors are only noted; they do not make this texture fail.
        deviceLog().debug("GL errors of earlier work before makeTexture: %{public}s", earlier);
    }
    if (!errors.empty()) {
        deviceLog().error("makeTexture failed: %{public}s (%zu x %zu, %zu slices)", errors,
                          descriptor.width, descriptor.height, descriptor.arrayLength);
        return nullptr;
    }
    return texture;
}

// Compiles each function just to find errors early and deletes the shader again;
// makeRenderPipelineState compiles what it needs anew. The whole library goes in one runSync, so
// the caller waits until it is done.
void MTLDevice::compileAll(const MTLLibrary& library) {
    std::string log;
    worker_->runSync([&] {
        for (const std::string& name : library.functionNames()) {
            // The names come from the library itself, so the result is used without a null test.
            const auto function = library.makeFunction(name);
            const GLenum stage = function->functionType() == MTLFunctionType::vertex
                                     ? GL_VERTEX_SHADER
                                     : GL_FRAGMENT_SHADER;
            const GLuint shader = compileStage(stage, *function, &log);
            if (shader == 0) {
                // Stops at the first function that fails; the log then holds that one error.
                return;
            }
            glDeleteShader(shader);
        }
    });
    // Thrown here on the calling thread, not inside the work, where the exception would arise on
    // the GPU thread. An empty log means that everything compiled.
    if (!log.empty()) {
        throw MTLLibraryError(log);
    }
}

std::shared_ptr<MTLLibrary> MTLDevice::makeLibrary(const URL& url) {
    std::string text;
    // Kept apart from the second try: the error thrown here already names the path and must not
    // get it a second time from the handler below. Turning FileError into MTLLibraryError leaves
    // callers one type to catch for an unreadable file and a bad one.
    try {
        text = readString(url, maximumLibraryFileSize);
    } catch (const FileError& error) {
        throw MTLLibraryError("shader library not readable: " + url.path() + " (" + error.what() +
                              ")");
    }
    try {
        auto library = MTLLibrary::parse(shared_from_this(), text, true);
        compileAll(*library);
        return library;
    } catch (const MTLLibraryError& error) {
        // Parse and compile errors do not know the file they came from, so its path is put in
        // front.
        throw MTLLibraryError(url.path() + ": " + error.what());
    }
}

// There is no path to add for source text, so errors from parsing and compiling pass to the caller
// unchanged.
std::shared_ptr<MTLLibrary> MTLDevice::makeLibrary(std::string_view source) {
    auto library = MTLLibrary::parse(shared_from_this(), source, false);
    compileAll(*library);
    return library;
}

std::shared_ptr<MTLLibrary> MTLDevice::makeDefaultLibrary(const Bundle& bundle) {
    const auto url = bundle.url("default", "metallib");
    if (!url) {
        throw MTLLibraryError("no default.metallib in " + bundle.bundlePath());
    }
    return makeLibrary(*url);
}

// Unlike the overload with a bundle, this one does not pass library errors on: nullptr stands both
// for no main bundle, without a log line, and for a library that failed to load, with one.
std::shared_ptr<MTLLibrary> MTLDevice::makeDefaultLibrary() {
    const auto bundle = Bundle::main();
    if (bundle == nullptr) {
        return nullptr;
    }
    try {
        return makeDefaultLibrary(*bundle);
    } catch (const MTLLibraryError& error) {
        deviceLog().error("No default shader library: %{public}s", std::string(error.what()));
        return nullptr;
    }
}

std::shared_ptr<MTLRenderPipelineState>
MTLDevice::makeRenderPipelineState(const MTLRenderPipelineDescriptor& descriptor) {
    if (descriptor.vertexFunction == nullptr) {
        throw MTLRenderPipelineError("render pipeline without a vertex function");
    }
    // A fragment function may be missing, but one that is given must be of the fragment kind.
    if (descriptor.vertexFunction->functionType() != MTLFunctionType::vertex ||
        (descriptor.fragmentFunction != nullptr &&
         descriptor.fragmentFunction->functionType() != MTLFunctionType::fragment)) {
        throw MTLRenderPipelineError("render pipeline with functions of the wrong kind");
    }
    // The format invalid stands for no depth attachment and is accepted.
    if (descriptor.depthAttachmentPixelFormat != MTLPixelFormat::invalid &&
        !isDepthFormat(descriptor.depthAttachmentPixelFormat)) {
        throw MTLRenderPipelineError("render pipeline with a colour format as depth format");
    }
    // Filled in by the work below through references, which stay valid because runSync waits for
    // it. A program still 0 afterwards means failure, with the reason in log.
    GLuint program = 0;
    bool usesDrawOffsets = false;
    // -1 is also what GL answers for a uniform the program does not have.
    GLint boundTexturesLocation = -1;
    std::string log;
    worker_->runSync([&] {
        const GLuint vertex = compileStage(GL_VERTEX_SHADER, *descriptor.vertexFunction, &log);
        GLuint fragment = 0;
        if (vertex != 0 && descriptor.fragmentFunction != nullptr) {
            fragment = compileStage(GL_FRAGMENT_SHADER, *descriptor.fragmentFunction, &log);
            if (fragment == 0) {
                // The vertex shader has compiled but will not be linked, so it must be deleted
                // here or it would leak.
                glDeleteShader(vertex);
                return;
            }
        }
        if (vertex == 0) {
            return;
        }
        program = glCreateProgram();
        glAttachShader(program, vertex);
        if (fragment != 0) {
            glAttachShader(program, fragment);
        }
        glLinkProgram(program);
        // The shaders are attached, so GL only flags them now and frees them when the program is
        // deleted.
        glDeleteShader(vertex);
        if (fragment != 0) {
            glDeleteShader(fragment);
        }
        GLint ok = GL_FALSE;
        glGetProgramiv(program, GL_LINK_STATUS, &ok);
        if (ok == GL_TRUE) {
            // True only when the attribute sits at location 15, the one the shared vertex array
            // feeds; -1 for a missing attribute, or another location, gives false.
            usesDrawOffsets = glGetAttribLocation(program, "plat_drawOffsets") ==
                              static_cast<GLint>(gpu::GpuWorker::drawOffsetsAttribute);
            boundTexturesLocation = glGetUniformLocation(program, "plat_boundTextures");
        } else {
            GLint length = 0;
            glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
            std::string text(static_cast<std::size_t>(std::max(length, 1)), '\0');
            glGetProgramInfoLog(program, length, nullptr, text.data());
            text.resize(std::strlen(text.c_str()));
            log = "functions do not link:\n" + text;
            glDeleteProgram(program);
            // A deleted name is not 0 by itself; the reset is what makes the test after runSync
            // throw.
            program = 0;
        }
    });
    if (program == 0) {
        throw MTLRenderPipelineError(log);
    }
    return std::make_shared<MTLRenderPipelineState>(MTLRenderPipelineState::PrivateTag{},
                                                    shared_from_this(), descriptor, program,
                                                    usesDrawOffsets, boundTexturesLocation);
}

std::shared_ptr<MTLDepthStencilState>
MTLDevice::makeDepthStencilState(const MTLDepthStencilDescriptor& descriptor) {
    // Needs no GL work here, so nothing is posted to the GPU thread.
    return std::make_shared<MTLDepthStencilState>(MTLDepthStencilState::PrivateTag{},
                                                  shared_from_this(), descriptor);
}

namespace {
// Atomic because MTLDefaultDeviceFailure reads it without going through the once flag. It is set
// at most once, and the string is never freed, so a pointer read from it stays valid.
std::atomic<const std::string*> defaultDeviceFailure{nullptr};
} // namespace

std::shared_ptr<MTLDevice> MTLCreateSystemDefaultDevice() {
    // Started once and kept for the life of the process; its GPU thread stops at the exit.
    static std::once_flag once;
    // A pointer that is never deleted, so no static destructor releases the device at exit; the
    // atexit handler stops its thread instead.
    static std::shared_ptr<MTLDevice>* device = nullptr;
    std::call_once(once, [] {
        std::string error;
        auto worker = gpu::GpuWorker::start(&error);
        if (worker == nullptr) {
            deviceLog().error("No GPU device: %{public}s", error);
            defaultDeviceFailure.store(new std::string(error));
            // An empty shared_ptr, so that the return below has something to dereference. The
            // call_once counts as done, so later calls return nullptr again without another
            // attempt.
            device = new std::shared_ptr<MTLDevice>();
            return;
        }
        device = new std::shared_ptr<MTLDevice>(
            std::make_shared<MTLDevice>(MTLDevice::PrivateTag{}, std::move(worker)));
        // Not in a forked child (a death test): the thread is not there to stop.
        static const pid_t owner = ::getpid();
        // atexit takes a plain function, so the lambda captures nothing and reaches owner and
        // device as statics. The process id taken at the start differs from that of a forked
        // child, which therefore skips the stop.
        std::atexit([] {
            if (::getpid() == owner && *device) {
                (*device)->worker().stopForExit();
            }
        });
    });
    return *device;
}

// Empty when the device started, and also when nothing has asked for it yet; this call does not
// start it.
std::string MTLDefaultDeviceFailure() {
    const std::string* failure = defaultDeviceFailure.load();
    return failure != nullptr ? *failure : std::string();
}

// Gives one device or none, and starts the default device if this is the first request for it.
std::vector<std::shared_ptr<MTLDevice>> MTLCopyAllDevices() {
    auto device = MTLCreateSystemDefaultDevice();
    if (device == nullptr) {
        return {};
    }
    return {device};
}

} // namespace plat
