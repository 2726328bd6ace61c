// The three small pictures outside the 3D view: the face sheet's preview,
// the texture chooser's grid of thumbnails and the thing sheet's preview.
#include "core/error.h"
#include "core/text.h"
#include "editor/renderer/d3d_renderer.h"
#include "editor/model/map.h"
#include "editor/model/map_object.h"
#include "editor/model/mesh_list.h"
#include "editor/model/object_type.h"
#include "editor/model/sheet_state.h"
#include "editor/model/texture_catalogue.h"
#include "gfx/buffers.h"
#include "gfx/device.h"
#include "gfx/mesh.h"
#include "gfx/texture.h"

#include <cmath>
#include <cstring>

namespace editor {

// Full alpha with zero colour channels.
static const uint32_t renderer_PREVIEW_CLEAR = 0xFF000000;

// The transforms of the previews: no world, the eye looking along +z, an
// orthographic projection.
static bool renderer_PreviewTransforms(const float eye[3], float width, float height, float depth)
{
    // Looking along +z the view is a translation alone; built as one, it
    // keeps eyes far out (the face preview's) exact.
    GfxMatrix identity, view, projection;
    GFX_MatrixIdentity(&identity);
    GFX_MatrixTranslation(&view, -eye[0], -eye[1], -eye[2]);
    // Width and height are in world units; the near plane is 1 and the far plane is depth.
    GFX_MatrixOrthoLH(&projection, width, height, 1.0f, depth);
    GFX_SetTransform(GFX_TS_WORLD, &identity);
    GFX_SetTransform(GFX_TS_VIEW, &view);
    GFX_SetTransform(GFX_TS_PROJECTION, &projection);
    // Always true; the callers ignore the result.
    return true;
}

// ---------------------------------------------------------------------------
// The face preview.

// The value typed on the page, or the first edited face's own.
template <class T> static T renderer_Typed(const TypedValue<T>& typed, T own)
{
    return typed.set ? typed.value : own;
}

void CD3DRenderer::RenderFacePreview(QWidget* window)
{
    SwapChain* chain = GetSwapChain(1);
    AppearanceValues values;
    if (!chain || !window || !RENDERER_FaceSheetAppearance(values) || !BeginPicture(*chain, renderer_PREVIEW_CLEAR))
        return;
    // The defaults when no face is being edited: unit scale, full light, all ambient channels at
    // 0xFF.
    FaceProperties own{};
    own.scaleX = own.scaleY = 1.0f;
    own.light = 255;
    own.ambientColor = 0xFFFFFFFF;
    if (const std::vector<uint32_t>& edited = RENDERER_FaceSheetEdits(); !edited.empty())
        if (const EditorFace* face = MAP_GetFace(edited[0]))
            own = face->props;
    char name[32] = "";
    TEXT_Copy(name, values.texture.set ? values.texture.value : own.texture);
    const TextureEntry* entry = TEXTURE_FindTexture(name);
    const uint8_t light = renderer_Typed(values.light, own.light);
    // ambient[0] is the top byte, the alpha, as in renderer_ApplyAppearance's shift of 24.
    const uint8_t alpha = renderer_Typed(values.ambient[0], uint8_t(own.ambientColor >> 24));
    uint32_t color = uint32_t(alpha) << 24;
    for (int i = 1; i < 4; ++i) {
        const uint8_t channel = renderer_Typed(values.ambient[i], uint8_t(own.ambientColor >> (24 - 8 * i)));
        // Each colour channel is scaled by light and rounded: channel 200 with light 128 gives
        // 100.39, so 100.
        color |= uint32_t(std::lround(float(channel) * float(light) / 255.0f)) << (24 - 8 * i);
    }
    // The picture sits at z 0, a long way ahead of the eye: the depth range
    // reaches it.
    const float eye[3] = {0.0f, 0.0f, -33554432.0f};
    // The eye sits 2^25 behind z 0 and the far plane is 2^26 away, so the quad falls between the
    // planes.
    renderer_PreviewTransforms(eye, 256.0f, 256.0f, 67108864.0f);

    // Half-sizes cap at 64, so a quad is twice the texture's size up to 128 units of the 256-unit
    // view: a 32 by 128 texture gives 64 by 128.
    const float halfWidth = entry ? float(std::min<uint32_t>(entry->textureWidth, 64)) : 64.0f;
    const float halfHeight = entry ? float(std::min<uint32_t>(entry->textureHeight, 64)) : 64.0f;
    // Strip order: top left, top right, bottom left, bottom right; u grows
    // to the right, v downwards.
    EditorRenderVertex quad[4] = {
        {-halfWidth, halfHeight, 0.0f, 0.0f, 0.0f, -1.0f, color, 0.0f, 0.0f},
        {halfWidth, halfHeight, 0.0f, 0.0f, 0.0f, -1.0f, color, 1.0f, 0.0f},
        {-halfWidth, -halfHeight, 0.0f, 0.0f, 0.0f, -1.0f, color, 0.0f, 1.0f},
        {halfWidth, -halfHeight, 0.0f, 0.0f, 0.0f, -1.0f, color, 1.0f, 1.0f},
    };
    if (entry) {
        // Degrees to radians.
        const float rotation = renderer_Typed(values.rotation, own.rotation) * 0.017453292f;
        float scaleX = renderer_Typed(values.scaleX, own.scaleX), scaleY = renderer_Typed(values.scaleY, own.scaleY);
        // A zero scale becomes 1, so the 1 / scale below never divides by zero.
        scaleX = scaleX != 0.0f ? scaleX : 1.0f;
        scaleY = scaleY != 0.0f ? scaleY : 1.0f;
        const float offsetX = renderer_Typed(values.offsetX, own.offsetX);
        const float offsetY = renderer_Typed(values.offsetY, own.offsetY);
        const bool flipX = renderer_Typed(values.flipX, own.flipX) != 0;
        const bool flipY = renderer_Typed(values.flipY, own.flipY) != 0;
        const GfxVector2 origin{0.0f, 0.0f}, scaling{1.0f / scaleX, 1.0f / scaleY};
        GfxMatrix transform;
        // Scaling by 1 / scale shrinks the coordinate range, so a scale of 2 shows the texture
        // twice as large.
        GFX_MatrixTransformation2D(&transform, &origin, scaleX * scaleY * rotation, &scaling, &origin, rotation,
                                   nullptr);
        const float imageWidth = float(std::max(entry->imageWidth, 1u));
        const float imageHeight = float(std::max(entry->imageHeight, 1u));
        const float surfaceWidth = float(std::max(entry->textureWidth, 1u));
        const float surfaceHeight = float(std::max(entry->textureHeight, 1u));
        for (EditorRenderVertex& v : quad) {
            GfxVector2 uv{v.u, v.v};
            GFX_Vec2TransformCoord(&uv, &uv, &transform);
            // Only the shorter side is stretched: a 64 by 128 image divides u by 0.5, doubling it.
            if (imageHeight > imageWidth)
                uv.x /= imageWidth / imageHeight;
            else
                uv.y /= imageHeight / imageWidth;
            // The offsets are in texels of the surface, turned by the same rotation before being
            // added.
            uv.x += std::cos(rotation) * offsetX / surfaceWidth - std::sin(rotation) * offsetY / surfaceHeight;
            uv.y += std::cos(rotation) * offsetY / surfaceHeight + std::sin(rotation) * offsetX / surfaceWidth;
            v.u = flipX ? -uv.x : uv.x;
            v.v = flipY ? -uv.y : uv.y;
        }
    }
    // Discard, since all four vertices are rewritten on every call.
    void* locked = GFX_LockVertexBuffer(m_facePreviewBuffer, 0, 0, GFX_LOCK_DISCARD);
    if (!locked) {
        ERROR_FatalError("%s: Failed to lock memory for vertex buffer!", "CD3DRenderer::RenderFacePreview");
        return;
    }
    memcpy(locked, quad, sizeof(quad));
    GFX_UnlockVertexBuffer(m_facePreviewBuffer);
    // A name that was not found draws with no texture.
    GFX_SetTexture(0, entry ? static_cast<GfxTexture*>(entry->rendererTexture) : nullptr);
    GFX_SetFVF(RENDERER_EDITOR_FVF);
    GFX_SetStreamSource(0, m_facePreviewBuffer, 0, sizeof(EditorRenderVertex));
    // Four strip vertices make the two triangles.
    GFX_DrawPrimitive(GFX_PT_TRIANGLESTRIP, 0, 2);
    Present(*chain, "CD3DRenderer::RenderFacePreview");
}

// ---------------------------------------------------------------------------
// The texture chooser's grid.

// A quad of the grid from its bottom-left corner, as a strip.
static void renderer_DrawGridQuad(float x, float y, float width, float height, uint32_t color)
{
    // The same vertex order as the face preview, with (x, y) as the bottom-left corner.
    const EditorRenderVertex quad[4] = {
        {x, y + height, 0.0f, 0.0f, 0.0f, -1.0f, color, 0.0f, 0.0f},
        {x + width, y + height, 0.0f, 0.0f, 0.0f, -1.0f, color, 1.0f, 0.0f},
        {x, y, 0.0f, 0.0f, 0.0f, -1.0f, color, 0.0f, 1.0f},
        {x + width, y, 0.0f, 0.0f, 0.0f, -1.0f, color, 1.0f, 1.0f},
    };
    // Drawn straight from the stack array, with no vertex buffer.
    GFX_DrawPrimitiveUP(GFX_PT_TRIANGLESTRIP, 2, quad, sizeof(EditorRenderVertex));
}

// Lays the shown textures out in a 512 by 384 orthographic view centred on the origin, left to
// right from x -256 and row by row downward from the top. Texture stage 1 multiplies by the
// diffuse colour, tinting each quad; the stage states are put back at the end.
void CD3DRenderer::RenderTextureSelection(QWidget* window, const TextureGridState& grid)
{
    SwapChain* chain = GetSwapChain(2);
    if (!chain || !window || !BeginPicture(*chain, renderer_PREVIEW_CLEAR))
        return;
    const float eye[3] = {0.0f, 0.0f, -16.0f};
    renderer_PreviewTransforms(eye, 512.0f, 384.0f, 65536.0f);
    GFX_SetFVF(RENDERER_EDITOR_FVF);
    GFX_SetTextureStageState(1, GFX_TSS_COLOROP, GFX_TOP_MODULATE);
    GFX_SetTextureStageState(1, GFX_TSS_COLORARG1, GFX_TA_DIFFUSE);
    GFX_SetTextureStageState(1, GFX_TSS_TEXCOORDINDEX, 1);

    const int32_t size = grid.thumbnailSize;
    const int32_t zoom = grid.zoom;
    // The inset of each thumbnail in its cell grows with the zoom.
    const float border = zoom == 0 ? 2.0f : zoom == 1 ? 4.0f : 8.0f;
    const float zoomFactor = zoom == 0 ? 1.0f : zoom == 1 ? 0.5f : 0.25f;
    // The first row's top edge is at 192, half of 384; scroll moves every row up by its value.
    int32_t x = -256, y = grid.scroll + (192 - size);
    for (size_t i = 0; i < TEXTURE_GetNumTextures(); ++i) {
        // Textures past the end of shown are skipped as well.
        if (i >= grid.shown.size() || !grid.shown[i])
            continue;
        const TextureEntry* entry = TEXTURE_GetTexture(i);
        // The highlight fills the whole cell untextured and is drawn first, so the thumbnail
        // covers all but its border; the selected colour wins over the hovered one.
        if (int32_t(i) == grid.selected || int32_t(i) == grid.hovered) {
            GFX_SetTexture(0, nullptr);
            renderer_DrawGridQuad(float(x), float(y), float(size), float(size),
                                  int32_t(i) == grid.selected ? 0xFF0000FF : 0xFFA000A0);
        }
        // Fits the longer side to 60 units at zoom 0, 120 at zoom 1 and 240 at zoom 2: a 256 by
        // 128 texture at zoom 0 has k 4.27 and draws 60 by 30.
        const float k = float(std::max(std::max(entry->textureWidth, entry->textureHeight), 1u)) / 60.0f * zoomFactor;
        GFX_SetTexture(0, static_cast<GfxTexture*>(entry->rendererTexture));
        renderer_DrawGridQuad(float(x) + border, float(y) + border, float(entry->textureWidth) / k,
                              float(entry->textureHeight) / k,
                              int32_t(i) == grid.defaultTexture ? 0xFFFF8F00 : 0xFFFFFFFF);
        x += size;
        // With a size of 64, cells start at -256 through 192, eight to a row.
        if (x > 255) {
            x = -256;
            y -= size;
        }
    }
    // Puts the stage states back for later drawing.
    GFX_SetTextureStageState(1, GFX_TSS_COLOROP, GFX_TOP_DISABLE);
    GFX_SetTextureStageState(0, GFX_TSS_COLOROP, GFX_TOP_SELECTARG1);
    Present(*chain, "CD3DRenderer::RenderTextureSelection");
}

// ---------------------------------------------------------------------------
// The thing preview.

void CD3DRenderer::RenderThingPreview(QWidget* window, const EditorObjectType* type, bool viewBack)
{
    // Draws the type's default mesh, or cube.x, in an orthographic view fitted to its bounds at
    // 4:3 with 8 units of margin on each side. Each subset is drawn with the type's texture
    // overrides applied.
    SwapChain* chain = GetSwapChain(3);
    if (!chain || !window || !BeginPicture(*chain, renderer_PREVIEW_CLEAR))
        return;
    // The type's own defaults say what it looks like: no object is made.
    const EditorMesh* mesh = nullptr;
    if (type && OBJECTTYPE_IsKindOf(type, OBJECTTYPE_GetBuiltinType(BUILTIN_MESHMAPOBJECT)) && type->defaults.mesh[0])
        mesh = MESH_FindMesh(type->defaults.mesh);
    if (!mesh || !mesh->rendererMesh)
        mesh = MESH_FindMesh("cube.x");
    GfxVector3 low, high;
    // Without a type or usable mesh the cleared picture is still presented.
    if (!type || !mesh || !mesh->rendererMesh || !RENDERER_MeshBounds(mesh->rendererMesh, low, high)) {
        Present(*chain, "CD3DRenderer::RenderThingPreview");
        return;
    }
    // Bounds 100 wide and 50 tall give 116 by 66; 116 is over 88, so height becomes 87.
    float width = high.x - low.x + 16.0f, height = high.y - low.y + 16.0f;
    if (width <= 1.33333f * height)
        width = 1.33333f * height;
    else
        height = width / 1.33333f;
    // The eye is centred on the box vertically only; x stays at zero.
    const float eye[3] = {0.0f, (low.y + high.y) / 2.0f, -32768.0f};
    renderer_PreviewTransforms(eye, width, height, 65536.0f);
    // The first angle is 180 unless viewBack asks for 0.
    const float angles[3] = {viewBack ? 0.0f : 180.0f, 0.0f, 0.0f}, scale[3] = {1.0f, 1.0f, 1.0f},
                translation[3] = {};
    GfxMatrix world;
    BuildWorldMatrix(&world, angles, scale, translation);
    GFX_SetTransform(GFX_TS_WORLD, &world);

    // The type's texture overrides, as its things would have them.
    GfxMesh* renderMesh = mesh->rendererMesh;
    u32 count = 0;
    // Called once for the count, then again to fill the table.
    renderMesh->GetAttributeTable(nullptr, &count);
    std::vector<GfxAttributeRange> table(count);
    renderMesh->GetAttributeTable(table.data(), &count);
    for (const GfxAttributeRange& range : table) {
        const u32 id = range.attribId;
        const TextureEntry* entry = id < mesh->materialTextures.size() ? mesh->materialTextures[id] : nullptr;
        // The first matching source wins; pairs past the shorter list are ignored.
        for (size_t i = 0; entry && i < type->overrideSources.size() && i < type->overrideReplacements.size(); ++i)
            if (TEXTURE_FindTexture(type->overrideSources[i].c_str()) == entry) {
                entry = TEXTURE_FindTexture(type->overrideReplacements[i].c_str());
                break;
            }
        GfxTexture* texture = entry ? static_cast<GfxTexture*>(entry->rendererTexture) : nullptr;
        // Falls back to m_noTexture when no texture is found.
        GFX_SetTexture(0, texture ? texture : m_noTexture);
        // attribId is the material index that LoadMesh stored as each face's attribute.
        renderMesh->DrawSubset(id);
    }
    Present(*chain, "CD3DRenderer::RenderThingPreview");
}

} // namespace editor
