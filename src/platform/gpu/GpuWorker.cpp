/*
 * Runs OpenGL on one dedicated thread that owns the EGL context. Other threads queue closures
 * through post or runSync; the loop in run executes them in order and, between them, completes
 * submitted GPU work as its fences signal. Fenced work also carries a mark in the upload ring, so
 * completing it frees the ring space behind that mark. The closure queue and stop flags are
 * guarded by mutex_ and the upload budget by uploadMutex_, while the pending list, ring and
 * framebuffer cache have no lock of their own and belong to the worker thread. A ring reservation
 * has to come before the spans it is meant to hold.
 */
#include "platform/gpu/GpuWorker.hpp"

#include <dlfcn.h>
#include <epoxy/egl.h>
#include <epoxy/gl.h>
#include <link.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <future>
#include <initializer_list>
#include <string>

#include "platform/gpu/ShaderCacheRoom.hpp"
#include "platform/log/Logger.hpp"
#include "platform/runtime/Fatal.hpp"
#include "platform/runtime/TextForms.hpp"

namespace plat::gpu {

namespace {

// Atomic because it is stored by the caller's thread and loaded in setUp on the worker's.
std::atomic<void*> x11DisplayForGpu{nullptr};

const Logger& gpuLog() {
    static const Logger log("org.floxwyn.platform", "gpu");
    return log;
}

// Matches whole words of a space-separated list, so "EGL_EXT_platform_x11" is not found inside
// "EGL_EXT_platform_x11_more". A null list counts as empty, and name has to be non-empty because
// the search advances by its length.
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

// Shared because start compares the reason with this text to decide whether to add its hint about
// the driver.
constexpr const char* eglInitializeFailed = "eglInitialize failed";

// A driver with its shader compiler maps about 250 MiB. With less address space left than that,
// a step that failed failed for want of memory, whatever the driver said.
bool tooLittleAddressSpaceForADriver() {
    // 256 << 20 is 268,435,456 bytes, just above the driver's need.
    return !addressSpaceHasRoomFor(std::size_t{256} << 20);
}

} // namespace

// Has to come before GpuWorker::start, since setUp reads the pointer once. A null display selects
// the surfaceless platform.
void useX11DisplayForGpu(void* x11Display) {
    x11DisplayForGpu.store(x11Display);
}

// Blocks until setUp has succeeded or failed on the new thread. On failure it returns null and, if
// error is not null, stores the reason there.
std::shared_ptr<GpuWorker> GpuWorker::start(std::string* error) {
    // Mesa reads its cache settings when EGL opens the driver.
    turnShaderCacheOffWithoutRoom();
    auto worker = std::make_shared<GpuWorker>(PrivateTag{});
    bool ready = false;
    std::mutex readyMutex;
    std::condition_variable readyCondition;
    std::string reason;
    // The thread holds a plain pointer, not a shared one: a shared reference would keep the worker
    // alive and its destructor would not run while the loop does.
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
        // The memory check comes first, because a driver that found no room can report the same
        // eglInitialize failure as one that is absent.
        if (tooLittleAddressSpaceForADriver()) {
            reason += " (too little memory)";
        } else if (reason == eglInitializeFailed) {
            reason += " (no driver could be loaded)";
        }
        if (error != nullptr) {
            *error = reason;
        }
        return nullptr;
    }
    return worker;
}

// Joining from another thread waits for the queued closures and the outstanding fences, as run
// looks at stopping_ only once the queue is empty. After stopForExit has joined, or after a failed
// start, the thread is no longer joinable and nothing is left to wait for.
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
    // threadId_ and started_ are written before ready is set under readyMutex, so whoever got the
    // worker from start can read them without a lock.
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
        bool stop = false;
        {
            std::unique_lock lock(mutex_);
            // Sleeping is right only with no fences outstanding: nothing notifies condition_ when
            // the GPU finishes, so with pending work the loop goes on and polls instead.
            if (pending_.empty()) {
                condition_.wait(lock, [&] { return stopping_ || !work_.empty(); });
            }
            if (!work_.empty()) {
                work = std::move(work_.front());
                work_.pop_front();
            } else {
                // Read only when the queue is empty, so closures queued before the stop still run.
                stop = stopping_;
            }
        }
        if (work) {
            work();
            // A zero timeout collects what has already finished without holding up the next
            // closure.
            completeSignalled(0);
        } else if (stop) {
            while (completeOldest()) {
            }
            break;
        } else {
            // Idle behind the GPU: a short wait on the oldest fence, then a look for new work.
            completeSignalled(200'000);
        }
    }
    tearDown();
}

