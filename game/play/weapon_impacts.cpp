// Where a shot or a slash ends: an object of the weapon's impact type,
// turned off the surface it met, told by its AI script's events what was
// struck ("wall impact" or the surface's own event, "blood impact", "spark
// impact"); a face's shoot action starts there.
#include "game/play/weapon_object.h"

#include "core/angle.h"
#include "core/surface.h"
#include "game/play/map_object.h"
#include "game/script/ai_script.h"
#include "game/world/face_action.h"
#include "game/world/map.h"

// The impact object of the type at the end of the shot, turned along the
// shot reflected off the surface met.
static CMapObject* weaponattack_Impact(ObjectType* type, const FixedVector& start, const FixedVector& direction,
                                       const TraceResult& trace)
{
    CMapObject* impact = MAPOBJECT_GetMapObject(OBJECT_CreateObject(type));
    if (!impact)
        return nullptr;
    impact->SetPositionFromVector(WEAPONOBJECT_ShotPoint(start, direction, trace.distance));
    const int32_t normal[3] = {trace.plane.a, trace.plane.b, trace.plane.c};
    const int32_t along[3] = {direction.x, direction.y, direction.z};
    const int64_t dot = int64_t(along[0]) * normal[0] + int64_t(along[1]) * normal[1] + int64_t(along[2]) * normal[2];
    const int32_t twice = MAP_FixedToInt(2 * dot);
    int32_t reflected[3];
    for (int axis = 0; axis < 3; ++axis)
        reflected[axis] = int32_t(uint32_t(along[axis]) - uint32_t(MAP_FixedToInt(int64_t(normal[axis]) * twice)));
    impact->SetAngle(0, ANGLE_YawFromVector(reflected));
    impact->SetAngle(1, ANGLE_PitchFromVector(reflected));
    return impact;
}

void WEAPONOBJECT_SpawnWallImpact(ObjectType* type, const FixedVector& start, const FixedVector& direction,
                                  const TraceResult& trace, CObject* owner)
{
    MapFace* face = trace.face >= 0 ? MAP_GetFace(uint32_t(trace.face)) : nullptr;
    CMapObject* impact = weaponattack_Impact(type, start, direction, trace);
    if (!impact)
        return;
    const char* event = face && face->surface >= 0 ? SURFACE_GetImpactEvent(face->surface) : "wall impact";
    AISCRIPT_SendEvent(impact, nullptr, event);
    if (face && face->faceAction[0] && face->activation == FACE_ACTIVATION_SHOOT &&
        MAP_CanActivateFaceAction(*face, owner))
        MAP_ActivateFaceAction(*face, owner);
}

void WEAPONOBJECT_SpawnHitImpact(ObjectType* type, const FixedVector& start, const FixedVector& direction,
                                 const TraceResult& trace, bool bleed)
{
    CMapObject* impact = weaponattack_Impact(type, start, direction, trace);
    if (!impact)
        return;
    CMapObject* hit = dynamic_cast<CMapObject*>(trace.object);
    impact->target = hit;
    AISCRIPT_SendEvent(impact, hit, bleed && hit && (hit->flags2 & MAPOBJECT2_BLOODSPLATTER) ? "blood impact" : "spark impact");
}
