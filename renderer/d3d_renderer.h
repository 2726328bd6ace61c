// The game's renderer over the graphics layer (gfx/): the device and
// its lasting resources, effects, textures, the reset path, display modes
// and view geometry, screen quads and text, screenshots, meshes (loading,
// frame walks, mesh objects and the weapon view model), and the 3D frame
// (map geometry, face passes, decals, sky, culling, bloom, the frame
// pipeline; d3d_map_data.h holds its records).
//
// Main thread only, except LoadTexture, LoadMesh, LoadMapData and
// SetupMeshScale, which the map loading thread calls (the graphics layer
// takes resource creation from any thread).
#pragma once

#include "core/renderer.h"
#include "gfx/device.h"
#include "gfx/image_io.h"
#include "gfx/texture.h"
#include "renderer/d3d_lights.h"

#include <initializer_list>
#include <mutex>
#include <string>
#include <vector>

struct Box;
class CMeshMapObject;
class CMeshWeaponObject;
class CParticleObject;
struct GfxEffect;
struct GfxQuery;
class CLaserObject;
class CLightObject;
class CMeshMapObject;
class CParticleObject;
struct FaceTagRenderRecord;
struct FrustumPlane;
struct RenderView;
struct GfxRenderToSurface;
struct GfxVertexBuffer;
struct GfxVertexDeclaration;

// A render-target texture with its level-0 surface and the helper that
// draws into it with a depth buffer of its own.
struct RenderTargetTexture {
    GfxTexture* texture = nullptr;
    GfxSurface* surface = nullptr;
    GfxRenderToSurface* renderToSurface = nullptr;
};

// A screenshot waiting for the end of the frame.
struct PendingScreenShot {
    char path[260];
    GfxImageFileFormat type;
};

// The shared frame counters of the renderer.
struct RendererCounters {
    uint32_t frame;          // advanced once per rendered frame
    uint32_t primitives;     // drawn this frame
    uint32_t queriesIssued;  // this frame
    uint32_t queryPolls;     // waits on queries this frame (at most 50000)
    uint32_t triangles;      // of the map faces drawn this frame
    uint32_t lateNodes;      // octree nodes seen again by their query this frame
    uint32_t lateObjects;    // objects and shadows seen again by their query this frame
    uint32_t unanswered;     // node and corona queries past the frame's waits (objects' never wait)
    uint32_t visibleSetMicroseconds; // the visible-set build's time this frame
};

// The gradient fog technique of a direction, null for a value not among
// the six.
const char* RENDERER_GradientFogTechnique(int32_t direction);
// The strength of the damage tint of the final pass.
float RENDERER_DamageBlend(const RenderView& view, uint32_t ticks);

// What mesh drawing keeps between draws.
struct MeshDrawState {
    // The bone palette of skinned draws, grown to the largest bone count of
    // the meshes loaded; the loading thread grows it while the main thread
    // may draw, hence the lock.
    std::mutex boneMutex;
    std::vector<GfxMatrix> boneMatrices;
    // Texture slots of the materials drawn with a bloom map since the list
    // was last emptied (BloomMaterialList).
    std::vector<TextureRecord**> bloomMaterials;
    // Particles drawn at the weapon's muzzle (WeaponParticleList), filled by
    // the frame.
    std::vector<CParticleObject*> weaponParticles;
    // Set by the frame: the infrared view, and the count of "fixzfighting"
    // objects drawn so far (each draws a little nearer than the one before).
    bool infrared = false;
    uint32_t zFighting = 0;
    // The showing power-up's technique for map objects, or null.
    const char* thingTechnique = nullptr;
};

class CD3DRenderer : public CRenderer {
public:
    CD3DRenderer();
    ~CD3DRenderer() override;

