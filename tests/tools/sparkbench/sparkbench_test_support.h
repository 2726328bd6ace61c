// Shared by the particle tool's tests: the preview drawn on the test's own
// thread, the pictures it reads back, and the modal dialogs they answer.
#pragma once

#include "tools/sparkbench/preview_generator.h"
#include "tools/sparkbench/preview_renderer.h"

#include <QWidget>

#include <functional>
#include <string>
#include <vector>

class QOffscreenSurface;
class QOpenGLContext;

// The preview on the calling thread: its own context, the renderer
// initialised in the working folder (build/sparkbench), the object types.
// programFolder stands for the folder the program lies in (where the room's
// pictures are looked for after the working folder); empty: none.
class TestPreview {
public:
    explicit TestPreview(const std::string& programFolder = "");
    ~TestPreview();
    bool ok() const { return m_renderer != nullptr; }
    // Runs ticks with the settings, then draws one frame and reads it.
    void Run(const sparkpreview::PreviewSettings& settings, int ticks);
    void Draw();
    uint32_t Pixel(int x, int y) const { return pixels[size_t(y) * sparkpreview::PREVIEW_WIDTH + size_t(x)]; }
    bool SavePng(const std::string& path) const;
    sparkpreview::CD3DRenderer* renderer() { return m_renderer; }

    std::vector<uint32_t> pixels;
    sparkpreview::GeneratorState state;

private:
    QOffscreenSurface* m_surface = nullptr;
    QOpenGLContext* m_context = nullptr;
    sparkpreview::CD3DRenderer* m_renderer = nullptr;
    sparkpreview::FrameExchange m_frames;
};

// Runs the action once the next modal dialog is up (then the dialog is
// the action's argument).
void TEST_WhenModal(std::function<void(QWidget*)> action);
// A child of the widget by its object name (the control id).
template <typename T> T* TEST_Control(QWidget* parent, int id)
{
    return parent->findChild<T*>(QString::number(id));
}
// Red, green and blue of a 0xAARRGGBB pixel.
inline int Red(uint32_t c) { return int((c >> 16) & 0xFF); }
inline int Green(uint32_t c) { return int((c >> 8) & 0xFF); }
inline int Blue(uint32_t c) { return int(c & 0xFF); }