namespace {

// libepoxy opens the EGL and GL libraries at their first call and aborts the process when it
// cannot (the address space nearly used up, say). Opened here first, a failure is an error like
// the others; epoxy then finds them open. The handles are kept for the life of the process.
bool openLibrary(std::initializer_list<const char*> names, std::string* error) {
    // The names are alternatives, tried in order until one opens.
    for (const char* name : names) {
        if (::dlopen(name, RTLD_LAZY | RTLD_LOCAL) != nullptr) {
            return true;
        }
    }
    const char* reason = ::dlerror();
    *error = std::string("cannot open ") + *names.begin() + " (" +
             (reason != nullptr ? reason : "no reason given") + ")";
    return false;
}

// LLVM, the software renderer's shader compiler, ends the process by abort on a fatal error,
// among them a JIT section it cannot allocate; for a want of memory that is the program's one
// line instead. Other errors keep LLVM's line and abort.
void onShaderCompilerFatalError(const char* reason) {
    // The match is a case-sensitive substring search: "allocated" counts as a want of memory,
    // "allocation" alone does not.
    const char* text = reason != nullptr ? reason : "";
    if (std::strstr(text, "allocate") != nullptr || std::strstr(text, "memory") != nullptr) {
        // The fixed words take 39 characters and the reason at most 240, so the line fits with its
        // terminator. A buffer on the stack avoids asking for heap memory when there may be none.
        char line[320];
        std::snprintf(line, sizeof line, "out of memory in the shader compiler (%.240s)", text);
        resourceStop(line);
    }
    std::fprintf(stderr, "LLVM ERROR: %s\n", text);
}

// Callback for dl_iterate_phdr: a non-zero return ends the walk, so the first match is kept. The
// slash ties the match to the start of a file or directory name.
int findLlvm(dl_phdr_info* info, std::size_t, void* found) {
    if (info->dlpi_name != nullptr && std::strstr(info->dlpi_name, "/libLLVM") != nullptr) {
        *static_cast<std::string*>(found) = info->dlpi_name;
        return 1;
    }
    return 0;
}

// The driver loads LLVM (when it uses one) as it initializes.
void stopCleanlyWhenTheShaderCompilerRunsOut() {
    std::string path;
    ::dl_iterate_phdr(findLlvm, &path);
    if (path.empty()) {
        return;
    }
    // RTLD_NOLOAD yields a handle only if the library is already loaded, so the handler goes into
    // the driver's copy and no second one is mapped.
    void* llvm = ::dlopen(path.c_str(), RTLD_LAZY | RTLD_NOLOAD);
    if (llvm == nullptr) {
        return;
    }
    using Handler = void (*)(const char*);
    if (auto* install =
            reinterpret_cast<void (*)(Handler)>(::dlsym(llvm, "LLVMInstallFatalErrorHandler"))) {
        install(onShaderCompilerFatalError);
    }
    // The driver keeps its own reference; this one goes with the process.
}

} // namespace

