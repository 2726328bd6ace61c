// CMapObject: the object class of everything that has a place in the map
// (monsters, items, missiles, lights, sound emitters, spawners, the player
// and the camera), over the part the world reads (CMapObjectBase: place,
// box, size, flags, tag, gravity, standing face, tree leaves and what
// collision records). It adds the angles with their timed turns, velocity
// and impulse, the values the object definitions set, the links to lights,
// patrol points, parent and children, and the AI script that drives it.
//
// The module is split by concern: map_object.cpp (set-up, tick, removal,
// the type callbacks), map_object_keys.cpp (objectdef keys),
// map_object_save.cpp (saved games), map_object_properties.cpp (the
// properties scripts read), map_object_motion.cpp (placement, turns,
// gravity, friction, thrust, planes), map_object_move.cpp (the movement
// step and its collision responses), map_object_damage.cpp (damage, death,
// projectile hits, face actions, removal notices), map_object_commands.cpp
// ("give" and "summon"), map_object_lights.cpp (light links and lighting)
// and map_object_access.cpp (what the script commands ask of map objects).
#pragma once

#include "core/command.h"
#include "core/parser.h"
#include "core/sound.h"
#include "gfx/matrix.h"
#include "game/script/script_state.h"
#include "game/world/collision.h"
#include "game/world/collision_geometry.h"
#include "game/world/map_object_base.h"

#include <cstdint>
#include <vector>

class CMemoryFile;
struct ObjectType;
struct ScriptRecord;

constexpr int MAPOBJECT_NAME_SIZE = 32;
constexpr int MAPOBJECT_TEXT_SIZE = 128;
constexpr int MAPOBJECT_NUM_PROPERTIES = 5;

// Where the firing commands launch from (setspawnposition and its kin): a
// map object keeps it in vectorA (place) and vectorB (yaw and pitch).
struct ScriptSpawnPoint {
    FixedVector position;
    uint32_t yaw;
    uint32_t pitch;
};

// Flag bits of the first flags word beyond those the world reads
// (game/world/map_object_base.h).
constexpr uint32_t MAPOBJECT_NOFRICTION = 0x4;
constexpr uint32_t MAPOBJECT_NOSLOPECLIMB = 0x20;
constexpr uint32_t MAPOBJECT_NOSTAIRCLIMB = 0x40;
constexpr uint32_t MAPOBJECT_NOFREEZE = 0x200;
constexpr uint32_t MAPOBJECT_IMMUNETOMONSTERS = 0x400;
constexpr uint32_t MAPOBJECT_IMMUNETODAMAGE = 0x800;
constexpr uint32_t MAPOBJECT_IMMUNETOENVIRONMENT = 0x1000;
constexpr uint32_t MAPOBJECT_IMMUNETODEATH = 0x2000;
constexpr uint32_t MAPOBJECT_MINIBOSS = 0x8000;
constexpr uint32_t MAPOBJECT_BOSS = 0x10000;
constexpr uint32_t MAPOBJECT_NOSLIDEMOVEMENT = 0x80000;
constexpr uint32_t MAPOBJECT_NOSCOREBONUS = 0x100000;
constexpr uint32_t MAPOBJECT_NOTHRUST = 0x200000;
constexpr uint32_t MAPOBJECT_TREASURE = 0x400000;
constexpr uint32_t MAPOBJECT_NOTARGET = 0x2000000;
constexpr uint32_t MAPOBJECT_BOUNCECOLLISION = 0x10000000;
// Set on projectiles that a chain finisher fired; while one lives the
// kill chain holds.
constexpr uint32_t MAPOBJECT_FINISHERPROJECTILE = 0x20000000;

