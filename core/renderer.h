// The renderer front end. The game draws everything through one renderer
// object behind the CRenderer interface, created at start-up after the main
// windows and before the texture system. Every other module reaches it only
// through the RENDERER_ functions here, each of which does nothing and
// answers a neutral value while no renderer exists. The module also owns the
// video variables' change callbacks and the "vid_screenshot",
// "vid_bumpbrightness" and "vid_writelightmap" commands.
//
// RENDERER_Construct is defined by the game's renderer (renderer/),
// which knows the concrete renderer; it hands the object to RENDERER_Install.
#pragma once

#include "core/texture.h"
#include "gfx/matrix.h"

#include <cstdarg>
#include <cstdint>
#include <vector>

struct Font;
struct GfxTexture;
struct MeshContainer;
struct MeshFrame;
struct MeshRecord;
struct OctreeNode;
struct ShaderRecord;
class CMapObject;
class CObject;

// Texture override lists of mesh drawing: a material whose texture is the
// i-th of the replaced list is drawn with the i-th of the replacement list.
using TextureList = std::vector<TextureRecord*>;

// Drawing modes of the mesh walks: every material, only the materials
// marked as muzzle flashes, or only the unmarked ones.
enum MeshDrawMode : uint32_t {
    MESHDRAW_ALL = 0,
    MESHDRAW_MUZZLE = 1,
    MESHDRAW_PLAIN = 2,
};

// One entry of the display mode list (16 bytes).
struct DisplayMode {
    uint32_t width;
    uint32_t height;       // of the picture; for a letterboxed mode the 16:9 picture's
    uint32_t widescreen;   // 16:10, 16:9, and every letterboxed mode
    uint32_t screenHeight; // the screen's real height
};

struct ScreenRect {
    int32_t left, top, right, bottom;
};

// What RenderCallbackToTexture draws: the function draws with the 2D
// operations (the menus pass MENU_Draw).
struct RenderCallback {
    void (*function)();
};

// Options of DrawQuad and DrawTextA: (kind, values) pairs after the fixed
// arguments, ended by RENDER_END. Floats travel as doubles, other values as
// 32-bit words or pointers.
enum RenderOption : int {
    RENDER_END = 0,
    RENDER_NOTHING = 1,
    RENDER_SIZE = 2,         // width, height (doubles); DrawTextA reads and ignores them
    RENDER_ALPHA = 3,        // alpha (double)
    RENDER_COLOR = 4,        // red, green, blue (doubles)
    RENDER_4_3 = 5,          // positions on a virtual 1024 x 768 screen
    RENDER_SCALE = 6,        // scale (double)
    RENDER_ALPHABLEND = 7,   // alpha blending on or off from now on (int)
    RENDER_TECHNIQUE = 8,    // technique name of the main effect (const char*)
    RENDER_FLOAT1 = 9,       // "g_fFloat1" to "g_fFloat4" (doubles)
    RENDER_FLOAT2 = 10,
    RENDER_FLOAT3 = 11,
    RENDER_FLOAT4 = 12,
    RENDER_FONT = 13,        // DrawTextA: const Font*
    RENDER_KERNINGMODE = 14, // DrawTextA: 0 kerning, 1 none, 2 none around digits (int)
    RENDER_NOMIPFILTER = 15,
    RENDER_TEXTURE1 = 16,    // DrawQuad: const TextureRecord* for stage 1
    RENDER_TEXTURE2 = 17,    // DrawQuad: const TextureRecord* for stage 2
    RENDER_MASK = 18,        // DrawQuad: const ScreenVertex* stencil mask strip
    RENDER_MASKCOUNT = 19,   // DrawQuad: its vertex count (int)
    RENDER_MIRROR = 20,      // DrawQuad: mirrored left to right
    RENDER_OUTLINE = 21,     // DrawTextA: a dark rim round every glyph, that many of the font's pixels wide
                             // (double), so that the text reads over any ground
};

// Pre-transformed vertex of the 2D drawing (28 bytes).
struct ScreenVertex {
    float x, y, z, rhw;
    uint32_t color; // ARGB
    float u, v;
};

// The renderer interface, its operations in their fixed order. The
// operations of the 3D frame (map data, queries, the frame pipeline, fog
// switches, decals) do nothing here unless the renderer overrides them, so
// that renderers without a 3D frame (the tests' own) leave them out.
class CRenderer {
public:
    virtual ~CRenderer() = default;

