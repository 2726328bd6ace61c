// The opaque scene pass, called twice a frame: first the lightmap-only
// faces, the lightmap of the lit ones and the sky portals (before the
// occlusion queries, so that they test against the scene's depth); then
// what late nodes added, every technique pass and the opaque mesh objects.
#include "renderer/d3d_map_data.h"

#include "core/cvars.h"
#include "game/play/mesh_map_object.h"
#include "gfx/buffers.h"
#include "gfx/effect.h"
#include "gfx/profile.h"
#include "renderer/d3d_renderer.h"
#include "game/world/map.h"

// Binds the map's vertex and index buffers at stream 0 (stride of one MapRenderVertex), together
// with the map's vertex format and declaration. The full pass calls it again at its end, so that
// later map draws find the map's buffers bound after the mesh objects have drawn.
void CD3DRenderer::BindMapGeometry()
{
    const RenderMapData& map = renderer_GetMapData();
    GFX_SetStreamSource(0, map.vertexBuffer, 0, sizeof(MapRenderVertex));
    GFX_SetIndices(map.indexBuffer);
    GFX_SetFVF(0x252);
    GFX_SetVertexDeclaration(m_mapDeclaration);
}

// Lightmap-only faces are drawn first under the map's world transform. Then each tag group's faces
// are drawn under that group's own transform; a group index past the map's groups is skipped, and
// so is a face flagged as not rendered. With lean set, the light-map technique without lighting,
// the powerup map and the sky portal faces follow, and the call returns. Otherwise the full list
// of technique passes and the opaque meshes follow.
void CD3DRenderer::RenderFaceLean(bool lean)
{
    const RenderMapData& map = renderer_GetMapData();
    const FrameLists& lists = renderer_GetFrameLists();
    GFX_SetTexture(1, map.lightMap);
    BindMapGeometry();
    GFX_SetTransform(GFX_TS_WORLD, &m_world);
    for (uint32_t face : lists.lightmapFaces)
        RenderFace(face, true);
    for (uint32_t group : lists.lightmapTagGroups) {
        if (group >= map.tagGroups.size())
            continue;
        const GfxMatrix transform = TagGroupTransform(group);
        GFX_SetTransform(GFX_TS_WORLD, &transform);
        for (uint32_t face : map.tagGroups[group].faces)
            if (!(MAP_GetFace(face)->flags & FACE_NOT_RENDERED))
                RenderFace(face, true);
    }
    // The last tag group left its own transform in place; every pass below expects the map's world
    // transform.
    GFX_SetTransform(GFX_TS_WORLD, &m_world);

    if (lean) {
        RenderLightMapPass("Face_LightMap_NoLight");
        RenderPowerupMapPass(true);
        GFX_SetTransform(GFX_TS_WORLD, &m_world);
        for (uint32_t face : lists.skyPortalFaces)
            DrawFace(face, "CD3DRenderer::RenderFaceLean");
        return;
    }
    GFX_ProfileSection("faces: light map pass");
    RenderLightMapPass("Face_LightMap");
    GFX_ProfileSection("faces: dynamic lights");
    if (vid_dynamiclights.GetValue()) {
        RenderPointLightPass();
        RenderSpotLightPass();
    }
    GFX_ProfileSection("faces: effects");
    RenderWaterPass();
    RenderScrollPass();
    RenderBlurPass();
    RenderRegularPass();
    RenderGradientFogPass();
    RenderShadowBlurbPass();
    RenderFogPass();
    RenderPowerupMapPass(false);

    GFX_ProfileSection("meshes");
    // Mesh objects draw with the shading texture in stage 1 and blending on. Afterwards, blending,
    // the world transform, world-view-projection and the map geometry are put back for whatever
    // draws next.
    GFX_SetTexture(1, m_shadingTexture);
    GFX_SetRenderState(GFX_RS_ALPHABLENDENABLE, 1);
    for (CMeshMapObject* object : lists.meshObjects)
        object->Render();
    GFX_SetRenderState(GFX_RS_ALPHABLENDENABLE, 0);
    GFX_SetTransform(GFX_TS_WORLD, &m_world);
    SetWorldViewProjection(nullptr);
    BindMapGeometry();
}