    void Initialize() override;
    void Shutdown() override;
    void Reset() override;
    void EnumerateDisplayModes() override;
    bool LoadTexture(TextureRecord* record, const void* data, uint32_t length) override;
    void SetupMeshScale(const MeshRecord* mesh, float halfWidth, float halfDepth, float height,
                        float scale[3]) override;
    void SetGameFrameBrightness() override;
    void EndRendering() override;
    void DrawQuad(const TextureRecord* texture, float x, float y, va_list options) override;
    void DrawTextA(const char* text, float x, float y, va_list options) override;
    void SetProjectionMatrix(GfxMatrix* out, bool orthographic) override;
    void SetViewMatrix(GfxMatrix* out, const float position[3], const float angles[3]) override;
    void SetWorldMatrix(GfxMatrix* out, const float angles[3], const float scale[3], const float position[3]) override;
    void ScreenShot(const char* fileName) override;
    bool HasPendingScreenShots() const override { return !m_pendingScreenShots.empty(); }
    void SaveLightMap(const char* fileName) override;
    void LoadShader(ShaderRecord* shader) override;
    void SetNoTexture(const TextureRecord* record) override;
    void SetNullTexture(const TextureRecord* record) override;
    void SetShadingTexture(const TextureRecord* record) override;
    void SetDecalTexture(const TextureRecord* record) override;
    void SetBoundingMesh(const MeshRecord* mesh) override { m_boundingMesh = mesh; }
    void SetTextureFiltering() override;
    int32_t GetMaxAnisotropy(uint32_t adapter) override;
    uint32_t GetBestMultiSampleType() override;
    TextureRecord RenderCallbackToTexture(const RenderCallback* callback) override;
    int32_t GetKerningAmount(const Font* font, uint8_t first, uint8_t second) override;
    void PreResetTextures() override;
    void PostResetTextures() override;
    void PreResetPooledResources() override;
    void PostResetPooledResources() override;
    void OnLostDeviceShaders() override;
    void OnResetDeviceShaders() override;

    // The 3D frame.
    void LoadMapData() override;
    void UnloadMapData() override;
    bool CreateMeshObjectQueries(CMapObject* object) override;
    bool CreateOctreeNodeQuery(OctreeNode* node) override;
    bool CreateOctreeNodeVertexBuffer(uint32_t length, OctreeNode* node) override;
    void RenderFrame() override;
    void SetLightMapTexture(const void* data, uint32_t length) override;
    void SetLightMapTextureCoordinates() override;
    void SetVolumetricFogColor(int32_t tag, int32_t red, int32_t green, int32_t blue, int32_t alpha) override;
    void SetVolumetricFogRange(int32_t tag, int32_t start, int32_t end) override;
    void DisableVolumetricFog(int32_t tag) override;
    void SetGradientFogColor(int32_t tag, int32_t red, int32_t green, int32_t blue, int32_t alpha) override;
    void SetGradientFogRange(int32_t tag, int32_t start, int32_t end, int32_t direction) override;
    void DisableGradientFog(int32_t tag) override;
    TextureRecord RenderFrameToTexture(const char* first, const char* second) override;
    void UpdateFaceTexture(uint32_t face) override;
    bool IsObjectOnScreen(CMapObject* object) override;
    void ClearFaceDecals(uint32_t face) override;
    void ResetFaceDecals(uint32_t face) override;
    bool CreateCoronaQuery(CMapObject* corona) override;
    void RenderCoronaObject(CMapObject* corona) override;
    // A laser's beam: a quad along it, turned toward the eye.
    void RenderLaserBeam(const CLaserObject* laser);
    void RenderParticle(CParticleObject* particle);
    // Face drawing and the passes of the opaque scene.
    void RenderFace(uint32_t face, bool drawDecals);
    void RenderBloomMappedFace(uint32_t face);
    void SetFaceFogParameters(uint32_t face);
    bool SetMapFogParameters();
    void RenderFaceLean(bool lean);
    void RenderSceneBloom();
    bool GlowArea(const GfxViewport& viewport, GfxRect* rect);
    void RenderSkyBox(bool behindScene = false);
    GfxTexture* GetSceneTexture(uint32_t index) const { return m_sceneTextures[index & 3]; }

