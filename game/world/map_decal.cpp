// Face decals: a mark projected onto a face and continued across every
// neighbouring face in the same plane, each face keeping a capped list of
// its decals.
#include "game/world/map_internal.h"

#include "core/random.h"
#include "core/renderer.h"
#include "core/surface.h"
#include "game/world/collision.h"
#include "game/world/map_front_end.h"
#include "game/world/object.h"

#include <cstdlib>
#include <vector>

// A face effect bit of the game's own beside the map file's FACEEFFECT_*.
constexpr uint32_t FACEEFFECT_SAVED_VALUES = 16;

bool MAP_AddFaceDecal(uint32_t faceIndex, ObjectType* decalType, const FixedVector& point, int32_t random)
{
    MapFace* face = MAP_GetFace(faceIndex);
    if (!face || !decalType)
        return false;
    if (face->shaderEffects & (FACEEFFECT_WATER | FACEEFFECT_SAVED_VALUES))
        return false;
    if (face->surface != -1 && (SURFACE_GetFlags(face->surface) & SURFACE_NODECALS))
        return false;
    CObject* decal = OBJECT_CreateObject(decalType);
    if (!decal)
        return false;
    if (!DECAL_BuildDecalGeometry(decal, faceIndex, point, random)) {
        DECAL_SetFaceIndex(decal, -1);
        OBJECT_RemoveObject(decal);
        return false;
    }
    if (face->tag) {
        // A tagged face may have moved since load: the decal moves with it.
        const MapVertex* first = MAP_GetVertex(face->vertexIndices[0]);
        const float offset[3] = {float(first->x - first->loadX) / 65536.0f, float(first->y - first->loadY) / 65536.0f,
                                 float(first->z - first->loadZ) / 65536.0f};
        DECAL_OffsetVertices(decal, offset);
    }
    face->decals.push_back(decal);
    DECAL_SetFaceIndex(decal, int32_t(faceIndex));
    // The oldest go first; the decal objects themselves stay.
    while (face->decals.size() > MAP_MAX_FACE_DECALS)
        face->decals.erase(face->decals.begin());
    RENDERER_ResetFaceDecals(faceIndex);
    return true;
}

void MAP_SpawnDecal(uint32_t faceIndex, ObjectType* decalType, const FixedVector& point)
{
    // One random value for every piece, so all of them vary alike.
    const int32_t random = RANDOM_Rand();
    if (!MAP_AddFaceDecal(faceIndex, decalType, point, random))
        return;
    const MapFace* face = MAP_GetFace(faceIndex);
    const Plane plane = face->plane;
    const CObject* decal = face->decals.back();
    std::vector<uint32_t> near;
    COLLISION_GetFacesNearPoint(point, DECAL_GetRadius(decal), near);
    for (uint32_t other : near)
        if (other != faceIndex && PLANE_Same(MAP_GetFace(other)->plane, plane))
            MAP_AddFaceDecal(other, decalType, point, random);
}
