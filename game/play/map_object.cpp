/*
 * Builds a map object from its type's defaults, keeps the intermission tally of monsters and
 * treasure in step with the objects present, and runs the object's life each tick. Tick restarts
 * restored sounds and, unless time is frozen for the object, turns it, runs its script, counts
 * down, moves it with collision and applies surface damage. A move relinks the object in the
 * render octree and the quadtree and raises the range-check and relink flags, which the same tick
 * uses to drop or relink lights. ThreadedTick traces light visibility, fades each light link and
 * recomputes lighting when anything changed. The type callbacks at the end route the object-type
 * hooks to the class.
 */
#include "game/play/map_object.h"

#include "core/error.h"
#include "core/sound.h"
#include "core/text.h"
#include "game/play/chain_lock.h"
#include "game/play/map_object_internal.h"
#include "compiler/script_sets.h"
#include "game/script/ai_script.h"
#include "game/script/game_script.h"
#include "game/script/script_front_end.h"
#include "game/world/collision.h"
#include "game/world/map.h"
#include "game/world/object_cast.h"
#include "game/world/object_type.h"
#include "game/world/octree.h"
#include "game/world/quadtree.h"
#include "game/world/surface_damage.h"

#include <algorithm>
#include <cstring>

// The defaults are read by reinterpreting the type's default instance as MapObjectDefaults, so
// that structure must fit within a CMapObject.
static_assert(sizeof(CMapObject) >= sizeof(MapObjectDefaults), "the default instance holds the defaults");

// The two commands of this family; registered here, where the class is
// lent, so that a program that uses map objects has them.
static ConsoleCommand mapobject_give("give", MAPOBJECT_Give);
static ConsoleCommand mapobject_summon("summon", MAPOBJECT_Summon);

CMapObject* MAPOBJECT_GetMapObject(CObject* object)
{
    // Callers test the result for null. The const overload keeps const-ness.
    return OBJECT_Cast<CMapObject>(object);
}

const CMapObject* MAPOBJECT_GetMapObject(const CObject* object)
{
    return OBJECT_Cast<const CMapObject>(object);
}

MapObjectDefaults* MAPOBJECT_GetDefaults(const ObjectType* type)
{
    // Null for a missing type, a type with no default instance, or a type not derived from the
    // built-in MapObject. Initialize then keeps the values the fields already hold.
    if (!type || !type->defaultInstance || !OBJECTTYPE_IsKindOf(type, OBJECTTYPE_GetBuiltinType(BUILTIN_MAPOBJECT)))
        return nullptr;
    return reinterpret_cast<MapObjectDefaults*>(type->defaultInstance.get());
}

static ObjectType* mapobject_FindOptionalType(const char* name)
{
    // An empty name means no type. A non-empty name the lookup cannot find also gives null.
    return name[0] ? OBJECTTYPE_FindType(name) : nullptr;
}

void mapobject_CountInMap(const CMapObject& object, bool in, bool restoring)
{
    // Adding puts the object into the monster and treasure totals. Removing takes it out, except
    // that a found treasure keeps its share of the total unless restoring is true.
    const uint32_t flags = object.GetFlags();
    if (flags & MAPOBJECT_MONSTER) {
        if (in)
            INTERMISSION_AddMonster();
        else
            INTERMISSION_RemoveMonster();
    }
    if (flags & MAPOBJECT_TREASURE) {
        if (in)
            INTERMISSION_AddTreasureTotal();
        else if (!object.treasureFound || restoring)
            INTERMISSION_RemoveTreasureTotal();
    }
}

