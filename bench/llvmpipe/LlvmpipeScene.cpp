#include "bench/llvmpipe/LlvmpipeScene.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES3/gl3.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace llvmpipe {

namespace {

constexpr int kW = 640, kH = 528;

// Position in pixels and a depth, as korvo's orthographic projection of the same numbers gives them.
const char* kVertexShader = R"(#version 300 es
layout(location = 0) in vec3 pos;
layout(location = 1) in vec4 colour;
layout(location = 2) in vec2 uv;
out vec4 vColour;
out vec2 vUv;
void main() {
    gl_Position = vec4(pos.x * (2.0 / 640.0) - 1.0, 1.0 - pos.y * (2.0 / 528.0), pos.z * 2.0 - 1.0, 1.0);
    vColour = colour;
    vUv = uv;
}
)";

// Stage one: texture times vertex colour; stage two: colour times the constant times two, clamped,
// alpha passed on.
const char* kFragmentShader = R"(#version 300 es
precision highp float;
uniform sampler2D tex;
uniform vec3 konst;
in vec4 vColour;
in vec2 vUv;
out vec4 outColour;
void main() {
    vec4 c = texture(tex, vUv) * vColour;
    outColour = vec4(clamp(c.rgb * konst * 2.0, 0.0, 1.0), c.a);
}
)";

struct Vertex {
    float x, y, z;
    uint8_t colour[4];
    float u, v;
};

GLuint Compile(GLenum kind, const char* text, std::string* log) {
    GLuint s = glCreateShader(kind);
    glShaderSource(s, 1, &text, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char buf[1024] = {};
        glGetShaderInfoLog(s, sizeof buf - 1, nullptr, buf);
        *log = buf;
        glDeleteShader(s);
        return 0;
    }
    return s;
}

}  // namespace

bool Scene::Fail(const std::string& why) {
    error_ = why;
    Close();
    return false;
}

bool Scene::Open(unsigned threads) {
    Close();
    // llvmpipe reads its thread count when a display is initialised; the software path is asked for so
    // that a host with a graphics device still measures llvmpipe.
    setenv("LP_NUM_THREADS", std::to_string(threads).c_str(), 1);
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    setenv("GALLIUM_DRIVER", "llvmpipe", 1);
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (!getPlatformDisplay) return Fail("EGL has no eglGetPlatformDisplayEXT");
    EGLDisplay dpy = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (dpy == EGL_NO_DISPLAY) return Fail("no surfaceless EGL display");
    EGLint major = 0, minor = 0;
    if (!eglInitialize(dpy, &major, &minor)) return Fail("eglInitialize failed on the surfaceless display");
    display_ = dpy;
    if (!eglBindAPI(EGL_OPENGL_ES_API)) return Fail("EGL cannot bind OpenGL ES");
    const EGLint configAttribs[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_ES3_BIT, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint configs = 0;
    if (!eglChooseConfig(dpy, configAttribs, &config, 1, &configs) || configs < 1)
        return Fail("no EGL configuration for OpenGL ES 3");
    const EGLint contextAttribs[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 0, EGL_NONE};
    EGLContext ctx = eglCreateContext(dpy, config, EGL_NO_CONTEXT, contextAttribs);
    if (ctx == EGL_NO_CONTEXT) return Fail("no OpenGL ES 3 context");
    context_ = ctx;
    if (!eglMakeCurrent(dpy, EGL_NO_SURFACE, EGL_NO_SURFACE, ctx)) return Fail("a context without a surface is refused");
    const char* r = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    renderer_ = r ? r : "";
    if (renderer_.find("llvmpipe") == std::string::npos) return Fail("the renderer is not llvmpipe: " + renderer_);

    // Colour (8 bits a component) and 24-bit depth, as the frame buffer korvo draws into.
    glGenRenderbuffers(1, &colour_);
    glBindRenderbuffer(GL_RENDERBUFFER, colour_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, kW, kH);
    glGenRenderbuffers(1, &depth_);
    glBindRenderbuffer(GL_RENDERBUFFER, depth_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, kW, kH);
    glGenFramebuffers(1, &framebuffer_);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) return Fail("the frame buffer is incomplete");
    glViewport(0, 0, kW, kH);

    std::string log;
    GLuint vs = Compile(GL_VERTEX_SHADER, kVertexShader, &log);
    if (!vs) return Fail("vertex shader: " + log);
    GLuint fs = Compile(GL_FRAGMENT_SHADER, kFragmentShader, &log);
    if (!fs) {
        glDeleteShader(vs);
        return Fail("fragment shader: " + log);
    }
    program_ = glCreateProgram();
    glAttachShader(program_, vs);
    glAttachShader(program_, fs);
    glLinkProgram(program_);
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint linked = 0;
    glGetProgramiv(program_, GL_LINK_STATUS, &linked);
    if (!linked) return Fail("the shaders do not link");
    glUseProgram(program_);
    glUniform1i(glGetUniformLocation(program_, "tex"), 0);
    glUniform3f(glGetUniformLocation(program_, "konst"), 200.0f / 255.0f, 180.0f / 255.0f, 160.0f / 255.0f);

    // The same 64 x 64 texels as korvo's: byte i is i x 7; bilinear, repeating.
    std::vector<uint8_t> texels(64 * 64 * 4);
    for (size_t i = 0; i < texels.size(); ++i) texels[i] = uint8_t(i * 7);
    glGenTextures(1, &texture_);
    glBindTexture(GL_TEXTURE_2D, texture_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 64, 64, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);

    glGenBuffers(1, &buffer_);
    glBindBuffer(GL_ARRAY_BUFFER, buffer_);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, x)));
    glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex),
                          reinterpret_cast<void*>(offsetof(Vertex, colour)));
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, u)));
    for (GLuint a = 0; a < 3; ++a) glEnableVertexAttribArray(a);

    glDisable(GL_CULL_FACE);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glClearColor(0, 0, 0, 0);
    glClearDepthf(1.0f);
    if (glGetError() != GL_NO_ERROR) return Fail("OpenGL ES reported an error while setting up");
    return true;
}

