/*
 * Implements the object behind a running face action: it links the map faces sharing a tag to
 * itself, runs its face-action script each tick, and moves or scrolls those faces on the script's
 * behalf. MoveFaces places the faces at an absolute offset from where the map loaded them and
 * turns that into a per-tick step. The step moves the group's bounds, collision octree entry and
 * lights, carries riders and attached objects, and pushes or records blockers. The type callbacks
 * parse objectdef keys, build, tick, remove, save and load the object. Loading is in two stages:
 * Load keeps object indices, and AfterLoad turns them into pointers once every object exists.
 */
#include "game/script/face_action_object.h"

#include "core/error.h"
#include "core/memory_file.h"
#include "core/parser.h"
#include "core/sound.h"
#include "core/text.h"
#include "compiler/script_sets.h"
#include "game/script/face_action_script.h"
#include "game/script/game_script.h"
#include "game/script/script_gameplay.h"
#include "game/world/collision.h"
#include "game/world/map.h"
#include "game/world/map_object_base.h"
#include "game/world/object_type.h"
#include "game/world/octree.h"
#include "game/world/quadtree.h"
#include "game/world/stream.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

// Face-action sounds play in the channel group of object sounds.
constexpr uint32_t FACEACTION_SOUND_CHANNEL = 8;
// Offset components smaller than this (16.16) are dropped.
constexpr int32_t FACEACTION_MIN_COMPONENT = 4;

CFaceActionObject* FACEACTION_Get(CObject* object)
{
    return dynamic_cast<CFaceActionObject*>(object);
}

const CFaceActionObject* FACEACTION_Get(const CObject* object)
{
    return dynamic_cast<const CFaceActionObject*>(object);
}

static const FaceActionDefaults* faceaction_Defaults(const ObjectType* type)
{
    // Yields defaults only when the type's default instance really has the FaceActionDefaults
    // layout (size check) and the type derives from the built-in face-action type; any other type
    // gets null, so callers fall back to zeros.
    if (!type || !type->defaultInstance || type->instanceSize != sizeof(FaceActionDefaults) ||
        !OBJECTTYPE_IsKindOf(type, OBJECTTYPE_GetBuiltinType(BUILTIN_FACEACTIONOBJECT)))
        return nullptr;
    return reinterpret_cast<const FaceActionDefaults*>(type->defaultInstance.get());
}

uint32_t FACEACTION_GetDefaultFlags(const ObjectType* type)
{
    const FaceActionDefaults* defaults = faceaction_Defaults(type);
    return defaults ? defaults->flags : 0;
}

// ---------------------------------------------------------------------------
// Faces by tag

int32_t FACEACTION_FindTagGroup(int32_t tag)
{
    // Tags outside 1 to 65535 never reach the map lookup and give -1.
    return tag > 0 && tag <= 0xFFFF ? MAP_FindFaceTagGroup(uint32_t(tag)) : -1;
}

static const FaceTagGroup* faceaction_Group(int32_t tag)
{
    const int32_t index = FACEACTION_FindTagGroup(tag);
    const FaceTagGroup* group = index >= 0 ? MAP_GetFaceTagGroup(uint32_t(index)) : nullptr;
    // The tag is checked again on the group found, so a lookup that lands on a group of another
    // tag counts as no group.
    return group && group->tag == tag ? group : nullptr;
}

CFaceActionObject* FACEACTION_FindByTag(int32_t tag)
{
    const FaceTagGroup* group = faceaction_Group(tag);
    if (!group || group->faceIndices.empty())
        return nullptr;
    // Only the first face of the group is looked at; if it carries no action the result is null
    // even when later faces have one (see FACEACTION_FindFirstOnTag).
    const MapFace* face = MAP_GetFace(group->faceIndices.front());
    return face ? FACEACTION_Get(face->faceActionObject) : nullptr;
}

CFaceActionObject* FACEACTION_FindFirstOnTag(int32_t tag)
{
    const FaceTagGroup* group = faceaction_Group(tag);
    if (!group)
        return nullptr;
    for (uint32_t index : group->faceIndices) {
        const MapFace* face = MAP_GetFace(index);
        if (face && face->faceActionObject)
            return FACEACTION_Get(face->faceActionObject);
    }
    return nullptr;
}

bool FACEACTION_HoldsTag(uint32_t tag)
{
    // Filters tags above 65535 before the signed cast, so a large unsigned tag cannot turn into a
    // negative int.
    if (tag > 0xFFFF)
        return false;
    const FaceTagGroup* group = faceaction_Group(int32_t(tag));
    if (!group)
        return false;
    for (uint32_t index : group->faceIndices) {
        const MapFace* face = MAP_GetFace(index);
        const CFaceActionObject* action = face ? FACEACTION_Get(face->faceActionObject) : nullptr;
        // One face whose action lacks FACEACTION_NOHOLD is enough to hold the tag; faces without
        // an action are passed over.
        if (action && !(action->actionFlags & FACEACTION_NOHOLD))
            return true;
    }
    return false;
}