void CMapObject::Initialize()
{
    static const char* const function = "CMapObject::Initialize";
    CObject::Initialize();
    // Starts from CObject's set-up. When the type has map-object defaults, every per-type value is
    // copied from them.
    if (const MapObjectDefaults* defaults = MAPOBJECT_GetDefaults(type)) {
        radius = defaults->radius;
        height = defaults->height;
        std::copy(defaults->speed, defaults->speed + 3, speed);
        attackRange = defaults->attackRange;
        meleeRange = defaults->meleeRange;
        health = defaults->health;
        criticalHealth = defaults->criticalHealth;
        gibHealth = defaults->gibHealth;
        stunChance = defaults->stunChance;
        TEXT_Copy(projectile, defaults->projectile);
        projectileHeight = defaults->projectileHeight;
        projectileCount = defaults->projectileCount;
        spreadAngle = defaults->spreadAngle;
        TEXT_Copy(displayName, defaults->displayName);
        std::copy(defaults->damage, defaults->damage + 3, damage);
        knockback = defaults->knockback;
        TEXT_Copy(decal, defaults->decal);
        TEXT_Copy(hitDecal, defaults->hitDecal);
        TEXT_Copy(pickupMessage, defaults->pickupMessage);
        TEXT_Copy(pickupSound, defaults->pickupSound);
        mapFlags = defaults->flags;
        flags2 = defaults->flags2;
        pointReward = defaults->pointReward;
        mass = defaults->mass;
        std::copy(defaults->dynamicLightColor, defaults->dynamicLightColor + 3, dynamicLightColor);
    }
    // Decal types are looked up once here, by name.
    decalType = mapobject_FindOptionalType(decal);
    hitDecalType = mapobject_FindOptionalType(hitDecal);

    // Then every per-instance field is reset, whatever the defaults were, so a re-initialised
    // object carries nothing over.
    visitFlag = spareByte = 0;
    treasureFound = false;
    rangeCheckDue = relinkDue = visibilityTraceDue = lightingDirty = 0;
    alpha = 255;
    velocity = impulse = vectorA = vectorB = {};
    environmentCooldown = countdownA = countdownB = 0;
    for (int slot = 0; slot < 3; ++slot)
        turnElapsed[slot] = turnDuration[slot] = 0, turnStart[slot] = 0;
    ClearStandingFace();
    // -1 means none. patrolIndex -1 is what SetPatrolPoint checks when it picks the first point.
    standingFace = lastStruckFace = patrolIndex = -1;
    standingObject = nullptr;
    gravityZone = 0;
    gravityMode = GRAVITY_NORMAL;
    faceAction = target = struckObject = activator = parent = nullptr;
    angles[2] = 0;
    thingFlags = 0;
    thingName[0] = 0;
    for (char(&property)[MAPOBJECT_NAME_SIZE] : thingProperties)
        property[0] = 0;
    thingByte = 0;
    tag = 0;
    patrolPoints.clear();
    SetUnlitLighting();

    // Every Initialize counts the object in the map. OnRemove takes it out again.
    mapobject_CountInMap(*this, true);

    script = nullptr;
    // A type that names a missing script reports an error. An empty script name means the object
    // runs no script.
    if (type && type->script[0]) {
        script = AISCRIPT_FindScript(type->script);
        if (!script)
            ERROR_ThrowError("%s: Couldn't find script \"%s\" for map object \"%s\"!", function, type->script,
                             type->name);
    }
    // The state is reset even without a script. A script must have a "spawn" state to bind to.
    SCRIPTSTATE_Reset(scriptState);
    if (script)
        SCRIPTSTATE_Bind(scriptState, *script, "spawn", function, "%s: No spawn state found in script \"%s\"!");
}

void CMapObject::CalcBoundingBox()
{
    const int64_t h = GetHeight();
    // Each edge is computed in 64 bits and clamped to the int32 range, so a position near the
    // limit cannot wrap. A negative height puts the box below the position: height -16 at y 100
    // gives minY 84 and maxY 100.
    const auto at = [](int64_t value) { return int32_t(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX)); };
    box.minX = at(int64_t(position.x) - radius);
    box.minY = at(position.y + std::min<int64_t>(h, 0));
    box.minZ = at(int64_t(position.z) - radius);
    box.maxX = at(int64_t(position.x) + radius);
    box.maxY = at(position.y + std::max<int64_t>(h, 0));
    box.maxZ = at(int64_t(position.z) + radius);
}

uint32_t CMapObject::SetAngle(int32_t slot, uint32_t value)
{
    // Slots outside 0 to 2 are ignored, but the value is still returned.
    if (slot >= 0 && slot < 3)
        angles[slot] = value;
    return value;
}

