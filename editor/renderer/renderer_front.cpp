// The renderer's front end: the one renderer object and the functions that
// forward to it, each neutral while there is none, and the paint of the
// OpenGL surfaces that show its pictures.
#include "core/error.h"
#include "editor/renderer/d3d_renderer.h"
#include "editor/renderer/gl_host.h"
#include "editor/model/mesh_list.h"
#include "editor/model/texture_catalogue.h"
#include "gfx/mesh.h"
#include "gfx/texture.h"

#include <QOpenGLWidget>

#include <memory>
#include <new>

namespace editor {

// The one renderer, owned here. It is null while none exists, and every RENDERER_ function checks
// it first and answers false, -1, null or nothing in that case.
static std::unique_ptr<CRenderer> renderer_renderer;
// The pane whose surface is painting: its frame is shown by that paint, so
// presenting asks no further paint of it.
QWidget* renderer_paintingPane;

void RENDERER_PrepareApplication()
{
    GLHOST_PrepareApplication();
}

void RENDERER_Construct(QWidget* view3D)
{
    // A second call does nothing. On a platform without OpenGL windows no renderer is made, so the
    // editor runs with all these functions neutral.
    if (renderer_renderer || !GLHOST_PlatformHasOpenGL())
        return;
    // The 3D view is handed over before the renderer object is made and initialised.
    RENDERER_Set3DViewWindow(view3D);
    // nothrow turns a failed allocation into the fatal error below instead of an exception.
    CRenderer* renderer = new (std::nothrow) CD3DRenderer;
    if (!renderer) {
        ERROR_FatalError("%s: Failed to initialize renderer", "RENDERER_Construct");
        return;
    }
    // Stored before Initialize runs. Initialize runs with the renderer's context current, and that
    // context stays current afterwards if no other was.
    renderer_renderer.reset(renderer);
    CGLHostCurrent current;
    renderer->Initialize();
}

void RENDERER_Shutdown()
{
    if (!renderer_renderer)
        return;
    {
        // The inner scope ends the guard before the object is destroyed, so only Shutdown is sure
        // to run with the renderer's context current.
        CGLHostCurrent current;
        renderer_renderer->Shutdown();
    }
    renderer_renderer.reset();
}

bool RENDERER_Exists()
{
    return renderer_renderer != nullptr;
}

// Null both without a renderer and for one that is not a CD3DRenderer. The previews, the grid, the
// window lookup and the paint are not in CRenderer, so they go through this cast.
CD3DRenderer* RENDERER_GetD3D()
{
    return dynamic_cast<CD3DRenderer*>(renderer_renderer.get());
}

// Every call that may reach OpenGL runs with the renderer's context current.
#define RENDERER_FORWARD(call)                                                                                         \
    do {                                                                                                               \
        if (renderer_renderer) {                                                                                       \
            CGLHostCurrent current;                                                                                    \
            renderer_renderer->call;                                                                                   \
        }                                                                                                              \
    } while (0)

// Loading makes textures in the device, so the renderer's context is made current for it.
bool RENDERER_LoadTexture(TextureEntry* entry, const uint8_t* bytes, uint32_t count)
{
    if (!renderer_renderer)
        return false;
    CGLHostCurrent current;
    return renderer_renderer->LoadTexture(entry, bytes, count);
}

bool RENDERER_LoadMesh(EditorMesh* mesh, const uint8_t* bytes, uint32_t count)
{
    if (!renderer_renderer)
        return false;
    CGLHostCurrent current;
    return renderer_renderer->LoadMesh(mesh, bytes, count);
}

// Unlike the loaders, this runs without making the renderer's context current.
void RENDERER_SetupMeshScale(const EditorMesh* mesh, float radius, float radius2, float height, float out[3])
{
    if (renderer_renderer)
        renderer_renderer->SetupMeshScale(mesh, radius, radius2, height, out);
}

// Made by the renderer, released by whoever holds them last: with the
// renderer's context current while it exists.
void RENDERER_ReleaseTexture(TextureEntry* entry)
{
    // Needs no renderer object, only a texture it made. The pointer is cleared, so releasing the
    // same entry twice does nothing the second time.
    if (!entry || !entry->rendererTexture)
        return;
    CGLHostCurrent current;
    GFX_Release(static_cast<GfxTexture*>(entry->rendererTexture));
    entry->rendererTexture = nullptr;
}

void RENDERER_ReleaseMesh(EditorMesh* mesh)
{
    if (!mesh)
        return;
    CGLHostCurrent current;
    // The mesh's material and texture lists are emptied along with the device mesh.
    GFX_SafeRelease(mesh->rendererMesh);
    mesh->materialTextures.clear();
    mesh->materials.clear();
}

void RENDERER_RenderScene()
{
    RENDERER_FORWARD(RenderScene());
}

void RENDERER_ResetFaces()
{
    RENDERER_FORWARD(ResetFaces());
}

// Maps to ClearFaceLists and runs without switching context.
void RENDERER_RebuildRenderLists()
{
    if (renderer_renderer)
        renderer_renderer->ClearFaceLists();
}

void RENDERER_RenderFacePreview(QWidget* window)
{
    if (CD3DRenderer* renderer = RENDERER_GetD3D()) {
        CGLHostCurrent current;
        renderer->RenderFacePreview(window);
    }
}

void RENDERER_RenderTextureSelection(QWidget* window, const TextureGridState& grid)
{
    if (CD3DRenderer* renderer = RENDERER_GetD3D()) {
        CGLHostCurrent current;
        renderer->RenderTextureSelection(window, grid);
    }
}

void RENDERER_RenderThingPreview(QWidget* window, const EditorObjectType* type, bool viewBack)
{
    if (CD3DRenderer* renderer = RENDERER_GetD3D()) {
        CGLHostCurrent current;
        renderer->RenderThingPreview(window, type, viewBack);
    }
}

void RENDERER_RenderMapObject(CMapObject* object)
{
    RENDERER_FORWARD(RenderMapObject(object));
}

void RENDERER_RenderMeshMapObject(CMeshMapObject* object)
{
    RENDERER_FORWARD(RenderMeshMapObject(object));
}

void RENDERER_LoadShader(ShaderRecord* shader)
{
    RENDERER_FORWARD(LoadShader(shader));
}

int32_t RENDERER_PickFace(int32_t x, int32_t y)
{
    // The limit passed is always -1. Without a renderer the answer is -1.
    return renderer_renderer ? renderer_renderer->PickFace(x, y, -1.0f) : -1;
}

CMapObject* RENDERER_PickThing(int32_t x, int32_t y)
{
    return renderer_renderer ? renderer_renderer->PickThing(x, y) : nullptr;
}

void RENDERER_SetProjection(bool orthographic)
{
    RENDERER_FORWARD(SetProjection(orthographic));
}

void RENDERER_SetLightMapTextureCoordinates()
{
    if (renderer_renderer)
        renderer_renderer->SetLightMapTextureCoordinates();
}

void RENDERER_SaveLightMap(const char* path)
{
    RENDERER_FORWARD(SaveLightMap(path));
}

void RENDERER_AddNewWindow(int kind, QWidget* window)
{
    RENDERER_FORWARD(AddNewWindow(kind, window));
}

void RENDERER_RemoveWindow(int kind)
{
    RENDERER_FORWARD(RemoveWindow(kind));
}

QWidget* RENDERER_GetWindow(int kind)
{
    const CD3DRenderer* renderer = RENDERER_GetD3D();
    return renderer ? renderer->GetWindow(kind) : nullptr;
}

// Runs inside a surface's paint, with its context current. Without a renderer the bound
// framebuffer is simply cleared to black.
void RENDERER_PaintSurface(QOpenGLWidget* surface, const std::function<void()>& draw)
{
    CD3DRenderer* renderer = RENDERER_GetD3D();
    if (!renderer) {
        GLHOST_ClearBlack();
        return;
    }
    // Pictures belong to the pane that holds the OpenGL surface, not to the surface itself.
    QWidget* pane = surface->parentWidget();
    // A frame presented since the last paint is shown as it is. Otherwise draw renders one while
    // this pane is marked as painting, so presenting asks for no further paint. The outer value is
    // restored afterwards, which keeps nested paints correct.
    if (draw && !renderer->HasFreshPicture(pane)) {
        QWidget* outer = renderer_paintingPane;
        renderer_paintingPane = pane;
        draw();
        renderer_paintingPane = outer;
        // Drawing may leave another context or framebuffer bound, so the surface's own is made
        // current again before the copy.
        surface->makeCurrent();
    }
    renderer->ShowPicture(surface);
}

} // namespace editor