// ---------------------------------------------------------------------------
// The object

void CFaceActionObject::AddTaggedFaces(int32_t tag)
{
    // Scans every map face, not the tag group, so faces are collected in index order and each is
    // linked to this object even if it was linked to another.
    if (tag == 0 || (actionFlags & FACEACTION_NOTAGARG))
        return;
    const uint32_t count = MAP_GetNumFaces();
    for (uint32_t i = 0; i < count; ++i) {
        MapFace* face = MAP_GetFace(i);
        if (face->tag != tag)
            continue;
        faces.push_back(i);
        face->faceActionObject = this;
    }
}

int32_t CFaceActionObject::GetIntProperty(const char* name) const
{
    if (TEXT_EqualNoCase(name, "speed"))
        return speed;
    ERROR_ThrowError("%s: Unknown int property \"%s\" in object \"%s\"!", "CFaceActionObject::GetIntProperty", name,
                     type->name);
}

const char* CFaceActionObject::GetStringProperty(const char* name) const
{
    ERROR_ThrowError("%s: Unknown string property \"%s\" in object \"%s\"!", "CFaceActionObject::GetStringProperty",
                     name, type->name);
}

static FixedVector faceaction_Add(const FixedVector& a, const FixedVector& b)
{
    // Adds in unsigned arithmetic so an overflowing coordinate wraps instead of being undefined
    // signed overflow.
    return {int32_t(uint32_t(a.x) + uint32_t(b.x)), int32_t(uint32_t(a.y) + uint32_t(b.y)),
            int32_t(uint32_t(a.z) + uint32_t(b.z))};
}

// delta x fraction, the fraction a 16.16 share of the segment, rounded.
static FixedVector faceaction_PartOf(const FixedVector& delta, int64_t fraction)
{
    // Example: delta.x 20.0 (1310720) with fraction 16384 (a quarter) gives 1310720 * 16384 scaled
    // back by 16 bits, 5.0 (327680).
    return {MAP_FixedToInt(int64_t(delta.x) * fraction), MAP_FixedToInt(int64_t(delta.y) * fraction),
            MAP_FixedToInt(int64_t(delta.z) * fraction)};
}

// The share of the segment that the trace got through, 16.16.
static int64_t faceaction_HitFraction(const TraceResult& trace, int32_t length)
{
    // Example: distance 5 over length 20 gives (5 << 16) / 20 = 16384, a quarter. A zero or
    // negative length gives 0, so the rider does not move along the segment.
    return length > 0 ? (int64_t(trace.distance) << 16) / length : 0;
}

// Riders with any of these flags skip the trace in faceaction_MoveRider and take the full step.
static constexpr uint32_t faceaction_UNTRACED = MAPOBJECT_NOCOLLISION | MAPOBJECT_NOCOLLISIONAGAINST | MAPOBJECT_PASSTHROUGH;

// A rider traced along the step: where it may go, and whether a face of the
// action itself stopped it.
static bool faceaction_MoveRider(CMapObjectBase* rider, const FixedVector& step, const int32_t direction[3],
                                 int32_t length, uint16_t tag)
{
    // The full step is the default target; only a trace hit on something else shortens it.
    FixedVector target = faceaction_Add(rider->position, step);
    bool blocked = false;
    if (!(rider->GetFlags() & faceaction_UNTRACED)) {
        CollisionSegment segment;
        COLLISION_SetupRay(segment, rider->position, {direction[0], direction[1], direction[2]}, length);
        TraceResult trace = {};
        trace.face = -1;
        trace.distance = COLLISION_NO_DISTANCE;
        // The rider is ignored while tracing its own move so it cannot hit itself; the list is
        // cleared right after so later traces are not affected.
        COLLISION_IgnoreObject(rider);
        COLLISION_MoveObject(trace, rider, segment);
        COLLISION_ClearIgnoreList();
        if (trace.hit) {
            const MapFace* face = trace.face >= 0 ? MAP_GetFace(uint32_t(trace.face)) : nullptr;
            // A hit on an object, or on a face of another tag, clips the rider to the hit point.
            // Any other hit, such as a face of this action's own tag or a hit without a usable
            // distance, keeps the full step and reports the rider as blocked.
            const bool other = trace.object || (face && face->tag != tag);
            if (other && trace.distance >= 0 && trace.distance != COLLISION_NO_DISTANCE) {
                const FixedVector delta = {int32_t(uint32_t(segment.end.x) - uint32_t(segment.start.x)),
                                           int32_t(uint32_t(segment.end.y) - uint32_t(segment.start.y)),
                                           int32_t(uint32_t(segment.end.z) - uint32_t(segment.start.z))};
                target = faceaction_Add(rider->position, faceaction_PartOf(delta, faceaction_HitFraction(trace, length)));
            } else {
                blocked = true;
            }
        }
    }
    // The touched faces are activated and the camera told only after the position is set, so both
    // see the final place.
    MAPOBJECT_SetPosition(rider, target);
    COLLISION_ActivateTouchedFaces(rider);
    CAMERA_FollowMoved(rider);
    return blocked;
}