bool GpuWorker::setUp(std::string* error) {
    if (!openLibrary({"libEGL.so.1"}, error) ||
        !openLibrary({"libOpenGL.so.0", "libGL.so.1"}, error)) {
        return false;
    }
    void* x11 = x11DisplayForGpu.load();
    // Client extensions are asked for without a display, because they decide how a display may be
    // obtained. A null answer is treated as an empty list by hasExtension.
    const char* clientExtensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    EGLDisplay display = EGL_NO_DISPLAY;
    // epoxy aborts on a call its library does not offer: an EGL without its vendor's library
    // (none found, or no room to load it) lists neither platform.
    if (x11 != nullptr) {
        if (!hasExtension(clientExtensions, "EGL_EXT_platform_x11")) {
            *error = "no EGL display (X11 platform missing)";
            return false;
        }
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
        *error = eglInitializeFailed;
        return false;
    }
    // Stored once initialization has succeeded; tearDown returns at once while display_ is null.
    display_ = display;
    if (eglBindAPI(EGL_OPENGL_API) != EGL_TRUE) {
        *error = "EGL offers no desktop OpenGL";
        return false;
    }
    // Without X11 there is no window to match, so the context is created without a configuration.
    // For X11 the chosen one is kept in config_.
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
    // Stored before the remaining steps, so that tearDown destroys the context if one of them
    // fails.
    context_ = context;
    // Placed after context creation, when the driver has loaded its compiler, and before the
    // context is put to use.
    stopCleanlyWhenTheShaderCompilerRunsOut();
    if (eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context) != EGL_TRUE) {
        *error = "eglMakeCurrent without a surface failed";
        return false;
    }

    // Row 0 at the top and depth 0..1, once for the whole context.
    glClipControl(GL_UPPER_LEFT, GL_ZERO_TO_ONE);
    // Rows are tightly packed both ways; GL's default alignment of 4 would take a 5-byte row as 8
    // bytes.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glCreateVertexArrays(1, &vertexArray_);
    glVertexArrayAttribIFormat(vertexArray_, drawOffsetsAttribute, 4, GL_UNSIGNED_INT, 0);
    glVertexArrayAttribBinding(vertexArray_, drawOffsetsAttribute, 0);
    // One element per draw of a multi-draw, whatever its instance count.
    glVertexArrayBindingDivisor(vertexArray_, 0, 0x40000000);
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
    // Never zero, so that it can serve as an alignment: rounding up, as in allocateRing, divides
    // by it.
    info_.storageBufferOffsetAlignment = value > 0 ? static_cast<std::size_t>(value) : 1;
    // GL keeps error flags until they are read, so one check here covers the calls above.
    if (const std::string errors = takeGlErrors(); !errors.empty()) {
        *error = "OpenGL set-up raised " + errors;
        return false;
    }
    gpuLog().info("GPU thread started: %{public}s (EGL %d.%d)", info_.renderer, major, minor);
    return true;
}

// Runs on the worker thread, also after a partly failed setUp, hence the checks for names that are
// still zero. GL objects go first, while the context is current.
void GpuWorker::tearDown() {
    if (display_ == nullptr) {
        return;
    }
    if (context_ != nullptr) {
        for (auto& [key, name] : framebuffers_) {
            glDeleteFramebuffers(1, &name);
        }
        if (ring_ != 0) {
            glUnmapNamedBuffer(ring_);
            glDeleteBuffers(1, &ring_);
        }
        if (vertexArray_ != 0) {
            glDeleteVertexArrays(1, &vertexArray_);
        }
        if (sampler_ != 0) {
            glDeleteSamplers(1, &sampler_);
        }
        // Unbound before it is destroyed, since EGL puts off destroying a context that is still
        // current.
        eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        eglDestroyContext(display_, context_);
    }
    eglReleaseThread();
}

// Returns without waiting. Once stopForExit has been called, the work is dropped without notice.
void GpuWorker::post(std::function<void()> work) {
    enqueue(std::move(work));
}

bool GpuWorker::enqueue(std::function<void()> work) {
    {
        std::lock_guard lock(mutex_);
        if (exited_) {
            return false;
        }
        work_.push_back(std::move(work));
    }
    condition_.notify_one();
    return true;
}

// On the worker's own thread the work runs in place, ahead of queued closures, because waiting
// there would wait for itself. After stopForExit the call returns without running the work.
void GpuWorker::runSync(const std::function<void()>& work) {
    if (isCurrentThread()) {
        work();
        return;
    }
    std::promise<void> done;
    auto finished = done.get_future();
    if (!enqueue([&] {
            work();
            done.set_value();
        })) {
        return;
    }
    finished.wait();
}

