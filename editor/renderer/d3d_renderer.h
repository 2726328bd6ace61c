// The editor's renderer over the graphics layer: its device objects, swap
// chains, matrices, face buffer and render lists. Only the renderer's own
// files and its tests include this; the editor calls renderer.h.
#pragma once

#include "editor/renderer/renderer.h"
#include "gfx/matrix.h"

#include <cstdint>
#include <utility>
#include <vector>

class CObject;
struct AppearanceValues;
class CLightObject;
class GfxMesh;
struct EditorFace;
struct GfxEffect;
struct GfxSurface;
struct GfxTexture;
struct GfxVertexBuffer;
struct GfxVertexDeclaration;

namespace editor {

// The vertex of the map faces, the face preview and the thumbnails: 36
// bytes, flexible format 0x152.
struct EditorRenderVertex {
    float x, y, z;
    float nx, ny, nz;
    uint32_t diffuse; // 0xAARRGGBB
    float u, v;
};
static_assert(sizeof(EditorRenderVertex) == 36, "the editor vertex is 36 bytes");
constexpr uint32_t RENDERER_EDITOR_FVF = 0x152;

// The vertex of the meshes: 44 bytes.
struct MeshRenderVertex {
    float x, y, z;
    float nx, ny, nz;
    float u, v;
    float u1, v1, w1;
};
static_assert(sizeof(MeshRenderVertex) == 44, "the mesh vertex is 44 bytes");

// The map vertex buffer's first size; it grows with the map.
constexpr uint32_t RENDERER_MAP_VERTICES = 131072;
constexpr uint32_t RENDERER_SHADOW_SIZE = 512;

// A picture target and the widget that shows it.
struct SwapChain {
    QWidget* display = nullptr;
    GfxTexture* color = nullptr;
    GfxSurface* surface = nullptr; // level 0 of color
    GfxSurface* depth = nullptr;
    uint32_t width = 0, height = 0;
    void* fence = nullptr;
    bool fresh = false; // presented and not shown yet
};

// Where a face stands in the map vertex buffer.
struct FaceDrawInfo {
    uint32_t first = 0;     // its fan
    uint32_t backFirst = 0; // its reversed fan (with back faces shown)
    uint32_t count = 0;     // vertices of each fan; 0: not in the buffer
    uint8_t translucent = 0;
    uint8_t hasBack = 0;
};

class CD3DRenderer : public CRenderer {
public:
    ~CD3DRenderer() override;

    void Initialize() override;
    void Shutdown() override;
    bool LoadTexture(TextureEntry* entry, const uint8_t* bytes, uint32_t count) override;
    bool LoadMesh(EditorMesh* mesh, const uint8_t* bytes, uint32_t count) override;
    void SetupMeshScale(const EditorMesh* mesh, float radius, float radius2, float height, float out[3]) override;
    void RenderScene() override;
    void ResetFaces() override;
    void ClearFaceLists() override;
    void RenderMapObject(CMapObject* object) override;
    void RenderMeshMapObject(CMeshMapObject* object) override;
    GfxMatrix* SetProjectionMatrix(GfxMatrix* out, uint8_t orthographic, float width, float height) override;
    void LoadShader(ShaderRecord* shader) override;
    int32_t PickFace(int32_t x, int32_t y, float limit) override;
    CMapObject* PickThing(int32_t x, int32_t y) override;
    void SetProjection(uint8_t orthographic) override;
    void SetLightMapTextureCoordinates() override;
    void SaveLightMap(const char* path) override;
    void Reset() override;
    void PreResetPooledResources() override;
    void PostResetPooledResources() override;
    void OnLostDeviceShaders() override;
    void OnResetDeviceShaders() override;
    void AddNewWindow(int kind, QWidget* window) override;
    void RemoveWindow(int kind) override;

    void RenderFacePreview(QWidget* window);
    void RenderTextureSelection(QWidget* window, const TextureGridState& grid);
    void RenderThingPreview(QWidget* window, const EditorObjectType* type, bool viewBack);
    void RenderFace(uint32_t face);
    void RenderFaceLean(uint32_t face);
    // The texture a face shows in the flat view.
    GfxTexture* FaceTexture(uint32_t slot, const EditorFace& face);
    static void BuildViewMatrix(GfxMatrix* out, const float position[3], const float angles[2]);
    static void BuildWorldMatrix(GfxMatrix* out, const float angles[3], const float scale[3],
                                 const float translation[3]);
    static void ExtractFrustumPlanes(const GfxMatrix* viewProjection);
    static bool IsBoxInFrustum(const int32_t box[6]);
    void SetSceneEffectParameters();
    void SetDefaultRenderStates();
    void CreateVertexDeclaration();