// The pass kind of an object against a face's pass-through bits.
static uint32_t faceaction_PassKind(const CMapObjectBase* object)
{
    const uint32_t flags = object->GetFlags();
    // Bits: 1 for the player, 4 for missiles, 2 for anything neither player nor missile and for
    // any monster. Example: a monster missile gets 4 | 2 = 6.
    const bool player = object->IsKindOf(OBJECTTYPE_GetBuiltinType(BUILTIN_PLAYER));
    uint32_t kind = 0;
    if (player)
        kind |= 1;
    if (flags & MAPOBJECT_MISSILE)
        kind |= 4;
    if ((!player && !(flags & MAPOBJECT_MISSILE)) || (flags & MAPOBJECT_MONSTER))
        kind |= 2;
    return kind;
}

// The objects listed in the quadtree leaves that the box touches, each once,
// in the order the walk meets them.
static void faceaction_ObjectsNear(const QuadtreeNode* node, const Box& bounds, std::vector<CMapObjectBase*>& found)
{
    // Prunes whole subtrees whose box misses the bounds; only leaves hold objects.
    if (!node || !COLLISION_BoxesIntersect(node->box, bounds))
        return;
    if (!node->children.empty()) {
        for (const QuadtreeNode& child : node->children)
            faceaction_ObjectsNear(&child, bounds, found);
        return;
    }
    for (CMapObjectBase* object : node->objects)
        if (std::find(found.begin(), found.end(), object) == found.end())
            found.push_back(object);
}