void GpuWorker::stopForExit() {
    {
        std::lock_guard lock(mutex_);
        if (exited_) {
            return;
        }
        // Both flags change under the lock enqueue takes, so a closure is either queued in time to
        // run or refused.
        exited_ = true;
        stopping_ = true;
    }
    condition_.notify_all();
    if (thread_.joinable() && std::this_thread::get_id() != thread_.get_id()) {
        thread_.join();
    }
}

bool GpuWorker::isCurrentThread() const {
    return std::this_thread::get_id() == threadId_;
}

// Call on the worker thread. The current ring head is recorded as the mark: spans allocated up to
// now may be reused once this fence signals. A null fence counts as already signalled.
void GpuWorker::addPending(void* fence, std::shared_ptr<FencedWork> work) {
    pending_.push_back(Pending{fence, std::move(work), ringHead_});
}

void GpuWorker::completeFront() {
    // Taken off the list before fenceSignalled runs, so a callback that reaches pending_ again
    // finds it consistent.
    Pending front = std::move(pending_.front());
    pending_.pop_front();
    if (front.fence != nullptr) {
        glDeleteSync(static_cast<GLsync>(front.fence));
    }
    ringTail_ = std::max(ringTail_, front.ringMark);
    front.work->fenceSignalled();
}

// Completes entries in order and stops at the first unsignalled fence. The timeout applies to the
// first entry alone, so the call waits at most about that long, however many are pending.
void GpuWorker::completeSignalled(std::uint64_t timeoutNs) {
    bool first = true;
    while (!pending_.empty()) {
        auto* fence = static_cast<GLsync>(pending_.front().fence);
        if (fence != nullptr) {
            const GLenum result =
                glClientWaitSync(fence, GL_SYNC_FLUSH_COMMANDS_BIT, first ? timeoutNs : 0);
            if (result == GL_TIMEOUT_EXPIRED) {
                return;
            }
        }
        first = false;
        completeFront();
    }
}