    virtual void Initialize() = 0;
    virtual void Shutdown() = 0;
    virtual void Reset() = 0;
    virtual void EnumerateDisplayModes() = 0;
    virtual void LoadMapData() {}
    virtual void UnloadMapData() {}
    virtual bool LoadTexture(TextureRecord* record, const void* data, uint32_t length) = 0;
    virtual bool LoadMesh(MeshRecord* mesh, const void* data, uint32_t length) = 0;
    virtual void SetupMeshScale(const MeshRecord* mesh, float halfWidth, float halfDepth, float height,
                                float scale[3]) = 0;
    virtual bool CreateCoronaQuery(CMapObject*) { return true; }
    virtual bool CreateMeshObjectQueries(CMapObject*) { return true; }
    virtual bool CreateOctreeNodeQuery(OctreeNode*) { return true; }
    virtual bool CreateOctreeNodeVertexBuffer(uint32_t, OctreeNode*) { return true; }
    virtual void SetGameFrameBrightness() = 0;
    virtual void RenderFrame() {}
    virtual void EndRendering() = 0;
    virtual void RenderMeshMapObject(CMapObject* object) = 0;
    virtual void RenderCoronaObject(CMapObject*) {}
    virtual void RenderMeshWeaponObject(CObject* weapon) = 0;
    virtual void DrawQuad(const TextureRecord* texture, float x, float y, va_list options) = 0;
    virtual void DrawTextA(const char* text, float x, float y, va_list options) = 0;
    virtual void SetProjectionMatrix(GfxMatrix* out, bool orthographic) = 0;
    virtual void SetViewMatrix(GfxMatrix* out, const float position[3], const float angles[3]) = 0;
    virtual void SetWorldMatrix(GfxMatrix* out, const float angles[3], const float scale[3],
                                const float position[3]) = 0;
    virtual void ScreenShot(const char* fileName) = 0;
    // Whether a screenshot asked for waits for the end of the next frame.
    virtual bool HasPendingScreenShots() const { return false; }
    virtual void SaveLightMap(const char* fileName) = 0;
    virtual void LoadShader(ShaderRecord* shader) = 0;
    virtual void SetNoTexture(const TextureRecord* record) = 0;
    virtual void SetNullTexture(const TextureRecord* record) = 0;
    virtual void SetShadingTexture(const TextureRecord* record) = 0;
    virtual void SetDecalTexture(const TextureRecord* record) = 0;
    virtual void SetBoundingMesh(const MeshRecord* mesh) = 0;
    // Runs right after the default render states are set; nothing to do.
    virtual void AfterDefaultRenderStates() {}
    virtual void SetTextureFiltering() = 0;
    virtual int32_t GetMaxAnisotropy(uint32_t adapter) = 0;
    virtual uint32_t GetBestMultiSampleType() = 0;
    virtual void SetLightMapTexture(const void*, uint32_t) {}
    virtual void SetLightMapTextureCoordinates() {}
    virtual void SetVolumetricFogColor(int32_t, int32_t, int32_t, int32_t, int32_t) {}
    virtual void SetVolumetricFogRange(int32_t, int32_t, int32_t) {}
    virtual void DisableVolumetricFog(int32_t) {}
    virtual void SetGradientFogColor(int32_t, int32_t, int32_t, int32_t, int32_t) {}
    virtual void SetGradientFogRange(int32_t, int32_t, int32_t, int32_t) {}
    virtual void DisableGradientFog(int32_t) {}
    virtual TextureRecord RenderFrameToTexture(const char*, const char*) { return TextureRecord{}; }
    virtual TextureRecord RenderCallbackToTexture(const RenderCallback* callback) = 0;
    virtual void UpdateFaceTexture(uint32_t) {}
    virtual bool IsObjectOnScreen(CMapObject*) { return false; }
    virtual int32_t GetKerningAmount(const Font* font, uint8_t first, uint8_t second) = 0;
    virtual void ClearFaceDecals(uint32_t) {}
    virtual void ResetFaceDecals(uint32_t) {}
    virtual bool GetFramePosition(MeshFrame* root, const char* frameName, int32_t position[3]) = 0;
    virtual void SetMaterialVisibility(CMapObject* object, const char* material, bool visible) = 0;
    virtual void SetMaterialTexture(CMapObject* object, const char* material, const char* texture) = 0;
    virtual bool SetupBoneMatrixPointers(MeshFrame* frame, const GfxMatrix* passThrough) = 0;
    virtual void CalcFrameBoundingBox(MeshFrame* frame, const GfxMatrix* parent, float min[3], float max[3]) = 0;
    virtual void SetShadowMapTechnique(CMapObject* object, const GfxMatrix* view, const GfxMatrix* projection) = 0;
    virtual void RenderFrameHierarchy(MeshFrame* frame, const TextureList* replaced, const TextureList* replacements,
                                      bool bloomOnly, uint32_t mode) = 0;
    virtual void RenderFrameHierarchyShadow(MeshFrame* frame, const GfxMatrix* view, const GfxMatrix* projection) = 0;
    virtual void SetMeshWorldMatrices(MeshContainer* container, MeshFrame* frame, const TextureList* replaced,
                                      const TextureList* replacements, bool bloomOnly, uint32_t mode) = 0;
    virtual void SetSkinnedMeshWorldMatrices(MeshContainer* container, MeshFrame* frame, const TextureList* replaced,
                                             const TextureList* replacements, bool bloomOnly, uint32_t mode) = 0;
    virtual void RenderMeshContainerShadow(MeshContainer* container, MeshFrame* frame, const GfxMatrix* view,
                                           const GfxMatrix* projection) = 0;
    virtual void PreResetTextures() = 0;
    virtual void PostResetTextures() = 0;
    virtual void PreResetPooledResources() = 0;
    virtual void PostResetPooledResources() = 0;
    virtual void OnLostDeviceShaders() = 0;
    virtual void OnResetDeviceShaders() = 0;
    virtual void SetFrameMaterialVisibility(MeshFrame* frame, const char* material, bool visible) = 0;
    virtual void SetFrameMaterialTexture(MeshFrame* frame, const char* material, const char* texture) = 0;