// Flags 2 bits. The renderer reads the first three as a mesh object's
// render flags (hidden, glowing, casting no directional shadow).
constexpr uint32_t MAPOBJECT2_HIDDEN = 0x1;
constexpr uint32_t MAPOBJECT2_BLOOM = 0x4;
constexpr uint32_t MAPOBJECT2_NODYNAMICLIGHTING = 0x8;
constexpr uint32_t MAPOBJECT2_NODYNAMICSHADOW = 0x10;
constexpr uint32_t MAPOBJECT2_NOCELOUTLINE = 0x20;
constexpr uint32_t MAPOBJECT2_NOAUTOSCALE = 0x40;
constexpr uint32_t MAPOBJECT2_NODAMAGEBLINK = 0x80;
constexpr uint32_t MAPOBJECT2_NOPITCH = 0x100;
constexpr uint32_t MAPOBJECT2_FIXZFIGHTING = 0x200;
constexpr uint32_t MAPOBJECT2_BLOODSPLATTER = 0x400;
constexpr uint32_t MAPOBJECT2_USESOURCETEXTUREOVERRIDES = 0x800;
constexpr uint32_t MAPOBJECT2_BILLBOARDYAXIS = 0x1000;

// Spawn flags of a placed thing: it is left out at these skills and modes.
constexpr uint32_t SPAWN_NOT_EASY = 0x1;
constexpr uint32_t SPAWN_NOT_MEDIUM = 0x2;
constexpr uint32_t SPAWN_NOT_HARD = 0x4;
constexpr uint32_t SPAWN_NO_SHADOW = 0x8;
constexpr uint32_t SPAWN_NOT_NORMAL = 0x10;
constexpr uint32_t SPAWN_NOT_TIMEATTACK = 0x20;
constexpr uint32_t SPAWN_NOT_SCOREATTACK = 0x40;

// Damage kind bits (the fourth argument of a Damage callback).
constexpr uint32_t DAMAGE_KILL = 0x2;        // health to 0 instead of subtracting
constexpr uint32_t DAMAGE_ENVIRONMENT = 0x8; // a surface, laser or other part of the world

// A walkable slope: a normal whose vertical part exceeds this (about 45
// degrees) without being flat.
constexpr int32_t MAPOBJECT_SLOPE_LIMIT = 46300;
// The highest step an object climbs: 24 units.
constexpr int32_t MAPOBJECT_STEP_HEIGHT = 0x180000;
// Gravity: 0.1875 units per tick per tick, falling at most 32 units a tick.
constexpr int32_t MAPOBJECT_GRAVITY = 12288;
constexpr int32_t MAPOBJECT_FALL_LIMIT = 0x200000;

// One light that reaches the object: whether the object's centre sees it
// and how far it has faded in (0 to 8).
struct LightLink {
    CObject* light;
    uint8_t visible;
    uint8_t seen;   // 0 when the link is made; set once the visibility trace met it
    uint32_t fade;
    FaceBlocker blocker = {}; // the face that hid the light at the last trace, tried first at the next
};

// What a type's default instance gives its new map objects: the block of
// the type record that Init copies from and the objectdef keys write into.
// Classes with keys of their own put this first in their own block.
struct MapObjectDefaults {
    int32_t radius;
    int32_t height;
    int32_t speed[3];
    int32_t attackRange, meleeRange;
    int32_t health, criticalHealth, gibHealth;
    int32_t stunChance;
    char projectile[MAPOBJECT_NAME_SIZE];
    int32_t projectileHeight;
    int32_t projectileCount;
    float spreadAngle;
    char displayName[MAPOBJECT_NAME_SIZE];
    int32_t damage[3];
    int32_t knockback;
    char decal[MAPOBJECT_NAME_SIZE];
    char hitDecal[MAPOBJECT_NAME_SIZE];
    char pickupMessage[MAPOBJECT_TEXT_SIZE];
    char pickupSound[MAPOBJECT_TEXT_SIZE];
    int32_t pointReward;
    float mass;
    float dynamicLightColor[3];
    uint32_t flags;
    uint32_t flags2;
};

class CMapObject : public CMapObjectBase {
public:
    // Sets the object up from its type's default instance and binds the
    // type's AI script at its state "spawn". Position, angles and box are
    // left to the creator.
    virtual void Initialize();

