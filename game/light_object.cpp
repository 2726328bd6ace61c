/*
 * Implements the four light classes: reading their map records, their boxes, their lightmap
 * description and their links to lit faces and face tag groups. LIGHT_AssignLights empties every
 * face's and group's light list, then has each light run FindFacesInRadius for the lightmap or
 * GatherLitFaces for play. Both record indices in the light and push the light onto each face or
 * group, so the two sides stay paired. UnlinkFromFaces undoes both sides and runs on removal and
 * in the destructor. Both searches test the box that CalcBoundingBox derives from the radius.
 */
#include "game/light_object.h"

#include "world/collision_geometry.h"
#include "world/map.h"
#include "world/object_type.h"
#include "world/octree.h"
#include "world/stream.h"

#include <algorithm>
#include <cmath>
#include <cstring>

static void light_Remove(std::vector<CObject*>& list, const CObject* light)
{
    list.erase(std::remove(list.begin(), list.end(), light), list.end());
}

void CLightObject::CalcBoundingBox()
{
    // Converts whole units to 16.16, clamps the result to [0, 2^32] and treats a non-finite radius
    // as 0. For example, radius 10 gives r=655360. Each corner is then clamped to the int32 range.
    const double reach = double(lightRadius) * 65536.0;
    const int64_t r = std::isfinite(reach) ? int64_t(std::clamp(reach, 0.0, 4294967296.0)) : 0;
    const auto at = [](int64_t value) { return int32_t(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX)); };
    box = Box{at(position.x - r), at(position.y - r), at(position.z - r),
              at(position.x + r), at(position.y + r), at(position.z + r)};
}

// Field order is three colour floats, intensity, radius, then fade type. Subclasses call this
// first and read their own fields after it.
void CLightObject::ReadMapTail(CMemoryFile& record)
{
    for (float& channel : colour)
        channel = STREAM_ReadF32(record);
    intensity = STREAM_ReadF32(record);
    lightRadius = STREAM_ReadF32(record);
    fadeType = STREAM_ReadU32(record);
}

bool CLightObject::GetLightmapLight(LightmapLight& light) const
{
    // Zeroing first leaves the cone fields at 0 for plain lights. Intensity goes through the
    // virtual GetIntensity, so a dynamic light that is switched off reports 0.
    light = {};
    light.position = position;
    light.yaw = angles[0];
    light.pitch = angles[1];
    std::copy(std::begin(colour), std::end(colour), light.colour);
    light.radius = lightRadius;
    light.falloff = fadeType;
    light.intensity = GetIntensity();
    return true;
}

void CLightObject::UnlinkFromFaces()
{
    // Indices whose face or group no longer resolves are skipped. Clearing both lists afterwards
    // means a second call, such as the destructor after removal, finds nothing to do.
    for (uint32_t index : faces)
        if (MapFace* face = MAP_GetFace(index))
            light_Remove(face->lights, this);
    for (uint32_t index : faceTagGroups)
        if (FaceTagGroup* group = MAP_GetFaceTagGroup(index))
            light_Remove(group->lights, this);
    faces.clear();
    faceTagGroups.clear();
}

void CLightObject::FindFacesInRadius()
{
    faces.clear();
    const double reach = double(lightRadius) * 65536.0;
    for (uint32_t i = 0; i < MAP_GetNumFaces(); ++i) {
        MapFace* face = MAP_GetFace(i);
        // A face counts when its bounds meet the light's box and its plane lies within the radius.
        // The negated comparison also rejects a NaN distance.
        if (!COLLISION_BoxesOverlap(face->bounds, box) ||
            !(std::abs(double(PLANE_Distance(face->plane, position))) <= reach))
            continue;
        faces.push_back(i);
        face->lights.push_back(this);
    }
}

void CLightObject::GatherLitFaces()
{
    faces.clear();
    // Faces can sit in several octree leaves, so collisionMark serves as a visited flag to add
    // each face once. Only untagged faces are taken. The marks are reset afterwards so other users
    // of the flag find it at zero.
    if (IsDynamic()) {
        std::vector<MapFace*> visited;
        for (const OctreeNode* leaf : octreeLeaves)
            for (uint32_t index : leaf->faces) {
                MapFace* face = MAP_GetFace(index);
                if (!face || face->collisionMark)
                    continue;
                face->collisionMark = 1;
                visited.push_back(face);
                if (face->tag == 0 && COLLISION_BoxesOverlap(face->bounds, box)) {
                    faces.push_back(index);
                    face->lights.push_back(this);
                }
            }
        for (MapFace* face : visited)
            face->collisionMark = 0;
    }
    faceTagGroups.clear();
    for (uint32_t i = 0; i < MAP_GetNumFaceTagGroups(); ++i) {
        FaceTagGroup* group = MAP_GetFaceTagGroup(i);
        if (!COLLISION_BoxesOverlap(group->bounds, box))
            continue;
        // A light with a nonzero tag skips any group whose values list that tag; a light with tag
        // 0 takes every group its box meets.
        if (tag && std::find(group->values.begin(), group->values.end(), uint32_t(tag)) != group->values.end())
            continue;
        faceTagGroups.push_back(i);
        group->lights.push_back(this);
    }
}

