// Present parameters, multisampling, and the reset that applies a new mode,
// window mode, vsync or multisampling: device-bound resources are released
// and made again around it, and the screens redraw what they showed.
#include "renderer/d3d_renderer.h"

#include "core/cvars.h"
#include "core/error.h"
#include "core/shader.h"
#include "gfx/buffers.h"
#include "gfx/effect.h"
#include "platform/main_window.h"
#include "game/frontend/screens/gameover.h"
#include "game/frontend/screens/intermission.h"
#include "game/play/corona_object.h"
#include "game/play/mesh_map_object.h"
#include "game/world/map.h"
#include "game/world/object.h"
#include "game/world/octree.h"

#include <SDL.h>

// Candidate sample counts by index (vid_multisamplequality).
static const GfxMultiSample renderer_MULTISAMPLES[5] = {GFX_MULTISAMPLE_NONE, GFX_MULTISAMPLE_2, GFX_MULTISAMPLE_4,
                                                        GFX_MULTISAMPLE_8, GFX_MULTISAMPLE_16};

static bool renderer_SupportsMultiSample(GfxMultiSample samples)
{
    return GFX_CheckMultiSampleType(GFX_FMT_A8R8G8B8, samples) && GFX_CheckMultiSampleType(GFX_FMT_D24S8, samples);
}

uint32_t CD3DRenderer::GetBestMultiSampleType()
{
    for (int index = 4; index > 0; index--)
        if (renderer_SupportsMultiSample(renderer_MULTISAMPLES[index]))
            return uint32_t(index);
    return 0;
}

void CD3DRenderer::FillPresentParams()
{
    m_presentParams = GfxPresentParams{};
    const bool fullscreen = vid_fullscreen.GetValue();
    // Windowed, the back buffer is the mode's picture, whatever size the
    // window is given afterwards: presenting stretches it to the window.
    m_presentParams.width = Width();
    m_presentParams.height = fullscreen ? ScreenHeight() : Height();
    m_presentParams.fullscreen = fullscreen;
    m_presentParams.vsync = vid_vsync.GetValue();
}

void CD3DRenderer::SelectMultiSample()
{
    // The highest supported count at or below the setting; none for a
    // negative setting. Only the device can tell what is supported: this
    // runs once it exists, before the targets are made.
    m_multiSample = GFX_MULTISAMPLE_NONE;
    int32_t quality = vid_multisamplequality.GetValue();
    if (quality > 4)
        quality = 4;
    for (int32_t index = quality; index > 0; index--)
        if (renderer_SupportsMultiSample(renderer_MULTISAMPLES[index])) {
            m_multiSample = renderer_MULTISAMPLES[index];
            break;
        }
}

void CD3DRenderer::PreResetTextures()
{
    ReleaseCameraTextures();
    ReleaseRenderTargets();
}

void CD3DRenderer::PostResetTextures()
{
    CreateCameraTextures();
    CreateRenderTargets("CD3DRenderer::PostResetTextures", false);
}

void CD3DRenderer::PreResetPooledResources()
{
    CObjectIterator meshes("MeshMapObject");
    for (CObject* object = meshes.Next(); object; object = meshes.Next())
        if (CMeshMapObject* mesh = dynamic_cast<CMeshMapObject*>(object)) {
            GFX_SafeRelease(mesh->queryA);
            GFX_SafeRelease(mesh->queryB);
        }
    CObjectIterator coronas("CoronaObject");
    for (CObject* object = coronas.Next(); object; object = coronas.Next())
        if (CCoronaObject* corona = dynamic_cast<CCoronaObject*>(object))
            GFX_SafeRelease(corona->query);
    OCTREE_ReleaseQueries(OCTREE_GetOctree(OCTREE_RENDER));
    GFX_SafeRelease(m_skyBox);
    GFX_SafeRelease(m_endFrameQuery);
}

