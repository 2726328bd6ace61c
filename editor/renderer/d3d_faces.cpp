// The map vertex buffer (every face's fan, in slot order, then the reversed
// back copies) and the render lists the 3D view draws from.
#include "core/error.h"
#include "core/text.h"
#include "editor/renderer/d3d_renderer.h"
#include "editor/model/editor_services.h"
#include "editor/model/map.h"
#include "editor/model/map_geometry.h"
#include "editor/model/map_object.h"
#include "editor/model/object_type.h"
#include "editor/model/sheet_state.h"
#include "editor/model/texture_catalogue.h"
#include "gfx/buffers.h"

#include <cstring>

namespace editor {

// The diffuse colour of a face's vertices: the ambient colour's red, green
// and blue scaled by the light value (truncated), its alpha as it is.
static uint32_t renderer_FaceDiffuse(uint32_t ambient, uint8_t light)
{
    const auto channel = [&](int shift) { return uint32_t(float(ambient >> shift & 0xFF) * float(light) / 255.0f); };
    return (ambient & 0xFF000000u) | channel(16) << 16 | channel(8) << 8 | channel(0);
}

// A face shows the face sheet's unapplied mapping while the sheet is open,
// it is highlighted or selected, and neither it nor the settings lock its
// texture.
bool CD3DRenderer::FaceIsPreviewed(uint32_t slot) const
{
    const EditorFace* face = MAP_GetFace(slot);
    return GetWindow(1) && face && !(face->props.flags & FACE_TEXTURE_LOCKED) && !SETTINGS_GetTextureLock() &&
           (MAP_IsFaceHighlighted(slot) || MAP_IsFaceSelected(slot));
}

// The face as the sheet's page shows it: each value typed there replaces the
// face's own; a field left empty (mixed over the edited faces) keeps it, as
// OK would.
static void renderer_ApplyAppearance(EditorFace& face, const AppearanceValues& values)
{
    FaceProperties& p = face.props;
    if (values.texture.set) {
        TEXT_Copy(p.texture, values.texture.value);
        face.texture = TEXTURE_FindTexture(p.texture);
    }
    if (values.light.set)
        p.light = values.light.value;
    for (int i = 0; i < 4; ++i) {
        if (!values.ambient[i].set)
            continue;
        const int shift = 24 - 8 * i;
        p.ambientColor = (p.ambientColor & ~(0xFFu << shift)) | uint32_t(values.ambient[i].value) << shift;
    }
    if (values.offsetX.set)
        p.offsetX = values.offsetX.value;
    if (values.offsetY.set)
        p.offsetY = values.offsetY.value;
    if (values.rotation.set)
        p.rotation = values.rotation.value;
    if (values.scaleX.set)
        p.scaleX = values.scaleX.value;
    if (values.scaleY.set)
        p.scaleY = values.scaleY.value;
    if (values.flipX.set)
        p.flipX = values.flipX.value;
    if (values.flipY.set)
        p.flipY = values.flipY.value;
    if (values.texturePlane.set)
        p.texturePlane = values.texturePlane.value;
}

void CD3DRenderer::WriteFaceVertices(const EditorFace& face, bool reversed, uint32_t& n)
{
    const uint32_t diffuse = renderer_FaceDiffuse(face.props.ambientColor, face.props.light);
    const size_t count = face.vertices.size();
    for (size_t i = 0; i < count; ++i) {
        const EditorVertex* vertex = MAP_GetVertex(face.vertices[reversed ? count - 1 - i : i]);
        EditorRenderVertex& out = m_faceVertices[n++];
        out = EditorRenderVertex{};
        if (!vertex)
            continue;
        out.x = float(vertex->x);
        out.y = float(vertex->y);
        out.z = float(vertex->z);
        out.nx = face.normal[0];
        out.ny = face.normal[1];
        out.nz = face.normal[2];
        out.diffuse = diffuse;
        out.u = vertex->values[0];
        out.v = vertex->values[1];
    }
}

void CD3DRenderer::ResetFaces()
{
    if (!m_mapVertexBuffer)
        return;
    const bool backFaces = SETTINGS_GetDisplayBackFaces();
    const size_t faces = MAP_GetNumFaces();
    size_t total = 0;
    for (size_t slot = 0; slot < faces; ++slot)
        if (const EditorFace* face = MAP_GetFace(slot))
            total += face->vertices.size();
    if (backFaces)
        total *= 2;
    // The buffer holds the whole map: it grows when the map outgrows it.
    if (total > m_mapBufferVertices) {
        const uint32_t vertices = uint32_t(std::max<size_t>(total, m_mapBufferVertices * 2));
        GfxVertexBuffer* larger =
            GFX_CreateVertexBuffer(vertices * sizeof(EditorRenderVertex), GFX_USAGE_DYNAMIC | GFX_USAGE_WRITEONLY,
                                   RENDERER_EDITOR_FVF, GFX_POOL_DEFAULT);
        if (!larger) {
            ERROR_FatalError("%s: Failed to create map vertex buffer!", "CD3DRenderer::ResetFaces");
            return;
        }
        GFX_SafeRelease(m_mapVertexBuffer);
        m_mapVertexBuffer = larger;
        m_mapBufferVertices = vertices;
    }
    m_faceVertices.resize(total);
    m_faceInfo.assign(faces, FaceDrawInfo{});

    AppearanceValues values;
    const bool previewing = GetWindow(1) && RENDERER_FaceSheetAppearance(values);
    // Runs write() on the face, or on its preview copy with the page's
    // mapping; the real face then gets its own mapping back.
    const auto withPreview = [&](uint32_t slot, EditorFace& face, const auto& write) {
        if (!previewing || !FaceIsPreviewed(slot)) {
            write(face);
            return;
        }
        EditorFace preview = face;
        renderer_ApplyAppearance(preview, values);
        MAP_SetFaceTextureCoordinates(&preview);
        write(preview);
        MAP_SetFaceTextureCoordinates(&face);
    };

    uint32_t n = 0;
    for (size_t slot = 0; slot < faces; ++slot) {
        EditorFace* face = MAP_GetFace(slot);
        if (!face)
            continue;
        FaceDrawInfo& info = m_faceInfo[slot];
        withPreview(uint32_t(slot), *face, [&](const EditorFace& shown) {
            info.first = n;
            info.count = uint32_t(shown.vertices.size());
            info.translucent = (shown.props.ambientColor >> 24) < 255;
            WriteFaceVertices(shown, false, n);
        });
    }
    if (backFaces) {
        for (size_t slot = 0; slot < faces; ++slot) {
            EditorFace* face = MAP_GetFace(slot);
            if (!face)
                continue;
            FaceDrawInfo& info = m_faceInfo[slot];
            withPreview(uint32_t(slot), *face, [&](const EditorFace& shown) {
                info.backFirst = n;
                info.hasBack = 1;
                WriteFaceVertices(shown, true, n);
            });
        }
    }
    void* locked = GFX_LockVertexBuffer(m_mapVertexBuffer, 0, 0, GFX_LOCK_DISCARD);
    if (!locked) {
        ERROR_FatalError("%s: Failed to lock memory for vertex buffer!", "CD3DRenderer::ResetFaces");
        return;
    }
    if (n)
        memcpy(locked, m_faceVertices.data(), size_t(n) * sizeof(EditorRenderVertex));
    GFX_UnlockVertexBuffer(m_mapVertexBuffer);
}

void CD3DRenderer::ClearFaceLists()
{
    m_thingList.clear();
    m_opaqueFaces.clear();
    m_alphaFaces.clear();
    for (size_t slot = 0; slot < MAP_GetNumFaces(); ++slot) {
        const EditorFace* face = MAP_GetFace(slot);
        if (!face || face->hidden)
            continue;
        const FaceDrawInfo* info = GetFaceInfo(uint32_t(slot));
        const bool translucent = info && info->count ? info->translucent != 0 : (face->props.ambientColor >> 24) < 255;
        if (!translucent && (!face->texture || !face->texture->hasAlpha))
            m_opaqueFaces.push_back(uint32_t(slot));
        else
            m_alphaFaces.emplace_back(uint32_t(slot), 0.0f);
    }
    const EditorObjectType* mapObject = OBJECTTYPE_GetBuiltinType(BUILTIN_MAPOBJECT);
    for (size_t index = 0; index < OBJECT_GetNumObjects(); ++index)
        if (const CObject* object = OBJECT_GetObject(index); object && object->IsKindOf(mapObject))
            m_thingList.push_back(uint32_t(index));
}

} // namespace editor