// Time stands still for the object: the world's time is frozen, or the
// game script holds bosses, or the other map objects.
static bool mapobject_IsFrozen(const CMapObject& object)
{
    // NOFREEZE overrides everything. A time scale of exactly 0 freezes all other objects. Bosses
    // and minibosses follow only FREEZE_BOSSES, and every other object follows FREEZE_MAP_OBJECTS
    // unless it is a player.
    const uint32_t flags = object.GetFlags();
    if (flags & MAPOBJECT_NOFREEZE)
        return false;
    if (MAP_GetTimeScale() == 0.0f)
        return true;
    const uint32_t freeze = GAMESCRIPT_GetFreezeAction();
    const bool boss = flags & (MAPOBJECT_BOSS | MAPOBJECT_MINIBOSS);
    if (boss)
        return freeze & FREEZE_BOSSES;
    return (freeze & FREEZE_MAP_OBJECTS) && !object.IsKindOf(OBJECTTYPE_GetBuiltinType(BUILTIN_PLAYER));
}

static bool mapobject_IsRemoved(const CObject& object)
{
    return object.flags & OBJECT_FLAG_REMOVED;
}

void mapobject_Relink(CMapObject& object)
{
    // If a tree does not exist, the object stays out of it. Only classes that live in the quadtree
    // are reinserted there.
    OCTREE_RemoveObject(&object);
    if (OctreeNode* root = OCTREE_GetOctree(OCTREE_RENDER))
        OCTREE_InsertObject(root, &object);
    if (object.IsInQuadtree()) {
        QUADTREE_RemoveObject(&object);
        if (QuadtreeNode* root = QUADTREE_GetQuadtree())
            QUADTREE_InsertObject(root, &object);
    }
    // Tick and mapobject_Live act on these two flags: the range check drops lights that are now
    // out of reach, and the relink links lights anew.
    object.rangeCheckDue = object.relinkDue = 1;
}

// What a moved object stands on now, the face actions its move touched and
// the patrol point it reached.
static void mapobject_AfterMove(CMapObject& object)
{
    // The ground is traced only for objects with no vertical velocity that have both gravity and
    // collision, and the trace ignores the object itself. The standing face changes only when the
    // traced face differs from it.
    if (object.velocity.y == 0 && !(object.GetFlags() & (MAPOBJECT_NOGRAVITY | MAPOBJECT_NOCOLLISION))) {
        TraceResult ground;
        COLLISION_IgnoreObject(&object);
        COLLISION_CheckObjectPosition(ground, &object);
        COLLISION_ClearIgnoreList();
        if (ground.face != object.standingFace) {
            object.ClearStandingFace();
            if (ground.face != -1)
                object.SetStandingFace(ground.face, ground.plane);
        }
        object.standingObject = ground.object;
    }
    COLLISION_ActivateTouchedFaces(&object);
    // The patrol index is bounds-checked first. The event is sent, with the point as the other
    // object, every time a move ends inside the current point's box.
    if (object.patrolIndex >= 0 && size_t(object.patrolIndex) < object.patrolPoints.size()) {
        CObject* point = object.patrolPoints[size_t(object.patrolIndex)];
        const CMapObjectBase* place = MAPOBJECT_Get(point);
        if (place && COLLISION_PointInBox(object.position, place->box))
            AISCRIPT_SendEvent(&object, point, "reached patrol point");
    }
}

