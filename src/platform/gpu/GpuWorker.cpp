#include "platform/gpu/GpuWorker.hpp"

#include <epoxy/egl.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <future>

#include "platform/log/Logger.hpp"
#include "platform/runtime/TextForms.hpp"

namespace plat::gpu {

namespace {

std::atomic<void*> x11DisplayForGpu{nullptr};

const Logger& gpuLog() {
    static const Logger log("org.floxwyn.platform", "gpu");
    return log;
}

bool hasExtension(const char* list, const char* name) {
    if (list == nullptr) {
        return false;
    }
    const std::size_t length = std::strlen(name);
    for (const char* p = list; (p = std::strstr(p, name)) != nullptr; p += length) {
        const bool startsWord = p == list || p[-1] == ' ';
        const bool endsWord = p[length] == ' ' || p[length] == '\0';
        if (startsWord && endsWord) {
            return true;
        }
    }
    return false;
}

} // namespace

void useX11DisplayForGpu(void* x11Display) {
    x11DisplayForGpu.store(x11Display);
}

std::shared_ptr<GpuWorker> GpuWorker::start(std::string* error) {
    auto worker = std::make_shared<GpuWorker>(PrivateTag{});
    bool ready = false;
    std::mutex readyMutex;
    std::condition_variable readyCondition;
    std::string reason;
    worker->thread_ =
        std::thread([raw = worker.get(), &reason, &ready, &readyMutex, &readyCondition] {
            raw->run(&reason, &ready, &readyMutex, &readyCondition);
        });
    {
        std::unique_lock lock(readyMutex);
        readyCondition.wait(lock, [&] { return ready; });
    }
    if (!worker->started_) {
        worker->thread_.join();
        if (error != nullptr) {
            *error = reason;
        }
        return nullptr;
    }
    return worker;
}

GpuWorker::~GpuWorker() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    condition_.notify_all();
    if (thread_.joinable()) {
        if (std::this_thread::get_id() == thread_.get_id()) {
            thread_.detach();
        } else {
            thread_.join();
        }
    }
}

void GpuWorker::run(std::string* error, bool* ready, std::mutex* readyMutex,
                    std::condition_variable* readyCondition) {
    threadId_ = std::this_thread::get_id();
    started_ = setUp(error);
    {
        std::lock_guard lock(*readyMutex);
        *ready = true;
    }
    readyCondition->notify_all();
    if (!started_) {
        tearDown();
        return;
    }
    for (;;) {
        std::function<void()> work;
        {
            std::unique_lock lock(mutex_);
            condition_.wait(lock, [&] { return stopping_ || !work_.empty(); });
            if (work_.empty()) {
                break;
            }
            work = std::move(work_.front());
            work_.pop_front();
        }
        work();
    }
    tearDown();
}

