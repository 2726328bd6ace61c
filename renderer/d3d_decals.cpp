// Face decals: the pieces on a face joined into one triangle strip of the
// face's own, drawn right after the face, a little nearer in depth.
#include "renderer/d3d_map_data.h"

#include "core/cvars.h"
#include "core/error.h"
#include "game/play/decal.h"
#include "gfx/buffers.h"
#include "renderer/d3d_renderer.h"
#include "game/world/map.h"

#include <cstdlib>
#include <cstring>

// Neighbouring pieces are joined by repeating the last vertex of one and the first of the next,
// which adds zero-area triangles. Example: pieces of 4 and 3 vertices give 4 + 2 + 3 = 9 vertices
// and 7 triangles. A piece that starts at an odd index has its winding flipped, which the disabled
// culling in DrawFaceDecals hides.
std::vector<MapRenderVertex> RENDERER_JoinDecalPieces(const std::vector<const DecalPiece*>& pieces)
{
    // A piece under three vertices draws nothing; left out, it can neither
    // be read before its array nor make the joins wrong.
    std::vector<const DecalPiece*> kept;
    for (const DecalPiece* piece : pieces)
        if (piece && piece->vertices.size() >= 3)
            kept.push_back(piece);
    std::vector<MapRenderVertex> strip;
    for (size_t i = 0; i < kept.size(); i++) {
        const std::vector<MapRenderVertex>& vertices = kept[i]->vertices;
        strip.insert(strip.end(), vertices.begin(), vertices.end());
        if (i + 1 < kept.size()) {
            strip.push_back(vertices.back());
            strip.push_back(kept[i + 1]->vertices.front());
        }
    }
    return strip;
}

void CD3DRenderer::ClearFaceDecals(uint32_t face)
{
    RenderMapData& map = renderer_GetMapData();
    // An out-of-range face is ignored. The count is zeroed along with freeing the array, so
    // DrawFaceDecals sees no decals.
    if (face >= map.faces.size())
        return;
    RenderFaceRecord& record = map.faces[face];
    record.decalVertexCount = 0;
    free(record.decalVertices);
    record.decalVertices = nullptr;
}

void CD3DRenderer::ResetFaceDecals(uint32_t face)
{
    // Cleared first, so a face whose decals are all gone ends with none.
    ClearFaceDecals(face);
    RenderMapData& map = renderer_GetMapData();
    const MapFace* mapFace = MAP_GetFace(face);
    if (face >= map.faces.size() || !mapFace || mapFace->decals.empty())
        return;
    std::vector<const DecalPiece*> pieces;
    for (const CObject* decal : mapFace->decals)
        pieces.push_back(DECAL_GetPiece(decal));
    const std::vector<MapRenderVertex> strip = RENDERER_JoinDecalPieces(pieces);
    // Empty when every piece had fewer than three vertices.
    if (strip.empty())
        return;
    const size_t bytes = strip.size() * sizeof(MapRenderVertex);
    // Sizes over 0x7FFFFFFF are treated as a failed allocation, so the byte count always fits the
    // int that the message prints.
    MapRenderVertex* vertices = bytes <= 0x7FFFFFFF ? static_cast<MapRenderVertex*>(malloc(bytes)) : nullptr;
    if (!vertices) {
        ERROR_FatalError("%s: Couldn't allocate %d bytes for decal vertices!", "CD3DRenderer::ResetFaceDecals",
                         int(bytes > 0x7FFFFFFF ? 0x7FFFFFFF : bytes));
        return;
    }
    // Held in malloc memory because ClearFaceDecals releases it with free.
    memcpy(vertices, strip.data(), bytes);
    map.faces[face].decalVertices = vertices;
    map.faces[face].decalVertexCount = uint32_t(strip.size());
}

void CD3DRenderer::DrawFaceDecals(uint32_t face)
{
    const RenderFaceRecord& record = renderer_GetMapData().faces[face];
    // A strip of n vertices draws n - 2 triangles, so it needs at least three.
    if (record.decalVertexCount < 3)
        return;
    // Nearer by 1/8192 of the depth range, so that the decals win against
    // their face.
    GfxViewport saved, nearer;
    GFX_GetViewport(&saved);
    nearer = saved;
    // With a 0..1 viewport, a depth d now lands at d(1 - 1/8192), so the pull grows toward the far
    // end.
    nearer.maxZ = saved.maxZ - 1.0f / 8192.0f;
    GFX_SetViewport(&nearer);
    const u32 blend = GFX_GetRenderState(GFX_RS_ALPHABLENDENABLE);
    const u32 destination = GFX_GetRenderState(GFX_RS_DESTBLEND);
    const u32 source = GFX_GetRenderState(GFX_RS_SRCBLEND);
    // Held with an extra reference while stage 1 is given m_noTexture, so it can be bound again at
    // the end.
    GfxTexture* stage1 = GFX_GetTexture(1);
    if (stage1)
        GFX_AddRef(stage1);

    GFX_SetTexture(1, m_noTexture);
    GFX_SetRenderState(GFX_RS_ALPHABLENDENABLE, 1);
    GFX_SetRenderState(GFX_RS_SRCBLEND, GFX_BLEND_SRCALPHA);
    GFX_SetRenderState(GFX_RS_DESTBLEND, GFX_BLEND_INVSRCALPHA);
    GFX_SetRenderState(GFX_RS_CULLMODE, GFX_CULL_NONE);
    // No depth writes, so overlapping decals blend over the face without rejecting one another.
    GFX_SetRenderState(GFX_RS_ZWRITEENABLE, 0);
    GFX_SetTextureStageState(0, GFX_TSS_COLOROP, GFX_TOP_MODULATE);
    GFX_SetTextureStageState(0, GFX_TSS_COLORARG1, GFX_TA_TEXTURE);
    GFX_SetTextureStageState(0, GFX_TSS_COLORARG2, GFX_TA_DIFFUSE);
    GFX_SetTexture(0, m_decalTexture);
    GFX_DrawPrimitiveUP(GFX_PT_TRIANGLESTRIP, record.decalVertexCount - 2, record.decalVertices,
                        sizeof(MapRenderVertex));
    // Stream 0 is bound to the map's vertex buffer again for the indexed face draws that follow
    // this user-memory strip.
    GFX_SetStreamSource(0, renderer_GetMapData().vertexBuffer, 0, sizeof(MapRenderVertex));

    GFX_SetRenderState(GFX_RS_ALPHABLENDENABLE, blend);
    GFX_SetRenderState(GFX_RS_DESTBLEND, destination);
    GFX_SetRenderState(GFX_RS_SRCBLEND, source);
    // Culling, depth writes, and the stage-0 colour operation and argument 2 are set to fixed
    // values rather than the ones read before. A caller that draws with other settings gets these
    // values back.
    GFX_SetRenderState(GFX_RS_CULLMODE, GFX_CULL_CCW);
    GFX_SetRenderState(GFX_RS_ZWRITEENABLE, 1);
    GFX_SetTextureStageState(0, GFX_TSS_COLOROP, GFX_TOP_SELECTARG1);
    GFX_SetTextureStageState(0, GFX_TSS_COLORARG2, GFX_TA_CURRENT);
    GFX_SetTexture(1, stage1);
    if (stage1)
        GFX_Release(stage1);
    GFX_SetViewport(&saved);
}