// Steps 3 to 13 of the tick: false when the object was removed meanwhile.
static bool mapobject_Live(CMapObject& object)
{
    for (int slot = 0; slot < 3; ++slot) {
        if (object.turnDuration[slot] == 0)
            continue;
        // Each active turn slot counts one tick. When it reaches its duration, both counters are
        // zeroed and the turn ends.
        if (++object.turnElapsed[slot] >= object.turnDuration[slot])
            object.turnElapsed[slot] = object.turnDuration[slot] = 0;
    }
    if (object.script) {
        AISCRIPT_TickScript(object.script, object.scriptState, &object);
        // A script tick must leave its stack empty. Otherwise a fatal error is raised and the rest
        // of the tick is skipped.
        if (!object.scriptState.stack.Empty()) {
            ERROR_FatalError("%s: Stack not properly freed for object \"%s\"!", "CMapObject::Tick",
                             object.type ? object.type->name : "");
            return false;
        }
        // Scripts, events, moves and surface damage may all remove the object. Each of those
        // points returns false, so nothing later touches the removed object.
        if (mapobject_IsRemoved(object))
            return false;
    }
    if (object.countdownA > 0)
        --object.countdownA;
    if (object.countdownB > 0)
        --object.countdownB;
    // Negative health above the gib threshold is raised to 0. With gibHealth -50, health -20
    // becomes 0 while -60 stays.
    if (object.health < 0 && object.health > object.gibHealth)
        object.health = 0;
    object.velocity.x += object.impulse.x;
    object.velocity.y += object.impulse.y;
    object.velocity.z += object.impulse.z;
    // The impulse is added to the velocity exactly once, then cleared before gravity applies.
    object.impulse = {};
    object.ApplyGravity();

    const bool moving = object.velocity.x || object.velocity.y || object.velocity.z;
    // A moving missile checks for overlaps before it moves. Both objects get an event, the missile
    // first.
    if (moving && (object.GetFlags() & MAPOBJECT_MISSILE)) {
        if (CMapObject* other = MAPOBJECT_FindOverlappingObject(QUADTREE_GetQuadtree(), &object)) {
            object.struckObject = other;
            AISCRIPT_SendEvent(&object, other, "struck object");
            AISCRIPT_SendEvent(other, &object, "struck by object");
            if (mapobject_IsRemoved(object))
                return false;
        }
    }
    if (moving) {
        // The object and its parent are both ignored by collision during Move, and the ignore list
        // is cleared straight after.
        COLLISION_IgnoreObject(&object);
        if (CMapObjectBase* parent = MAPOBJECT_Get(object.parent))
            COLLISION_IgnoreObject(parent);
        object.Move();
        COLLISION_ClearIgnoreList();
        if (mapobject_IsRemoved(object))
            return false;
        // After the move, the gravity zone is reset and the gravity mode recomputed. The object is
        // then relinked in the trees, contacts that no longer overlap are dropped, and its ground
        // and touched face actions are updated.
        object.gravityZone = 0;
        object.gravityMode = object.HasGravity();
        mapobject_Relink(object);
        object.PruneContacts();
        mapobject_AfterMove(object);
        if (mapobject_IsRemoved(object))
            return false;
    }

    if (object.standingFace != -1) {
        const MapFace* face = MAP_GetFace(uint32_t(object.standingFace));
        // Surface damage applies on every tick the object stands on a face that has a surface.
        if (face && face->surface != -1) {
            SURFACE_ApplySurfaceDamage(&object, face->surface);
            if (mapobject_IsRemoved(object))
                return false;
        }
    }
    if (object.environmentCooldown != 0)
        --object.environmentCooldown;
    if (object.rangeCheckDue)
        object.UnlinkLightsOutOfRange();
    return true;
}

void CMapObject::Tick()
{
    // Sounds a saved game gave back resume where they were.
    std::vector<EmitterSound> restart;
    // The swap empties the member before the sounds play, so each saved sound is restarted only
    // once.
    restart.swap(soundsToRestart);
    for (const EmitterSound& sound : restart)
        SOUND_PlaySoundEffect(sound.name, this, sound.volume, sound.flags, 8, sound.group, sound.samplesPlayed);
    if (mapFlags & MAPOBJECT_FINISHERPROJECTILE)
        CHAINLOCK_Note(this);
    // A frozen object skips its life steps but still restarts sounds and relinks lights. A removed
    // object returns at once.
    if (!mapobject_IsFrozen(*this) && !mapobject_Live(*this))
        return;
    if (relinkDue)
        LinkToLights();
}

void CMapObject::ThreadedTick()
{
    if (visibilityTraceDue)
        UpdateLightVisibility();
    // Each link fades one step per tick, toward 8 when visible and toward 0 when not. A link
    // turning visible at fade 0 takes 8 ticks to reach 8, and every step marks the lighting for
    // recomputation in this same tick.
    for (LightLink& link : lightLinks) {
        if (link.visible && link.fade < 8) {
            ++link.fade;
            lightingDirty = 1;
        } else if (!link.visible && link.fade > 0) {
            --link.fade;
            lightingDirty = 1;
        }
    }
    if (lightingDirty)
        UpdateLighting();
}

