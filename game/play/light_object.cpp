/*
 * Links map lights to what they light, in both directions. Faces and face tag groups list their
 * lights, and a light lists its face and group indices. Dynamically lit map objects carry light
 * links, and a light keeps them in objectsInRange. RelinkToWorld drops and rebuilds both kinds of
 * link, while the destructor and the remove callback only drop them, so no list is left holding a
 * pointer to the light. Dynamic lights run their script, count down a lifetime and follow a
 * target. Saved games store each light's fields after its map object part. LIGHT_LendClasses
 * registers the four light classes and hooks the aggregate lighting cvar.
 */
#include "game/play/light_object.h"

#include "core/cvars.h"
#include "core/error.h"
#include "game/play/saved_record.h"
#include "compiler/script_sets.h"
#include "game/script/ai_script.h"
#include "game/world/collision_geometry.h"
#include "game/world/map.h"
#include "game/world/object_type.h"
#include "game/world/octree.h"
#include "game/world/quadtree.h"
#include "game/world/stream.h"

#include <algorithm>
#include <cmath>
#include <cstring>

CLightObject* LIGHT_Get(CObject* object)
{
    return dynamic_cast<CLightObject*>(object);
}

static const char* light_TypeName(const CObject& object)
{
    // Gives an empty name for error messages when the object has no type.
    return object.type ? object.type->name : "";
}

// Drops later repeats and keeps the first occurrence of each value in place. For example, [5, 3,
// 5, 1, 3] becomes [5, 3, 1]. The sorted, de-duplicated copy gives each value a slot in kept, so
// each check is a binary search rather than a scan.
void LIGHT_RemoveRepeats(std::vector<uint32_t>& list)
{
    if (list.size() < 2)
        return;
    // Each thread keeps its sorted copy and marks from call to call: the
    // object workers run this for every shadow of every tick.
    thread_local std::vector<uint32_t> values;
    thread_local std::vector<uint8_t> kept;
    values.assign(list.begin(), list.end());
    std::sort(values.begin(), values.end());
    values.erase(std::unique(values.begin(), values.end()), values.end());
    if (values.size() == list.size())
        return; // no repeats: the list stays as it is
    kept.assign(values.size(), 0);
    size_t out = 0;
    for (const uint32_t value : list) {
        // The value's position in the sorted unique list is its slot in kept.
        const size_t at = size_t(std::lower_bound(values.begin(), values.end(), value) - values.begin());
        if (kept[at])
            continue;
        kept[at] = 1;
        list[out++] = value;
    }
    list.resize(out);
}

CLightObject::~CLightObject()
{
    // Drops this light from every face, group and lit object before the light goes away.
    UnlinkFromFaces();
    UnlinkFromObjects();
}

void CLightObject::CalcBoundingBox()
{
    // The radius in map units becomes 16.16 and is clamped to between 0 and 2^32. A NaN or
    // infinite radius gives an empty reach.
    const double reach = double(lightRadius) * 65536.0;
    const int64_t r = std::isfinite(reach) ? int64_t(std::clamp(reach, 0.0, 4294967296.0)) : 0;
    // The edges are summed in 64 bits and then saturate at the int32 limits instead of wrapping.
    const auto at = [](int64_t value) { return int32_t(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX)); };
    box = Box{at(position.x - r), at(position.y - r), at(position.z - r),
              at(position.x + r), at(position.y + r), at(position.z + r)};
}

void CLightObject::ReadMapTail(CMemoryFile& record)
{
    // The map record order is colour, intensity, radius, fade type. Saved games use a different
    // order.
    for (float& channel : colour)
        channel = STREAM_ReadF32(record);
    intensity = STREAM_ReadF32(record);
    lightRadius = STREAM_ReadF32(record);
    fadeType = STREAM_ReadU32(record);
}

