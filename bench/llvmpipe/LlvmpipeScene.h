// The synthetic frame of bench_gx_render drawn by Mesa's software rasteriser (llvmpipe) through EGL
// without a display and OpenGL ES 3: the same triangles, texture, two combiner stages (texture times
// vertex colour, then times a constant colour times two), depth test and write, and source-alpha
// blending, into a 640 x 528 colour and depth buffer of its own. Built only where the EGL and GLES
// development packages are installed (cmake/llvmpipe.cmake).
#pragma once

#include <string>

namespace llvmpipe {

class Scene {
public:
    // Opens a display of its own with `threads` rasteriser threads (0: llvmpipe rasterises on the calling
    // thread, as korvo's one-thread runs do), a context and the scene's buffers, shader and texture.
    // False, with the reason in error(), when EGL, OpenGL ES or llvmpipe is not available.
    bool Open(unsigned threads);
    void Close();
    ~Scene() { Close(); }

    // Clears colour and depth and waits until that is done (kept out of the timed part, as korvo's clear).
    void Clear();
    // Draws `layers` layers of triangles in cells of `cell` pixels over the buffer, one draw a row of
    // cells, and waits until they are in the buffer. Returns the triangles drawn.
    long Draw(int cell, int layers);

    const std::string& error() const { return error_; }
    const std::string& renderer() const { return renderer_; }

private:
    bool Fail(const std::string& why);

    void* display_ = nullptr;
    void* context_ = nullptr;
    unsigned program_ = 0, texture_ = 0, framebuffer_ = 0, colour_ = 0, depth_ = 0, buffer_ = 0;
    std::string error_, renderer_;
};

}  // namespace llvmpipe
