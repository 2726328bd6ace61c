// The preview's renderer: a textured room seen from the camera and the
// particles as camera-facing quads, drawn through the graphics layer into a
// ring of off-screen frames (colour and D24X8 depth). A finished frame is
// fenced and handed to the preview window through the frame exchange; the
// window shows the newest and the renderer never draws into the one shown.
//
// Threads: Initialize, the frame operations and Shutdown run on the thread
// whose OpenGL context is current when Initialize runs (the layer's device
// belongs to it). LoadTexture runs on any thread: it decodes there and the
// drawing thread takes the new texture between two frames.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

struct GfxSurface;
struct GfxTexture;
struct GfxVertexBuffer;

namespace sparkpreview {

// The preview window's size in pixels.
constexpr uint32_t PREVIEW_WIDTH = 414;
constexpr uint32_t PREVIEW_HEIGHT = 233;
constexpr int PREVIEW_FRAMES = 3;
constexpr uint32_t PREVIEW_CLEAR_COLOUR = 0xFF404040u;

// The finished frames, shared by the drawing thread and the window.
struct FrameExchange {
    std::mutex lock;
    int newest = -1; // the latest finished frame
    int shown = -1;  // the frame the window shows now
    uint32_t texture[PREVIEW_FRAMES] = {}; // OpenGL names (share group), set as each frame finishes
    void* fence[PREVIEW_FRAMES] = {};
    uint64_t finished = 0; // frames finished so far
};

// The window's part: the newest frame to show, marked shown; false when no
// frame has finished yet.
bool FRAMES_TakeNewest(FrameExchange& exchange, uint32_t& texture, void*& fence);

class CRenderer {
public:
    virtual ~CRenderer() = default;
    virtual bool Initialize() = 0;
    virtual void Shutdown() = 0;
    virtual void Reset() = 0;
    virtual bool LoadTexture(const char* path) = 0;
    virtual void SetCamera(const float eye[3], const float target[3]) = 0;
    virtual void SetZoom(bool zoom) = 0;
    virtual void BeginFrame() = 0;
    virtual void RenderFrame() = 0;
    virtual void EndFrame() = 0;
};

class CD3DRenderer : public CRenderer {
public:
    // programFolder: the folder the program lies in, where the room's
    // pictures are also looked for (empty: the working folder only).
    explicit CD3DRenderer(FrameExchange* exchange, const char* programFolder = "")
        : m_exchange(exchange), m_programFolder(programFolder ? programFolder : "")
    {
    }
    ~CD3DRenderer() override;
    // Prints the start-up lines, makes the device on the current context,
    // the frames, the render states and the room's textures from the working
    // folder, or from the program's folder where the working folder lacks
    // one. False with the reason in Error() when no device can be made.
    bool Initialize() override;
    void Shutdown() override;
    void Reset() override {}
    // Decodes the picture; on success it replaces the particle texture at
    // the next frame, otherwise the current one stays and the reason is
    // printed and kept in TextureError(). True on success.
    bool LoadTexture(const char* path) override;
    void SetCamera(const float eye[3], const float target[3]) override;
    void SetZoom(bool zoom) override { m_zoom = zoom; }
    void BeginFrame() override {}
    void RenderFrame() override;
    void EndFrame() override {}

    const char* Error() const { return m_error; }
    // Why the last LoadTexture failed, as a person reads it; empty after a
    // success.
    const char* TextureError() const { return m_textureError; }
    // What Initialize could not find of the room's pictures, as a person
    // reads it; empty when the room has all three.
    const char* RoomNotice() const { return m_roomNotice.c_str(); }
    // Reads the newest finished frame, top row first, as 0xAARRGGBB.
    bool ReadFrame(std::vector<uint32_t>& pixels);

private:
    void LoadRoom();
    void TakePendingTexture();
    void DrawRoom();
    void DrawParticles(const float view[4][4]);

    FrameExchange* m_exchange;
    std::string m_programFolder;
    char m_error[256] = "";
    char m_textureError[512] = "";
    std::string m_roomNotice;
    bool m_device = false;
    float m_eye[3] = {0, 48, -96}, m_target[3] = {0, 48, 0};
    bool m_zoom = false;
    GfxVertexBuffer* m_vertexBuffer = nullptr;
    GfxTexture* m_particleTexture = nullptr;
    GfxTexture* m_roomTextures[3] = {}; // wall, floor, ceiling
    GfxTexture* m_frameColour[PREVIEW_FRAMES] = {};
    GfxSurface* m_frameSurface[PREVIEW_FRAMES] = {};
    GfxSurface* m_frameDepth[PREVIEW_FRAMES] = {};
    int m_lastDrawn = -1;
    std::mutex m_pendingLock;
    GfxTexture* m_pendingTexture = nullptr;
    std::vector<unsigned char> m_batch; // particle vertices of one draw
};

} // namespace sparkpreview
