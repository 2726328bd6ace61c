/*
 * Runs the particle preview on a thread of its own. RENDERTHREAD_Start spawns it; the thread makes
 * an OpenGL context on a surface prepared beforehand, initialises the renderer, registers the
 * object types and installs a timer. It then reports success or the failure reason back through a
 * condition variable before entering the tick loop. The dialog side reaches the running thread
 * only through shared state: settings published whole under settings_lock, the renderer pointer
 * and room notice under renderthread_lock, and atomics for stop, tick count and the new-frame
 * flag. RENDERTHREAD_Stop sets the stop flag and joins, while the thread itself runs the exit step
 * and releases its context.
 */
#include "tools/sparkbench/render_thread.h"

#include "core/timer.h"
#include "tools/sparkbench/preview_objects.h"

#include <QCoreApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QSurfaceFormat>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>

namespace sparkbench {

using namespace sparkpreview;

// Guards settings_current: both accessors copy the whole struct under it, so the render thread
// never sees a half-written edit.
static std::mutex settings_lock;
static PreviewSettings settings_current;

void SETTINGS_Publish(const PreviewSettings& settings)
{
    std::lock_guard<std::mutex> guard(settings_lock);
    settings_current = settings;
}

// Returns a copy, so the caller keeps a consistent snapshot after the lock is released, even while
// the dialog publishes again.
PreviewSettings SETTINGS_Get()
{
    std::lock_guard<std::mutex> guard(settings_lock);
    return settings_current;
}

// Validity is not checked here; PREVIEWHOST_CreateContext rejects the surface when isValid() is
// false.
QOffscreenSurface* PREVIEWHOST_CreateSurface()
{
    auto* surface = new QOffscreenSurface;
    surface->setFormat(QSurfaceFormat::defaultFormat());
    surface->create();
    return surface;
}

QOpenGLContext* PREVIEWHOST_CreateContext(QOffscreenSurface* surface, char* error, size_t capacity)
{
    // Every failure path goes through here: it writes the reason into the caller's buffer
    // (truncated to capacity by snprintf), frees any context already made and yields null.
    const auto fail = [&](QOpenGLContext* context, const char* reason) -> QOpenGLContext* {
        snprintf(error, capacity, "%s", reason);
        delete context;
        return nullptr;
    };
    if (!surface || !surface->isValid())
        return fail(nullptr, "No off-screen OpenGL surface can be made.");
    auto* context = new QOpenGLContext;
    // The surface's own format (the application's default: 3.3 core).
    context->setFormat(surface->format());
    // Joining the global share context lets objects made on this thread be shared with the other
    // contexts of that group.
    context->setShareContext(QOpenGLContext::globalShareContext());
    if (!context->create())
        return fail(context, "No OpenGL context can be made.");
    const QSurfaceFormat made = context->format();
    // Checked on the context actually created rather than the format asked for: for example 3.2
    // fails here, while 3.3 and any 4.x pass.
    if (made.majorVersion() < 3 || (made.majorVersion() == 3 && made.minorVersion() < 3))
        return fail(context, "OpenGL 3.3 is not available.");
    // Made current on the calling thread, the render thread when called from RENDERTHREAD_Start,
    // where the renderer's initialisation follows.
    if (!context->makeCurrent(surface))
        return fail(context, "The OpenGL context cannot be made current.");
    return context;
}

// The thread's state.
static std::thread renderthread_thread;
// Set by RENDERTHREAD_Stop; the loop tests it while waiting and before each tick, so a stop takes
// effect within about one tick.
static std::atomic<bool> renderthread_stop;
// Set only after a successful start and cleared only after the join, which makes repeated Start or
// Stop calls do nothing.
static std::atomic<bool> renderthread_running;
static std::atomic<uint64_t> renderthread_ticks;
static std::mutex renderthread_lock; // guards the renderer pointer
// Non-null only from the end of initialisation until the loop ends; the dialog thread's texture
// load reads it under renderthread_lock.
static CD3DRenderer* renderthread_renderer;
// Several frames finished between two polls collapse into a single true.
static std::atomic<bool> renderthread_newFrame;
static FrameExchange renderthread_frames;
// Made on the first start and kept for later restarts.
static QOffscreenSurface* renderthread_surface;
static std::string renderthread_roomNotice; // guarded by renderthread_lock

FrameExchange& RENDERTHREAD_Frames()
{
    return renderthread_frames;
}

uint64_t RENDERTHREAD_GetFramesFinished()
{
    std::lock_guard<std::mutex> guard(renderthread_frames.lock);
    return renderthread_frames.finished;
}

uint64_t RENDERTHREAD_GetTicksRun()
{
    return renderthread_ticks.load();
}

bool RENDERTHREAD_TakeNewFrame()
{
    // The exchange reads and clears in one step, so a frame flagged between a separate load and
    // store could not be lost.
    return renderthread_newFrame.exchange(false);
}

bool RENDERTHREAD_LoadTexture(const char* path, char* error, size_t capacity)
{
    // Holding the lock for the whole load keeps the thread from clearing and then destroying the
    // renderer until the load is done.
    std::lock_guard<std::mutex> guard(renderthread_lock);
    if (!renderthread_renderer) {
        snprintf(error, capacity, "The preview is not running: the particle texture cannot be loaded.");
        return false;
    }
    if (renderthread_renderer->LoadTexture(path))
        return true;
    snprintf(error, capacity, "%s", renderthread_renderer->TextureError());
    return false;
}

std::string RENDERTHREAD_GetRoomNotice()
{
    std::lock_guard<std::mutex> guard(renderthread_lock);
    return renderthread_roomNotice;
}

bool RENDERTHREAD_IsRunning()
{
    return renderthread_running.load();
}

// Generator first, then the object tick, then camera and zoom from the same settings; with a null
// renderer only the simulation advances.
void PREVIEW_RunTick(const PreviewSettings& settings, GeneratorState& state, CRenderer* renderer)
{
    GENERATOR_Step(settings, state);
    OBJECT_TickObjects();
    if (!renderer)
        return;
    float eye[3], target[3];
    GENERATOR_Camera(settings, eye, target);
    renderer->SetCamera(eye, target);
    renderer->SetZoom(settings.zoom);
}

// Nulling the caller's pointer makes a repeated call leave the renderer alone.
void PREVIEW_ExitStep(CRenderer*& renderer)
{
    if (renderer) {
        renderer->Shutdown();
        delete renderer;
        renderer = nullptr;
    }
    TIMER_SetTimer(nullptr);
    // The objects go first: their removal runs their types' callbacks.
    OBJECT_RemoveAll();
    // Types are freed only after every object of them has been removed.
    OBJECTTYPE_FreeTypes();
}

// The tick loop on the millisecond timer: waits for the next 16 ms tick
// (sleeping 1 ms once 3 ms of the tick have passed, else yielding), runs the
// due ticks, then draws a frame.
static void renderthread_Loop(CD3DRenderer* renderer)
{
    // Lives only for this run of the loop, so each start begins from a fresh generator state.
    GeneratorState state;
    uint32_t done = 0;
    // Unsigned subtraction keeps elapsed correct across a wrap of the millisecond counter.
    const uint32_t start = TIMER_GetTime();
    while (!renderthread_stop.load()) {
        const uint32_t elapsed = TIMER_GetTime() - start;
        // Ticks due so far: elapsed 50 ms gives 3, so with done at 1 the batch below runs two
        // ticks.
        const uint32_t tick = elapsed / 16;
        if (tick == done) {
            // Milliseconds into the current tick: with done 3, elapsed 52 is 4 ms in, so it sleeps
            // 1 ms; elapsed 50 is 2 ms in, so it only yields.
            if (elapsed - done * 16 > 3)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            else
                std::this_thread::yield();
            continue;
        }
        // One snapshot serves every catch-up tick of the batch.
        const PreviewSettings settings = SETTINGS_Get();
        // All missed ticks run before the next frame is drawn; stop is tested each tick, so a long
        // backlog does not hold up shutdown.
        for (; done != tick && !renderthread_stop.load(); ++done) {
            PREVIEW_RunTick(settings, state, renderer);
            renderthread_ticks.fetch_add(1);
        }
        renderer->BeginFrame();
        renderer->RenderFrame();
        renderer->EndFrame();
        // Raised after EndFrame, so a repaint only follows a complete frame.
        renderthread_newFrame = true;
    }
}

bool RENDERTHREAD_Start(char* error, size_t capacity)
{
    if (renderthread_running.load())
        return true;
    if (!renderthread_surface)
        renderthread_surface = PREVIEWHOST_CreateSurface();
    renderthread_stop = false;
    renderthread_ticks = 0;
    // These locals live on Start's stack and the thread captures them by reference, so Start must
    // not return before the thread has answered.
    std::mutex startLock;
    std::condition_variable started;
    bool answered = false, ok = false;
    char reason[256] = "";
    QOffscreenSurface* surface = renderthread_surface;
    // The renderer is constructed from this before the answer is posted, while Start is still
    // waiting.
    const std::string programFolder = QCoreApplication::applicationDirPath().toStdString();
    renderthread_thread = std::thread([&, surface]() {
        QOpenGLContext* context = PREVIEWHOST_CreateContext(surface, reason, sizeof(reason));
        CD3DRenderer* renderer = nullptr;
        if (context) {
            renderer = new CD3DRenderer(&renderthread_frames, programFolder.c_str());
            // On failure the renderer's own message replaces reason, and nothing is registered.
            if (!renderer->Initialize()) {
                snprintf(reason, sizeof(reason), "%s", renderer->Error());
                delete renderer;
                renderer = nullptr;
            }
        }
        if (renderer) {
            // Types and timer are installed only after a successful initialisation, so the exit
            // step at the end undoes exactly what was set up.
            OBJECTTYPE_RegisterTypes();
            TIMER_SetTimer(new CWin32Timer);
            std::lock_guard<std::mutex> guard(renderthread_lock);
            renderthread_renderer = renderer;
            renderthread_roomNotice = renderer->RoomNotice();
        }
        {
            // Notified under the lock: the starter's locals live until it
            // has seen the answer.
            std::lock_guard<std::mutex> guard(startLock);
            // Written under startLock, which the waiting starter takes again, so it reads both
            // values consistently.
            ok = renderer != nullptr;
            answered = true;
            started.notify_one();
        }
        // A failed start skips the loop and the exit step, releases only the context and ends;
        // Start joins it.
        if (renderer)
            renderthread_Loop(renderer);
        {
            // Cleared under the lock before the exit step destroys the renderer, so a concurrent
            // texture load either finishes first or sees null.
            std::lock_guard<std::mutex> guard(renderthread_lock);
            renderthread_renderer = nullptr;
        }
        // PREVIEW_ExitStep takes CRenderer*&, so a variable of the base pointer type is needed to
        // bind it.
        CRenderer* base = renderer;
        if (renderer)
            PREVIEW_ExitStep(base);
        if (context)
            context->doneCurrent();
        delete context;
    });
    {
        std::unique_lock<std::mutex> wait(startLock);
        // The predicate covers spurious wakeups and a notify sent before the wait began.
        started.wait(wait, [&] { return answered; });
    }
    // The thread has already posted its reason and is only releasing its context, so this join
    // returns promptly.
    if (!ok) {
        renderthread_thread.join();
        snprintf(error, capacity, "%s", reason);
        return false;
    }
    renderthread_running = true;
    return true;
}

void RENDERTHREAD_Stop()
{
    if (!renderthread_running.load())
        return;
    renderthread_stop = true;
    // Waits for the loop to see the flag and for the exit step; IsRunning stays true until that
    // completes.
    renderthread_thread.join();
    renderthread_running = false;
}

} // namespace sparkbench
