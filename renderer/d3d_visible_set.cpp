// What of the map a frame draws: the face tag groups in view, the walk of
// the render octree with the frustum, back-face and occlusion tests, the
// objects of the visible leaves, and the late answers of the occlusion
// queries, which bring hidden nodes and objects back in the frame their
// query sees them.
#include "renderer/d3d_map_data.h"

#include "core/cvars.h"
#include "core/texture.h"
#include "game/play/laser_object.h"
#include "game/play/light_object.h"
#include "game/play/mesh_map_object.h"
#include "gfx/device.h"
#include "renderer/d3d_renderer.h"
#include "game/world/collision_geometry.h"
#include "game/world/map.h"
#include "game/world/object.h"
#include "game/world/object_type.h"
#include "game/world/octree.h"

#include <thread>

// The frame's lists and view live here for the whole program and are reached only through the two
// accessors below.
static FrameLists renderer_frameLists;
static FrameView renderer_frameView;

FrameLists& renderer_GetFrameLists()
{
    return renderer_frameLists;
}

FrameView& renderer_GetFrameView()
{
    return renderer_frameView;
}

// Starts from a default view, lets the hook fill it when one is set, then an override replaces the
// camera position and the first two angles. angles[2] stays as the hook left it.
void renderer_ReadView(RenderView& view)
{
    view = RenderView{};
    if (RENDERER_GetHooks().getView)
        RENDERER_GetHooks().getView(view);
    const FrameView& frame = renderer_frameView;
    if (frame.cameraOverride) {
        view.hasCamera = true;
        view.cameraOnPlayer = false;
        for (int k = 0; k < 3; k++)
            view.cameraPosition[k] = frame.overridePosition[k];
        view.cameraAngles[0] = frame.overrideAngles[0];
        view.cameraAngles[1] = frame.overrideAngles[1];
    }
}

// A texture with a glow texture (its bloom map).
static bool renderer_HasGlow(const TextureRecord* texture)
{
    // A glow requires the texture, its first extra and that extra's texture all to be present.
    return texture && texture->extras[0] && texture->extras[0]->texture;
}

static bool renderer_InFrustum(const Box& box)
{
    // When the frustum test is turned off, every box passes.
    return !vid_frustumtest.GetValue() || RENDERER_BoxInFrustum(renderer_frameView.frustum, box);
}