bool CLightObject::GetLightmapLight(LightmapLight& light) const
{
    // Clearing first leaves the cone fields zero for lights that are not spot lights.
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
    // Face or group indices that no longer resolve are skipped.
    for (uint32_t index : faces)
        if (MapFace* face = MAP_GetFace(index))
            std::erase(face->lights, this);
    for (uint32_t index : faceTagGroups)
        if (FaceTagGroup* group = MAP_GetFaceTagGroup(index))
            std::erase(group->lights, this);
    faces.clear();
    faceTagGroups.clear();
}

void CLightObject::FindFacesInRadius()
{
    // Meant for lightmaps. It takes every face whose bounds overlap the box and whose plane lies
    // within the radius. A NaN distance fails the test as written, so such a face is not taken.
    // The faces' own lists are not cleared here; LIGHT_AssignLights clears them first.
    faces.clear();
    const double reach = double(lightRadius) * 65536.0;
    for (uint32_t i = 0; i < MAP_GetNumFaces(); ++i) {
        MapFace* face = MAP_GetFace(i);
        if (!COLLISION_BoxesOverlap(face->bounds, box) ||
            !(std::abs(double(PLANE_Distance(face->plane, position))) <= reach))
            continue;
        faces.push_back(i);
        face->lights.push_back(this);
    }
}

// Whether the light's tag is one the group ignores.
static bool light_IgnoredBy(const CLightObject& light, const FaceTagGroup& group)
{
    // A light with tag 0 is never ignored.
    return light.tag && std::find(group.values.begin(), group.values.end(), uint32_t(light.tag)) != group.values.end();
}

void CLightObject::GatherLitFaces()
{
    faces.clear();
    // Only dynamic lights gather single faces, taken from their octree leaves, and only untagged
    // ones. Tagged faces reach lights through their groups, which every light gathers.
    if (IsDynamic()) {
        // A face listed in several leaves counts once.
        std::vector<uint32_t> met;
        for (const OctreeNode* leaf : octreeLeaves)
            met.insert(met.end(), leaf->faces.begin(), leaf->faces.end());
        LIGHT_RemoveRepeats(met);
        for (uint32_t index : met) {
            MapFace* face = MAP_GetFace(index);
            if (face && face->tag == 0 && COLLISION_BoxesOverlap(face->bounds, box)) {
                faces.push_back(index);
                face->lights.push_back(this);
            }
        }
    }
    faceTagGroups.clear();
    for (uint32_t i = 0; i < MAP_GetNumFaceTagGroups(); ++i) {
        FaceTagGroup* group = MAP_GetFaceTagGroup(i);
        if (!COLLISION_BoxesOverlap(group->bounds, box) || light_IgnoredBy(*this, *group))
            continue;
        faceTagGroups.push_back(i);
        group->lights.push_back(this);
    }
}

void CLightObject::LinkToObjects()
{
    // With aggregate lighting off, lights link to no objects.
    if (!vid_aggregatelighting.GetValue())
        return;
    for (const OctreeNode* leaf : octreeLeaves) {
        for (CMapObjectBase* base : leaf->objects) {
            CMapObject* lit = MAPOBJECT_GetMapObject(static_cast<CObject*>(base));
            // The final test keeps a second call from adding a second link to the same object.
            if (!lit || lit == this || !lit->IsDynamicallyLit() || !COLLISION_BoxesOverlap(box, lit->box) ||
                std::any_of(lit->lightLinks.begin(), lit->lightLinks.end(),
                            [this](const LightLink& link) { return link.light == this; }))
                continue;
            objectsInRange.push_back(lit);
            lit->lightLinks.push_back(LightLink{this, 0, 0, 0});
            // The newly linked object traces its lights' visibility again and relights.
            lit->visibilityTraceDue = lit->lightingDirty = 1;
        }
    }
}

void CLightObject::UnlinkFromObjects()
{
    for (CObject* object : objectsInRange) {
        CMapObject* lit = MAPOBJECT_GetMapObject(object);
        if (!lit)
            continue;
        // Every link to this light goes, and the object relights.
        std::erase_if(lit->lightLinks, [this](const LightLink& link) { return link.light == this; });
        lit->lightingDirty = 1;
    }
    objectsInRange.clear();
}

