/*
 * Draws the preview: Initialize makes the device on the current OpenGL context, a ring of
 * PREVIEW_FRAMES off-screen colour and depth frames, fixed render states and the room's textures.
 * Each RenderFrame picks, under the exchange lock, a frame that is neither the newest nor the
 * shown one. It draws the room and then the particles into it, places a fence, and publishes the
 * frame as newest. FRAMES_TakeNewest is the window's side of that exchange. LoadTexture decodes on
 * its caller's thread and parks the result under m_pendingLock until the next frame starts.
 * Shutdown releases everything and empties the exchange.
 */
#include "tools/sparkbench/preview_renderer.h"

#include "particle/particle_core.h"
#include "gfx/adapter.h"
#include "gfx/buffers.h"
#include "gfx/device.h"
#include "gfx/image_io.h"
#include "gfx/texture.h"
#include "gfx/surface_pixels.h"
#include "tools/sparkbench/preview_objects.h"

#include <epoxy/gl.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <unistd.h>

namespace sparkpreview {

// Marking the frame shown keeps RenderFrame from choosing it as its next target. The fence
// returned is the one RenderFrame placed after drawing that frame. The result is false before the
// first frame and after Shutdown, since both leave newest at -1.
bool FRAMES_TakeNewest(FrameExchange& exchange, uint32_t& texture, void*& fence)
{
    std::lock_guard<std::mutex> guard(exchange.lock);
    if (exchange.newest < 0)
        return false;
    exchange.shown = exchange.newest;
    texture = exchange.texture[exchange.shown];
    fence = exchange.fence[exchange.shown];
    return true;
}

// Shutdown checks m_device before it touches the device, so a renderer whose Initialize failed is
// also torn down through it.
CD3DRenderer::~CD3DRenderer()
{
    Shutdown();
}

// Fails only when the file cannot be opened; an empty file yields empty data and is left to the
// decoder.
static bool renderer_ReadFile(const char* path, std::vector<char>& data)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return false;
    data.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    return true;
}

// A texture from a picture file; null with the reason.
static GfxTexture* renderer_LoadPicture(const char* path, const char*& reason)
{
    std::vector<char> data;
    if (!renderer_ReadFile(path, data)) {
        reason = "the file cannot be read";
        return nullptr;
    }
    GfxTexture* texture = nullptr;
    const GfxResult result = GFX_CreateTextureFromFileInMemory(data.data(), uint32_t(data.size()), &texture);
    // An out-of-memory result is reported as a picture too large; every other failure, including a
    // null texture with GFX_OK, as an unreadable picture.
    if (result != GFX_OK || !texture) {
        reason = result == GFX_ERR_OUT_OF_MEMORY ? "the picture is too large" : "it is no picture that can be read";
        return nullptr;
    }
    return texture;
}