void Scene::Close() {
    if (!display_) return;
    EGLDisplay dpy = display_;
    if (context_) {
        if (program_) glDeleteProgram(program_);
        if (texture_) glDeleteTextures(1, &texture_);
        if (buffer_) glDeleteBuffers(1, &buffer_);
        if (framebuffer_) glDeleteFramebuffers(1, &framebuffer_);
        if (colour_) glDeleteRenderbuffers(1, &colour_);
        if (depth_) glDeleteRenderbuffers(1, &depth_);
        eglMakeCurrent(dpy, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        eglDestroyContext(dpy, context_);
    }
    eglTerminate(dpy);
    display_ = context_ = nullptr;
    program_ = texture_ = framebuffer_ = colour_ = depth_ = buffer_ = 0;
}

void Scene::Clear() {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glFinish();
}

long Scene::Draw(int cell, int layers) {
    // The vertices are made and handed over every frame, as korvo's immediate-mode calls make them.
    static std::vector<Vertex> verts;
    const int cols = kW / cell, rows = kH / cell;
    verts.clear();
    for (int l = 0; l < layers; ++l) {
        const float z = 0.9f - 0.2f * float(l);
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < cols; ++c) {
                const float x0 = float(c * cell), y0 = float(r * cell), x1 = x0 + float(cell), y1 = y0 + float(cell);
                const float v[6][2] = {{x0, y0}, {x1, y0}, {x0, y1}, {x1, y0}, {x1, y1}, {x0, y1}};
                for (const auto& p : v)
                    verts.push_back({p[0], p[1], z, {uint8_t(c * 5), uint8_t(r * 3), 200, 200}, p[0] / 64.0f, p[1] / 64.0f});
            }
    }
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(verts.size() * sizeof(Vertex)), verts.data(), GL_STREAM_DRAW);
    // One draw a row of cells, as korvo's frame has one primitive a row.
    const GLsizei perRow = GLsizei(cols * 6);
    for (int i = 0; i < layers * rows; ++i) glDrawArrays(GL_TRIANGLES, i * perRow, perRow);
    glFinish();
    return long(layers) * rows * cols * 2;
}

}  // namespace llvmpipe