    // Properties by name, as scripts read and write them.
    virtual int32_t GetIntProperty(const char* name);
    virtual const char* GetStringProperty(const char* name);
    virtual void SetIntProperty(const char* name, int32_t value);
    // A landing on a floor (the player's view and sounds).
    virtual void HitFloor() {}
    virtual bool IsDynamicallyLit() const { return false; }
    // The box from position, radius and height.
    virtual void CalcBoundingBox();
    // Stores the angle of the slot (0 yaw, 1 pitch, 2 roll); returns it.
    virtual uint32_t SetAngle(int32_t slot, uint32_t value);
    virtual float GetMass() const { return mass; }
    // The class's part of the thing record after the common part.
    virtual void ReadMapTail(CMemoryFile& /*record*/) {}

    // The type callbacks' work.
    void Tick();
    void ThreadedTick();
    void OnRemove();
    void Save(CMemoryFile& stream);
    void Load(CMemoryFile& stream);
    void AfterLoad();
    // Every reference to removed becomes replacement; with no replacement
    // the list entries go.
    void ObjectRemoved(CObject* removed, CObject* replacement);

    // The speed and damage of the skill being played.
    int32_t GetSpeed() const;
    int32_t GetDamage() const;
    // The target; a boss or mini-boss without one takes the player.
    CObject* GetTarget();

    // Placement.
    void SetPosition(int32_t x, int32_t y, int32_t z);
    void SetPositionFromVector(const FixedVector& point);
    void AttachTo(CObject* newParent);
    void DetachFromFaceAction();
    void DestroyChildren();

    // Timed turns.
    uint32_t GetInterpolatedAngle(int32_t slot) const;
    void StartTurn(int32_t slot, int32_t ticks);
    void StopTurn(int32_t slot);

    // Motion.
    void FinishMove(const FixedVector& point, bool applyFriction);
    void ApplyGravity();
    void ApplyThrust(const FixedVector& direction, int32_t force);
    bool IsSlopePlane(const Plane& plane) const;
    bool FollowsSlope(const Plane& plane) const;
    void ProjectOntoPlane(FixedVector& point, const Plane& plane) const;
    bool MoveOutOfPlane(const Plane& plane, bool settle);
    // The movement step and the responses to what it strikes.
    void Move();
    bool HitFace(const TraceResult& hit, FixedVector& end, FixedVector& move);
    bool HitObject(const TraceResult& hit, FixedVector& end, FixedVector& move);
    bool SlideOnSlope(FixedVector& end, const TraceResult& hit);
    bool StepUp(FixedVector& end, const FixedVector& move);
    // Drops the contact and struck-by entries whose boxes no longer touch.
    void PruneContacts();

    // Light links.
    void LinkToLights();
    void UnlinkFromLights();
    void UnlinkLightsOutOfRange();
    void UpdateLightVisibility();
    void UpdateLighting();
    // The lighting of an object that no light reaches: white, from above
    // and behind on the left, at a distance that grows with its size.
    void SetUnlitLighting();