    // Meshes (d3d_mesh_load.cpp, d3d_mesh_frame.cpp, d3d_mesh_draw.cpp,
    // d3d_weapon.cpp).
    bool LoadMesh(MeshRecord* mesh, const void* data, uint32_t length) override;
    bool SetupBoneMatrixPointers(MeshFrame* frame, const GfxMatrix* passThrough) override;
    void CalcFrameBoundingBox(MeshFrame* frame, const GfxMatrix* parent, float min[3], float max[3]) override;
    bool GetFramePosition(MeshFrame* root, const char* frameName, int32_t position[3]) override;
    void SetMaterialVisibility(CMapObject* object, const char* material, bool visible) override;
    void SetMaterialTexture(CMapObject* object, const char* material, const char* texture) override;
    void SetFrameMaterialVisibility(MeshFrame* frame, const char* material, bool visible) override;
    void SetFrameMaterialTexture(MeshFrame* frame, const char* material, const char* texture) override;
    void SetShadowMapTechnique(CMapObject* object, const GfxMatrix* view, const GfxMatrix* projection) override;
    void RenderFrameHierarchy(MeshFrame* frame, const TextureList* replaced, const TextureList* replacements,
                              bool bloomOnly, uint32_t mode) override;
    void RenderFrameHierarchyShadow(MeshFrame* frame, const GfxMatrix* view, const GfxMatrix* projection) override;
    void SetMeshWorldMatrices(MeshContainer* container, MeshFrame* frame, const TextureList* replaced,
                              const TextureList* replacements, bool bloomOnly, uint32_t mode) override;
    void SetSkinnedMeshWorldMatrices(MeshContainer* container, MeshFrame* frame, const TextureList* replaced,
                                     const TextureList* replacements, bool bloomOnly, uint32_t mode) override;
    void RenderMeshContainerShadow(MeshContainer* container, MeshFrame* frame, const GfxMatrix* view,
                                   const GfxMatrix* projection) override;
    void RenderMeshMapObject(CMapObject* object) override;
    void RenderMeshWeaponObject(CObject* weapon) override;
    // One particle as a camera-facing quad, without effect.
    // The view model's sway from its owner's movement of the last 30 ticks.
    void GetWeaponSwayMatrix(const CMeshWeaponObject* weapon, GfxMatrix* out) const;
    MeshDrawState& GetMeshDrawState() { return m_meshDraw; }