bool CFaceActionObject::MoveFaces(const FixedVector& offset)
{
    // Without faces, a first face with vertices or an anchor vertex, nothing moves and false is
    // returned.
    if (faces.empty())
        return false;
    const MapFace* first = MAP_GetFace(faces.front());
    if (!first || first->vertexIndices.empty())
        return false;
    const MapVertex* anchor = MAP_GetVertex(first->vertexIndices.front());
    if (!anchor)
        return false;
    // The step is the offset minus how far the anchor vertex already sits from its load position.
    // Example: anchor at loadX + 10.0, offset.x 25.0, so step.x is 15.0.
    step = {int32_t(uint32_t(offset.x) - (uint32_t(anchor->x) - uint32_t(anchor->loadX))),
            int32_t(uint32_t(offset.y) - (uint32_t(anchor->y) - uint32_t(anchor->loadY))),
            int32_t(uint32_t(offset.z) - (uint32_t(anchor->z) - uint32_t(anchor->loadZ)))};
    for (uint32_t index : faces) {
        MapFace* face = MAP_GetFace(index);
        for (uint32_t v : face->vertexIndices) {
            MapVertex* vertex = MAP_GetVertex(v);
            if (!vertex)
                continue;
            // Vertices are set from their load position, not by adding the step, so repeated moves
            // stay exact; each face is then translated by the step.
            vertex->x = int32_t(uint32_t(vertex->loadX) + uint32_t(offset.x));
            vertex->y = int32_t(uint32_t(vertex->loadY) + uint32_t(offset.y));
            vertex->z = int32_t(uint32_t(vertex->loadZ) + uint32_t(offset.z));
        }
        MAP_TranslateFace(index, step);
    }

    const uint16_t tag = first->tag;
    const int32_t groupIndex = FACEACTION_FindTagGroup(tag);
    FaceTagGroup* group = groupIndex >= 0 ? MAP_GetFaceTagGroup(uint32_t(groupIndex)) : nullptr;
    // Without its tag group the faces still move, but bounds, octree, lights, riders and blockers
    // are skipped and the blocked list is emptied.
    if (!group || group->tag != tag) {
        blocked.clear();
        return false;
    }
    Box& bounds = group->bounds;
    bounds = {int32_t(uint32_t(bounds.minX) + uint32_t(step.x)), int32_t(uint32_t(bounds.minY) + uint32_t(step.y)),
              int32_t(uint32_t(bounds.minZ) + uint32_t(step.z)), int32_t(uint32_t(bounds.maxX) + uint32_t(step.x)),
              int32_t(uint32_t(bounds.maxY) + uint32_t(step.y)), int32_t(uint32_t(bounds.maxZ) + uint32_t(step.z))};
    // The group transform holds the absolute offset in float world units: 16.16 divided by 65536,
    // so 98304 becomes 1.5.
    group->transform[12] = float(offset.x / 65536.0);
    group->transform[13] = float(offset.y / 65536.0);
    group->transform[14] = float(offset.z / 65536.0);
    // Removing and reinserting makes the collision octree file the group under its moved bounds.
    OCTREE_RemoveFaceTagGroup(uint32_t(groupIndex));
    OCTREE_InsertFaceTagGroup(OCTREE_GetOctree(OCTREE_COLLISION), uint32_t(groupIndex));
    LIGHT_RelinkFaceTagGroup(uint32_t(groupIndex));

    blocked.clear();
    int32_t direction[3] = {step.x, step.y, step.z};
    // Normalizes the step in place into a direction; its returned length is clamped to INT32_MAX
    // so the cast cannot overflow.
    const int32_t length = int32_t(std::min<int64_t>(COLLISION_NormalizeVector(direction), INT32_MAX));
    bool stopped = false;

    // What rides on the faces goes along, as far as the way is free.
    for (uint32_t index : faces) {
        // A copy of the rider list, so the loop is not disturbed if moving a rider changes the
        // face's list.
        const std::vector<CObject*> riders = MAP_GetFace(index)->riders;
        for (CObject* object : riders) {
            CMapObjectBase* rider = MAPOBJECT_Get(object);
            if (!rider || (rider->flags & OBJECT_FLAG_REMOVED))
                continue;
            if (faceaction_MoveRider(rider, step, direction, length, tag)) {
                blocked.push_back(rider);
                stopped = true;
            }
        }
    }

    // Iterates a copy of attached, so the list may change while objects are repositioned; attached
    // objects move by the step with no trace.
    for (CObject* object : std::vector<CObject*>(attached))
        if (const CMapObjectBase* carried = MAPOBJECT_Get(object))
            MAPOBJECT_SetPosition(object, faceaction_Add(carried->position, step));

    // What stands in the way is pushed out of the faces' planes, once per
    // move; one that cannot go there stays and stops the move.
    std::vector<CMapObjectBase*> near;
    // Candidates come from the quadtree leaves under the moved bounds; each is then checked
    // against its own box.
    faceaction_ObjectsNear(QUADTREE_GetQuadtree(), bounds, near);
    for (CMapObjectBase* object : near) {
        const uint32_t flags = object->GetFlags();
        // Pickups, objects nothing collides against, pass-through objects, removed objects and
        // objects whose box misses the bounds are never pushed.
        if ((flags & (MAPOBJECT_PICKUPITEM | MAPOBJECT_NOCOLLISIONAGAINST | MAPOBJECT_PASSTHROUGH)) ||
            (object->flags & OBJECT_FLAG_REMOVED) || !COLLISION_BoxesOverlap(object->box, bounds))
            continue;
        const uint32_t kind = faceaction_PassKind(object);
        for (uint32_t index : faces) {
            const MapFace* face = MAP_GetFace(index);
            // A face lets the object through when its cross flags share a bit with the object's
            // pass kind; faces the box does not touch are skipped too.
            if ((face->flags & kind & (FACE_PLAYERS_CROSS | FACE_MONSTERS_CROSS | FACE_PROJECTILES_CROSS)) ||
                !COLLISION_BoxTouchesFace(object->box, *face))
                continue;
            // The dot product of the face normal with the step: only faces moving towards their
            // front side (positive) push. Faces moving away or sideways leave the object alone.
            const int64_t along = int64_t(face->plane.a) * step.x + int64_t(face->plane.b) * step.y +
                                  int64_t(face->plane.c) * step.z;
            if (along <= 0)
                continue;
            const FixedVector before = object->position;
            // Whether the object stands on neither a face nor an object is passed to the push.
            const bool onNothing = object->standingFace < 0 && !MAPOBJECT_GetStandingObject(object);
            MAPOBJECT_MoveOutOfPlane(object, face->plane, onNothing);
            COLLISION_IgnoreObject(object);
            // After the push the object's box is tested with the object itself ignored; if it is
            // stuck it returns to where it was, is listed once in blocked, and the move reports a
            // stop.
            const bool stuck = COLLISION_SegmentBlocked(object, object->box);
            COLLISION_ClearIgnoreList();
            if (stuck) {
                if (std::find(blocked.begin(), blocked.end(), object) == blocked.end())
                    blocked.push_back(object);
                MAPOBJECT_SetPosition(object, before);
                stopped = true;
            }
        }
    }
    return stopped;
}

