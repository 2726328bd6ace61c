/*
 * Holds the one installed renderer and forwards each RENDERER_ call to it. While none is
 * installed, each call does nothing and answers a neutral value such as false, 0, -1, null or an
 * empty record. RENDERER_Install takes ownership and initializes it; RENDERER_Destruct unloads map
 * data, shuts it down and destroys it. A draw watcher, when set, receives each 2D draw and weapon
 * view model call just before the installed renderer does. The hooks and the scene-cover flag are
 * plain module state that other modules set.
 */
#include "core/renderer.h"

#include "core/error.h"
#include "core/map_state.h"
#include "core/texture.h"

#include <cstring>
#include <memory>

// Owns the installed renderer; each forwarder tests it before calling.
static std::unique_ptr<CRenderer> renderer_renderer;
static bool renderer_shutDown;
// Copied whole by RENDERER_SetHooks; any member may be null and is tested before use.
static RendererHooks renderer_hooks;
// Handed a copy of every 2D draw and of the view model's (tests); not owned.
static CRenderer* renderer_drawWatcher;
// Read only through RENDERER_IsSceneCovered, which also requires a loaded map.
static bool renderer_sceneCovered;

void RENDERER_SetHooks(const RendererHooks& hooks)
{
    renderer_hooks = hooks;
}

const RendererHooks& RENDERER_GetHooks()
{
    return renderer_hooks;
}

void RENDERER_SetSceneCovered(bool covered)
{
    renderer_sceneCovered = covered;
}

// Only a loaded map's frame is covered: a cover left set by a screen that
// went away without saying so never hides a running game.
bool RENDERER_IsSceneCovered()
{
    return renderer_sceneCovered && MAPSTATE_Get() == MAPSTATE_LOADED;
}

CRenderer* RENDERER_GetRenderer()
{
    return renderer_renderer.get();
}

bool RENDERER_IsShutDown()
{
    return renderer_shutDown;
}

// renderer_video.cpp
void renderer_AttachVideoCallbacks();

void RENDERER_Install(CRenderer* renderer)
{
    if (!renderer) {
        ERROR_FatalError("%s: Failed to initialize renderer", "RENDERER_Construct");
        return;
    }
    // Ownership is taken first, so RENDERER_GetRenderer already answers this renderer while the
    // callbacks are attached and Initialize runs.
    renderer_renderer.reset(renderer);
    renderer_AttachVideoCallbacks();
    renderer->Initialize();
}

void RENDERER_Destruct()
{
    if (!renderer_renderer)
        return;
    renderer_renderer->UnloadMapData();
    renderer_renderer->Shutdown();
    renderer_renderer.reset();
}

int32_t RENDERER_FitAnisotropy(int32_t value, int32_t maxAnisotropy)
{
    // With value 5 and maximum 8, 2^4 = 16 exceeds 8, giving 4; 2^3 = 8 does not, so 4 is
    // answered. With maximum -1 every value falls to 0, and values above 31 drop without a shift
    // until it is at most 30.
    if (value < 0)
        value = 0;
    // 2^(value - 1) > max, for value >= 1; value 0 (point filtering) always fits.
    while (value > 0 && (value - 1 >= 31 || (int64_t(1) << (value - 1)) > int64_t(maxAnisotropy)))
        value--;
    return value;
}

// Forwarders: each does nothing (and answers its neutral value) without a
// renderer.
#define RENDERER_CALL(call)                                                                                            \
    do {                                                                                                               \
        if (renderer_renderer)                                                                                         \
            renderer_renderer->call;                                                                                   \
    } while (0)
// Evaluates the call only when a renderer exists; for example, RENDERER_GetMaxAnisotropy answers
// -1 without one.
#define RENDERER_ANSWER(call, none) (renderer_renderer ? renderer_renderer->call : (none))

void RENDERER_ResetDevice()
{
    RENDERER_CALL(Reset());
    // The hook runs even without a renderer, after the device's Reset.
    if (renderer_hooks.resizeScreens)
        renderer_hooks.resizeScreens();
}

void RENDERER_LoadMapData()
{
    RENDERER_CALL(LoadMapData());
}

void RENDERER_UnloadMapData()
{
    RENDERER_CALL(UnloadMapData());
}

bool RENDERER_LoadTexture(TextureRecord* record, const void* data, uint32_t length)
{
    return RENDERER_ANSWER(LoadTexture(record, data, length), false);
}

bool RENDERER_LoadMesh(MeshRecord* mesh, const void* data, uint32_t length)
{
    return RENDERER_ANSWER(LoadMesh(mesh, data, length), false);
}

void RENDERER_SetupMeshScale(const MeshRecord* mesh, float halfWidth, float halfDepth, float height, float scale[3])
{
    RENDERER_CALL(SetupMeshScale(mesh, halfWidth, halfDepth, height, scale));
}

