// The editor's renderer: the 3D view, the face preview of the face sheet,
// the thumbnail grid of the texture chooser and the thing preview of the
// thing sheet, all drawn through one renderer object behind the CRenderer
// interface. The rest of the editor calls the RENDERER_ functions here, each
// of which does nothing and answers a neutral value while no renderer
// exists. Its names are also the game's (core/renderer.h), so everything
// here lives in the namespace editor.
//
// How it stands on Linux, fixed once:
// - One device: the graphics layer's device is created on a QOpenGLContext
//   of the renderer's own (on a QOffscreenSurface), in the share group that
//   Qt::AA_ShareOpenGLContexts gives every QOpenGLWidget; the default
//   surface format (3.3 core, depth 24, stencil 8) is set before the
//   QApplication (RENDERER_PrepareApplication). Where Qt's platform draws no
//   OpenGL at all (a run without a display) no renderer is made; where it
//   does and the context cannot be made, that is fatal with the reason.
// - Swap chains: the 3D view's (kind 0) and one for each registered window
//   kind 1 to 3 are render targets of the device (A8R8G8B8 with a D24X8
//   depth surface) at the size, in device pixels, of the widget that shows
//   them: the 3D view; the face preview inside the registered face sheet
//   page (kind 1); the texture grid (kind 2); the thing preview (kind 3). A
//   target follows its widget's size at every frame, so nothing stretches.
//   Presenting puts a fence after the frame; the widget's QOpenGLWidget
//   waits for it and copies the picture in its paintGL.
// - OpenGL loses no device: Reset keeps its order (pooled resources,
//   swap chains, effects) and runs only when called.
// - The editor's differences from the game hold: the frustum's plane
//   distance divides by 65536 where the game shifts; the scene's effect is
//   the shader definition marked "defaultshader", not the one loaded last.
// - Textures are made by the layer's loader, the picture unscaled in a
//   power-of-two texture; the format is judged from the file as the game
//   judges it (the same formats are unsupported), and only the picture's
//   texels count for its alpha, not the padding.
// - Meshes are read with the layer's .x reader: one static mesh per file,
//   every mesh under its frame's combined matrix, a subset per material,
//   normals recomputed, the 44-byte mesh vertex and 32-bit indices.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

class CMapObject;
class CMeshMapObject;
class QOpenGLWidget;
class QWidget;
struct AppearanceValues;
struct EditorMesh;
struct EditorObjectType;
struct GfxMatrix;
struct ShaderRecord;
struct TextureEntry;
struct TextureGridState;