void CFaceActionObject::ScrollFaces(const int32_t velocity[3])
{
    // The velocity is per second and one sixtieth is applied here, in 16.16. Example: 30 units per
    // second gives 30 * 65536 / 60 = 32768, half a unit per tick.
    const FixedVector perTick = {int32_t(int64_t(velocity[0]) * 65536 / 60), int32_t(int64_t(velocity[1]) * 65536 / 60),
                                 int32_t(int64_t(velocity[2]) * 65536 / 60)};
    for (uint32_t index : faces) {
        const std::vector<CObject*> riders = MAP_GetFace(index)->riders;
        for (CObject* object : riders) {
            CMapObjectBase* rider = MAPOBJECT_Get(object);
            // Riders that do not collide are skipped entirely here, unlike in MoveFaces, where
            // they move untraced.
            if (!rider || (rider->GetFlags() & MAPOBJECT_NOCOLLISION) || (rider->flags & OBJECT_FLAG_REMOVED))
                continue;
            CollisionSegment segment;
            COLLISION_SetupSegment(segment, rider->position, faceaction_Add(rider->position, perTick));
            TraceResult trace = {};
            trace.face = -1;
            trace.distance = COLLISION_NO_DISTANCE;
            COLLISION_IgnoreObject(rider);
            COLLISION_MoveObject(trace, rider, segment);
            COLLISION_ClearIgnoreList();
            FixedVector target = segment.end;
            // A hit with a distance clips the move to the traced fraction of perTick; otherwise
            // the rider reaches the segment end.
            if (trace.hit && trace.distance != COLLISION_NO_DISTANCE)
                target = faceaction_Add(rider->position,
                                        faceaction_PartOf(perTick, faceaction_HitFraction(trace, segment.length)));
            MAPOBJECT_SetPosition(rider, target);
            COLLISION_ActivateTouchedFaces(rider);
            TraceResult ground = {};
            ground.face = -1;
            // After the slide the ground is probed again; a different face (or none) replaces the
            // rider's standing face.
            COLLISION_CheckObjectPosition(ground, rider);
            if (ground.face != rider->standingFace) {
                rider->ClearStandingFace();
                if (ground.face >= 0)
                    rider->SetStandingFace(ground.face, ground.plane);
            }
            CAMERA_FollowMoved(rider);
        }
    }
}

// ---------------------------------------------------------------------------
// Type callbacks

static bool faceaction_ParseEntry(ObjectType* type, const char* key, const char* value, bool tryParents)
{
    // The default instance is taken to be FaceActionDefaults without the checks of
    // faceaction_Defaults; the class sets instanceSize to match.
    FaceActionDefaults& defaults = *reinterpret_cast<FaceActionDefaults*>(type->defaultInstance.get());
    if (TEXT_EqualNoCase(key, "script")) {
        TEXT_Copy(type->script, value);
        return true;
    }
    if (TEXT_EqualNoCase(key, "speed")) {
        // Speed is written in units and stored as 16.16, clamped to int32. Example: "1.5" gives
        // 98304.
        defaults.speed = int32_t(std::clamp(atof(value) * 65536.0, double(INT32_MIN), double(INT32_MAX)));
        return true;
    }
    if (TEXT_EqualNoCase(key, "editorcategory"))
        return true;
    // The keys arg0label to arg4label are accepted and ignored, like editorcategory.
    for (int i = 0; i < FACEACTION_NUM_ARGUMENTS; ++i) {
        char label[16];
        TEXT_Format(label, sizeof(label), "arg%dlabel", i);
        if (TEXT_EqualNoCase(key, label))
            return true;
    }
    // A "+" key takes a following "notagarg" token as a flag and consumes it; a "+" before any
    // other token falls through to the ancestors.
    if (strcmp(key, "+") == 0) {
        const char* next = PARSER_PeekToken();
        if (next && TEXT_EqualNoCase(next, "notagarg")) {
            PARSER_NextToken();
            defaults.flags |= FACEACTION_NOTAGARG;
            return true;
        }
    }
    // Keys unknown here are tried on the ancestor types only when tryParents is set; otherwise the
    // key is rejected.
    return tryParents && OBJECTTYPE_ParseEntryInAncestors(type, key, value, faceaction_ParseEntry);
}

static void faceaction_Init(CObject* object)
{
    CFaceActionObject* action = static_cast<CFaceActionObject*>(object);
    action->Initialize();
    const FaceActionDefaults* defaults = faceaction_Defaults(action->type);
    // Speed and flags come from the type's defaults, or zero for a type without them.
    action->speed = defaults ? defaults->speed : 0;
    action->actionFlags = defaults ? defaults->flags : 0;
    memset(action->arguments, 0, sizeof(action->arguments));
    action->script = nullptr;
    if (action->type->script[0]) {
        action->script = FACEACTIONSCRIPT_FindScript(action->type->script);
        // A type that names a script it cannot find fails initialization with an error rather than
        // running without one.
        if (!action->script)
            ERROR_ThrowError("%s: Couldn't find script \"%s\" for face action \"%s\"!", "CFaceActionObject::Initialize",
                             action->type->script, action->type->name);
    }
    // The state is reset before binding, so an action without a script keeps an empty reset state;
    // a script is bound at its "start" state.
    SCRIPTSTATE_Reset(action->state);
    if (action->script)
        SCRIPTSTATE_Bind(action->state, *action->script, "start", "CFaceActionObject::Initialize",
                         "%s: No spawn state found in script \"%s\"!");
}