    // Also used by the reset path and by tests.
    void SelectDisplayMode();
    void SetupSkyBox();
    // Fills the display mode list from a list of adapter modes (width,
    // height pairs); invalid modes (zero sizes) are left out.
    void AddDisplayMode(uint32_t width, uint32_t height);
    void ClearDisplayModes();
    // The picture area of the back buffer (letterboxed in full screen).
    GfxRect GetPictureArea() const;
    GfxEffect* GetMainEffect() const { return m_effect; }
    const GfxMatrix& GetProjection() const { return m_projection; }
    const GfxMatrix& GetFixedFovProjection() const { return m_fixedFovProjection; }
    float GetAspectRatio() const { return m_aspectRatio; }
    const GfxRect* GetLetterboxBars() const { return m_letterbox; }
    RendererCounters& GetCounters() { return m_counters; }
    // The states check: while on, the frame compares the device's render,
    // sampler and texture-stage states after each of its drawing steps with
    // the defaults every step starts from, and notes each step that left
    // one changed, with the state ("coronas: stage 0 AlphaOp is ..."), one
    // line each; the defaults are then set again. A caller drawing 2D
    // modules checks after each of them the same way.
    void SetStatesCheck(bool on);
    void CheckStates(const char* step);
    const std::string& GetStatesLeft() const { return m_statesLeft; }
    // The frame's limit of unanswered query polls (RENDERER_QUERY_POLL_LIMIT).
    // A test that samples one frame raises it: a busy machine's rasteriser
    // may answer later than the game's budget waits.
    void SetQueryPollLimit(uint32_t limit) { m_queryPollLimit = limit; }
    const RenderTargetTexture& GetCompositeTexture() const { return m_composite; }
    GfxMultiSample GetMultiSample() const { return m_multiSample; }
    GfxSurface* GetSceneRenderTarget() const { return m_sceneRenderTarget; }
    GfxSurface* GetDepthStencil() const { return m_depthStencil; }
    const GfxPresentParams& GetPresentParams() const { return m_presentParams; }

private:
    // The 3D frame's parts (d3d_map_data.cpp and the files beside it).
    void ApplyMapLoad();
    void ApplyPendingMapLoad();
    void CreateCameraTextures();
    void ReleaseCameraTextures();
    void RenderCameraTextures();
    void DrawFace(uint32_t face, const char* function);
    void DrawFaceDecals(uint32_t face);
    void BindExtraTextures(const TextureRecord* texture);
    void BindMapGeometry();
    bool BeginTechnique(const char* technique, uint32_t* passes);
    void EndTechnique();
    void SetWorldViewProjection(const GfxMatrix* world);
    GfxMatrix TagGroupTransform(uint32_t group) const;
    bool FacesMayShow(const std::vector<uint32_t>& faces, const FrustumPlane frustum[5]) const;
    template <typename StaticFace, typename GroupFace, typename Draw>
    void RunFacePass(const char* technique, const std::vector<uint32_t>& staticFaces,
                     std::initializer_list<const std::vector<uint32_t>*> groupLists, StaticFace staticFace,
                     GroupFace groupFace, Draw draw);
    void RenderLightMapPass(const char* technique);
    // The showing power-up's map technique over the opaque faces just drawn.
    void RenderPowerupMapPass(bool lean);
    void RenderWaterPass();
    void RenderScrollPass();
    void RenderBlurPass();
    void RenderRegularPass();
    void RenderGradientFogPass();
    void RenderFogPass();
    void SetLightParameters(const CLightObject* light, bool spot);
    void RenderLightPass(const char* technique, const std::vector<CMapObject*>& lights, bool spot);
    void RenderPointLightPass();
    void RenderSpotLightPass();
    void RenderShadowBlurbPass();
    void RenderDirectionalShadowPass(const Box& viewBox);
    void RenderTranslucentPass(const float eye[3]);
    void DrawTagGroupAlpha(uint32_t group, const float eye[3]);
    void RenderFogDistances(const FaceTagRenderRecord& record, const float eye[3]);
    void RenderCoronaQueries();
    void RenderCoronas();
    void RenderSkyPortals();
    void SetupFrameView();
    void BuildVisibleSet(const float eye[3]);
    void WalkNode(OctreeNode* node, const float eye[3], bool forceVisible);
    void WalkLeaf(OctreeNode* node, const float eye[3], bool forceVisible);
    void GatherNodeObjects(OctreeNode* node, bool forceVisible);
    void RunQueries();
    void IssueNodeQuery(OctreeNode* node);
    void IssueBodyQuery(CMeshMapObject* object);
    void IssueShadowQuery(CMeshMapObject* object);
    void DrawQueryBox(const Box& box, float x, float z);
    void ResolveNodeQuery(OctreeNode* node, const float eye[3], const Box& viewBox);
    // Polls the query until it answers (true) or the frame's polls run out
    // (false, counted unanswered).
    bool AwaitQuery(GfxQuery* query, uint32_t* pixels);
    void ResolveObjectQueries(const Box& viewBox);
    void SetBlurConstants(bool half);
    void BloomCombine(const GfxRect& area);
    void DrawTargetQuad(GfxTexture* texture);
    bool RunFullScreenTechnique(const char* technique, GfxTexture* texture);
    void RenderFinalPass(const RenderView& view);
    void CaptureInto(RenderTargetTexture& target, GfxTexture* source, const char* technique);

    // Meshes.
    // Makes a power-up's technique the effect's current one: for a skinned
    // mesh its "_Skinned" variant when the effect has one. False (nothing
    // changed) without a name or when the effect has neither.
    bool SetPowerupTechnique(const char* name, bool skinned);
    bool LinkBones(MeshFrame* root, MeshFrame* frame);
    void GrowBoneMatrices(uint32_t count);
    // The palette of one bone combination into the effect, committed.
    void SetBonePalette(const MeshContainer* container, uint32_t combination);
    // The stage textures of one material (and its slot on the bloom list);
    // false when a bloom-only walk has nothing of it to draw.
    bool BindMaterialTextures(MeshFrame* frame, uint32_t material, const TextureList* replaced,
                              const TextureList* replacements, bool bloomOnly);
    void FreeMeshDrawState();
    // The weapon's bloom: the bloom-mapped materials into the bloom target,
    // blurred, added over the screen.
    void RenderWeaponBloom(MeshFrame* root, const TextureList* replaced, const TextureList* replacements,
                           bool skinned);