void RENDERER_CreateCoronaQuery(CMapObject* corona)
{
    RENDERER_CALL(CreateCoronaQuery(corona));
}

void RENDERER_CreateMeshObjectQueries(CMapObject* object)
{
    RENDERER_CALL(CreateMeshObjectQueries(object));
}

void RENDERER_CreateOctreeNodeQuery(OctreeNode* node)
{
    RENDERER_CALL(CreateOctreeNodeQuery(node));
}

void RENDERER_CreateOctreeNodeVertexBuffer(uint32_t length, OctreeNode* node)
{
    RENDERER_CALL(CreateOctreeNodeVertexBuffer(length, node));
}

void RENDERER_SetGameFrameBrightness()
{
    RENDERER_CALL(SetGameFrameBrightness());
}

void RENDERER_RenderFrame()
{
    RENDERER_CALL(RenderFrame());
}

void RENDERER_EndRendering()
{
    RENDERER_CALL(EndRendering());
}

bool RENDERER_HasPendingScreenShots()
{
    return RENDERER_ANSWER(HasPendingScreenShots(), false);
}

void RENDERER_RenderMeshMapObject(CMapObject* object)
{
    RENDERER_CALL(RenderMeshMapObject(object));
}

void RENDERER_RenderCoronaObject(CMapObject* corona)
{
    RENDERER_CALL(RenderCoronaObject(corona));
}

void RENDERER_RenderMeshWeaponObject(CObject* weapon)
{
    // The watcher sees the weapon only when the installed renderer also draws it, and sees it
    // first.
    if (renderer_renderer && renderer_drawWatcher)
        renderer_drawWatcher->RenderMeshWeaponObject(weapon);
    RENDERER_CALL(RenderMeshWeaponObject(weapon));
}

void RENDERER_SetDrawWatcher(CRenderer* watcher)
{
    renderer_drawWatcher = watcher;
}

void RENDERER_DrawQuad(const TextureRecord* texture, float x, double y, ...)
{
    // Without an installed renderer the watcher is not called either.
    if (!renderer_renderer)
        return;
    va_list options;
    va_start(options, y);
    if (renderer_drawWatcher) {
        // A va_list read once cannot be read again, so the watcher reads its own copy and the
        // installed renderer reads the original.
        va_list seen;
        va_copy(seen, options);
        // y arrives as a double, the last fixed argument before the options, and is narrowed to
        // float for both renderers.
        renderer_drawWatcher->DrawQuad(texture, x, float(y), seen);
        va_end(seen);
    }
    renderer_renderer->DrawQuad(texture, x, float(y), options);
    va_end(options);
}

void RENDERER_DrawText(const char* text, float x, double y, ...)
{
    // A null text returns before the options are started.
    if (!renderer_renderer || !text)
        return;
    va_list options;
    va_start(options, y);
    if (renderer_drawWatcher) {
        va_list seen;
        va_copy(seen, options);
        renderer_drawWatcher->DrawTextA(text, x, float(y), seen);
        va_end(seen);
    }
    renderer_renderer->DrawTextA(text, x, float(y), options);
    va_end(options);
}

void RENDERER_SetViewMatrix(GfxMatrix* out, const float position[3], const float angles[3])
{
    RENDERER_CALL(SetViewMatrix(out, position, angles));
}

void RENDERER_LoadShader(ShaderRecord* shader)
{
    RENDERER_CALL(LoadShader(shader));
}

void RENDERER_SetNoTexture(const TextureRecord* record)
{
    RENDERER_CALL(SetNoTexture(record));
}

void RENDERER_SetNullTexture(const TextureRecord* record)
{
    RENDERER_CALL(SetNullTexture(record));
}

void RENDERER_SetShadingTexture(const TextureRecord* record)
{
    RENDERER_CALL(SetShadingTexture(record));
}

void RENDERER_SetDecalTexture(const TextureRecord* record)
{
    RENDERER_CALL(SetDecalTexture(record));
}

void RENDERER_SetBoundingMesh(const MeshRecord* mesh)
{
    RENDERER_CALL(SetBoundingMesh(mesh));
}

int32_t RENDERER_GetMaxAnisotropy()
{
    // Asks about adapter 0; the -1 answered without a renderer becomes setting 0 in
    // RENDERER_FitAnisotropy.
    return RENDERER_ANSWER(GetMaxAnisotropy(0), -1);
}

int32_t RENDERER_GetMaxMultisampleType()
{
    // -1 without a renderer; the renderer's unsigned answer is converted to int32_t.
    return RENDERER_ANSWER(GetBestMultiSampleType(), -1);
}

