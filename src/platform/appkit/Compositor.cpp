/*
 * Paints a window's scene with GL, back to front, after visibleItems has dropped what cannot show.
 * Compositor::draw is the entry: it builds the shader programs on first use, tries to hand a lone
 * full-size drawable to the target, and otherwise paints the remaining items between begin and
 * end, which the concrete target supplies. Bitmap textures are cached by item key from frame to
 * frame and dropped once a drawn frame no longer shows them. OffscreenCompositor is a target whose
 * last frame readBack turns into an image. GL names live until release, which has to run before
 * the object is destroyed.
 */
#include "platform/appkit/Compositor.hpp"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "platform/gpu/MTLTexture.hpp"
#include "platform/log/Logger.hpp"

namespace plat::presenter {

namespace {

const Logger& log() {
    static const Logger l("plat.appkit", "WindowPresenter");
    return l;
}

// One rectangle per draw: the corners come from gl_VertexID, pixels are turned into clip space
// here, so no vertex buffer is needed.
constexpr const char* kVertex = R"(#version 450 core
uniform vec4 u_rect;      // x0, y0, x1, y1 in pixels, y down
uniform vec2 u_size;      // target size in pixels
uniform float u_topDown;  // 1: memory row 0 is the top row
out vec2 v_uv;
void main() {
    vec2 corner = vec2(gl_VertexID & 1, gl_VertexID >> 1);
    vec2 p = mix(u_rect.xy, u_rect.zw, corner);
    vec2 ndc = p / u_size * 2.0 - 1.0;
    // Clip origin is lower-left while compositing: NDC -1 is memory row 0.
    ndc.y = u_topDown > 0.5 ? ndc.y : -ndc.y;
    v_uv = corner;
    gl_Position = vec4(ndc, 0.0, 1.0);
}
)";

// The three kinds of item, each a program of its own: a software rasteriser runs every branch of
// a shader for every pixel.
constexpr const char* kColorFragment = R"(#version 450 core
uniform vec4 u_color;
out vec4 o_color;
void main() {
    o_color = u_color;
}
)";

// Passes the texel on unchanged, alpha included, so the bitmap's colours must already be
// multiplied by their alpha for the blend set up in draw.
constexpr const char* kImageFragment = R"(#version 450 core
layout(binding = 0) uniform sampler2D u_texture;
in vec2 v_uv;
out vec4 o_color;
void main() {
    o_color = texture(u_texture, v_uv);
}
)";

// Drops the stored alpha and writes 1, which is why visibleItems may count a drawable as opaque
// whatever its texture holds.
constexpr const char* kDrawableFragment = R"(#version 450 core
layout(binding = 0) uniform sampler2D u_texture;
in vec2 v_uv;
out vec4 o_color;
void main() {
    o_color = vec4(texture(u_texture, v_uv).rgb, 1.0);
}
)";

// Returns 0 on failure with the driver's message in logText, cut to 2047 characters; on success
// logText is left alone and the caller owns the shader.
GLuint compile(GLenum type, const char* source, std::string* logText) {
    GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char buffer[2048] = {};
        glGetShaderInfoLog(shader, sizeof buffer, nullptr, buffer);
        *logText = buffer;
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

// A failed vertex shader skips the fragment compile, so error keeps the first message. Returns 0
// on failure; otherwise the caller owns the program.
GLuint link(const char* fragment, std::string* error) {
    GLuint vs = compile(GL_VERTEX_SHADER, kVertex, error);
    GLuint fs = vs ? compile(GL_FRAGMENT_SHADER, fragment, error) : 0;
    GLuint program = 0;
    if (vs && fs) {
        program = glCreateProgram();
        glAttachShader(program, vs);
        glAttachShader(program, fs);
        glLinkProgram(program);
        GLint ok = 0;
        glGetProgramiv(program, GL_LINK_STATUS, &ok);
        if (!ok) {
            char buffer[2048] = {};
            glGetProgramInfoLog(program, sizeof buffer, nullptr, buffer);
            *error = buffer;
            glDeleteProgram(program);
            program = 0;
        }
    }
    // Deleting a shader that is still attached only marks it: GL keeps it until the program goes,
    // so this is right after success and failure alike.
    if (vs) {
        glDeleteShader(vs);
    }
    if (fs) {
        glDeleteShader(fs);
    }
    return program;
}

// Edges in pixels, y down. Shared edges count as contained, so a box contains its equal.
struct Box {
    double x0, y0, x1, y1;
    bool contains(const Box& b) const {
        return x0 <= b.x0 && y0 <= b.y0 && x1 >= b.x1 && y1 >= b.y1;
    }
};

// What of an item can show: its rectangle within its clip and the target.
Box shownBox(const Item& item, double width, double height) {
    // The result can be inside out when nothing shows: an item from 10 to 50 clipped to 60 to 80
    // gives x0 = 60, x1 = 50. Callers must test for that before using the size.
    return Box{std::max({item.x0, item.clipX0, 0.0}), std::max({item.y0, item.clipY0, 0.0}),
               std::min({item.x1, item.clipX1, width}), std::min({item.y1, item.clipY1, height})};
}

} // namespace