    void SetDefaultRenderStates();
    void FillPresentParams();
    // The multisample count of the scene, bloom and depth targets, from
    // vid_multisamplequality and what the device supports.
    void SelectMultiSample();
    // The main window's style and, in full screen, the display mode.
    static void ApplyWindowStyle(const GfxPresentParams& params);
    void CreateRenderTargets(const char* function, bool announce);
    void ReleaseRenderTargets();
    void SetViewportConstants();
    void CheckAnisotropy();
    void DrawFullScreenQuad(GfxTexture* texture, bool letterbox);
    // The composite texture onto the back buffer (the end of a frame
    // before it is presented).
    void CompositeToBackBuffer();
    // Writes the screenshots asked for since the last frame.
    void WritePendingScreenShots();
    uint32_t Width() const;
    uint32_t Height() const;
    uint32_t ScreenHeight() const;

    bool m_initialized = false;
    GfxPresentParams m_presentParams{};
    GfxMultiSample m_multiSample = GFX_MULTISAMPLE_NONE;
    float m_aspectRatio = 4.0f / 3.0f;
    GfxRect m_letterbox[2]{};
    GfxMatrix m_projection{};
    GfxMatrix m_fixedFovProjection{};
    GfxMatrix m_world{};
    GfxEffect* m_effect = nullptr; // one reference of our own

    GfxTexture* m_noTexture = nullptr;
    GfxTexture* m_nullTexture = nullptr;
    GfxTexture* m_shadingTexture = nullptr;
    GfxTexture* m_decalTexture = nullptr;
    const MeshRecord* m_boundingMesh = nullptr;

    // Device-bound render targets.
    GfxTexture* m_sceneTextures[4] = {};
    RenderTargetTexture m_fullscreen[2];
    RenderTargetTexture m_composite;
    GfxSurface* m_sceneRenderTarget = nullptr;
    GfxSurface* m_depthStencil = nullptr;
    GfxSurface* m_bloomRenderTarget = nullptr;
    GfxSurface* m_downsizedBloomRenderTarget = nullptr;
    GfxTexture* m_weaponOutline = nullptr;
    GfxTexture* m_weaponEdge = nullptr;
    GfxTexture* m_baseBloom = nullptr;
    GfxTexture* m_horizontalBloom = nullptr;
    GfxTexture* m_verticalBloom = nullptr;
    GfxTexture* m_volumetricFog[2] = {};
    GfxSurface* m_volumetricFogDepth = nullptr;
    GfxTexture* m_shadowMap = nullptr;
    GfxSurface* m_shadowMapDepth = nullptr;
    // Pooled resources.
    GfxVertexBuffer* m_skyBox = nullptr;
    GfxQuery* m_endFrameQuery = nullptr;
    GfxVertexDeclaration* m_mapDeclaration = nullptr;

    RendererCounters m_counters{};
    // The defaults of the device's states (SetDefaultRenderStates and the
    // texture filtering settings), and the states check's findings.
    GfxDeviceStates m_defaultStates{};
    bool m_checkStates = false;
    uint32_t m_queryPollLimit = RENDERER_QUERY_POLL_LIMIT;
    std::string m_statesLeft;
    bool m_deviceLost = false;
    bool m_compositeOpen = false; // between the frame's start and its end
    std::vector<PendingScreenShot> m_pendingScreenShots;
    MeshDrawState m_meshDraw;
};

// A progress line: indented on the process console, plain in the game's.
void renderer_PrintProgress(const char* text);
// Stage 0's minification filter for a quad that draws the texture into an
// area of width x height pixels: where no texel is minified, OpenGL takes
// the magnification filter whatever the minification filter says, and
// where the quad shows the whole texture shrunk alike both ways the
// footprint is round and anisotropic filtering takes the one sample plain
// filtering takes; there an anisotropic filter becomes plain linear (the
// same texels, at a fraction of the cost on a software rasteriser).
// Returns the filter to restore afterwards.
uint32_t renderer_TexelFiltering(GfxTexture* texture, uint32_t width, uint32_t height, bool whole = true);
// The uniform scale that fits a 16.16 bounding box into the wanted half
// width (x), half depth (z) and height (y): the smallest of the three.
float RENDERER_FitMeshScale(const int32_t boxMin[3], const int32_t boxMax[3], float halfWidth, float halfDepth,
                            float height);