    // Read by the front end directly.
    const std::vector<DisplayMode>& GetDisplayModes() const { return m_displayModes; }
    uint32_t GetCurrentModeIndex() const { return m_currentMode; }
    ScreenRect* GetScreenRect() { return &m_screenRect; }

protected:
    std::vector<DisplayMode> m_displayModes;
    uint32_t m_currentMode = 0;
    ScreenRect m_screenRect{};
};

// What the 3D frame reads of the camera and the player (PLAYER_GetCamera,
// PLAYER_GetPlayer), filled by the gameplay code through the getView hook.
// Positions are 16.16, angles 32-bit binary angles.
struct RenderView {
    bool hasCamera = false;
    int32_t cameraPosition[3] = {};
    uint32_t cameraAngles[3] = {}; // yaw, pitch, roll
    bool cameraOnPlayer = false;   // the camera's target is the player
    bool hasPlayer = false;
    int32_t playerPosition[3] = {};
    int32_t playerRadius = 0;
    int32_t playerViewHeight = 0;
    int32_t gravityState = 1; // 2: walking on ceilings
    int32_t health = 100;
    GfxMatrix viewOffset = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
    bool projectionChanged = false;
    // The field-of-view transition: from vid_fov to the target.
    bool fovTransition = false;
    float fovTarget = 90.0f;
    uint32_t fovElapsed = 0, fovDuration = 0;
    // The screen effect's tick count, phase and strength.
    uint32_t effectTicks = 0;
    float effectPhase = 0.0f;
    bool effectStrong = false;
    int32_t damageFlash = 0;
    uint32_t blastGuard = 0;
    bool infraredVision = false;
    bool blurActive = false;
    const char* postProcessTechnique = nullptr; // of the showing power-up, or null
    // The showing power-ups' techniques for the map faces, the map objects
    // and the held weapon, or null.
    const char* mapTechnique = nullptr;
    const char* thingTechnique = nullptr;
    const char* weaponTechnique = nullptr;
    bool hasWeapon = false;
};

// What RENDERER_InterpolateMatrix reads of the object whose view matrix it
// builds (the player), filled by the gameplay code through the
// getViewMatrixBlend hook.
struct ViewMatrixBlend {
    bool followed = false; // the camera follows the object
    bool hold = false;     // the object's hold flag: its view follows the animation fully
    uint32_t elapsed = 0;  // ticks the blend from start has run
    uint32_t duration = 0; // the blend's length in ticks; 0 when none runs
    GfxMatrix start = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
};