bool GpuWorker::completeOldest() {
    if (pending_.empty()) {
        return false;
    }
    if (auto* fence = static_cast<GLsync>(pending_.front().fence); fence != nullptr) {
        // Waits in slices of one second until the fence signals. The flush bit matters: a fence
        // still in an unflushed command stream might not signal.
        while (glClientWaitSync(fence, GL_SYNC_FLUSH_COMMANDS_BIT, 1'000'000'000) ==
               GL_TIMEOUT_EXPIRED) {
        }
    }
    completeFront();
    return true;
}

void GpuWorker::makeRing(std::size_t capacity) {
    if (ring_ != 0) {
        glUnmapNamedBuffer(ring_);
        glDeleteBuffers(1, &ring_);
    }
    // Persistent and coherent mapping lets the CPU write while the GPU reads, without unmapping or
    // explicit flushes. The storage has to be created with the flags the mapping uses.
    const GLbitfield flags = GL_MAP_WRITE_BIT | GL_MAP_PERSISTENT_BIT | GL_MAP_COHERENT_BIT;
    glCreateBuffers(1, &ring_);
    glNamedBufferStorage(ring_, static_cast<GLsizeiptr>(capacity), nullptr, flags);
    ringBytes_ = static_cast<std::uint8_t*>(
        glMapNamedBufferRange(ring_, 0, static_cast<GLsizeiptr>(capacity), flags));
    if (ringBytes_ == nullptr) {
        plat::fatalError(plat::format("The GPU's upload ring of %zu bytes cannot be mapped: %s",
                                      capacity, takeGlErrors().c_str()));
    }
    ringCapacity_ = capacity;
    ringHead_ = ringTail_ = 0;
}

// Call before allocating the spans of a new piece of work: growing drains the pending list and
// replaces the buffer, so earlier spans lose their memory. A need of 20 MiB wants 40, and 16
// doubles to 32, then 64 MiB.
void GpuWorker::reserveRing(std::size_t bytes) {
    // Twice the need, so that a wrap never leaves too little behind the oldest span.
    const std::size_t wanted = std::max<std::size_t>(2 * bytes, std::size_t{8} << 20);
    if (ring_ != 0 && wanted <= ringCapacity_) {
        return;
    }
    while (completeOldest()) {
    }
    std::size_t capacity = std::max<std::size_t>(ringCapacity_, std::size_t{16} << 20);
    while (capacity < wanted) {
        capacity *= 2;
    }
    makeRing(capacity);
}

// Head and tail are running positions that are not reduced at a wrap; only the offset is taken
// modulo the capacity. With 16 MiB, head 16,770,000, alignment 256 and 10,000 bytes, start rounds
// to 16,770,048, would cross the end and moves to 16,777,216, offset 0. It fits once the tail has
// reached 10,000. The alignment has to be non-zero and divide the capacity, or a wrapped start
// would not be aligned.
RingSpan GpuWorker::allocateRing(std::size_t bytes, std::size_t alignment) {
    if (ring_ == 0) {
        reserveRing(bytes);
    }
    precondition(bytes <= ringCapacity_, "allocateRing past the reserved capacity");
    for (;;) {
        std::uint64_t start = (ringHead_ + alignment - 1) / alignment * alignment;
        if (start % ringCapacity_ + bytes > ringCapacity_) {
            start = (start / ringCapacity_ + 1) * ringCapacity_; // wrap to the start
        }
        if (start + bytes - ringTail_ <= ringCapacity_) {
            ringHead_ = start + bytes;
            const std::size_t offset = static_cast<std::size_t>(start % ringCapacity_);
            return RingSpan{ring_, offset, ringBytes_ + offset};
        }
        // The reservation leaves room for the executing buffer once all older work is done.
        precondition(completeOldest(), "the upload ring overran its reservation");
    }
}

// A new framebuffer has no attachments yet; made tells the caller to set them up. A cached one
// comes back as it was left.
std::uint32_t GpuWorker::framebuffer(const FramebufferKey& key, bool* made) {
    for (const auto& [cached, name] : framebuffers_) {
        if (cached == key) {
            *made = false;
            return name;
        }
    }
    GLuint name = 0;
    glCreateFramebuffers(1, &name);
    framebuffers_.emplace_back(key, name);
    *made = true;
    return name;
}

void GpuWorker::forgetTexture(std::uint64_t textureID) {
    std::erase_if(framebuffers_, [&](const auto& entry) {
        // Keys are made of triples whose first element is a texture ID, so elements 0, 3, 6 and so
        // on are compared. Without this removal, a later lookup could return a framebuffer for a
        // texture that is gone.
        for (std::size_t i = 0; i < entry.first.size(); i += 3) {
            if (entry.first[i] == textureID) {
                glDeleteFramebuffers(1, &entry.second);
                return true;
            }
        }
        return false;
    });
}

// Blocks until the bytes fit under uploadBound. An upload larger than the bound is let through
// when nothing else is queued, as it would otherwise wait forever. Pair it with finishUpload for
// the same number of bytes.
void GpuWorker::reserveUpload(std::size_t bytes) {
    std::unique_lock lock(uploadMutex_);
    uploadDrained_.wait(
        lock, [&] { return queuedUploadBytes_ == 0 || queuedUploadBytes_ + bytes <= uploadBound; });
    queuedUploadBytes_ += bytes;
}

void GpuWorker::finishUpload(std::size_t bytes) {
    {
        std::lock_guard lock(uploadMutex_);
        // Clamped, because the unsigned count would wrap to a huge value below zero and block
        // later uploads.
        queuedUploadBytes_ -= std::min(bytes, queuedUploadBytes_);
    }
    // Wakes all waiters, since they ask for different sizes and the one woken alone might not fit.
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
        // Bounds the loop if glGetError keeps reporting errors: at 15 characters each plus
        // separators, the text passes 200 at the twelfth.
        if (errors.size() > 200) {
            break;
        }
    }
    return errors;
}

} // namespace plat::gpu