void CD3DRenderer::PostResetPooledResources()
{
    m_skyBox = GFX_CreateVertexBuffer(24 * 44, GFX_USAGE_DYNAMIC | GFX_USAGE_WRITEONLY, 0x252, GFX_POOL_DEFAULT);
    if (!m_skyBox)
        ERROR_FatalError("%s: Failed to create skybox vertex buffer!", "CD3DRenderer::PostResetPooledResources");
    SetupSkyBox();
    OCTREE_RestoreQueries(OCTREE_GetOctree(OCTREE_RENDER));
    CObjectIterator meshes("MeshMapObject");
    for (CObject* object = meshes.Next(); object; object = meshes.Next())
        CreateMeshObjectQueries(MAPOBJECT_GetMapObject(object));
    CObjectIterator coronas("CoronaObject");
    for (CObject* object = coronas.Next(); object; object = coronas.Next())
        CreateCoronaQuery(MAPOBJECT_GetMapObject(object));
    m_endFrameQuery = GFX_CreateQuery(GFX_QUERY_OCCLUSION);
}

void CD3DRenderer::OnLostDeviceShaders()
{
    SHADER_OnLostDevice();
}

void CD3DRenderer::OnResetDeviceShaders()
{
    SHADER_OnResetDevice();
}

// Windowed: a framed window of the mode's size, centred; full screen: the
// display switches to the mode (with its full height), the window on top.
void CD3DRenderer::ApplyWindowStyle(const GfxPresentParams& params)
{
    SDL_Window* window = WIN32_GetWindowHandle();
    if (!window)
        return;
    if (!params.fullscreen) {
        WIN32_ApplyWindowMode();
        return;
    }
    SDL_DisplayMode mode{};
    mode.w = int(params.width);
    mode.h = int(params.height);
    SDL_SetWindowDisplayMode(window, &mode);
    SDL_SetWindowResizable(window, SDL_FALSE);
    SDL_SetWindowAlwaysOnTop(window, SDL_TRUE);
}

void CD3DRenderer::Reset()
{
    PreResetTextures();
    PreResetPooledResources();
    OnLostDeviceShaders();

    SelectDisplayMode();
    FillPresentParams();
    ApplyWindowStyle(m_presentParams);
    if (!GFX_ResetDevice(m_presentParams)) {
        ERROR_FatalError("%s: Invalid call!", "CD3DRenderer::Reset");
        return;
    }
    SelectMultiSample();
    if (m_presentParams.fullscreen)
        WIN32_CoverScreen(int(m_presentParams.width), int(m_presentParams.height));
    else if (WIN32_GetWindowHandle())
        SDL_SetWindowPosition(WIN32_GetWindowHandle(), SDL_WINDOWPOS_CENTERED_DISPLAY(0),
                              SDL_WINDOWPOS_CENTERED_DISPLAY(0));

    PostResetTextures();
    PostResetPooledResources();
    OnResetDeviceShaders();
    SetDefaultRenderStates();

    const MapListEntry* map = MAP_GetMapInfo();
    SetProjectionMatrix(&m_projection, map && (map->info.flags & MAPINFO_ORTHOGRAPHIC));
    GFX_SetTransform(GFX_TS_PROJECTION, &m_projection);
    SetViewportConstants();

    if (MAP_GetMapState() == MAPSTATE_RUNNING) {
        // The running map's frame, without the intermission or game-over
        // screen over it.
        const uint32_t intermission = INTERMISSION_GetState();
        const uint32_t gameOver = GAMEOVER_GetState();
        INTERMISSION_SetState(0);
        GAMEOVER_SetState(0);
        GFX_BeginScene();
        RenderFrame();
        GFX_EndScene();
        INTERMISSION_SetState(intermission);
        GAMEOVER_SetState(gameOver);
    }
    if (RENDERER_GetHooks().frontEndDeviceReset)
        RENDERER_GetHooks().frontEndDeviceReset();
}