// What the renderer asks of the modules above the engine core (the front
// end's screens and the player's view); otherwise the renderer calls the
// game and the front end by name. The game program's start-up installs
// them; each may be null. Two kinds of boundary stand here: resizeScreens
// and getViewMatrixBlend are called from the core, below the game library,
// which cannot call it by name; frontEndDeviceReset and getView are called
// from the platform's renderer, which links the game, and stay only as the
// seams of tests that run the renderer without the game's modules (each
// says which and why).
struct RendererHooks {
    // After a device reset, in this order: INTERMISSION_OnDeviceReset,
    // GAMEOVER_OnDeviceReset, MENU_OnDeviceReset, TITLE_OnDeviceReset,
    // LOADING_OnDeviceReset. A test seam: each screen only draws again the
    // picture it captured, and shows nothing of it that a test could read,
    // so the renderer's device test sees the screens told through here
    // without building the front end.
    void (*frontEndDeviceReset)() = nullptr;
    // After RENDERER_ResetDevice: MENU_ResizeMenus, then TITLE_UpdateLayout.
    // A hook because RENDERER_ResetDevice is in the core, below the front end.
    void (*resizeScreens)() = nullptr;
    // The camera and the player for the 3D frame (RENDERVIEW_Fill); without
    // it the frame has neither. A test seam: the renderer's scene tests draw
    // from camera places and angles and player states (health, damage
    // flash, blast guard, zoom, vision) of their own, which with the real
    // view would each need a player spawned and driven by the gameplay.
    void (*getView)(RenderView& view) = nullptr;
    // The camera, hold flag and matrix blend of the object (the player);
    // without it no view is followed and no blend runs. A hook because
    // RENDERER_InterpolateMatrix is in the core, below the gameplay, and the
    // core's tests give it blends of their own.
    void (*getViewMatrixBlend)(const CMapObject* object, ViewMatrixBlend& blend) = nullptr;
};
void RENDERER_SetHooks(const RendererHooks& hooks);
const RendererHooks& RENDERER_GetHooks();

// A second renderer handed every 2D draw too (DrawQuad and DrawTextA, with
// the same arguments) and the weapon's view model (RenderMeshWeaponObject)
// while the installed one draws them: a test reads the numbers and words a
// frame of the real renderer shows, and the weapon in the player's hand,
// through its recording renderer. Not owned; null stops it.
void RENDERER_SetDrawWatcher(CRenderer* watcher);

// Whether a screen of the front end covers the whole picture with an opaque
// image of its own (the loading screen's fade-out draws its snapshot over
// the frame). While it does and the map is loaded but not yet running, the
// 3D frame and its camera textures would change no pixel: the renderer
// leaves them out.
void RENDERER_SetSceneCovered(bool covered);
bool RENDERER_IsSceneCovered();

// Start-up: creates the renderer (platform layer) and installs it.
void RENDERER_Construct();
// Takes ownership of the renderer, attaches the video variables' change
// callbacks and runs Initialize. Null is fatal: "%s: Failed to initialize
// renderer".
void RENDERER_Install(CRenderer* renderer);
// Shutdown: UnloadMapData, Shutdown, then the renderer is destroyed.
void RENDERER_Destruct();
CRenderer* RENDERER_GetRenderer();
bool RENDERER_IsShutDown();

// The anisotropy setting that a device with this maximum takes: a negative
// value becomes 0; while 2^(value - 1) exceeds the maximum the value is
// lowered by one, but never below 0 (0 means point filtering, which every
// device has, also a missing one whose maximum is -1).
int32_t RENDERER_FitAnisotropy(int32_t value, int32_t maxAnisotropy);