    // What the editor's windows and the tests read.
    QWidget* GetWindow(int kind) const;
    SwapChain* GetSwapChain(int kind); // 0 the 3D view's
    const GfxMatrix& GetProjection() const { return m_projection; }
    const GfxMatrix& GetView() const { return m_view; }
    const std::vector<EditorRenderVertex>& GetFaceVertices() const { return m_faceVertices; }
    const FaceDrawInfo* GetFaceInfo(uint32_t face) const;
    const std::vector<uint32_t>& GetThingList() const { return m_thingList; }
    const std::vector<uint32_t>& GetOpaqueFaceList() const { return m_opaqueFaces; }
    const std::vector<std::pair<uint32_t, float>>& GetAlphaFaceList() const { return m_alphaFaces; }
    uint32_t GetMapBufferVertices() const { return m_mapBufferVertices; }
    // The frame counter of "g_v4dGameFrameBrightness".
    uint32_t GetFrameCounter() const { return m_frameCounter; }
    // The frame of a swap chain as ARGB words, top row first.
    bool ReadPicture(int kind, std::vector<uint32_t>& pixels, uint32_t& width, uint32_t& height);
    // Whether a swap chain's picture waits to be shown, and showing it.
    bool HasFreshPicture(QWidget* display);
    void ShowPicture(QOpenGLWidget* surface);

private:
    void CreatePooledResources(const char* function);
    void ReleasePooledResources();
    bool MakeSwapChain(SwapChain& chain, QWidget* display);
    void ReleaseSwapChain(SwapChain*& chain);
    bool FitSwapChain(SwapChain& chain);
    bool BeginPicture(SwapChain& chain, uint32_t clearColor);
    void Present(SwapChain& chain, const char* function);
    SwapChain* FindChainOfDisplay(QWidget* display);
    void RenderWorld();
    void RenderLights();
    void RenderAlphaFaces(const float camera[3]);
    bool FlatFacesCoverWhatIsBehind();
    bool FaceMayShowInCubeFace(uint32_t slot, const float light[3], int axis, float sign) const;
    bool LightIsBehindFace(uint32_t slot, const float light[3]) const;
    bool FaceOffPicture(uint32_t slot, const GfxMatrix& viewProjection) const;
    void RenderOpaqueFaceDepths();
    void DrawFaceFan(uint32_t first, uint32_t count, const char* function);
    void DrawMeshSubsets(const EditorMesh* mesh, const CMeshMapObject* object, const char* function);
    void SetThingParameters(const GfxMatrix& world, const CMapObject* object, bool meshThing);
    void WriteFaceVertices(const EditorFace& face, bool reversed, uint32_t& n);
    bool FaceIsPreviewed(uint32_t slot) const;

    bool m_direct3D = false; // the OpenGL context
    bool m_device = false;
    GfxTexture* m_shadowCube = nullptr;
    GfxSurface* m_shadowDepth = nullptr;
    GfxVertexBuffer* m_mapVertexBuffer = nullptr;
    GfxVertexBuffer* m_facePreviewBuffer = nullptr;
    GfxVertexBuffer* m_textureSelectionBuffer = nullptr;
    GfxVertexDeclaration* m_declaration = nullptr;
    GfxMatrix m_projection{};
    GfxMatrix m_view{};
    GfxEffect* m_effect = nullptr;
    GfxViewport m_viewport{};
    GfxTexture* m_noTexture = nullptr;
    GfxTexture* m_missingTexture = nullptr;
    GfxTexture* m_backTexture = nullptr;
    SwapChain* m_implicitSwapChain = nullptr;
    SwapChain* m_viewSwapChains[3] = {};
    QWidget* m_viewWindows[3] = {};

    uint32_t m_mapBufferVertices = 0;
    std::vector<EditorRenderVertex> m_faceVertices;
    std::vector<FaceDrawInfo> m_faceInfo;
    std::vector<uint32_t> m_thingList;
    std::vector<uint32_t> m_opaqueFaces;
    std::vector<std::pair<uint32_t, float>> m_alphaFaces;
    uint32_t m_frameCounter = 0;
};

// The renderer when it is the editor's CD3DRenderer (tests), or null.
CD3DRenderer* RENDERER_GetD3D();

// What the renderer knows of the application's windows, as the application
// gave it: the 3D view window (null when there is none or it has gone), and
// the open face sheet's Appearance values (false when no sheet is open)
// with the faces it edits (renderer.h).
void RENDERER_Set3DViewWindow(QWidget* view);
QWidget* RENDERER_3DViewWindow();
bool RENDERER_FaceSheetAppearance(AppearanceValues& values);
const std::vector<uint32_t>& RENDERER_FaceSheetEdits();

// The sort order of the render lists: farthest first.
bool RENDERER_SortPairFarthestFirst(const std::pair<uint32_t, float>& a, const std::pair<uint32_t, float>& b);

// The highlight colour of the lit view in an edit mode (r, g, b, a).
GfxVector4 RENDERER_HighlightColor(int mode);

// The mesh a mesh thing is drawn and picked as, and its scale: its own mesh
// at its scale times its fitted scale (unless its type says noautoscale),
// or, without one, the editor's cube at its own scale; null when neither
// exists.
const EditorMesh* RENDERER_MeshThingMesh(const CMeshMapObject* object, float scale[3]);

// A renderer mesh's box; false for a mesh without vertices.
bool RENDERER_MeshBounds(const GfxMesh* mesh, GfxVector3& low, GfxVector3& high);
// The distance along the ray (direction of unit length) to the first
// triangle it meets, either side; false when it meets none.
bool RENDERER_IntersectMesh(const GfxMesh* mesh, const GfxVector3& origin, const GfxVector3& direction,
                            float& distance);

} // namespace editor