bool CD3DRenderer::Initialize()
{
    printf("  Initializing Direct3D renderer.\n");
    printf("  ===============================\n\n");
    fflush(stdout);
    char reason[256] = "";
    if (!GFX_CreateDeviceOnCurrentContext(GfxPresentParams{PREVIEW_WIDTH, PREVIEW_HEIGHT, false, false}, reason,
                                          sizeof(reason))) {
        // The layer's own reason is kept when it gave one, else a general one.
        snprintf(m_error, sizeof(m_error), "%s", reason[0] ? reason : "no OpenGL device can be made");
        return false;
    }
    m_device = true;
    if (GFX_IsSoftwareRasteriser())
        printf("  Using SOFTWARE vertex processing. This will be slow!\n");
    else
        printf("  Using hardware vertex processing.\n");
    printf("  Creating D3D device.\n");
    for (int i = 0; i < PREVIEW_FRAMES; ++i) {
        m_frameColour[i] = GFX_CreateTexture(PREVIEW_WIDTH, PREVIEW_HEIGHT, 1, GFX_USAGE_RENDERTARGET,
                                             GFX_FMT_A8R8G8B8, GFX_POOL_DEFAULT);
        m_frameSurface[i] = m_frameColour[i] ? GFX_GetSurfaceLevel(m_frameColour[i], 0) : nullptr;
        m_frameDepth[i] =
            GFX_CreateDepthStencilSurface(PREVIEW_WIDTH, PREVIEW_HEIGHT, GFX_FMT_D24X8, GFX_MULTISAMPLE_NONE, true);
        // A failure partway through goes through Shutdown, which releases the frames already made.
        if (!m_frameSurface[i] || !m_frameDepth[i]) {
            snprintf(m_error, sizeof(m_error), "the preview's frames cannot be made");
            Shutdown();
            return false;
        }
    }
    printf("  Creating particle vertex buffer.\n");
    m_vertexBuffer = GFX_CreateVertexBuffer(12288, GFX_USAGE_DYNAMIC | GFX_USAGE_WRITEONLY,
                                            GFX_FVF_XYZ | GFX_FVF_DIFFUSE | GFX_FVF_TEX1, GFX_POOL_DEFAULT);
    printf("  Initializing render states.\n");
    fflush(stdout);
    // The fixed-function setup: alpha is the texture's times the diffuse, and colour is the
    // texture's alone. That suits the room; DrawParticles switches colour to modulate and restores
    // this afterwards.
    GFX_SetRenderState(GFX_RS_LIGHTING, 0);
    GFX_SetRenderState(GFX_RS_CULLMODE, GFX_CULL_NONE);
    GFX_SetRenderState(GFX_RS_ALPHABLENDENABLE, 1);
    GFX_SetRenderState(GFX_RS_SRCBLEND, GFX_BLEND_SRCALPHA);
    GFX_SetRenderState(GFX_RS_DESTBLEND, GFX_BLEND_INVSRCALPHA);
    GFX_SetTextureStageState(0, GFX_TSS_ALPHAOP, GFX_TOP_MODULATE);
    GFX_SetTextureStageState(0, GFX_TSS_ALPHAARG1, GFX_TA_TEXTURE);
    GFX_SetTextureStageState(0, GFX_TSS_ALPHAARG2, GFX_TA_DIFFUSE);
    GFX_SetTextureStageState(0, GFX_TSS_COLOROP, GFX_TOP_SELECTARG1);
    GFX_SetTextureStageState(0, GFX_TSS_COLORARG1, GFX_TA_TEXTURE);
    GFX_SetSamplerState(0, GFX_SAMP_MAGFILTER, GFX_FILTER_LINEAR);
    GFX_SetSamplerState(0, GFX_SAMP_MINFILTER, GFX_FILTER_ANISOTROPIC);
    GFX_SetSamplerState(0, GFX_SAMP_MAXANISOTROPY, 16);
    GFX_SetSamplerState(0, GFX_SAMP_MIPFILTER, GFX_FILTER_LINEAR);
    LoadRoom();
    fflush(stdout);
    return true;
}

// The room's pictures come from the working folder, where a person who
// keeps pictures of his own puts them, else from beside the program, where
// the build draws them: a tool started from another folder still shows its
// room. What is found in neither is drawn plain white and said.
void CD3DRenderer::LoadRoom()
{
    static const char* const roomFiles[3] = {"wall.png", "floor.png", "ceiling.png"};
    m_roomNotice.clear();
    std::string missing;
    int missingCount = 0;
    for (int i = 0; i < 3; ++i) {
        const char* why = nullptr;
        m_roomTextures[i] = renderer_LoadPicture(roomFiles[i], why);
        // The program's folder is tried only when the working folder gave no texture and a folder
        // was supplied.
        if (!m_roomTextures[i] && !m_programFolder.empty()) {
            const char* besideWhy = nullptr;
            const std::string beside = m_programFolder + "/" + roomFiles[i];
            m_roomTextures[i] = renderer_LoadPicture(beside.c_str(), besideWhy);
            // The more telling reason: a picture that is there but cannot
            // be read says more than one that is not there at all.
            if (strcmp(why, "the file cannot be read") == 0)
                why = besideWhy;
        }
        if (m_roomTextures[i])
            continue;
        printf("  Could not load \"%s\" from the working folder%s: %s.\n", roomFiles[i],
               m_programFolder.empty() ? "" : " or from beside the program", why);
        // Builds a comma-separated list, e.g. "wall.png, ceiling.png", with missingCount choosing
        // "picture" or "pictures" below.
        missing += missing.empty() ? "" : ", ";
        missing += roomFiles[i];
        ++missingCount;
    }
    if (!missingCount)
        return;
    char here[4096] = "";
    // When the working folder cannot be found, the notice names it "?".
    if (!getcwd(here, sizeof(here)))
        snprintf(here, sizeof(here), "?");
    m_roomNotice = std::string("Couldn't load the room's ") + (missingCount > 1 ? "pictures " : "picture ") + missing +
                   " from the working folder (" + here + ")" +
                   (m_programFolder.empty() ? "" : " or from beside the program (" + m_programFolder + ")") +
                   ": the room is drawn plain white.";
}