static CObject* faceaction_Create(ObjectType* type)
{
    CFaceActionObject* action = new CFaceActionObject;
    action->type = type;
    try {
        type->Init(action);
    } catch (...) {
        delete action;
        throw;
    }
    return action;
}

static void faceaction_Delete(CObject* object)
{
    delete static_cast<CFaceActionObject*>(object);
}

static void faceaction_OnRemove(CObject* object)
{
    CFaceActionObject* action = static_cast<CFaceActionObject*>(object);
    // Stops this object's sounds on the face-action channel for both values of the second
    // argument, then drops the object from the sound system.
    SOUND_StopSounds(action, false, FACEACTION_SOUND_CHANNEL);
    SOUND_StopSounds(action, true, FACEACTION_SOUND_CHANNEL);
    SOUND_RemoveObject(action);
    for (uint32_t index : action->faces)
        if (MapFace* face = MAP_GetFace(index); face && face->faceActionObject == action)
            face->faceActionObject = nullptr;
    action->faces.clear();
}

static void faceaction_Tick(CObject* object)
{
    CFaceActionObject* action = static_cast<CFaceActionObject*>(object);
    if (action->flags & OBJECT_FLAG_REMOVED)
        return;
    // Sounds read back from a saved game are restarted on the first tick, at their saved sample
    // position, then forgotten.
    for (const FaceActionSound& sound : action->soundsToRestart)
        SOUND_PlaySoundEffect(sound.name, action, sound.volume, sound.flags, FACEACTION_SOUND_CHANNEL, sound.group,
                              sound.position);
    action->soundsToRestart.clear();
    // The step is cleared each tick, so after the script runs it holds only this tick's move and
    // is 0 when nothing moved.
    action->step = {};
    if ((GAMESCRIPT_GetFreezeAction() & 0x10) || !action->script)
        return;
    FACEACTIONSCRIPT_TickScript(action->script, action->state, action);
    // A script tick must leave its stack empty; anything left is a fatal error.
    if (!action->state.stack.Empty())
        ERROR_FatalError("%s: Stack not properly freed for object \"%s\"!", "CFaceActionObject::Tick",
                         action->type->name);
}

static bool faceaction_Damage(CObject*, CObject*, int32_t, uint32_t)
{
    // Ignores the damage and reports false for every hit.
    return false;
}

static void faceaction_Replace(std::vector<CObject*>& list, CObject* removed, CObject* replacement)
{
    // With a replacement every entry of the removed object is swapped in place; without one every
    // entry is erased.
    if (replacement)
        std::replace(list.begin(), list.end(), removed, replacement);
    else
        std::erase(list, removed);
}

static void faceaction_ObjectRemoved(CObject* object, CObject* removed, CObject* replacement)
{
    CFaceActionObject* action = static_cast<CFaceActionObject*>(object);
    faceaction_Replace(action->attached, removed, replacement);
    faceaction_Replace(action->blocked, removed, replacement);
    if (action->activator == removed)
        action->activator = replacement;
}

// ---------------------------------------------------------------------------
// Saved games

static void faceaction_WriteText(CMemoryFile& stream, const char* text, size_t capacity)
{
    // At most capacity - 1 characters are written, with no terminator, which matches the reader's
    // length < capacity rule.
    const uint32_t length = uint32_t(strnlen(text, capacity - 1));
    STREAM_WriteU32(stream, length);
    stream.Write(text, int32_t(length));
}

static void faceaction_WriteObjects(CMemoryFile& stream, const std::vector<CObject*>& objects)
{
    STREAM_WriteU32(stream, uint32_t(objects.size()));
    for (const CObject* object : objects)
        STREAM_WriteU32(stream, uint32_t(OBJECT_GetObjectIndex(object)));
}