// Covering is judged against one opaque box at a time, not their union: two half-width drawables
// side by side neither hide an item behind both nor set covered. That costs some drawing but never
// loses a visible item.
Visibility visibleItems(const Scene& scene, const std::function<bool(const void*)>& drawable) {
    Visibility visibility;
    const auto width = static_cast<double>(scene.width);
    const auto height = static_cast<double>(scene.height);
    const Box target{0, 0, width, height};
    // From the top down: what an opaque item hides below it is never drawn.
    std::vector<Box> opaque;
    // The test comes before the decrement, so the unsigned index goes from size - 1 down to 0 and
    // an empty scene runs no pass.
    for (std::size_t i = scene.items.size(); i-- > 0;) {
        const Item& item = scene.items[i];
        const Box box = shownBox(item, width, height);
        if (box.x1 <= box.x0 || box.y1 <= box.y0) {
            continue;
        }
        // This must come before the box is recorded as opaque, or a view that has presented
        // nothing would hide what is below it.
        if (item.kind == Item::Kind::drawable && !drawable(item.key)) {
            continue;
        }
        if (std::any_of(opaque.begin(), opaque.end(),
                        [&](const Box& o) { return o.contains(box); })) {
            continue;
        }
        visibility.items.push_back(i);
        // Images never count as opaque, even if their pixels are: the alpha is not inspected here,
        // and draw blends them.
        const bool isOpaque = item.kind == Item::Kind::drawable ||
                              (item.kind == Item::Kind::color && item.color[3] >= 1.0f);
        if (isOpaque) {
            opaque.push_back(box);
            visibility.covered = visibility.covered || box.contains(target);
        }
    }
    // Collected top first; blending needs the bottom item drawn first.
    std::reverse(visibility.items.begin(), visibility.items.end());
    return visibility;
}