void RENDERER_SetLightMapTexture(const void* data, uint32_t length)
{
    RENDERER_CALL(SetLightMapTexture(data, length));
}

void RENDERER_SetLightMapTextureCoordinates()
{
    RENDERER_CALL(SetLightMapTextureCoordinates());
}

void RENDERER_SetVolumetricFogColor(int32_t tag, int32_t red, int32_t green, int32_t blue, int32_t alpha)
{
    RENDERER_CALL(SetVolumetricFogColor(tag, red, green, blue, alpha));
}

void RENDERER_SetVolumetricFogRange(int32_t tag, int32_t start, int32_t end)
{
    RENDERER_CALL(SetVolumetricFogRange(tag, start, end));
}

void RENDERER_DisableVolumetricFog(int32_t tag)
{
    RENDERER_CALL(DisableVolumetricFog(tag));
}

void RENDERER_SetGradientFogColor(int32_t tag, int32_t red, int32_t green, int32_t blue, int32_t alpha)
{
    RENDERER_CALL(SetGradientFogColor(tag, red, green, blue, alpha));
}

void RENDERER_SetGradientFogRange(int32_t tag, int32_t start, int32_t end, int32_t direction)
{
    RENDERER_CALL(SetGradientFogRange(tag, start, end, direction));
}

void RENDERER_DisableGradientFog(int32_t tag)
{
    RENDERER_CALL(DisableGradientFog(tag));
}

TextureRecord RENDERER_RenderFrameToTexture(const char* firstTechnique, const char* secondTechnique)
{
    // An empty TextureRecord without a renderer.
    return RENDERER_ANSWER(RenderFrameToTexture(firstTechnique, secondTechnique), TextureRecord{});
}

TextureRecord RENDERER_RenderCallbackToTexture(const RenderCallback* callback)
{
    return RENDERER_ANSWER(RenderCallbackToTexture(callback), TextureRecord{});
}

void RENDERER_UpdateFaceTexture(uint32_t face)
{
    RENDERER_CALL(UpdateFaceTexture(face));
}

bool RENDERER_IsObjectOnScreen(CMapObject* object)
{
    return RENDERER_ANSWER(IsObjectOnScreen(object), false);
}

int32_t RENDERER_GetKerningAmount(const Font* font, uint8_t first, uint8_t second)
{
    return RENDERER_ANSWER(GetKerningAmount(font, first, second), 0);
}

void RENDERER_ResetFaceDecals(uint32_t face)
{
    RENDERER_CALL(ResetFaceDecals(face));
}

bool RENDERER_GetBonePosition(MeshFrame* root, const char* frameName, int32_t position[3])
{
    // Forwards to GetFramePosition; without a renderer the answer is false and position is left
    // untouched.
    return RENDERER_ANSWER(GetFramePosition(root, frameName, position), false);
}

void RENDERER_SetMaterialVisibility(CMapObject* object, const char* material, bool visible)
{
    RENDERER_CALL(SetMaterialVisibility(object, material, visible));
}

void RENDERER_SetMaterialTexture(CMapObject* object, const char* material, const char* texture)
{
    RENDERER_CALL(SetMaterialTexture(object, material, texture));
}

ScreenRect* RENDERER_GetScreenRect()
{
    // Points at the renderer's own rectangle, so writes through it change what the renderer holds.
    return renderer_renderer ? renderer_renderer->GetScreenRect() : nullptr;
}

uint32_t RENDERER_GetNumDisplayModes()
{
    return renderer_renderer ? uint32_t(renderer_renderer->GetDisplayModes().size()) : 0;
}

DisplayMode RENDERER_GetDisplayMode(uint32_t index)
{
    // No renderer or an index past the list gives a zeroed mode.
    if (!renderer_renderer || index >= renderer_renderer->GetDisplayModes().size())
        return DisplayMode{};
    return renderer_renderer->GetDisplayModes()[index];
}

const DisplayMode* RENDERER_GetCurrentDisplayMode()
{
    if (!renderer_renderer)
        return nullptr;
    const std::vector<DisplayMode>& modes = renderer_renderer->GetDisplayModes();
    const uint32_t index = renderer_renderer->GetCurrentModeIndex();
    // A current index past the list, such as index 0 with an empty list, answers null; otherwise
    // the pointer points into the renderer's own list.
    return index < modes.size() ? &modes[index] : nullptr;
}

uint32_t RENDERER_GetDisplayWidth()
{
    const DisplayMode* mode = RENDERER_GetCurrentDisplayMode();
    // 0 without a current mode.
    return mode ? mode->width : 0;
}

uint32_t RENDERER_GetDisplayHeight()
{
    const DisplayMode* mode = RENDERER_GetCurrentDisplayMode();
    return mode ? mode->height : 0;
}