    std::vector<CObject*> patrolPoints;
    std::vector<CObject*> children;
    std::vector<LightLink> lightLinks;
    std::vector<CObject*> lightsInRange;
    // On a light: the objects it reaches.
    std::vector<CObject*> objectsInRange;
    // The sounds the object plays are kept by the sound system for it as an
    // emitter (SOUND_GetEmitterSounds); these are the ones a saved game
    // gave back, started again by the next tick where they were.
    std::vector<EmitterSound> soundsToRestart;
    FixedVector lastStruckNormal = {};
    FixedVector previousPosition = {}; // where it was placed: the origin of its movements
    FixedVector velocity = {};         // units per tick
    FixedVector impulse = {};          // added to the velocity by the next tick
    uint32_t angles[3] = {};           // yaw, pitch, roll
    uint32_t previousAngles[3] = {};   // the yaw and pitch it was placed with
    int32_t turnElapsed[3] = {};
    int32_t turnDuration[3] = {};      // 0: no turn
    uint32_t turnStart[3] = {};        // the angle shown when the turn began
    int32_t speed[3] = {};
    int32_t attackRange = 0, meleeRange = 0;
    uint8_t visitFlag = 0;
    int32_t health = 0, criticalHealth = 0, gibHealth = 0;
    int32_t stunChance = 0;
    // Counted down by the tick: A is the damage blink (drawn with an orange
    // tint), B the warm-up (drawn with a yellow-green tint).
    int32_t countdownA = 0, countdownB = 0;
    char projectile[MAPOBJECT_NAME_SIZE] = "";
    int32_t projectileHeight = 0;
    int32_t projectileCount = 0;
    float spreadAngle = 0;
    char displayName[MAPOBJECT_NAME_SIZE] = "";
    int32_t damage[3] = {};
    int32_t knockback = 0; // the objectdef value times 4096
    char decal[MAPOBJECT_NAME_SIZE] = "";
    ObjectType* decalType = nullptr;
    char hitDecal[MAPOBJECT_NAME_SIZE] = "";
    ObjectType* hitDecalType = nullptr;
    char pickupMessage[MAPOBJECT_TEXT_SIZE] = "";
    char pickupSound[MAPOBJECT_TEXT_SIZE] = "";
    char thingName[MAPOBJECT_NAME_SIZE] = "";  // the thing's action name
    uint8_t thingByte = 0;                      // the thing's action trigger: 1 at death, 2 when struck
    char thingProperties[MAPOBJECT_NUM_PROPERTIES][MAPOBJECT_NAME_SIZE] = {};
    const ScriptRecord* script = nullptr;
    ScriptState scriptState;
    uint32_t flags2 = 0;
    uint32_t thingFlags = 0;                    // the spawn flags of the placed thing
    CObject* standingObject = nullptr;
    CObject* faceAction = nullptr;
    CObject* target = nullptr;
    int32_t lastStruckFace = -1;
    CObject* activator = nullptr;               // the sender of the last event
    CObject* parent = nullptr;                  // what it is attached to, or a missile's shooter
    int32_t patrolIndex = -1;
    int32_t pointReward = 0;
    uint8_t spareByte = 0;
    // Picked up as treasure (counted found): when it goes it stays in the
    // map's treasure total, so the statistics and the tally show what was
    // found of what was placed.
    bool treasureFound = false;
    float mass = 1.0f;
    uint8_t alpha = 255;
    float dynamicLightColor[3] = {};
    int32_t environmentCooldown = 0;
    // The spawn point of the firing commands: vector A its place, vector B
    // its yaw and pitch.
    FixedVector vectorA = {};
    FixedVector vectorB = {};
    // The lighting result the renderer draws with: the aggregate light's
    // position, its direction (unit) and its colour (largest component 1),
    // each with 1.0 as the fourth value, and the light's view.
    float lightPosition[4] = {0, 0, 0, 1};
    float lightDirection[4] = {0, 1, 0, 1};
    float lightColor[4] = {1, 1, 1, 1};
    GfxMatrix lightView = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
    uint8_t rangeCheckDue = 0;
    uint8_t relinkDue = 0;
    uint8_t visibilityTraceDue = 0;
    uint8_t lightingDirty = 0;

    // Between a saved game's Load and the after-load fix-up: the object
    // indices of the children, the patrol points and the single references.
    std::vector<int32_t> loadedIndices;
};

// What the front end reads of a map object beyond its flags: health, full
// health (its type's default), gib health, the objectdef flags "ismonster",
// "isminiboss", "isboss" and "displayname".
struct MapObjectVitals {
    int32_t health, fullHealth, gibHealth;
    uint8_t monster, miniboss, boss;
    char displayName[MAPOBJECT_NAME_SIZE];
};
// False for an object of another class.
bool MAPOBJECT_GetVitals(const CObject* object, MapObjectVitals& out);

// The object as a CMapObject, or null.
CMapObject* MAPOBJECT_GetMapObject(CObject* object);
const CMapObject* MAPOBJECT_GetMapObject(const CObject* object);
// The type's defaults block; null for a type that is no map object type.
MapObjectDefaults* MAPOBJECT_GetDefaults(const ObjectType* type);