void CD3DRenderer::Shutdown()
{
    GFX_SafeRelease(m_vertexBuffer);
    GFX_SafeRelease(m_particleTexture);
    {
        // LoadTexture may store into m_pendingTexture from another thread, so its release takes
        // the same lock.
        std::lock_guard<std::mutex> guard(m_pendingLock);
        GFX_SafeRelease(m_pendingTexture);
    }
    for (GfxTexture*& texture : m_roomTextures)
        GFX_SafeRelease(texture);
    if (m_device && m_exchange) {
        // The fences are taken out under the lock and deleted after it, keeping OpenGL calls
        // outside the lock. With newest reset to -1, FRAMES_TakeNewest reports no frame, so the
        // window stops using these texture names.
        void* fences[PREVIEW_FRAMES] = {};
        {
            std::lock_guard<std::mutex> guard(m_exchange->lock);
            for (int i = 0; i < PREVIEW_FRAMES; ++i) {
                fences[i] = m_exchange->fence[i];
                m_exchange->fence[i] = nullptr;
                m_exchange->texture[i] = 0;
            }
            m_exchange->newest = m_exchange->shown = -1;
        }
        for (void* fence : fences)
            if (fence)
                glDeleteSync(static_cast<GLsync>(fence));
    }
    // The frames are released before the device is destroyed.
    for (int i = 0; i < PREVIEW_FRAMES; ++i) {
        GFX_SafeRelease(m_frameSurface[i]);
        GFX_SafeRelease(m_frameColour[i]);
        GFX_SafeRelease(m_frameDepth[i]);
    }
    if (m_device)
        GFX_DestroyDevice();
    m_device = false;
}

bool CD3DRenderer::LoadTexture(const char* path)
{
    const char* why = nullptr;
    GfxTexture* texture = renderer_LoadPicture(path, why);
    if (!texture) {
        snprintf(m_textureError, sizeof(m_textureError), "Couldn't load \"%s\": %s; the particle texture stays.", path,
                 why);
        printf("LoadTexture: %s\n", m_textureError);
        fflush(stdout);
        return false;
    }
    m_textureError[0] = 0;
    // A newer texture replaces one still waiting and releases it, so only the latest load reaches
    // the screen.
    std::lock_guard<std::mutex> guard(m_pendingLock);
    GFX_SafeRelease(m_pendingTexture);
    m_pendingTexture = texture;
    return true;
}

// The swap happens under the lock and the old particle texture is released outside it, on the
// drawing thread.
void CD3DRenderer::TakePendingTexture()
{
    GfxTexture* incoming;
    {
        std::lock_guard<std::mutex> guard(m_pendingLock);
        incoming = m_pendingTexture;
        m_pendingTexture = nullptr;
    }
    if (!incoming)
        return;
    GFX_SafeRelease(m_particleTexture);
    m_particleTexture = incoming;
}

void CD3DRenderer::SetCamera(const float eye[3], const float target[3])
{
    for (int i = 0; i < 3; ++i) {
        m_eye[i] = eye[i];
        m_target[i] = target[i];
    }
}

// A vertex of the room: position, normal, colour, one texture coordinate.
struct RoomVertex {
    float x, y, z;
    float nx, ny, nz;
    uint32_t colour;
    float u, v;
};
// The stride handed to GFX_DrawPrimitiveUP must match the FVF layout: 3 position floats, 3 normal
// floats, one 32-bit colour and 2 texture floats, 9 x 4 = 36 bytes.
static_assert(sizeof(RoomVertex) == 36, "a room vertex is 36 bytes");