void CLightObject::RelinkToWorld()
{
    // Each unlink comes before its gather because the gathers append without checking, and would
    // otherwise list the same thing twice.
    UnlinkFromFaces();
    GatherLitFaces();
    UnlinkFromObjects();
    LinkToObjects();
}

void CLightObject::MarkLitObjects()
{
    for (CObject* object : objectsInRange)
        if (CMapObject* lit = MAPOBJECT_GetMapObject(object))
            lit->lightingDirty = 1;
}

uint32_t CSpotLight::SetAngle(int32_t slot, uint32_t value)
{
    // Turning a spot light changes what it lights, so its objects relight.
    CMapObject::SetAngle(slot, value);
    MarkLitObjects();
    return value;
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

// ---------------------------------------------------------------------------
// Dynamic lights: set-up, script, tick.

void CDynamicLight::Initialize()
{
    CMapObject::Initialize();
    // A new dynamic light starts on, with a lifetime of 0 (it lives until removed), and stays even
    // when it has no target.
    on = 1;
    lifetime = 0;
    removeWithoutTarget = 0;
}

void CDynamicSpotLight::Initialize()
{
    CMapObject::Initialize();
    on = 1;
}

// The script name that ends a dynamic light's record, which must fit its
// field and its record; then the light runs that script from its state
// "spawn". An empty name keeps the type's script.
static void light_ReadScript(CMemoryFile& record, CMapObject& light, char (&name)[LIGHT_SCRIPT_SIZE],
                             const char* function)
{
    const uint32_t length = STREAM_ReadU32(record);
    // The name must leave room for the terminator and must not run past the record; otherwise
    // loading stops with an error.
    if (length >= sizeof(name))
        ERROR_ThrowError("%s: A text of %u characters in a thing of type \"%s\" of map %s is longer than %d!", function,
                         length, light_TypeName(light), MAP_GetMapName(), int(sizeof(name) - 1));
    if (length > STREAM_BytesLeft(record))
        ERROR_ThrowError("%s: The script name of a thing of type \"%s\" of map %s runs past its record!", function,
                         light_TypeName(light), MAP_GetMapName());
    // Zeroing first ensures the name read is terminated.
    memset(name, 0, sizeof(name));
    record.Read(name, int32_t(length));
    if (!name[0])
        return;
    const ScriptRecord* found = AISCRIPT_FindScript(name);
    if (!found)
        ERROR_ThrowError("%s: Couldn't find script \"%s\" for map object \"%s\"!", function, name,
                         light_TypeName(light));
    light.script = found;
    // The script's "spawn" state becomes the light's starting state. If the script has none, the
    // format given is used for the error.
    SCRIPTSTATE_Bind(light.scriptState, *found, "spawn", function, "%s: No spawn state found in script \"%s\"!");
}

void CDynamicLight::ReadMapTail(CMemoryFile& record)
{
    CLightObject::ReadMapTail(record);
    light_ReadScript(record, *this, scriptName, "CDynamicLight::Read");
}

void CDynamicSpotLight::ReadMapTail(CMemoryFile& record)
{
    CSpotLight::ReadMapTail(record);
    light_ReadScript(record, *this, scriptName, "CDynamicSpotLight::Read");
}

// Runs the light's script for this tick; false when the script removed it.
static bool light_RunScript(CMapObject& light)
{
    if (light.script)
        AISCRIPT_TickScript(light.script, light.scriptState, &light);
    // A light without a script only reports whether it has been removed.
    return !(light.flags & OBJECT_FLAG_REMOVED);
}

void CDynamicLight::Tick()
{
    if (!light_RunScript(*this))
        return;
    // The post-decrement means a lifetime of 3 removes the light on its third tick: 3 becomes 2, 2
    // becomes 1, then 1 matches and the light goes.
    if (lifetime != 0 && lifetime-- == 1) {
        OBJECT_RemoveObject(this);
        return;
    }
    // A light that follows a target moves to the target's position, when that is a map object, and
    // relinks every tick. With no target it stays put, or is removed if removeWithoutTarget is
    // set.
    if (CObject* followed = GetTarget()) {
        if (const CMapObject* place = MAPOBJECT_GetMapObject(followed))
            SetPositionFromVector(place->position);
        RelinkToWorld();
    } else if (removeWithoutTarget) {
        OBJECT_RemoveObject(this);
    }
}

// ---------------------------------------------------------------------------
// Saved games.

static const char* const light_LOAD = "CLightObject::Load";

// A count of face or group indices, each below the limit.
static void light_ReadIndices(CSavedRecord& read, std::vector<uint32_t>& list, uint32_t limit)
{
    list.resize(read.Count(4));
    for (uint32_t& index : list)
        if ((index = read.U32()) >= limit)
            read.Damaged();
}

// In ascending order: a light gains faces and face groups in the order they
// come into its reach, and a load links them again in the map's order, so
// the same light saves the same bytes however it came by them.
static void light_WriteIndices(CMemoryFile& stream, std::vector<uint32_t> list)
{
    // The list is taken by value, so sorting leaves the light's own list in its order.
    std::sort(list.begin(), list.end());
    STREAM_WriteU32(stream, uint32_t(list.size()));
    for (const uint32_t index : list)
        STREAM_WriteU32(stream, index);
}

// A light that runs a script of its own runs it again after a load; the
// script state the map object's part read belongs to it.
static void light_RebindScript(CMapObject& light, const char* name)
{
    if (!name[0])
        return;
    light.script = AISCRIPT_FindScript(name);
    // A named script that no longer exists stops the load.
    if (!light.script)
        ERROR_ThrowError("%s: Couldn't find script \"%s\" for map object \"%s\"!", light_LOAD, name,
                         light_TypeName(light));
}

void CLightObject::SaveLight(CMemoryFile& stream) const
{
    // The order must match LoadLight: fade type, intensity, radius, colour, faces, groups.
    STREAM_WriteU32(stream, fadeType);
    STREAM_WriteF32(stream, intensity);
    STREAM_WriteF32(stream, lightRadius);
    for (const float channel : colour)
        STREAM_WriteF32(stream, channel);
    light_WriteIndices(stream, faces);
    light_WriteIndices(stream, faceTagGroups);
}

void CLightObject::LoadLight(CMemoryFile& stream)
{
    CSavedRecord read(stream, *this, light_LOAD, "a light");
    fadeType = read.U32();
    intensity = read.F32();
    lightRadius = read.F32();
    for (float& channel : colour)
        channel = read.F32();
    // Only the light's own lists are filled here; the faces' and groups' lists are not touched.
    light_ReadIndices(read, faces, MAP_GetNumFaces());
    light_ReadIndices(read, faceTagGroups, MAP_GetNumFaceTagGroups());
    // The saved box was the map object's; a light's reaches its radius.
    CalcBoundingBox();
}

void CSpotLight::SaveLight(CMemoryFile& stream) const
{
    CLightObject::SaveLight(stream);
    STREAM_WriteF32(stream, inner);
    STREAM_WriteF32(stream, outer);
}

void CSpotLight::LoadLight(CMemoryFile& stream)
{
    CLightObject::LoadLight(stream);
    // Each derived part opens its own record after the base part and reads its fields in the order
    // they were written.
    CSavedRecord read(stream, *this, light_LOAD, "a light");
    inner = read.F32();
    outer = read.F32();
}

void CDynamicLight::SaveLight(CMemoryFile& stream) const
{
    CLightObject::SaveLight(stream);
    // Written in the order CDynamicLight::LoadLight reads it back.
    STREAM_WriteU8(stream, removeWithoutTarget);
    STREAM_WriteU8(stream, on);
    SAVEDRECORD_WriteText(stream, scriptName);
    STREAM_WriteU32(stream, lifetime);
}

void CDynamicLight::LoadLight(CMemoryFile& stream)
{
    CLightObject::LoadLight(stream);
    CSavedRecord read(stream, *this, light_LOAD, "a light");
    removeWithoutTarget = read.U8();
    on = read.U8();
    read.Text(scriptName);
    lifetime = read.U32();
    // The script is bound only after its name has been read.
    light_RebindScript(*this, scriptName);
}

void CDynamicSpotLight::SaveLight(CMemoryFile& stream) const
{
    CSpotLight::SaveLight(stream);
    STREAM_WriteU8(stream, on);
    SAVEDRECORD_WriteText(stream, scriptName);
}

void CDynamicSpotLight::LoadLight(CMemoryFile& stream)
{
    CSpotLight::LoadLight(stream);
    CSavedRecord read(stream, *this, light_LOAD, "a light");
    on = read.U8();
    read.Text(scriptName);
    light_RebindScript(*this, scriptName);
}

// ---------------------------------------------------------------------------
// The lights of the map.

void LIGHT_AssignLights(bool forLightmap)
{
    // Every face's and group's list is cleared first, since both gathers append without checking.
    for (uint32_t i = 0; i < MAP_GetNumFaces(); ++i)
        MAP_GetFace(i)->lights.clear();
    for (uint32_t i = 0; i < MAP_GetNumFaceTagGroups(); ++i)
        MAP_GetFaceTagGroup(i)->lights.clear();
    CObjectIterator it("LightObject");
    for (CObject* object = it.Next(); object; object = it.Next()) {
        CLightObject* light = LIGHT_Get(object);
        if (!light)
            continue;
        // For a lightmap, every face in the radius counts. Otherwise the gather for live play
        // runs.
        if (forLightmap)
            light->FindFacesInRadius();
        else
            light->GatherLitFaces();
    }
}

// Every dynamically lit map object: its lights traced for visibility (when
// linking) and its lighting computed again.
static void light_UpdateLitObjects(bool trace)
{
    CObjectIterator it("MapObject");
    for (CObject* object = it.Next(); object; object = it.Next()) {
        CMapObject* lit = MAPOBJECT_GetMapObject(object);
        if (!lit || !lit->IsDynamicallyLit())
            continue;
        if (trace)
            lit->UpdateLightVisibility();
        lit->UpdateLighting();
    }
}

void LIGHT_LinkLightsToObjects()
{
    CObjectIterator it("LightObject");
    for (CObject* object = it.Next(); object; object = it.Next())
        if (CLightObject* light = LIGHT_Get(object))
            light->LinkToObjects();
    // The tracing and relighting wait until every light has linked.
    light_UpdateLitObjects(true);
}

void LIGHT_AggregateLightingChanged(CCVar*)
{
    // Turning the cvar on links both sides; turning it off unlinks them. Objects retrace
    // visibility only when it is on.
    const bool on = vid_aggregatelighting.GetValue();
    CObjectIterator lights("LightObject");
    for (CObject* object = lights.Next(); object; object = lights.Next()) {
        CLightObject* light = LIGHT_Get(object);
        if (!light)
            continue;
        if (on)
            light->LinkToObjects();
        else
            light->UnlinkFromObjects();
    }
    CObjectIterator objects("MapObject");
    for (CObject* object = objects.Next(); object; object = objects.Next()) {
        CMapObject* lit = MAPOBJECT_GetMapObject(object);
        if (!lit || !lit->IsDynamicallyLit())
            continue;
        if (on)
            lit->LinkToLights();
        else
            lit->UnlinkFromLights();
    }
    light_UpdateLitObjects(on);
}

// The lights listed under the quadtree node whose boxes overlap the group's
// bounds, each once.
static void light_FindGroupLights(const QuadtreeNode& node, const Box& bounds, std::vector<CLightObject*>& found)
{
    // Prunes branches whose box misses the bounds and collects only from leaves. The find keeps a
    // light listed in several leaves from being counted twice.
    if (!COLLISION_BoxesIntersect(node.box, bounds))
        return;
    if (!node.children.empty()) {
        for (const QuadtreeNode& child : node.children)
            light_FindGroupLights(child, bounds, found);
        return;
    }
    for (CMapObjectBase* base : node.objects) {
        CLightObject* light = LIGHT_Get(static_cast<CObject*>(base));
        if (light && COLLISION_BoxesOverlap(light->box, bounds) &&
            std::find(found.begin(), found.end(), light) == found.end())
            found.push_back(light);
    }
}

void LIGHT_RelinkFaceTagGroup(uint32_t groupIndex)
{
    FaceTagGroup* group = MAP_GetFaceTagGroup(groupIndex);
    if (!group)
        return;
    // The group is taken off its old lights' lists before they are found again.
    for (CObject* object : group->lights)
        if (CLightObject* light = LIGHT_Get(object))
            std::erase(light->faceTagGroups, groupIndex);
    group->lights.clear();
    const QuadtreeNode* root = QUADTREE_GetQuadtree();
    // Without a quadtree the group is left with no lights.
    if (!root)
        return;
    std::vector<CLightObject*> found;
    light_FindGroupLights(*root, group->bounds, found);
    for (CLightObject* light : found) {
        if (light_IgnoredBy(*light, *group))
            continue;
        light->faceTagGroups.push_back(groupIndex);
        group->lights.push_back(light);
    }
}

// ---------------------------------------------------------------------------
// The script runtimes' entries and the types' callbacks.

// The value written into whichever of the two dynamic classes the light is.
template <class Write> static void light_WriteDynamic(CObject* object, Write write)
{
    // CDynamicLight is tried first; other objects are ignored. The lambda is generic so it can
    // write to both classes.
    if (CDynamicLight* light = dynamic_cast<CDynamicLight*>(object))
        write(*light);
    else if (CDynamicSpotLight* spot = dynamic_cast<CDynamicSpotLight*>(object))
        write(*spot);
}

// A change of what the light gives: its objects light again.
template <class Write> static void light_Change(CObject* object, Write write)
{
    if (CLightObject* light = LIGHT_Get(object)) {
        write(*light);
        light->MarkLitObjects();
    }
}

void LIGHT_SwitchLight(CObject* object, bool on)
{
    // Only the two dynamic classes switch. Other lights are ignored.
    light_WriteDynamic(object, [on](auto& light) {
        light.on = on ? 1 : 0;
        light.MarkLitObjects();
    });
}

void LIGHT_SetupDynamicLight(CObject* object, float radius, float intensity, int32_t counter, CObject* target,
                             const float color[3])
{
    // Only a CDynamicLight is set up. A counter of 0 lives until removed, and a negative counter
    // becomes a very large count: -1 is 4294967295 ticks.
    CDynamicLight* light = dynamic_cast<CDynamicLight*>(object);
    if (!light)
        return;
    light->lightRadius = radius;
    light->intensity = intensity;
    light->lifetime = uint32_t(counter);
    light->on = 1;
    light->target = target;
    std::copy(color, color + 3, light->colour);
    // The box grows to the radius where the light stands.
    light->SetPositionFromVector(light->position);
    // Relinks after the box has grown, so the gathers see the new reach.
    light->RelinkToWorld();
}

void LIGHT_SetLightRadius(CObject* object, float radius)
{
    if (CLightObject* light = LIGHT_Get(object)) {
        light->lightRadius = radius;
        // A new radius changes the box, so faces and objects are found again.
        light->SetPositionFromVector(light->position);
        light->RelinkToWorld();
    }
}

void LIGHT_SetLightIntensity(CObject* object, float intensity)
{
    light_Change(object, [intensity](CLightObject& light) { light.intensity = intensity; });
}

void LIGHT_SetLightDuration(CObject* object, int32_t ticks)
{
    // Dynamic spot lights and static lights are ignored, and nothing relights.
    if (CDynamicLight* light = dynamic_cast<CDynamicLight*>(object))
        light->lifetime = uint32_t(ticks);
}

void LIGHT_SetLightColor(CObject* object, const float color[3])
{
    light_Change(object, [color](CLightObject& light) { std::copy(color, color + 3, light.colour); });
}

void LIGHT_UnlinkLightFromGroup(CObject* object, uint32_t group)
{
    // Only the light's own list changes; the group's list is left as it is.
    if (CLightObject* light = LIGHT_Get(object))
        std::erase(light->faceTagGroups, group);
}

template <class Light> static CObject* light_Create(ObjectType* type)
{
    // The type is set before Initialize, which works from it.
    Light* light = new Light;
    light->type = type;
    light->Initialize();
    return light;
}

static void light_OnRemove(CObject* object)
{
    // The map object part is removed first, then the light's links.
    MAPOBJECT_OnRemove(object);
    if (CLightObject* light = LIGHT_Get(object)) {
        light->UnlinkFromFaces();
        light->UnlinkFromObjects();
    }
}

static void light_Save(CObject* object, CMemoryFile& stream)
{
    // The map object part comes first. light_Load reads the parts in the same order.
    MAPOBJECT_Save(object, stream);
    if (const CLightObject* light = LIGHT_Get(object))
        light->SaveLight(stream);
}

static void light_Load(CObject* object, CMemoryFile& stream)
{
    MAPOBJECT_Load(object, stream);
    if (CLightObject* light = LIGHT_Get(object))
        light->LoadLight(stream);
}

static void light_TickDynamic(CObject* object)
{
    if (CDynamicLight* light = dynamic_cast<CDynamicLight*>(object))
        light->Tick();
}

static void light_TickDynamicSpot(CObject* object)
{
    // A dynamic spot light only runs its script; it has no lifetime and follows no target.
    if (CMapObject* light = MAPOBJECT_GetMapObject(object))
        light_RunScript(*light);
}

template <class Light> static void light_SetCallbacks(ObjectType& type)
{
    MAPOBJECT_SetCallbacks(type);
    type.Create = light_Create<Light>;
    type.OnRemove = light_OnRemove;
    type.Save = light_Save;
    type.Load = light_Load;
    // The instance size is taken from the class being registered.
    type.instanceSize = sizeof(Light);
}

// Lights hang where they are placed and reach through the map: they neither
// fall nor stop anything that moves into their range.
static void light_SetDefaults(ObjectType& type)
{
    MAPOBJECT_SetDefaults(type);
    // The default instance is read as map object defaults.
    MapObjectDefaults* defaults = reinterpret_cast<MapObjectDefaults*>(type.defaultInstance.get());
    defaults->flags = MAPOBJECT_NOGRAVITY | MAPOBJECT_NOCOLLISION | MAPOBJECT_NOCOLLISIONAGAINST;
}

void LIGHT_LendClasses()
{
    // The classes are static so the pointers the registry keeps stay valid.
    static const ObjectTypeClass lightClass = {light_SetCallbacks<CLightObject>, light_SetDefaults};
    static const ObjectTypeClass spotClass = {light_SetCallbacks<CSpotLight>, light_SetDefaults};
    static const ObjectTypeClass dynamicClass = {
        [](ObjectType& type) {
            light_SetCallbacks<CDynamicLight>(type);
            type.Tick = light_TickDynamic;
        },
        light_SetDefaults,
    };
    static const ObjectTypeClass dynamicSpotClass = {
        [](ObjectType& type) {
            light_SetCallbacks<CDynamicSpotLight>(type);
            type.Tick = light_TickDynamicSpot;
        },
        light_SetDefaults,
    };
    OBJECTTYPE_SetBuiltinClass("LightObject", &lightClass);
    OBJECTTYPE_SetBuiltinClass("SpotLight", &spotClass);
    OBJECTTYPE_SetBuiltinClass("DynamicLight", &dynamicClass);
    OBJECTTYPE_SetBuiltinClass("DynamicSpotLight", &dynamicSpotClass);
    // Changing the cvar relinks every light and every lit object at once.
    vid_aggregatelighting.SetChangeCallback(LIGHT_AggregateLightingChanged);
}