namespace editor {

// The renderer interface, its 32 operations in slot order. The unnamed
// ones do nothing in the editor.
class CRenderer {
public:
    virtual ~CRenderer() = default;
    virtual void Initialize() = 0;                                                      // 0
    virtual void Shutdown() = 0;                                                        // 1
    virtual void Unused2() {}                                                           // 2
    virtual bool LoadTexture(TextureEntry* entry, const uint8_t* bytes, uint32_t count) = 0; // 3
    virtual bool LoadMesh(EditorMesh* mesh, const uint8_t* bytes, uint32_t count) = 0;  // 4
    virtual void SetupMeshScale(const EditorMesh* mesh, float radius, float radius2, float height,
                                float out[3]) = 0;                                      // 5
    virtual void BeforeScene() {}                                                       // 6
    virtual void RenderScene() = 0;                                                     // 7
    virtual void ResetFaces() = 0;                                                      // 8
    virtual void ClearFaceLists() = 0;                                                  // 9
    virtual void AfterScene() {}                                                        // 10
    virtual void ViewWindowEvent() {}                                                   // 11
    virtual void RenderMapObject(CMapObject* object) = 0;                               // 12
    virtual void RenderMeshMapObject(CMeshMapObject* object) = 0;                       // 13
    virtual void Unused14(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) {}          // 14
    virtual GfxMatrix* SetProjectionMatrix(GfxMatrix* out, uint8_t orthographic, float width,
                                           float height) = 0;                           // 15
    virtual void Unused16(uint32_t, uint32_t, uint32_t) {}                              // 16
    virtual void LoadShader(ShaderRecord* shader) = 0;                                  // 17
    virtual int32_t PickFace(int32_t x, int32_t y, float limit) = 0;                    // 18
    virtual CMapObject* PickThing(int32_t x, int32_t y) = 0;                            // 19
    virtual void SetProjection(uint8_t orthographic) = 0;                               // 20
    virtual void SetLightMapTextureCoordinates() = 0;                                   // 21
    virtual void SaveLightMap(const char* path) = 0;                                    // 22
    virtual void Reset() = 0;                                                           // 23
    virtual void PreResetTextures() {}                                                  // 24
    virtual void PostResetTextures() {}                                                 // 25
    virtual void PreResetPooledResources() = 0;                                         // 26
    virtual void PostResetPooledResources() = 0;                                        // 27
    virtual void OnLostDeviceShaders() = 0;                                             // 28
    virtual void OnResetDeviceShaders() = 0;                                            // 29
    virtual void AddNewWindow(int kind, QWidget* window) = 0;                           // 30
    virtual void RemoveWindow(int kind) = 0;                                            // 31
};

// Before the QApplication is made (see above).
void RENDERER_PrepareApplication();

// Makes the renderer and initialises it (the first New or Open) over the
// main window's 3D view, which it draws the scene in and picks in.
void RENDERER_Construct(QWidget* view3D);
void RENDERER_Shutdown();
bool RENDERER_Exists();

bool RENDERER_LoadTexture(TextureEntry* entry, const uint8_t* bytes, uint32_t count);
bool RENDERER_LoadMesh(EditorMesh* mesh, const uint8_t* bytes, uint32_t count);
void RENDERER_SetupMeshScale(const EditorMesh* mesh, float radius, float radius2, float height, float out[3]);
// Releases what LoadTexture and LoadMesh made (the catalogue's and the mesh
// list's hooks).
void RENDERER_ReleaseTexture(TextureEntry* entry);
void RENDERER_ReleaseMesh(EditorMesh* mesh);
void RENDERER_RenderScene();
void RENDERER_ResetFaces();
void RENDERER_RebuildRenderLists();
void RENDERER_RenderFacePreview(QWidget* window);
// The texture chooser's grid as the application has it.
void RENDERER_RenderTextureSelection(QWidget* window, const TextureGridState& grid);
// The thing sheet's preview: the type chosen on its Type page (null when
// none is), from behind when its "View back" box is checked.
void RENDERER_RenderThingPreview(QWidget* window, const EditorObjectType* type, bool viewBack);
// The open face sheet's Appearance values as typed, and the faces it edits,
// which the face preview and the highlighted faces of the 3D view show: the
// application gives them as the sheet opens and whenever a value changes,
// and null as it closes. The renderer keeps its own copy.
void RENDERER_SetFaceSheet(const AppearanceValues* values, const std::vector<uint32_t>& edited);
void RENDERER_RenderMapObject(CMapObject* object);
void RENDERER_RenderMeshMapObject(CMeshMapObject* object);
void RENDERER_LoadShader(ShaderRecord* shader);
int32_t RENDERER_PickFace(int32_t x, int32_t y);
CMapObject* RENDERER_PickThing(int32_t x, int32_t y);
void RENDERER_SetProjection(bool orthographic);
void RENDERER_SetLightMapTextureCoordinates();
void RENDERER_SaveLightMap(const char* path);
void RENDERER_AddNewWindow(int kind, QWidget* window);
void RENDERER_RemoveWindow(int kind);
// The window registered for a kind (1 face sheet page, 2 texture grid,
// 3 thing preview), or null.
QWidget* RENDERER_GetWindow(int kind);

// The paint of an OpenGL surface whose parent pane shows one of the
// renderer's pictures: unless a frame presented since the last paint waits
// to be shown, draw() renders one; then the picture is copied into the
// surface (black without a renderer or a picture).
void RENDERER_PaintSurface(QOpenGLWidget* surface, const std::function<void()>& draw);

} // namespace editor