// Tag groups come first, then the octree walk, then the blob-shadow receivers, which read the face
// lists the walk fills, so that step must follow the walk. Lasers come last.
void CD3DRenderer::BuildVisibleSet(const float eye[3])
{
    FrameLists& lists = renderer_frameLists;
    const RenderMapData& map = renderer_GetMapData();

    if (vid_taggedtest.GetValue())
        for (uint32_t i = 0; i < map.tagGroups.size(); i++) {
            const FaceTagGroup* group = MAP_GetFaceTagGroup(i);
            const FaceTagRenderRecord& record = map.tagGroups[i];
            // A group that the map does not return skips the frustum test but is still sorted.
            if (group && !renderer_InFrustum(group->bounds))
                continue;
            // The alpha item carries -1 for the face and the group's index.
            if (record.translucent || record.volumetricFog) {
                lists.alpha.push_back(AlphaItem{-1, int32_t(i)});
                continue;
            }
            if (record.gradientFog) {
                lists.gradientFogTagGroups.push_back(i);
                continue;
            }
            // A group goes to exactly one of the lit and lightmap lists, and to the glow list as
            // well when any of its faces glows. Water and scroll faces make a group lit even with
            // no lights.
            bool glow = false, lit = group && !group->lights.empty();
            for (uint32_t face : record.faces) {
                const MapFace* mapFace = MAP_GetFace(face);
                glow = glow || (mapFace->shaderEffects & FACEEFFECT_BLOOM_BIT) || renderer_HasGlow(mapFace->texture);
                lit = lit || (mapFace->shaderEffects & (FACEEFFECT_WATER_BIT | FACEEFFECT_SCROLL_BIT));
            }
            if (glow)
                lists.glowTagGroups.push_back(i);
            (lit ? lists.litTagGroups : lists.lightmapTagGroups).push_back(i);
        }

    OctreeNode* root = OCTREE_GetOctree(OCTREE_RENDER);
    if (renderer_InFrustum(root->box)) {
        // State 2 marks a node whose last query hid it. Such a node is only queued for a new query
        // and its contents are not drawn this frame.
        if (vid_occlusiontest.GetValue() && root->occlusionState == 2)
            lists.queryNodes.push_back(root);
        else if (!root->children.empty())
            for (OctreeNode& child : root->children)
                WalkNode(&child, eye, false);
        else
            WalkLeaf(root, eye, false);
    }

    // Receivers of the player's blob shadow: what lies under the player's
    // column and faces up (down while walking on ceilings).
    const RenderView& view = renderer_frameView.view;
    if (view.hasPlayer) {
        // The column spans the player's radius in x and z and every height. The arithmetic is done
        // in 64 bits before narrowing.
        const Box column = {int32_t(int64_t(view.playerPosition[0]) - view.playerRadius), INT32_MIN,
                            int32_t(int64_t(view.playerPosition[2]) - view.playerRadius),
                            int32_t(int64_t(view.playerPosition[0]) + view.playerRadius), INT32_MAX,
                            int32_t(int64_t(view.playerPosition[2]) + view.playerRadius)};
        for (const std::vector<uint32_t>* list : {&lists.lightmapFaces, &lists.litFaces})
            for (uint32_t face : *list) {
                const MapFace* mapFace = MAP_GetFace(face);
                // Gravity state 2 flips the test to downward-facing planes.
                const bool facing = view.gravityState == 2 ? mapFace->plane.b < 0 : mapFace->plane.b > 0;
                if (facing && COLLISION_BoxesOverlap(mapFace->bounds, column))
                    lists.blobShadowFaces.push_back(face);
            }
        for (const std::vector<uint32_t>* list : {&lists.lightmapTagGroups, &lists.litTagGroups})
            for (uint32_t group : *list)
                if (COLLISION_BoxesOverlap(MAP_GetFaceTagGroup(group)->bounds, column))
                    lists.blobShadowTagGroups.push_back(group);
    }

    // Every laser object is listed, with no visibility test.
    CObjectIterator lasers("LaserObject");
    for (CObject* object = lasers.Next(); object; object = lasers.Next())
        if (const CLaserObject* laser = LASER_Get(object))
            lists.lasers.push_back(laser);
}

void CD3DRenderer::WalkNode(OctreeNode* node, const float eye[3], bool forceVisible)
{
    if (!renderer_InFrustum(node->box))
        return;
    // A hidden node goes to the query list instead of being walked, unless it is being forced in.
    if (vid_occlusiontest.GetValue() && node->occlusionState == 2 && !forceVisible) {
        renderer_frameLists.queryNodes.push_back(node);
        return;
    }
    if (!node->children.empty()) {
        for (OctreeNode& child : node->children)
            WalkNode(&child, eye, forceVisible);
        return;
    }
    WalkLeaf(node, eye, forceVisible);
}