// Forwarders, in the order of the renderer's operations.
void RENDERER_ResetDevice();
void RENDERER_LoadMapData();
void RENDERER_UnloadMapData();
bool RENDERER_LoadTexture(TextureRecord* record, const void* data, uint32_t length);
bool RENDERER_LoadMesh(MeshRecord* mesh, const void* data, uint32_t length);
void RENDERER_SetupMeshScale(const MeshRecord* mesh, float halfWidth, float halfDepth, float height, float scale[3]);
void RENDERER_CreateCoronaQuery(CMapObject* corona);
void RENDERER_CreateMeshObjectQueries(CMapObject* object);
void RENDERER_CreateOctreeNodeQuery(OctreeNode* node);
void RENDERER_CreateOctreeNodeVertexBuffer(uint32_t length, OctreeNode* node);
void RENDERER_SetGameFrameBrightness();
void RENDERER_RenderFrame();
void RENDERER_EndRendering();
bool RENDERER_HasPendingScreenShots();
void RENDERER_RenderMeshMapObject(CMapObject* object);
void RENDERER_RenderCoronaObject(CMapObject* corona);
void RENDERER_RenderMeshWeaponObject(CObject* weapon);
// A textured, tinted 2D quad; options (RenderOption) end with 0. The last
// fixed argument is a double: the options are found from it, and a float
// there would be promoted where they are read.
void RENDERER_DrawQuad(const TextureRecord* texture, float x, double y, ...);
// A text in a bitmap font; options (RenderOption) end with 0. Null draws
// nothing. y is a double for the same reason as the quad's.
void RENDERER_DrawText(const char* text, float x, double y, ...);
void RENDERER_SetViewMatrix(GfxMatrix* out, const float position[3], const float angles[3]);
void RENDERER_LoadShader(ShaderRecord* shader);
void RENDERER_SetNoTexture(const TextureRecord* record);
void RENDERER_SetNullTexture(const TextureRecord* record);
void RENDERER_SetShadingTexture(const TextureRecord* record);
void RENDERER_SetDecalTexture(const TextureRecord* record);
void RENDERER_SetBoundingMesh(const MeshRecord* mesh);
int32_t RENDERER_GetMaxAnisotropy();
int32_t RENDERER_GetMaxMultisampleType();
void RENDERER_SetLightMapTexture(const void* data, uint32_t length);
void RENDERER_SetLightMapTextureCoordinates();
void RENDERER_SetVolumetricFogColor(int32_t tag, int32_t red, int32_t green, int32_t blue, int32_t alpha);
void RENDERER_SetVolumetricFogRange(int32_t tag, int32_t start, int32_t end);
void RENDERER_DisableVolumetricFog(int32_t tag);
void RENDERER_SetGradientFogColor(int32_t tag, int32_t red, int32_t green, int32_t blue, int32_t alpha);
void RENDERER_SetGradientFogRange(int32_t tag, int32_t start, int32_t end, int32_t direction);
void RENDERER_DisableGradientFog(int32_t tag);
TextureRecord RENDERER_RenderFrameToTexture(const char* firstTechnique, const char* secondTechnique);
TextureRecord RENDERER_RenderCallbackToTexture(const RenderCallback* callback);
void RENDERER_UpdateFaceTexture(uint32_t face);
bool RENDERER_IsObjectOnScreen(CMapObject* object);
int32_t RENDERER_GetKerningAmount(const Font* font, uint8_t first, uint8_t second);
void RENDERER_ResetFaceDecals(uint32_t face);
bool RENDERER_GetBonePosition(MeshFrame* root, const char* frameName, int32_t position[3]);
void RENDERER_SetMaterialVisibility(CMapObject* object, const char* material, bool visible);
void RENDERER_SetMaterialTexture(CMapObject* object, const char* material, const char* texture);

// Direct readers of the renderer's state.
ScreenRect* RENDERER_GetScreenRect();
uint32_t RENDERER_GetNumDisplayModes();
DisplayMode RENDERER_GetDisplayMode(uint32_t index);
const DisplayMode* RENDERER_GetCurrentDisplayMode();
uint32_t RENDERER_GetDisplayWidth();
uint32_t RENDERER_GetDisplayHeight();

// Screen images drawn through RENDERER_DrawQuad: centred keeping the
// aspect ratio (the flags choose cutting over bars when the image is wider
// or narrower than the display), and four layers zoomed around the centre.
void RENDERER_DrawFittedScreenImage(const TextureRecord* texture, bool fillWhenWider, bool fillWhenNarrower);
void RENDERER_DrawZoomedScreenImage(const TextureRecord* texture, float amount);
// Every element becomes identity + (element - identity) x t; then the first
// row's, the second column's and the third column's first three elements are
// normalised in turn.
void RENDERER_BlendMatrixFromIdentity(GfxMatrix* matrix, float t);
// The object's view matrix, animated by the matrix of a bone (or none).
// While the camera follows the object, unless pl_cameramovement is 1 and
// the object's hold flag is clear, the bone's rotation and translation
// (without its scale), inverted, and halfway to the identity for
// pl_cameramovement 2 without the hold flag; else the identity. While the
// object's blend runs, that matrix is reached from the blend's start along
// ease curve 3.
void RENDERER_InterpolateMatrix(GfxMatrix* out, const GfxMatrix* animation, const CMapObject* object);

// The screenshot folder in the user folder ("screenshots" unless
// vid_screenshotdirectory names another), made when missing; the process
// then works in it. One that cannot be made is said on the console and
// "screenshots" is entered instead; false (said too) when that fails as
// well, the process's folder unchanged or the user folder.
bool RENDERER_EnterScreenshotFolder();
// vid_screenshottype when it is one of ".png", ".bmp", ".jpg", ".tga"
// (ignoring case), else ".png".
const char* RENDERER_GetScreenshotExtension(char (&buffer)[8]);
