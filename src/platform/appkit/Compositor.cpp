#include "platform/appkit/Compositor.hpp"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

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

constexpr const char* kFragment = R"(#version 450 core
uniform int u_mode;       // 0 colour, 1 premultiplied texture, 2 opaque texture
uniform vec4 u_color;
layout(binding = 0) uniform sampler2D u_texture;
in vec2 v_uv;
out vec4 o_color;
void main() {
    if (u_mode == 0) {
        o_color = u_color;
    } else if (u_mode == 1) {
        o_color = texture(u_texture, v_uv);
    } else {
        o_color = vec4(texture(u_texture, v_uv).rgb, 1.0);
    }
}
)";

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

} // namespace

bool Compositor::ensureProgram() {
    if (program_ || programFailed_) {
        return program_ != 0;
    }
    std::string error;
    GLuint vs = compile(GL_VERTEX_SHADER, kVertex, &error);
    GLuint fs = vs ? compile(GL_FRAGMENT_SHADER, kFragment, &error) : 0;
    if (vs && fs) {
        GLuint program = glCreateProgram();
        glAttachShader(program, vs);
        glAttachShader(program, fs);
        glLinkProgram(program);
        GLint ok = 0;
        glGetProgramiv(program, GL_LINK_STATUS, &ok);
        if (ok) {
            program_ = program;
        } else {
            char buffer[2048] = {};
            glGetProgramInfoLog(program, sizeof buffer, nullptr, buffer);
            error = buffer;
            glDeleteProgram(program);
        }
    }
    if (vs) {
        glDeleteShader(vs);
    }
    if (fs) {
        glDeleteShader(fs);
    }
    if (!program_) {
        programFailed_ = true;
        log().error("Cannot build the compositing program: %s", error);
    }
    return program_ != 0;
}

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
    glPixelStorei(GL_UNPACK_ROW_LENGTH, static_cast<GLint>(image.bytesPerRow() / 4));
    // Row 0 of the image goes to t = 0, so v = 0 samples the top row.
    glTextureSubImage2D(cached.name, 0, 0, 0, static_cast<GLsizei>(image.width()),
                        static_cast<GLsizei>(image.height()), GL_RGBA, GL_UNSIGNED_BYTE,
                        image.row(0));
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    cached.generation = item.generation;
    return cached.name;
}

void Compositor::draw(const Scene& scene, const std::map<const void*, std::uint32_t>& drawables) {
    if (scene.width == 0 || scene.height == 0 || !ensureProgram()) {
        return;
    }
    bool topDown = true;
    if (!begin(scene.width, scene.height, &topDown)) {
        return;
    }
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
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearColor(scene.background[0], scene.background[1], scene.background[2],
                 scene.background[3]);
    glClear(GL_COLOR_BUFFER_BIT);

    glUseProgram(program_);
    glUniform2f(glGetUniformLocation(program_, "u_size"), static_cast<float>(w),
                static_cast<float>(h));
    glUniform1f(glGetUniformLocation(program_, "u_topDown"), topDown ? 1.0f : 0.0f);
    const GLint rectAt = glGetUniformLocation(program_, "u_rect");
    const GLint modeAt = glGetUniformLocation(program_, "u_mode");
    const GLint colorAt = glGetUniformLocation(program_, "u_color");
    GLuint vertexArray = 0;
    glCreateVertexArrays(1, &vertexArray);
    glBindVertexArray(vertexArray);
    glBindSampler(0, 0);
    glEnable(GL_BLEND);
    glBlendEquation(GL_FUNC_ADD);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_SCISSOR_TEST);

    std::set<const void*> used;
    for (const Item& item : scene.items) {
        const double cx0 = std::max(item.clipX0, 0.0), cy0 = std::max(item.clipY0, 0.0);
        const double cx1 = std::min(item.clipX1, static_cast<double>(w));
        const double cy1 = std::min(item.clipY1, static_cast<double>(h));
        if (cx1 <= cx0 || cy1 <= cy0) {
            continue;
        }
        const auto sx = static_cast<GLint>(cx0);
        const auto sw = static_cast<GLsizei>(cx1 - cx0);
        const auto sh = static_cast<GLsizei>(cy1 - cy0);
        const auto sy = static_cast<GLint>(topDown ? cy0 : h - cy1);
        glScissor(sx, sy, sw, sh);
        glUniform4f(rectAt, static_cast<float>(item.x0), static_cast<float>(item.y0),
                    static_cast<float>(item.x1), static_cast<float>(item.y1));
        switch (item.kind) {
        case Item::Kind::color:
            glUniform1i(modeAt, 0);
            glUniform4fv(colorAt, 1, item.color);
            break;
        case Item::Kind::image:
            used.insert(item.key);
            glUniform1i(modeAt, 1);
            glBindTextureUnit(0, imageTexture(item));
            break;
        case Item::Kind::drawable: {
            auto it = drawables.find(item.key);
            if (it == drawables.end()) {
                continue;
            }
            glUniform1i(modeAt, 2);
            glBindTextureUnit(0, it->second);
            break;
        }
        }
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    }

    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glBindTextureUnit(0, 0);
    glBindVertexArray(0);
    glDeleteVertexArrays(1, &vertexArray);
    glUseProgram(0);
    glClipControl(static_cast<GLenum>(clipOrigin), static_cast<GLenum>(depthMode));
    // Bitmaps of views that are gone or hidden.
    for (auto it = images_.begin(); it != images_.end();) {
        if (!used.count(it->first)) {
            glDeleteTextures(1, &it->second.name);
            it = images_.erase(it);
        } else {
            ++it;
        }
    }
    end();
}

void Compositor::release() {
    for (auto& [key, cached] : images_) {
        glDeleteTextures(1, &cached.name);
    }
    images_.clear();
    if (program_) {
        glDeleteProgram(program_);
        program_ = 0;
    }
}

namespace {

class OffscreenCompositor final : public Compositor {
public:
    std::shared_ptr<CGImage> readBack() override {
        if (!framebuffer_ || !drawn_) {
            return nullptr;
        }
        std::vector<std::uint8_t> bytes(width_ * height_ * 4);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer_);
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        glReadPixels(0, 0, static_cast<GLsizei>(width_), static_cast<GLsizei>(height_), GL_RGBA,
                     GL_UNSIGNED_BYTE, bytes.data());
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        return CGImage::fromPremultipliedRGBA(width_, height_, std::move(bytes));
    }

    void release() override {
        Compositor::release();
        releaseTarget();
    }

protected:
    void releaseTarget() {
        if (framebuffer_) {
            glDeleteFramebuffers(1, &framebuffer_);
            glDeleteTextures(1, &color_);
            framebuffer_ = color_ = 0;
        }
    }

    bool begin(std::size_t width, std::size_t height, bool* topDown) override {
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
    GLuint framebuffer_ = 0;
    GLuint color_ = 0;
    std::size_t width_ = 0;
    std::size_t height_ = 0;
    bool drawn_ = false;
};

} // namespace

std::unique_ptr<Compositor> makeOffscreenCompositor() {
    return std::make_unique<OffscreenCompositor>();
}

} // namespace plat::presenter