void CD3DRenderer::WalkLeaf(OctreeNode* node, const float eye[3], bool forceVisible)
{
    FrameLists& lists = renderer_frameLists;
    const RenderMapData& map = renderer_GetMapData();
    // An empty leaf is neither drawn nor queried.
    if (node->faces.empty() && node->objects.empty())
        return;
    // A leaf that is drawn is still queried, so its next state follows this frame's answer.
    if (vid_occlusiontest.GetValue() && !forceVisible)
        lists.queryNodes.push_back(node);
    const bool backFaces = vid_backfacetest.GetValue();
    for (uint32_t face : node->faces) {
        MapFace* mapFace = MAP_GetFace(face);
        // Faces outside the render records, faces that are not rendered, tagged faces (drawn by
        // their groups) and faces already gathered from another leaf are skipped.
        if (!mapFace || face >= map.faces.size() || (mapFace->flags & FACE_NOT_RENDERED) || mapFace->tag ||
            mapFace->gathered)
            continue;
        // The mark is set before the back-face test, so a face culled here is not tested again
        // from another leaf.
        mapFace->gathered = 1;
        lists.markedFaces.push_back(face);
        const RenderFaceRecord& record = map.faces[face];
        if (record.vertices.empty())
            continue;
        if (backFaces) {
            const MapRenderVertex& first = map.vertices[record.vertices[0]];
            // d is the normal dotted with the vector from the eye to the first vertex. With a
            // normal of (0, 0, 1) and a vertex at z = 10, an eye at z = 0 gives 10 and is culled,
            // while an eye at z = 20 gives -10 and is kept. An edge-on face (d = 0) is also
            // culled.
            const float d = record.normal[0] * (first.x - eye[0]) + record.normal[1] * (first.y - eye[1]) +
                            record.normal[2] * (first.z - eye[2]);
            if (!(d < 0.0f))
                continue;
        }
        if (mapFace->flags & FACE_SKYBOX_VIEW) {
            lists.skyPortalFaces.push_back(face);
            continue;
        }
        // A face below full alpha, or with a texture that has alpha, goes only to the translucent
        // items.
        if (mapFace->alpha != 255 || (mapFace->texture && mapFace->texture->hasAlpha)) {
            lists.alpha.push_back(AlphaItem{int32_t(face)});
            continue;
        }
        const uint32_t effects = mapFace->shaderEffects;
        // A glow texture takes precedence over the bloom bit, so a face joins at most one of these
        // two lists.
        if (renderer_HasGlow(mapFace->texture))
            lists.glowTextureFaces.push_back(face);
        else if (effects & FACEEFFECT_BLOOM_BIT)
            lists.bloomFaces.push_back(face);
        if (effects & FACEEFFECT_FOG_BIT)
            lists.fogFaces.push_back(face);
        // Water and blur faces take the lit path even when they have no lights.
        if (mapFace->lights.empty() && !(effects & (FACEEFFECT_WATER_BIT | FACEEFFECT_BLUR_BIT)))
            lists.lightmapFaces.push_back(face);
        else
            lists.litFaces.push_back(face);
    }
    if (vid_renderthings.GetValue())
        GatherNodeObjects(node, forceVisible);
}

// Where a visible mesh object goes: the glow list for a glowing one, then
// the opaque list or the translucent items.
static void renderer_AddMeshObject(CMeshMapObject* object)
{
    FrameLists& lists = renderer_frameLists;
    // The glow list is independent of the choice between the opaque list and the translucent
    // items.
    if (object->flags2 & MAPOBJECT2_BLOOM)
        lists.glowMeshObjects.push_back(object);
    if (object->alpha == 255)
        lists.meshObjects.push_back(object);
    else
        lists.alpha.push_back(AlphaItem{-1, -1, nullptr, object});
}

void CD3DRenderer::GatherNodeObjects(OctreeNode* node, bool forceVisible)
{
    FrameLists& lists = renderer_frameLists;
    const bool occlusion = vid_occlusiontest.GetValue();
    for (CMapObjectBase* base : node->objects) {
        // Objects can sit in several leaves. The mark lists each one once, and gatheredObjects
        // records every marked base, including those with no map object.
        if (base->gathered)
            continue;
        base->gathered = 1;
        lists.gatheredObjects.push_back(base);
        CMapObject* object = MAPOBJECT_GetMapObject(base);
        if (!object)
            continue;
        if (CLightObject* light = dynamic_cast<CLightObject*>(object)) {
            // A light counts only with a nonzero intensity and at least one face or tag group to
            // light.
            if (light->GetIntensity() != 0.0f && (!light->faces.empty() || !light->faceTagGroups.empty()))
                (dynamic_cast<CSpotLight*>(light) ? lists.spotLights : lists.pointLights).push_back(object);
            continue;
        }
        if (object->IsKindOf(OBJECTTYPE_GetBuiltinType(BUILTIN_CORONAOBJECT))) {
            lists.coronas.push_back(object);
            continue;
        }
        CMeshMapObject* mesh = dynamic_cast<CMeshMapObject*>(object);
        if (!mesh || (mesh->flags2 & MAPOBJECT2_HIDDEN))
            continue;
        // Shadows are tested against the shadow box, so a mesh outside the frustum can still cast
        // a shadow into view.
        if (vid_directionalshadows.GetValue() && !(mesh->flags2 & MAPOBJECT2_NODYNAMICSHADOW) &&
            mesh->shadowIntensity > 0.0f && renderer_InFrustum(mesh->shadowBox)) {
            // With occlusion on, the caster is queued for a query and casts now unless its last
            // answer hid it.
            bool casts = !occlusion || forceVisible;
            if (!casts) {
                lists.pendingShadowQueries.push_back(mesh);
                casts = mesh->shadowOcclusionState != 2;
            }
            if (casts)
                lists.shadowCasters.push_back(mesh);
        }
        if (!renderer_InFrustum(*mesh->GetBoundingBox()))
            continue;
        // The same rule applies to the mesh itself: it is queued, and drawn now unless its state
        // is 2.
        bool visible = !occlusion || forceVisible;
        if (!visible) {
            lists.pendingMeshQueries.push_back(mesh);
            visible = mesh->occlusionState != 2;
        }
        if (visible)
            renderer_AddMeshObject(mesh);
    }
}