// The record order here must match faceaction_Load field for field.
static void faceaction_Save(CObject* object, CMemoryFile& stream)
{
    CFaceActionObject* action = static_cast<CFaceActionObject*>(object);
    std::vector<EmitterSound> sounds;
    SOUND_GetEmitterSounds(action, sounds);
    // Sounds read back but not yet started again are still the object's.
    for (const FaceActionSound& waiting : action->soundsToRestart) {
        EmitterSound sound = {};
        TEXT_Copy(sound.name, waiting.name);
        sound.volume = waiting.volume;
        sound.flags = waiting.flags;
        sound.group = waiting.group;
        sound.samplesPlayed = waiting.position;
        sounds.push_back(sound);
    }
    STREAM_WriteU32(stream, uint32_t(sounds.size()));
    for (const EmitterSound& sound : sounds) {
        // Volume is written as a float; Load reads the same four bytes as a U32 and copies the
        // bits back.
        STREAM_WriteF32(stream, sound.volume);
        STREAM_WriteU32(stream, sound.group);
        faceaction_WriteText(stream, sound.name, sizeof(sound.name));
        STREAM_WriteU32(stream, sound.flags);
        STREAM_WriteU32(stream, sound.samplesPlayed);
    }
    STREAM_WriteU32(stream, uint32_t(action->speed));
    for (const char* argument : action->arguments)
        faceaction_WriteText(stream, argument, FACEACTION_ARGUMENT_SIZE);
    STREAM_WriteU32(stream, action->actionFlags);
    STREAM_WriteU32(stream, uint32_t(action->step.x));
    STREAM_WriteU32(stream, uint32_t(action->step.y));
    STREAM_WriteU32(stream, uint32_t(action->step.z));
    STREAM_WriteU32(stream, uint32_t(action->faces.size()));
    for (uint32_t face : action->faces)
        STREAM_WriteU32(stream, face);
    SCRIPTSTATE_Save(action->state, stream);
    faceaction_WriteObjects(stream, action->blocked);
    faceaction_WriteObjects(stream, action->attached);
    // The activator is saved by object index, like the blocked and attached lists.
    STREAM_WriteU32(stream, uint32_t(OBJECT_GetObjectIndex(action->activator)));
}

namespace {

// Reads a saved record field by field; the first field that is missing or
// out of bounds fails the whole record.
class FaceActionReader {
public:
    explicit FaceActionReader(CMemoryFile& stream) : m_stream(stream) {}

    // Every read checks the bytes left first, so a short record fails instead of reading past the
    // end.
    bool U32(uint32_t& value)
    {
        if (STREAM_BytesLeft(m_stream) < 4)
            return false;
        value = STREAM_ReadU32(m_stream);
        return true;
    }
    // Rejects a count that cannot fit in the remaining bytes at itemBytes each, before anything is
    // allocated for it.
    bool Count(uint32_t& count, uint32_t itemBytes)
    {
        return U32(count) && count <= STREAM_BytesLeft(m_stream) / itemBytes;
    }
    // A text of at most capacity - 1 characters, terminated.
    bool Text(char* text, uint32_t capacity)
    {
        uint32_t length;
        // The length must leave room for the terminator and be present in the stream.
        if (!U32(length) || length >= capacity || length > STREAM_BytesLeft(m_stream))
            return false;
        m_stream.Read(text, int32_t(length));
        text[length] = 0;
        return true;
    }
    bool Indices(std::vector<int32_t>& indices)
    {
        uint32_t count;
        if (!Count(count, 4))
            return false;
        indices.clear();
        for (uint32_t i = 0; i < count; ++i) {
            uint32_t index;
            // -1 is the lowest index accepted; it is passed on to faceaction_Resolve, which does
            // not reject it.
            if (!U32(index) || int32_t(index) < -1)
                return false;
            indices.push_back(int32_t(index));
        }
        return true;
    }

private:
    CMemoryFile& m_stream;
};

} // namespace

[[noreturn]] static void faceaction_Corrupt(const char* function)
{
    ERROR_ThrowError("%s: Corrupt face action!", function);
}

static void faceaction_Load(CObject* object, CMemoryFile& stream)
{
    static const char* const function = "CFaceActionObject::Load";
    CFaceActionObject* action = static_cast<CFaceActionObject*>(object);
    FaceActionReader read(stream);
    uint32_t count;
    // Each saved sound takes at least 20 bytes: volume, group, text length, flags and position, 4
    // each.
    if (!read.Count(count, 20))
        faceaction_Corrupt(function);
    std::vector<FaceActionSound> sounds(count);
    for (FaceActionSound& sound : sounds) {
        uint32_t volume;
        if (!read.U32(volume) || !read.U32(sound.group) || !read.Text(sound.name, sizeof(sound.name)) ||
            !read.U32(sound.flags) || !read.U32(sound.position))
            faceaction_Corrupt(function);
        memcpy(&sound.volume, &volume, sizeof(float));
    }
    uint32_t speed, flags, step[3];
    char arguments[FACEACTION_NUM_ARGUMENTS][FACEACTION_ARGUMENT_SIZE] = {};
    if (!read.U32(speed))
        faceaction_Corrupt(function);
    for (char* argument : arguments)
        if (!read.Text(argument, FACEACTION_ARGUMENT_SIZE))
            faceaction_Corrupt(function);
    // Face count is checked at 4 bytes per face.
    if (!read.U32(flags) || !read.U32(step[0]) || !read.U32(step[1]) || !read.U32(step[2]) || !read.Count(count, 4))
        faceaction_Corrupt(function);
    std::vector<uint32_t> faces(count);
    for (uint32_t& face : faces)
        if (!read.U32(face) || face >= MAP_GetNumFaces())
            faceaction_Corrupt(function);
    // An action without a script saved its state reset, and reads it back so.
    SCRIPTSTATE_Load(action->state, stream, function);
    std::vector<int32_t> blocked, attached;
    uint32_t activator;
    // The three object links are read as indices; pointers are made in faceaction_AfterLoad.
    if (!read.Indices(blocked) || !read.Indices(attached) || !read.U32(activator) || int32_t(activator) < -1)
        faceaction_Corrupt(function);

    // Sounds, speed, arguments, flags, step, faces and links are copied into the action only after
    // every read has passed, so a corrupt record throws before any of them change.
    action->soundsToRestart = std::move(sounds);
    action->speed = int32_t(speed);
    memcpy(action->arguments, arguments, sizeof(arguments));
    action->actionFlags = flags;
    action->step = {int32_t(step[0]), int32_t(step[1]), int32_t(step[2])};
    // The old faces are unlinked first (only where still linked to this action), then the loaded
    // ones are linked.
    for (uint32_t index : action->faces)
        if (MapFace* face = MAP_GetFace(index); face && face->faceActionObject == action)
            face->faceActionObject = nullptr;
    action->faces = std::move(faces);
    for (uint32_t index : action->faces)
        MAP_GetFace(index)->faceActionObject = action;
    action->blockedIndices = std::move(blocked);
    action->attachedIndices = std::move(attached);
    action->activatorIndex = int32_t(activator);
}