void CD3DRenderer::DrawRoom()
{
    // Three walls, the ceiling and the floor of the box x -64..64, y 0..128,
    // z -64..64, open towards the camera.
    struct Quad {
        int texture;
        float corners[4][3];
        float normal[3];
    };
    // The first field indexes m_roomTextures: 0 wall, 1 floor, 2 ceiling. Normals point into the
    // box. The first corner of each quad gets uv (0, 0), the third (1, 1).
    static const Quad quads[5] = {
        {0, {{-64, 128, -64}, {-64, 128, 64}, {-64, 0, 64}, {-64, 0, -64}}, {1, 0, 0}},
        {0, {{64, 128, 64}, {64, 128, -64}, {64, 0, -64}, {64, 0, 64}}, {-1, 0, 0}},
        {0, {{-64, 128, 64}, {64, 128, 64}, {64, 0, 64}, {-64, 0, 64}}, {0, 0, -1}},
        {2, {{-64, 128, -64}, {64, 128, -64}, {64, 128, 64}, {-64, 128, 64}}, {0, -1, 0}},
        {1, {{-64, 0, 64}, {64, 0, 64}, {64, 0, -64}, {-64, 0, -64}}, {0, 1, 0}},
    };
    static const float uvs[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    GFX_SetFVF(GFX_FVF_XYZ | GFX_FVF_NORMAL | GFX_FVF_DIFFUSE | GFX_FVF_TEX1);
    for (const Quad& quad : quads) {
        RoomVertex fan[4];
        for (int i = 0; i < 4; ++i)
            fan[i] = {quad.corners[i][0], quad.corners[i][1], quad.corners[i][2], quad.normal[0], quad.normal[1],
                      quad.normal[2], 0xFFFFFFFFu, uvs[i][0], uvs[i][1]};
        GFX_SetTexture(0, m_roomTextures[quad.texture]);
        // A fan of 4 vertices makes 2 triangles. The vertex colour is opaque white, and a null
        // texture is set where the room picture is missing.
        GFX_DrawPrimitiveUP(GFX_PT_TRIANGLEFAN, 2, fan, sizeof(RoomVertex));
    }
}

void CD3DRenderer::DrawParticles(const float view[4][4])
{
    // The view matrix goes to PARTICLE_BuildQuad instead, and the device's view transform stays
    // identity while particles draw. RenderFrame sets the real view again at the next frame.
    GfxMatrix identity;
    GFX_MatrixIdentity(&identity);
    GFX_SetTransform(GFX_TS_VIEW, &identity);
    GFX_SetTextureStageState(0, GFX_TSS_COLOROP, GFX_TOP_MODULATE);
    GFX_SetTextureStageState(0, GFX_TSS_COLORARG1, GFX_TA_TEXTURE);
    GFX_SetTextureStageState(0, GFX_TSS_COLORARG2, GFX_TA_DIFFUSE);
    GFX_SetRenderState(GFX_RS_SRCBLEND, GFX_BLEND_SRCALPHA);
    GFX_SetTexture(0, m_particleTexture);
    GFX_SetFVF(GFX_FVF_XYZ | GFX_FVF_DIFFUSE | GFX_FVF_TEX1);

    // Particles go in list order; neighbours of one blend share a draw of
    // their triangles.
    m_batch.clear();
    bool batchAdditive = false;
    // Additive batches blend onto the frame with ONE, the others with inverse source alpha. Each
    // particle adds 6 vertices, so the vertex count divides by 3. Example: particles normal,
    // normal, additive, normal make three draws of 4, 2 and 2 triangles.
    const auto flush = [&]() {
        if (m_batch.empty())
            return;
        GFX_SetRenderState(GFX_RS_DESTBLEND, batchAdditive ? GFX_BLEND_ONE : GFX_BLEND_INVSRCALPHA);
        const uint32_t vertices = uint32_t(m_batch.size() / sizeof(ParticleVertex));
        GFX_DrawPrimitiveUP(GFX_PT_TRIANGLELIST, vertices / 3, m_batch.data(), sizeof(ParticleVertex));
        m_batch.clear();
    };
    const size_t count = OBJECT_GetNumObjects();
    for (size_t i = 0; i < count; ++i) {
        auto* particle = dynamic_cast<CParticleObject*>(OBJECT_GetObject(i));
        if (!particle || (particle->flags & OBJECT_FLAG_QUEUED))
            continue;
        const bool additive = (particle->state.flags & PARTICLE_FLAG_ADDITIVE) != 0;
        // batchAdditive starts false, so a first additive particle flushes an empty batch, which
        // does nothing.
        if (additive != batchAdditive)
            flush();
        batchAdditive = additive;
        ParticleVertex quad[4];
        PARTICLE_BuildQuad(particle->state, view, quad);
        // The strip 0 1 2 3 as two triangles.
        const ParticleVertex triangles[6] = {quad[0], quad[1], quad[2], quad[2], quad[1], quad[3]};
        const auto* bytes = reinterpret_cast<const unsigned char*>(triangles);
        m_batch.insert(m_batch.end(), bytes, bytes + sizeof(triangles));
    }
    flush();
    // Restores the states the room expects at the next frame.
    GFX_SetTextureStageState(0, GFX_TSS_COLOROP, GFX_TOP_SELECTARG1);
    GFX_SetRenderState(GFX_RS_SRCBLEND, GFX_BLEND_SRCALPHA);
    GFX_SetRenderState(GFX_RS_DESTBLEND, GFX_BLEND_INVSRCALPHA);
}

void CD3DRenderer::RenderFrame()
{
    if (!m_device)
        return;
    TakePendingTexture();
    // A frame that is neither the newest finished one nor the one shown.
    int target = 0;
    void* oldFence = nullptr;
    {
        std::lock_guard<std::mutex> guard(m_exchange->lock);
        // With 3 frames and at most two taken, a free one always exists. Example: newest 1 and
        // shown 0 give target 2; newest and shown both 0 give target 1.
        for (target = 0; target < PREVIEW_FRAMES; ++target)
            if (target != m_exchange->newest && target != m_exchange->shown)
                break;
        oldFence = m_exchange->fence[target];
        m_exchange->fence[target] = nullptr;
    }
    // No OpenGL call under the lock: the window's thread takes it too.
    if (oldFence)
        glDeleteSync(static_cast<GLsync>(oldFence));
    GFX_SetRenderTarget(0, m_frameSurface[target]);
    GFX_SetDepthStencilSurface(m_frameDepth[target]);
    GFX_Clear(0, nullptr, GFX_CLEAR_TARGET | GFX_CLEAR_ZBUFFER, PREVIEW_CLEAR_COLOUR, 1.0f, 0);
    GFX_BeginScene();

    GfxMatrix world, view, projection;
    GFX_MatrixIdentity(&world);
    const GfxVector3 eye{m_eye[0], m_eye[1], m_eye[2]}, at{m_target[0], m_target[1], m_target[2]}, up{0, 1, 0};
    GFX_MatrixLookAtLH(&view, &eye, &at, &up);
    // 2 * atan(0.625) is about 64 degrees of vertical field; zoom halves it to about 32 degrees.
    float fov = 2.0f * std::atan(0.625f);
    if (m_zoom)
        fov *= 0.5f;
    GFX_MatrixPerspectiveFovLH(&projection, fov, 1.92f, 1.0f, 65536.0f);
    GFX_SetTransform(GFX_TS_WORLD, &world);
    GFX_SetTransform(GFX_TS_VIEW, &view);
    GFX_SetTransform(GFX_TS_PROJECTION, &projection);

    DrawRoom();
    DrawParticles(view.m);

    GFX_EndScene();
    GFX_Present();
    // The layer makes a frame's texture when it is first drawn into, so its
    // name is known only now; read here, on the thread that owns the device.
    const uint32_t name = GFX_GetTextureGLName(m_frameColour[target]);
    // glFlush sends the fence to the GPU, so a wait on it from another context can finish.
    GLsync fence = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    glFlush();
    // The texture name, fence and newest index change together under the lock, so the window never
    // sees a name without its fence.
    std::lock_guard<std::mutex> guard(m_exchange->lock);
    m_exchange->texture[target] = name;
    m_exchange->fence[target] = fence;
    m_exchange->newest = target;
    ++m_exchange->finished;
    // ReadFrame reads m_lastDrawn; it stays -1, and ReadFrame false, until a frame has been drawn.
    m_lastDrawn = target;
}

bool CD3DRenderer::ReadFrame(std::vector<uint32_t>& pixels)
{
    if (!m_device || m_lastDrawn < 0)
        return false;
    return GFX_ReadSurfacePixels(m_frameSurface[m_lastDrawn], pixels);
}

} // namespace sparkpreview