// Whether the placed object stays at the current skill and game mode.
bool MAPOBJECT_PassesSpawnFilter(const CMapObject* object);
// The point ahead of the object by its radius, the distance and 8 units,
// on the square around it.
FixedVector MAPOBJECT_GetPointInFront(const CMapObject* object, int32_t distance);
// The first live map object with the tag, or null.
CObject* MAPOBJECT_FindObjectByTag(uint32_t tag);

// A length in units as 16.16, truncated toward zero and kept within 32
// bits; NaN gives 0.
int32_t MAPOBJECT_ToFixed(double units);

// objectdef keys of map object types.
bool MAPOBJECT_ParseEntry(ObjectType* type, const char* key, const char* value, bool tryParents);
// "{" a "," b "," c "}" of an objectdef key, the "{" being the value: the
// three tokens into numbers. 0 when it reads whole, otherwise the token
// found missing ('{', ',' or '}') for the caller's error.
char MAPOBJECT_ReadTriple(const char* value, char (&numbers)[3][PARSER_TOKEN_SIZE]);
// The name of a type an object refers to (its decals): refused with a
// property error naming function when it does not fit the field whole, as
// a longer name could never be found.
void MAPOBJECT_CopyTypeName(const char* function, const ObjectType* type, const char* key,
                            char (&field)[MAPOBJECT_NAME_SIZE], const char* value);

// The map-record load of map object types: the u32 record length, then the
// common record (position, yaw, pitch, spawn flags, action name, trigger,
// tag, five action texts) and the class's tail. The stream ends up past the
// record, whatever part of it the class reads. A text longer than its
// field is a recoverable error naming the map and the type.
void MAPOBJECT_ReadMapData(ObjectType* type, CMemoryFile& stream);

// Damage (the Damage callback of map object types), the damage of a
// corpse, and the notice to every object that targeted one that died.
bool MAPOBJECT_Damage(CObject* target, CObject* attacker, int32_t amount, uint32_t flags);
void MAPOBJECT_DamageCorpse(CMapObject* target, CObject* attacker, int32_t amount, uint32_t flags);
void MAPOBJECT_NotifyTargetDied(CObject* dead);
// A projectile just fired: "struck wall" when it starts in a wall, "struck
// object" and "struck by object" when it starts in another object.
void MAPOBJECT_CheckNewProjectile(CObject* shooter, CObject* projectile);
// The first object under the quadtree node whose box overlaps the object's
// with positive volume (itself, its parent and what nothing strikes left
// out); null when none.
CMapObject* MAPOBJECT_FindOverlappingObject(const QuadtreeNode* node, const CMapObject* object);
// Starts the face action the object names.
void MAPOBJECT_ActivateAction(CMapObject* object);

// The callbacks of the types "MapObject" and "InvisibleMapObject".
void MAPOBJECT_Tick(CObject* object);
void MAPOBJECT_ThreadedTick(CObject* object);
void MAPOBJECT_OnRemove(CObject* object);
void MAPOBJECT_Save(CObject* object, CMemoryFile& stream);
void MAPOBJECT_Load(CObject* object, CMemoryFile& stream);
void MAPOBJECT_AfterLoad(CObject* object);
void MAPOBJECT_ObjectRemoved(CObject* object, CObject* removed, CObject* replacement);

// The callbacks every map object class shares, for the classes' lending
// (all but Create and Tick, which each class sets), and the defaults of
// the default instance (radius 8, height 16, mass 1).
void MAPOBJECT_SetCallbacks(ObjectType& type);
void MAPOBJECT_SetDefaults(ObjectType& type);
// Lends CMapObject to "MapObject" (and so to "InvisibleMapObject").
void MAPOBJECT_LendClass();

// The console commands "give" and "summon".
void MAPOBJECT_Give(const CommandArgs& args);
void MAPOBJECT_Summon(const CommandArgs& args);
