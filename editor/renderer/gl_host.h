// The editor renderer's own OpenGL context and the way its pictures reach
// the screen. The device of the graphics layer runs on one QOpenGLContext
// of the renderer's own (on a QOffscreenSurface), in the share group that
// Qt gives every OpenGL widget when the application shares its contexts.
// Each picture is drawn into a texture; presenting it puts a fence after
// the drawing, and the OpenGL widget that shows it waits for that fence in
// its own context and copies the texture into its framebuffer.
#pragma once

#include <cstddef>
#include <cstdint>

namespace editor {

// Before the QApplication exists: shared contexts and the default format of
// every OpenGL surface (3.3 core, depth 24, stencil 8).
void GLHOST_PrepareApplication();
// Whether Qt's platform draws OpenGL windows at all (not the offscreen or
// minimal platforms of runs without a display).
bool GLHOST_PlatformHasOpenGL();

// Creates the context and makes it current; false with the reason.
bool GLHOST_Create(char* error, size_t capacity);
void GLHOST_Destroy();

// Makes the renderer's context current for the guard's life. The previous
// context, if another was current, is made current again at the end;
// otherwise the renderer's stays current.
class CGLHostCurrent {
public:
    CGLHostCurrent();
    ~CGLHostCurrent();
    CGLHostCurrent(const CGLHostCurrent&) = delete;
    CGLHostCurrent& operator=(const CGLHostCurrent&) = delete;

private:
    void* m_previous = nullptr;
    void* m_previousSurface = nullptr;
    bool m_switched = false;
};

// A fence after every command so far, with the commands flushed; the
// renderer's context must be current.
void* GLHOST_Fence();
// Deletes a fence (null: nothing); any context of the share group.
void GLHOST_DeleteFence(void* fence);
// In the context current now (an OpenGL widget's): waits for the fence and
// copies the texture's picture (top row first) upright into the framebuffer,
// which stays bound afterwards.
void GLHOST_ShowPicture(uint32_t texture, void* fence, uint32_t width, uint32_t height, uint32_t framebuffer,
                        uint32_t framebufferWidth, uint32_t framebufferHeight);
// Clears the framebuffer bound in the current context to black.
void GLHOST_ClearBlack();

} // namespace editor