bool GpuWorker::setUp(std::string* error) {
    void* x11 = x11DisplayForGpu.load();
    const char* clientExtensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    EGLDisplay display = EGL_NO_DISPLAY;
    if (x11 != nullptr) {
        display = eglGetPlatformDisplayEXT(EGL_PLATFORM_X11_KHR, x11, nullptr);
    } else if (hasExtension(clientExtensions, "EGL_MESA_platform_surfaceless")) {
        display =
            eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    }
    if (display == EGL_NO_DISPLAY) {
        *error = "no EGL display (surfaceless platform missing)";
        return false;
    }
    EGLint major = 0;
    EGLint minor = 0;
    if (eglInitialize(display, &major, &minor) != EGL_TRUE) {
        *error = "eglInitialize failed";
        return false;
    }
    display_ = display;
    if (eglBindAPI(EGL_OPENGL_API) != EGL_TRUE) {
        *error = "EGL offers no desktop OpenGL";
        return false;
    }
    EGLConfig config = EGL_NO_CONFIG_KHR;
    if (x11 != nullptr) {
        const EGLint configAttributes[] = {EGL_SURFACE_TYPE,
                                           EGL_WINDOW_BIT,
                                           EGL_RED_SIZE,
                                           8,
                                           EGL_GREEN_SIZE,
                                           8,
                                           EGL_BLUE_SIZE,
                                           8,
                                           EGL_RENDERABLE_TYPE,
                                           EGL_OPENGL_BIT,
                                           EGL_NONE};
        EGLint count = 0;
        if (eglChooseConfig(display, configAttributes, &config, 1, &count) != EGL_TRUE ||
            count < 1) {
            *error = "no EGL configuration for X11 windows";
            return false;
        }
        config_ = config;
    }
    const EGLint contextAttributes[] = {EGL_CONTEXT_MAJOR_VERSION,
                                        4,
                                        EGL_CONTEXT_MINOR_VERSION,
                                        5,
                                        EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                        EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
                                        EGL_NONE};
    EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttributes);
    if (context == EGL_NO_CONTEXT) {
        *error = "no OpenGL 4.5 core context";
        return false;
    }
    context_ = context;
    if (eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context) != EGL_TRUE) {
        *error = "eglMakeCurrent without a surface failed";
        return false;
    }

    // Row 0 at the top and depth 0..1, once for the whole context.
    glClipControl(GL_UPPER_LEFT, GL_ZERO_TO_ONE);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glCreateVertexArrays(1, &vertexArray_);
    glBindVertexArray(vertexArray_);
    glCreateSamplers(1, &sampler_);
    glSamplerParameteri(sampler_, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glSamplerParameteri(sampler_, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glSamplerParameteri(sampler_, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glSamplerParameteri(sampler_, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

    const auto text = [](GLenum name) {
        const auto* value = reinterpret_cast<const char*>(glGetString(name));
        return std::string(value != nullptr ? value : "");
    };
    info_.renderer = text(GL_RENDERER);
    info_.vendor = text(GL_VENDOR);
    info_.isSoftware = info_.renderer.find("llvmpipe") != std::string::npos ||
                       info_.renderer.find("softpipe") != std::string::npos;
    GLint value = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &value);
    info_.maxTextureSize = static_cast<std::size_t>(value);
    glGetIntegerv(GL_MAX_ARRAY_TEXTURE_LAYERS, &value);
    info_.maxArrayTextureLayers = static_cast<std::size_t>(value);
    glGetIntegerv(GL_SHADER_STORAGE_BUFFER_OFFSET_ALIGNMENT, &value);
    info_.storageBufferOffsetAlignment = value > 0 ? static_cast<std::size_t>(value) : 1;
    if (const std::string errors = takeGlErrors(); !errors.empty()) {
        *error = "OpenGL set-up raised " + errors;
        return false;
    }
    gpuLog().info("GPU thread started: %{public}s (EGL %d.%d)", info_.renderer, major, minor);
    return true;
}

void GpuWorker::tearDown() {
    if (display_ == nullptr) {
        return;
    }
    if (context_ != nullptr) {
        for (auto& [name, size] : scratch_) {
            glDeleteBuffers(1, &name);
        }
        if (vertexArray_ != 0) {
            glDeleteVertexArrays(1, &vertexArray_);
        }
        if (sampler_ != 0) {
            glDeleteSamplers(1, &sampler_);
        }
        eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        eglDestroyContext(display_, context_);
    }
    eglReleaseThread();
}

void GpuWorker::post(std::function<void()> work) {
    {
        std::lock_guard lock(mutex_);
        work_.push_back(std::move(work));
    }
    condition_.notify_one();
}

void GpuWorker::runSync(const std::function<void()>& work) {
    if (isCurrentThread()) {
        work();
        return;
    }
    std::promise<void> done;
    auto finished = done.get_future();
    post([&] {
        work();
        done.set_value();
    });
    finished.wait();
}

bool GpuWorker::isCurrentThread() const {
    return std::this_thread::get_id() == threadId_;
}

std::uint32_t GpuWorker::scratchBuffer(std::size_t slot, std::size_t bytes) {
    if (scratch_.size() <= slot) {
        scratch_.resize(slot + 1, {0, 0});
    }
    auto& [name, size] = scratch_[slot];
    if (name == 0) {
        glCreateBuffers(1, &name);
    }
    if (size < bytes) {
        size = std::max<std::size_t>(bytes, 256);
        glNamedBufferData(name, static_cast<GLsizeiptr>(size), nullptr, GL_STREAM_DRAW);
    }
    return name;
}

void GpuWorker::reserveUpload(std::size_t bytes) {
    std::unique_lock lock(uploadMutex_);
    uploadDrained_.wait(
        lock, [&] { return queuedUploadBytes_ == 0 || queuedUploadBytes_ + bytes <= uploadBound; });
    queuedUploadBytes_ += bytes;
}

void GpuWorker::finishUpload(std::size_t bytes) {
    {
        std::lock_guard lock(uploadMutex_);
        queuedUploadBytes_ -= std::min(bytes, queuedUploadBytes_);
    }
    uploadDrained_.notify_all();
}

std::size_t GpuWorker::queuedUploadBytes() const {
    std::lock_guard lock(uploadMutex_);
    return queuedUploadBytes_;
}

std::string takeGlErrors() {
    std::string errors;
    for (GLenum e = glGetError(); e != GL_NO_ERROR; e = glGetError()) {
        if (!errors.empty()) {
            errors += ", ";
        }
        errors += plat::format("GL error 0x%04X", static_cast<unsigned>(e));
        if (errors.size() > 200) {
            break;
        }
    }
    return errors;
}

} // namespace plat::gpu
