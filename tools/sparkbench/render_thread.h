// The particle tool's render thread and what the dialog thread hands it.
//
// The thread owns an OpenGL context of its own (on an off-screen surface, in
// the application's share group). It initialises the renderer there first,
// then registers the object types and runs the 16 ms tick loop: the due
// ticks (generator, object tick, camera), then one frame. The dialog thread
// publishes the settings whole, under a lock, on every edit and dialog OK;
// a loaded texture goes to the renderer, which swaps it in between frames.
#pragma once

#include "tools/sparkbench/preview_generator.h"
#include "tools/sparkbench/preview_renderer.h"

#include <cstddef>
#include <cstdint>
#include <string>

class QOffscreenSurface;
class QOpenGLContext;

namespace sparkbench {

// The settings the render thread reads from the next tick on.
void SETTINGS_Publish(const sparkpreview::PreviewSettings& settings);
sparkpreview::PreviewSettings SETTINGS_Get();

// A context of the application's share group, current on the calling
// thread, on a surface made beforehand on the GUI thread. Null with the
// reason when OpenGL 3.3 core is not to be had.
QOpenGLContext* PREVIEWHOST_CreateContext(QOffscreenSurface* surface, char* error, size_t capacity);
// The surface for it (GUI thread).
QOffscreenSurface* PREVIEWHOST_CreateSurface();

// Starts the thread and waits until the renderer is initialised there;
// false with the reason when it could not be (the thread has ended then).
// The room's pictures are looked for in the working folder, then beside the
// program (the application's folder).
bool RENDERTHREAD_Start(char* error, size_t capacity);
// What the renderer could not find of the room when it started, as a
// person reads it; empty when the room is whole.
std::string RENDERTHREAD_GetRoomNotice();
// Stops the tick loop, waits for the thread, which runs the exit step
// before it ends. Nothing when it is not running.
void RENDERTHREAD_Stop();
bool RENDERTHREAD_IsRunning();
// True once after each frame finished since the last call: the window
// polls it on its own thread and repaints.
bool RENDERTHREAD_TakeNewFrame();
// The dialog thread's texture load (decoded on the calling thread); false
// with why, as a person reads it, when the current texture stays.
bool RENDERTHREAD_LoadTexture(const char* path, char* error, size_t capacity);
sparkpreview::FrameExchange& RENDERTHREAD_Frames();
// Frames finished so far (read under the exchange's lock).
uint64_t RENDERTHREAD_GetFramesFinished();
uint64_t RENDERTHREAD_GetTicksRun();

// One tick of the preview: the generator with the settings, the object
// tick, and the camera and zoom handed to the renderer (null: none).
void PREVIEW_RunTick(const sparkpreview::PreviewSettings& settings, sparkpreview::GeneratorState& state,
                     sparkpreview::CRenderer* renderer);
// The exit step: renderer shut down and freed, the remaining objects
// removed, the types freed, the timer destroyed.
void PREVIEW_ExitStep(sparkpreview::CRenderer*& renderer);

} // namespace sparkbench