void CMapObject::PruneContacts()
{
    // An entry of one list whose box no longer overlaps goes, and this
    // object goes from the matching list of the other.
    const auto prune = [this](std::vector<CMapObjectBase*>& mine, std::vector<CMapObjectBase*> CMapObjectBase::*theirs) {
        // The index advances only when an entry stays, because erasing shifts the next entry into
        // its place.
        for (size_t i = 0; i < mine.size();) {
            CMapObjectBase* other = mine[i];
            if (COLLISION_BoxesOverlap(box, other->box)) {
                ++i;
                continue;
            }
            mine.erase(mine.begin() + std::ptrdiff_t(i));
            std::vector<CMapObjectBase*>& list = other->*theirs;
            const auto found = std::find(list.begin(), list.end(), this);
            if (found != list.end())
                list.erase(found);
        }
    };
    // This object's contacts pair with the other object's struckBy, and its struckBy with the
    // other's contacts.
    prune(contacts, &CMapObjectBase::struckBy);
    prune(struckBy, &CMapObjectBase::contacts);
}

void CMapObject::OnRemove()
{
    // The sounds it plays go with it.
    SOUND_StopSounds(this, false, 8);
    SOUND_StopSounds(this, true, 8);
    SOUND_RemoveObject(this);
    OCTREE_RemoveObject(this);
    QUADTREE_RemoveObject(this);
    UnlinkFromLights();
    mapobject_CountInMap(*this, false);
    ClearStandingFace();
    DetachFromFaceAction();
}

// ---------------------------------------------------------------------------
// Type callbacks.

static CObject* mapobject_Create(ObjectType* type)
{
    CMapObject* object = new CMapObject;
    // The type is set before Initialize, which reads the defaults and the script from it.
    object->type = type;
    object->Initialize();
    return object;
}

static void mapobject_Delete(CObject* object)
{
    delete MAPOBJECT_Get(object);
}

static void mapobject_Init(CObject* object)
{
    mapobject_Of(object)->Initialize();
}

void MAPOBJECT_Tick(CObject* object)
{
    mapobject_Of(object)->Tick();
}

void MAPOBJECT_ThreadedTick(CObject* object)
{
    mapobject_Of(object)->ThreadedTick();
}

void MAPOBJECT_OnRemove(CObject* object)
{
    mapobject_Of(object)->OnRemove();
}

void MAPOBJECT_ObjectRemoved(CObject* object, CObject* removed, CObject* replacement)
{
    mapobject_Of(object)->ObjectRemoved(removed, replacement);
}

void MAPOBJECT_SetCallbacks(ObjectType& type)
{
    // Sets every hook except Tick, which the caller adds, as MAPOBJECT_LendClass does.
    type.ParseEntry = MAPOBJECT_ParseEntry;
    type.Create = mapobject_Create;
    type.Delete = mapobject_Delete;
    type.Init = mapobject_Init;
    type.OnRemove = MAPOBJECT_OnRemove;
    type.ReadMapData = MAPOBJECT_ReadMapData;
    type.Save = MAPOBJECT_Save;
    type.Load = MAPOBJECT_Load;
    type.AfterLoad = MAPOBJECT_AfterLoad;
    type.ThreadedTick = MAPOBJECT_ThreadedTick;
    type.Damage = MAPOBJECT_Damage;
    type.ObjectRemoved = MAPOBJECT_ObjectRemoved;
    type.instanceSize = sizeof(CMapObject);
}

void MAPOBJECT_SetDefaults(ObjectType& type)
{
    MapObjectDefaults* defaults = reinterpret_cast<MapObjectDefaults*>(type.defaultInstance.get());
    // Only radius, height and mass get non-zero defaults here. At 65536 per unit, 0x80000 is 8
    // units and 0x100000 is 16.
    defaults->radius = 0x80000;  // 8 units
    defaults->height = 0x100000; // 16 units
    defaults->mass = 1.0f;
}

void MAPOBJECT_LendClass()
{
    // The class is a static object, so the address given to OBJECTTYPE_SetBuiltinClass stays valid
    // for the whole run.
    static const ObjectTypeClass mapObjectClass = {
        [](ObjectType& type) {
            MAPOBJECT_SetCallbacks(type);
            type.Tick = MAPOBJECT_Tick;
        },
        MAPOBJECT_SetDefaults,
    };
    OBJECTTYPE_SetBuiltinClass("MapObject", &mapObjectClass);
}