// An answer of fewer pixels hides what the query stands for.
constexpr uint32_t renderer_VISIBLE_PIXELS = 32;
constexpr int renderer_OBJECT_ROUNDS = 10000;

bool CD3DRenderer::AwaitQuery(GfxQuery* query, uint32_t* pixels)
{
    bool finished = false;
    while (GFX_GetQueryData(query, pixels, true) != GFX_OK) {
        // The poll counter is not reset here, so the limit caps polls over every call until
        // something clears it. Exceeding it counts an unanswered query and returns false.
        if (++m_counters.queryPolls > m_queryPollLimit) {
            m_counters.unanswered++;
            return false;
        }
        // A software rasteriser answers on threads of this process: the
        // first wait sleeps until the device is done, which answers every
        // query ended; one still open is polled, the processor given up.
        if (!finished) {
            GFX_Finish();
            finished = true;
        } else {
            std::this_thread::yield();
        }
    }
    return true;
}

void CD3DRenderer::ResolveNodeQuery(OctreeNode* node, const float eye[3], const Box& viewBox)
{
    // When the view box touches the node, or the node has no query, the answer is ignored and the
    // node counts as visible.
    if (!COLLISION_BoxesIntersect(viewBox, node->box) && node->occlusionQuery) {
        uint32_t pixels = 0;
        // A wait that gives up leaves the node treated as visible.
        if (AwaitQuery(node->occlusionQuery, &pixels) && pixels < renderer_VISIBLE_PIXELS) {
            node->occlusionState = 2;
            return;
        }
    }
    // A node hidden until now but visible this time is late: it is walked with forceVisible so its
    // contents join this frame without queuing further queries.
    if (node->occlusionState == 2) {
        m_counters.lateNodes++;
        node->occlusionState = 1;
        WalkNode(node, eye, true);
    }
}

void CD3DRenderer::ResolveObjectQueries(const Box& viewBox)
{
    FrameLists& lists = renderer_frameLists;
    // Only round 0 flushes while asking; later rounds poll. Entries still unanswered after the
    // round cap remain in the lists.
    for (int round = 0; round < renderer_OBJECT_ROUNDS &&
                        (!lists.pendingMeshQueries.empty() || !lists.pendingShadowQueries.empty());
         round++) {
        // One pass over a list: an entry answered leaves it.
        auto resolve = [&](std::vector<CMeshMapObject*>& pending, bool shadow) {
            size_t kept = 0;
            for (CMeshMapObject* mesh : pending) {
                const Box& box = shadow ? mesh->shadowBox : *mesh->GetBoundingBox();
                GfxQuery* query = shadow ? mesh->queryB : mesh->queryA;
                uint32_t& state = shadow ? mesh->shadowOcclusionState : mesh->occlusionState;
                // Starting at the threshold makes an entry that skips its query count as visible.
                uint32_t pixels = renderer_VISIBLE_PIXELS;
                if (!COLLISION_BoxesIntersect(box, viewBox) && query &&
                    GFX_GetQueryData(query, &pixels, round == 0) != GFX_OK) {
                    // An unanswered entry is kept in place at the front of the list, and the
                    // remaining entries are compacted after it.
                    pending[kept++] = mesh;
                    continue;
                }
                if (pixels < renderer_VISIBLE_PIXELS) {
                    state = 2;
                    continue;
                }
                // An entry that was hidden when gathered but is seen now is added late, because
                // gathering left it out.
                if (state == 2) {
                    m_counters.lateObjects++;
                    if (shadow)
                        lists.shadowCasters.push_back(mesh);
                    else
                        renderer_AddMeshObject(mesh);
                }
                state = 1;
            }
            pending.resize(kept);
        };
        resolve(lists.pendingMeshQueries, false);
        // Meshes are resolved before shadow casters within each round.
        resolve(lists.pendingShadowQueries, true);
    }
}