// The first program's name stands for all three, because a failure below clears the whole array. A
// failure is remembered, so it is logged once and later frames return at once.
bool Compositor::ensurePrograms() {
    if (programs_[colorMode].name || programsFailed_) {
        return !programsFailed_;
    }
    // The order must match enum Mode, as the index picks both the source and the slot in
    // programs_.
    const char* fragments[modeCount] = {kColorFragment, kImageFragment, kDrawableFragment};
    std::string error;
    for (int mode = 0; mode < modeCount && !programsFailed_; ++mode) {
        Program& p = programs_[mode];
        p.name = link(fragments[mode], &error);
        if (!p.name) {
            programsFailed_ = true;
            break;
        }
        // A uniform the program lacks gives -1, and GL ignores writes to that location; u_color
        // exists only in the colour program.
        p.rect = glGetUniformLocation(p.name, "u_rect");
        p.size = glGetUniformLocation(p.name, "u_size");
        p.topDown = glGetUniformLocation(p.name, "u_topDown");
        p.color = glGetUniformLocation(p.name, "u_color");
    }
    if (programsFailed_) {
        log().error("Cannot build the compositing program: %s", error);
        for (Program& p : programs_) {
            if (p.name) {
                glDeleteProgram(p.name);
            }
            p = Program{};
        }
        return false;
    }
    // It has no attributes, but a core profile refuses to draw without a vertex array bound.
    glCreateVertexArrays(1, &vertexArray_);
    // Items are drawn texel for texel: nearest, whatever the textures' own filters.
    glCreateSamplers(1, &sampler_);
    glSamplerParameteri(sampler_, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glSamplerParameteri(sampler_, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glSamplerParameteri(sampler_, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glSamplerParameteri(sampler_, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return true;
}

// Uploads only when the key is new or its generation has changed, so a caller that alters a bitmap
// must also change the generation. The lookup inserts an entry with name 0 for a new key, filled
// in below.
std::uint32_t Compositor::imageTexture(const Item& item) {
    Cached& cached = images_[item.key];
    if (cached.name && cached.generation == item.generation) {
        return cached.name;
    }
    const CGImage& image = *item.image;
    if (!cached.name) {
        glCreateTextures(GL_TEXTURE_2D, 1, &cached.name);
    } else {
        // The size may have changed: storage is immutable, so start over.
        glDeleteTextures(1, &cached.name);
        glCreateTextures(GL_TEXTURE_2D, 1, &cached.name);
    }
    glTextureStorage2D(cached.name, 1, GL_RGBA8, static_cast<GLsizei>(image.width()),
                       static_cast<GLsizei>(image.height()));
    glTextureParameteri(cached.name, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTextureParameteri(cached.name, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTextureParameteri(cached.name, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTextureParameteri(cached.name, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // GL counts the row length in pixels, hence the division by 4 bytes: a 100-pixel image with
    // 416-byte rows gives 104, and the 4 padding pixels are skipped.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, static_cast<GLint>(image.bytesPerRow() / 4));
    // Row 0 of the image goes to t = 0, so v = 0 samples the top row.
    glTextureSubImage2D(cached.name, 0, 0, 0, static_cast<GLsizei>(image.width()),
                        static_cast<GLsizei>(image.height()), GL_RGBA, GL_UNSIGNED_BYTE,
                        image.row(0));
    // Unpack state belongs to the context; left set, it would skew later uploads that expect
    // tightly packed rows.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    cached.generation = item.generation;
    return cached.name;
}

void Compositor::draw(const Scene& scene, const Drawables& drawables) {
    if (scene.width == 0 || scene.height == 0 || !ensurePrograms()) {
        return;
    }
    // An entry holding a null texture counts as no texture, so the drawables.at calls below find a
    // usable one for each drawable that is left.
    const Visibility visibility = visibleItems(scene, [&](const void* key) {
        auto it = drawables.find(key);
        return it != drawables.end() && it->second != nullptr;
    });
    // Only images that survive the visibility pass are kept; a covered bitmap loses its texture
    // and is uploaded again when it reappears.
    std::set<const void*> used;
    for (std::size_t i : visibility.items) {
        if (scene.items[i].kind == Item::Kind::image) {
            used.insert(scene.items[i].key);
        }
    }
    const auto forgetUnused = [&] {
        // Bitmaps of views that are gone, hidden or covered.
        for (auto it = images_.begin(); it != images_.end();) {
            if (!used.count(it->first)) {
                glDeleteTextures(1, &it->second.name);
                it = images_.erase(it);
            } else {
                ++it;
            }
        }
    };
    if (visibility.items.size() == 1) {
        const Item& only = scene.items[visibility.items.front()];
        // The null branch makes this a temporary shared_ptr, not a reference into the map; binding
        // it to a const reference keeps it alive to the end of the block.
        const auto& texture = only.kind == Item::Kind::drawable ? drawables.at(only.key) : nullptr;
        if (texture && only.x0 == 0 && only.y0 == 0 &&
            only.x1 == static_cast<double>(scene.width) &&
            only.y1 == static_cast<double>(scene.height) && texture->width() == scene.width &&
            texture->height() == scene.height && presentDirectly(texture)) {
            // This path skips begin and end, but stale bitmaps must still be freed here.
            forgetUnused();
            return;
        }
    }
    bool topDown = true;
    // On failure no GL state has been changed by draw yet, and end is not called.
    if (!begin(scene.width, scene.height, &topDown)) {
        return;
    }
    // Saved to be put back at the end, since other code on this context may rely on its own clip
    // convention. Only the origin is changed; the depth mode is passed through.
    GLint clipOrigin = GL_UPPER_LEFT;
    GLint depthMode = GL_ZERO_TO_ONE;
    glGetIntegerv(GL_CLIP_ORIGIN, &clipOrigin);
    glGetIntegerv(GL_CLIP_DEPTH_MODE, &depthMode);
    glClipControl(GL_LOWER_LEFT, static_cast<GLenum>(depthMode));

    const auto w = static_cast<GLsizei>(scene.width);
    const auto h = static_cast<GLsizei>(scene.height);
    glViewport(0, 0, w, h);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    // glClear obeys the scissor rectangle and the colour mask, so leftovers of either would leave
    // parts of the old frame in place.
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    if (!visibility.covered) {
        glClearColor(scene.background[0], scene.background[1], scene.background[2],
                     scene.background[3]);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    // Uniform values belong to a program, not to the context, so each of the three needs the
    // frame's size and direction.
    for (const Program& p : programs_) {
        glProgramUniform2f(p.name, p.size, static_cast<float>(w), static_cast<float>(h));
        glProgramUniform1f(p.name, p.topDown, topDown ? 1.0f : 0.0f);
    }
    glBindVertexArray(vertexArray_);
    glBindSampler(0, sampler_);
    glBlendEquation(GL_FUNC_ADD);
    // For colours already multiplied by alpha: half-transparent red (0.5, 0, 0, 0.5) over opaque
    // white gives (1, 0.5, 0.5, 1).
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_SCISSOR_TEST);

    for (std::size_t index : visibility.items) {
        const Item& item = scene.items[index];
        // The clip is applied by the scissor alone. The rectangle drawn below stays the item's
        // full one, so clipping cuts the picture instead of squeezing it.
        const Box box = shownBox(item, static_cast<double>(w), static_cast<double>(h));
        const auto sx = static_cast<GLint>(box.x0);
        const auto sw = static_cast<GLsizei>(box.x1 - box.x0);
        const auto sh = static_cast<GLsizei>(box.y1 - box.y0);
        // Scissor rows count from memory row 0. For h = 1080 and a box from y 100 to 300, the
        // start is 100 when the top row comes first, otherwise 1080 - 300 = 780.
        const auto sy = static_cast<GLint>(topDown ? box.y0 : h - box.y1);
        glScissor(sx, sy, sw, sh);
        const Program* program = nullptr;
        switch (item.kind) {
        case Item::Kind::color:
            program = &programs_[colorMode];
            glProgramUniform4fv(program->name, program->color, 1, item.color);
            glEnable(GL_BLEND);
            break;
        case Item::Kind::image:
            program = &programs_[imageMode];
            glBindTextureUnit(0, imageTexture(item));
            glEnable(GL_BLEND);
            break;
        case Item::Kind::drawable:
            // Opaque: what is below does not show.
            program = &programs_[drawableMode];
            glBindTextureUnit(0, drawables.at(item.key)->gpuName());
            glDisable(GL_BLEND);
            break;
        }
        glUseProgram(program->name);
        glProgramUniform4f(program->name, program->rect, static_cast<float>(item.x0),
                           static_cast<float>(item.y0), static_cast<float>(item.x1),
                           static_cast<float>(item.y1));
        // Vertex IDs 0 to 3 give the corners (0,0), (1,0), (0,1) and (1,1), in the order a strip
        // needs for two triangles.
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    }

    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glBindTextureUnit(0, 0);
    glBindSampler(0, 0);
    glBindVertexArray(0);
    glUseProgram(0);
    glClipControl(static_cast<GLenum>(clipOrigin), static_cast<GLenum>(depthMode));
    forgetUnused();
    end();
}

// Names are zeroed as they are freed, so a second call does nothing and a later draw can build
// them again. The destructor makes no GL calls.
void Compositor::release() {
    for (auto& [key, cached] : images_) {
        glDeleteTextures(1, &cached.name);
    }
    images_.clear();
    for (Program& p : programs_) {
        if (p.name) {
            glDeleteProgram(p.name);
        }
        p = Program{};
    }
    if (vertexArray_) {
        glDeleteVertexArrays(1, &vertexArray_);
        vertexArray_ = 0;
    }
    if (sampler_) {
        glDeleteSamplers(1, &sampler_);
        sampler_ = 0;
    }
}

namespace {

// The last frame is in one of two places: direct_ when a drawable was handed over whole, otherwise
// the texture behind framebuffer_. direct_ wins in readBack, so begin has to clear it.
class OffscreenCompositor final : public Compositor {
public:
    std::shared_ptr<CGImage> readBack() override {
        if (direct_) {
            // The frame is the drawable itself; as composited, it is opaque.
            const std::size_t w = direct_->width();
            const std::size_t h = direct_->height();
            std::vector<std::uint8_t> bytes(w * h * 4);
            // Rows of 4-byte pixels are already multiples of 4, so GL adds no padding and w * h *
            // 4 bytes are exactly enough.
            glPixelStorei(GL_PACK_ALIGNMENT, 4);
            glGetTextureImage(direct_->gpuName(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                              static_cast<GLsizei>(bytes.size()), bytes.data());
            // Bytes 3, 7, 11 and so on are the alphas; this matches the 1.0 that kDrawableFragment
            // writes when the same drawable is composited.
            for (std::size_t i = 3; i < bytes.size(); i += 4) {
                bytes[i] = 255;
            }
            return CGImage::fromPremultipliedRGBA(w, h, std::move(bytes));
        }
        // Null until a composited frame has ended, and again after release or a failed begin.
        if (!framebuffer_ || !drawn_) {
            return nullptr;
        }
        std::vector<std::uint8_t> bytes(width_ * height_ * 4);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer_);
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        // No flip is needed: begin reports topDown, so row 0 read here is the top of the picture.
        glReadPixels(0, 0, static_cast<GLsizei>(width_), static_cast<GLsizei>(height_), GL_RGBA,
                     GL_UNSIGNED_BYTE, bytes.data());
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        return CGImage::fromPremultipliedRGBA(width_, height_, std::move(bytes));
    }

    void release() override {
        Compositor::release();
        direct_.reset();
        releaseTarget();
    }

protected:
    void releaseTarget() {
        if (framebuffer_) {
            glDeleteFramebuffers(1, &framebuffer_);
            glDeleteTextures(1, &color_);
            // width_ and height_ keep their old values, which is harmless because begin tests
            // framebuffer_ before comparing sizes.
            framebuffer_ = color_ = 0;
        }
    }

    // Headless, a frame that is one drawable needs no pass: it is what readBack reads. The
    // presenter withholds the presented drawable from reuse until the next one is presented.
    bool presentDirectly(const std::shared_ptr<MTLTexture>& texture) override {
        // Shares ownership, so the texture object outlives its entry in the caller's map. The
        // framebuffer is kept for the next frame that needs a pass.
        direct_ = texture;
        return true;
    }

    // The target is reused while the size stays the same. A size change needs a new texture, since
    // its storage is immutable.
    bool begin(std::size_t width, std::size_t height, bool* topDown) override {
        direct_.reset();
        if (!framebuffer_ || width != width_ || height != height_) {
            releaseTarget();
            glCreateTextures(GL_TEXTURE_2D, 1, &color_);
            glTextureStorage2D(color_, 1, GL_RGBA8, static_cast<GLsizei>(width),
                               static_cast<GLsizei>(height));
            glCreateFramebuffers(1, &framebuffer_);
            glNamedFramebufferTexture(framebuffer_, GL_COLOR_ATTACHMENT0, color_, 0);
            if (glCheckNamedFramebufferStatus(framebuffer_, GL_FRAMEBUFFER) !=
                GL_FRAMEBUFFER_COMPLETE) {
                log().error("Cannot make an offscreen framebuffer of %zu x %zu", width, height);
                // Leaves framebuffer_ at 0, so the next frame tries again instead of drawing into
                // an incomplete target.
                releaseTarget();
                return false;
            }
            width_ = width;
            height_ = height;
        }
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer_);
        *topDown = true;
        return true;
    }

    void end() override {
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        drawn_ = true;
    }

private:
    // Made and freed together with color_, its only attachment; 0 means there is no target.
    GLuint framebuffer_ = 0;
    GLuint color_ = 0;
    std::size_t width_ = 0;
    std::size_t height_ = 0;
    bool drawn_ = false;
    std::shared_ptr<MTLTexture> direct_;
};

} // namespace

// Makes no GL calls: the programs and the target come with the first draw.
std::unique_ptr<Compositor> makeOffscreenCompositor() {
    return std::make_unique<OffscreenCompositor>();
}

} // namespace plat::presenter
