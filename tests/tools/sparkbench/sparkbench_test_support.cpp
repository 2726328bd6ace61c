/*
 * Sets up a particle preview that tests can drive and read back on their own thread. The
 * constructor creates an offscreen surface, then a context, then the renderer, and only after both
 * succeed registers the object types and seeds the random generator; if either step fails it stops
 * early and ok() stays false. Run advances the public generator state, and Draw renders one frame
 * into pixels, which Pixel and SavePng read. TEST_WhenModal polls for a modal dialog and passes it
 * to a callback.
 */
#include "tests/tools/sparkbench/sparkbench_test_support.h"

#include "tools/sparkbench/preview_objects.h"
#include "tools/sparkbench/render_thread.h"

#include <QApplication>
#include <QImage>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QTimer>

#include <cstdio>

using namespace sparkpreview;

TestPreview::TestPreview(const std::string& programFolder)
{
    m_surface = sparkbench::PREVIEWHOST_CreateSurface();
    char error[256] = "";
    // On failure the reason is written into error, printed, and the constructor returns before
    // creating any renderer.
    m_context = sparkbench::PREVIEWHOST_CreateContext(m_surface, error, sizeof(error));
    if (!m_context) {
        fprintf(stderr, "TestPreview: %s\n", error);
        return;
    }
    m_renderer = new CD3DRenderer(&m_frames, programFolder.c_str());
    if (!m_renderer->Initialize()) {
        fprintf(stderr, "TestPreview: %s\n", m_renderer->Error());
        // The failed renderer is deleted and nulled so that ok() is false and Draw returns at
        // once.
        delete m_renderer;
        m_renderer = nullptr;
        return;
    }
    OBJECTTYPE_RegisterTypes();
    // A fixed seed gives every TestPreview the same random sequence.
    OBJECT_SeedRandom(1);
}

TestPreview::~TestPreview()
{
    CRenderer* renderer = m_renderer;
    // The member is cleared before the exit step, so ok() is false from here on.
    m_renderer = nullptr;
    sparkbench::PREVIEW_ExitStep(renderer);
    // The context is null when its creation failed in the constructor.
    if (m_context)
        m_context->doneCurrent();
    delete m_context;
    delete m_surface;
}

void TestPreview::Run(const PreviewSettings& settings, int ticks)
{
    // Qt makes its own contexts current on this thread when a window draws.
    if (m_context)
        m_context->makeCurrent(m_surface);
    // The ticks advance the public state member, so it carries over from one Run call to the next.
    for (int i = 0; i < ticks; ++i)
        sparkbench::PREVIEW_RunTick(settings, state, m_renderer);
    Draw();
}

void TestPreview::Draw()
{
    if (!m_renderer)
        return;
    // Draw can also be called on its own, so it makes the context current itself; a non-null
    // renderer implies the context exists.
    m_context->makeCurrent(m_surface);
    m_renderer->RenderFrame();
    m_renderer->ReadFrame(pixels);
}

bool TestPreview::SavePng(const std::string& path) const
{
    // The QImage wraps the pixel buffer without copying it, so pixels must hold PREVIEW_WIDTH ×
    // PREVIEW_HEIGHT values. ARGB32 matches the 0xAARRGGBB layout, and the conversion to RGB32
    // drops alpha before saving.
    QImage image(reinterpret_cast<const uchar*>(pixels.data()), int(PREVIEW_WIDTH), int(PREVIEW_HEIGHT),
                 QImage::Format_ARGB32);
    return image.convertToFormat(QImage::Format_RGB32).save(QString::fromStdString(path));
}

void TEST_WhenModal(std::function<void(QWidget*)> action)
{
    // The parentless timer checks every 10 ms and only fires while an event loop runs. It stops
    // and deletes itself before calling the action, so the action runs once.
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, action]() {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            timer->stop();
            timer->deleteLater();
            action(modal);
        }
    });
    timer->start();
}
