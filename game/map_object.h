// CMapObject: the object class of everything that has a place in the map
// (monsters, items, missiles, lights, sound emitters, spawners, the player
// and the camera), over the part the world reads (CMapObjectBase). Here it
// holds what map loading, the trees, collision and drawing need: its
// placement from the map file, its angles, the spawn filter, its box, its
// health, blink counters and alpha, and its lighting.
#pragma once

#include "world/map_object_base.h"

#include <cstdint>

class CMemoryFile;
struct ObjectType;

// What a type's default instance gives its new map objects: the block of
// the type record that Init copies from and the objectdef keys write into.
struct MapObjectDefaults {
    int32_t radius;
    int32_t height;
    float mass;
    uint32_t flags;
    uint32_t flags2;
};

// Flags 2 bits. The renderer reads the first three as a mesh object's
// render flags (hidden, glowing, casting no directional shadow).
constexpr uint32_t MAPOBJECT2_HIDDEN = 0x1;
constexpr uint32_t MAPOBJECT2_BLOOM = 0x4;
constexpr uint32_t MAPOBJECT2_NODYNAMICLIGHTING = 0x8;
constexpr uint32_t MAPOBJECT2_NODYNAMICSHADOW = 0x10;
constexpr uint32_t MAPOBJECT2_NOCELOUTLINE = 0x20;
constexpr uint32_t MAPOBJECT2_NOAUTOSCALE = 0x40;
constexpr uint32_t MAPOBJECT2_FIXZFIGHTING = 0x200;
constexpr uint32_t MAPOBJECT2_USESOURCETEXTUREOVERRIDES = 0x800;

// Spawn flags of a placed thing: it is left out at these skills and modes.
constexpr uint32_t SPAWN_NOT_EASY = 0x1;
constexpr uint32_t SPAWN_NOT_MEDIUM = 0x2;
constexpr uint32_t SPAWN_NOT_HARD = 0x4;
constexpr uint32_t SPAWN_NO_SHADOW = 0x8;
constexpr uint32_t SPAWN_NOT_NORMAL = 0x10;
constexpr uint32_t SPAWN_NOT_TIMEATTACK = 0x20;
constexpr uint32_t SPAWN_NOT_SCOREATTACK = 0x40;

class CMapObject : public CMapObjectBase {
public:
    // Sets the object up from its type's default instance.
    virtual void Initialize();
    // The box from position, radius and height.
    virtual void CalcBoundingBox();
    // The class's part of the thing record after the common part.
    virtual void ReadMapTail(CMemoryFile& /*record*/) {}
    CObject* GetTarget() const { return target; }
    // The lighting of an object that no light reaches: white, from above
    // and behind on the left, at a distance that grows with its size.
    void SetUnlitLighting();

    uint32_t angles[3] = {};        // yaw, pitch, roll
    FixedVector previousPosition = {};
    uint32_t spawnYaw = 0, spawnPitch = 0;
    uint32_t flags2 = 0;
    float mass = 1.0f;
    uint32_t thingFlags = 0;        // the spawn flags of the placed thing
    char thingName[32] = "";        // the thing's action name
    uint8_t thingByte = 0;          // the thing's action trigger
    char thingProperties[5][32] = {};
    int32_t health = 0, criticalHealth = 0, gibHealth = 0;
    // Counted down by the tick: A is the damage blink (drawn with an orange
    // tint), B the yellow-green tint.
    int32_t countdownA = 0, countdownB = 0;
    CObject* target = nullptr;
    CObject* parent = nullptr;      // the object it is attached to, or a missile's shooter
    uint8_t alpha = 255;
    // The lighting result the renderer draws with: the aggregate light's
    // position, its direction (unit) and its colour (largest component 1),
    // each with 1.0 as the fourth value.
    float lightPosition[4] = {0, 0, 0, 1};
    float lightDirection[4] = {0, 1, 0, 1};
    float lightColor[4] = {1, 1, 1, 1};
};

// The object as a CMapObject, or null.
CMapObject* MAPOBJECT_GetMapObject(CObject* object);

// Whether the placed object stays at the current skill and game mode.
bool MAPOBJECT_PassesSpawnFilter(const CMapObject* object);

// The map-record load of map object types: the u32 record length, then the
// common record (position, yaw, pitch, spawn flags, action name, trigger,
// tag, five action texts) and the class's tail. The stream ends up past the
// record, whatever part of it the class reads.
void MAPOBJECT_ReadMapData(ObjectType* type, CMemoryFile& stream);

// The map object's removal: out of the trees and off its face.
void MAPOBJECT_OnRemove(CObject* object);

// The callbacks every map object class shares, for the classes' lending.
void MAPOBJECT_SetCallbacks(ObjectType& type);
void MAPOBJECT_SetDefaults(ObjectType& type);
MapObjectDefaults* MAPOBJECT_GetDefaults(const ObjectType* type);