// Stored indices back to objects; one that names no object refuses the
// saved game.
static void faceaction_Resolve(const std::vector<int32_t>& indices, std::vector<CObject*>& objects)
{
    objects.clear();
    for (int32_t index : indices) {
        // An index that finds no object fails the load, except -1; whatever the lookup returns is
        // stored in both cases.
        CObject* object = OBJECT_GetObject(index);
        if (index != -1 && !object)
            faceaction_Corrupt("CFaceActionObject::AfterLoad");
        objects.push_back(object);
    }
}

// Runs after every object is loaded, so the saved indices can name objects loaded after this one.
static void faceaction_AfterLoad(CObject* object)
{
    CFaceActionObject* action = static_cast<CFaceActionObject*>(object);
    faceaction_Resolve(action->blockedIndices, action->blocked);
    faceaction_Resolve(action->attachedIndices, action->attached);
    std::vector<CObject*> activator;
    // The activator goes through the same check as the lists, as a one-element list.
    faceaction_Resolve({action->activatorIndex}, activator);
    action->activator = activator.front();
    action->blockedIndices.clear();
    action->attachedIndices.clear();
    action->activatorIndex = -1;
}

static void faceaction_SetCallbacks(ObjectType& type)
{
    type.ParseEntry = faceaction_ParseEntry;
    type.Create = faceaction_Create;
    type.Delete = faceaction_Delete;
    type.Init = faceaction_Init;
    type.OnRemove = faceaction_OnRemove;
    type.ReadMapData = nullptr;
    type.Save = faceaction_Save;
    type.Load = faceaction_Load;
    type.AfterLoad = faceaction_AfterLoad;
    type.Tick = faceaction_Tick;
    type.ThreadedTick = nullptr;
    type.Damage = faceaction_Damage;
    type.ObjectRemoved = faceaction_ObjectRemoved;
    // instanceSize lets faceaction_Defaults recognise the default instance as FaceActionDefaults.
    type.instanceSize = sizeof(FaceActionDefaults);
}

static void faceaction_SetDefaults(ObjectType& type)
{
    *reinterpret_cast<FaceActionDefaults*>(type.defaultInstance.get()) = {};
}

static const ObjectTypeClass faceaction_class = {faceaction_SetCallbacks, faceaction_SetDefaults};

// ---------------------------------------------------------------------------
// The rules of the map module

uint32_t FACEACTION_GetFlags(const CObject* object)
{
    const CFaceActionObject* action = FACEACTION_Get(object);
    return action ? action->actionFlags : 0;
}

void FACEACTION_Start(CObject* object, int32_t tag, const MapFace& face, CObject* activator)
{
    CFaceActionObject* action = FACEACTION_Get(object);
    if (!action)
        return;
    // Faces are taken before the arguments and activator are set, and nothing is taken for tag 0
    // or a notagarg action.
    action->AddTaggedFaces(tag);
    for (int i = 0; i < FACEACTION_NUM_ARGUMENTS; ++i)
        TEXT_Copy(action->arguments[i], face.arguments[i]);
    action->activator = activator;
}

int32_t FACEACTION_Reactivate(CObject* object)
{
    CFaceActionObject* action = FACEACTION_Get(object);
    // A non-face-action object, or a script that does not take the event, gives 0.
    return action && FACEACTIONSCRIPT_SendEvent(action->script, action->state, action, "reactivate") ? 1 : 0;
}

void FACEACTION_LendClass()
{
    // Registers the class under "FaceActionObject", so types of that built-in name get these
    // callbacks.
    OBJECTTYPE_SetBuiltinClass("FaceActionObject", &faceaction_class);
}