void CSpotLight::ReadMapTail(CMemoryFile& record)
{
    CLightObject::ReadMapTail(record);
    inner = STREAM_ReadF32(record);
    outer = STREAM_ReadF32(record);
}

bool CSpotLight::GetLightmapLight(LightmapLight& light) const
{
    CLightObject::GetLightmapLight(light);
    light.inner = inner;
    light.outer = outer;
    return true;
}

// A script name: a u32 length and the bytes, cut to the field.
static void light_ReadScriptName(CMemoryFile& record, char (&script)[260])
{
    // The declared length is cut to the bytes left, then to 259 so the terminator fits. The excess
    // is skipped to leave the record just past the name. For example, a length of 300 keeps 259
    // bytes and skips 41.
    const uint32_t length = STREAM_ReadU32(record);
    const uint32_t available = std::min(length, STREAM_BytesLeft(record));
    const uint32_t kept = std::min<uint32_t>(available, sizeof(script) - 1);
    memset(script, 0, sizeof(script));
    record.Read(script, int32_t(kept));
    record.Seek(int32_t(available - kept), 1);
}

void CDynamicLight::ReadMapTail(CMemoryFile& record)
{
    CLightObject::ReadMapTail(record);
    light_ReadScriptName(record, script);
}

void CDynamicSpotLight::ReadMapTail(CMemoryFile& record)
{
    CSpotLight::ReadMapTail(record);
    light_ReadScriptName(record, script);
}

void LIGHT_AssignLights(bool forLightmap)
{
    // Emptying every list first keeps a second assignment from adding the same light twice.
    for (uint32_t i = 0; i < MAP_GetNumFaces(); ++i)
        MAP_GetFace(i)->lights.clear();
    for (uint32_t i = 0; i < MAP_GetNumFaceTagGroups(); ++i)
        MAP_GetFaceTagGroup(i)->lights.clear();
    CObjectIterator it("LightObject");
    for (CObject* object = it.Next(); object; object = it.Next()) {
        // The iterator may yield objects that are not CLightObject, so the cast filters them out.
        CLightObject* light = dynamic_cast<CLightObject*>(object);
        if (!light)
            continue;
        if (forLightmap)
            light->FindFacesInRadius();
        else
            light->GatherLitFaces();
    }
}

template <class Light> static CObject* light_Create(ObjectType* type)
{
    Light* light = new Light;
    light->type = type;
    light->Initialize();
    return light;
}

// The light does the shared map-object removal, then leaves its faces and groups so no list keeps
// a pointer to it.
static void light_OnRemove(CObject* object)
{
    MAPOBJECT_OnRemove(object);
    if (CLightObject* light = dynamic_cast<CLightObject*>(object))
        light->UnlinkFromFaces();
}

template <class Light> static void light_SetCallbacks(ObjectType& type)
{
    MAPOBJECT_SetCallbacks(type);
    type.Create = light_Create<Light>;
    type.OnRemove = light_OnRemove;
    type.instanceSize = sizeof(Light);
}

// All four classes share the map-object defaults and differ only in the instance they create and
// its size.
void LIGHT_LendClasses()
{
    static const ObjectTypeClass lightClass = {light_SetCallbacks<CLightObject>, MAPOBJECT_SetDefaults};
    static const ObjectTypeClass spotClass = {light_SetCallbacks<CSpotLight>, MAPOBJECT_SetDefaults};
    static const ObjectTypeClass dynamicClass = {light_SetCallbacks<CDynamicLight>, MAPOBJECT_SetDefaults};
    static const ObjectTypeClass dynamicSpotClass = {light_SetCallbacks<CDynamicSpotLight>, MAPOBJECT_SetDefaults};
    OBJECTTYPE_SetBuiltinClass("LightObject", &lightClass);
    OBJECTTYPE_SetBuiltinClass("SpotLight", &spotClass);
    OBJECTTYPE_SetBuiltinClass("DynamicLight", &dynamicClass);
    OBJECTTYPE_SetBuiltinClass("DynamicSpotLight", &dynamicSpotClass);
}
