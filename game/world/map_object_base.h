// The part of a map object that the world reads and writes: its place and
// box, the tree leaves that list it, what collision marks and records on it,
// and the face it stands on. The gameplay code's CMapObject derives from it
// and supplies the behaviour; the world reaches every map object through
// this class only.
#pragma once

#include "game/world/object.h"
#include "geometry/plane.h"

#include <cstdint>
#include <vector>

struct OctreeNode;
struct QuadtreeNode;

// Map-object flag bits that the world reads.
constexpr uint32_t MAPOBJECT_NOGRAVITY = 0x1;
constexpr uint32_t MAPOBJECT_NOCOLLISION = 0x2;          // takes no part in collision
constexpr uint32_t MAPOBJECT_PICKUPITEM = 0x8;           // an item: collected, never solid
constexpr uint32_t MAPOBJECT_NOCOLLISIONAGAINST = 0x10;  // not solid
constexpr uint32_t MAPOBJECT_MONSTER = 0x80;
constexpr uint32_t MAPOBJECT_MISSILE = 0x100;
constexpr uint32_t MAPOBJECT_NOTHINGCOLLISION = 0x4000;  // ignores other objects
constexpr uint32_t MAPOBJECT_PLACED = 0x20000;           // placed by the map file
constexpr uint32_t MAPOBJECT_COLLECTS = 0x40000;         // collects items while moving
constexpr uint32_t MAPOBJECT_PASSTHROUGH = 0x800000;     // met by segments and movers, never stops them
constexpr uint32_t MAPOBJECT_RIPPING = 0x1000000;        // passes through objects while moving

// Gravity modes.
constexpr int32_t GRAVITY_NONE = 0;
constexpr int32_t GRAVITY_NORMAL = 1;
constexpr int32_t GRAVITY_INVERTED = 2; // stands on ceilings

// What the lightmap builder reads of a static light.
struct LightmapLight {
    FixedVector position;
    uint32_t yaw, pitch;   // binary angles
    float colour[3];       // red, green, blue
    float radius;          // map units
    uint32_t falloff;      // 0 none, 1 linear, 2 quadratic
    float inner, outer;    // spot cone angles in degrees (spot lights only)
    float intensity;       // the light's intensity (0 while a dynamic light is off)
};

class CMapObjectBase : public CObject {
public:
    CMapObjectBase() = default;
    // Takes the object out of the trees and off the face it stands on, so
    // that no leaf or face keeps a pointer to a deleted object.
    virtual ~CMapObjectBase();

    // The flag word (the player adds its cheat bits).
    virtual uint32_t GetFlags() const { return mapFlags; }
    // The height; negative for an object that extends downward from its
    // position (inverted gravity).
    virtual int32_t GetHeight() const { return gravityMode == GRAVITY_INVERTED ? -height : height; }
    // Whether map loading lists the object in the quadtree: not for an
    // object that is not solid unless it is an item or pass-through.
    virtual bool IsInQuadtree() const;
    // The box the render octree lists the object by.
    virtual const Box* GetBoundingBox() const { return &box; }
    // Before play: load the object's mesh, then its textures.
    virtual void PrecacheMesh() {}
    virtual void PrecacheTexture() {}
    // Lights: what the lightmap reads; false for every other object.
    virtual bool GetLightmapLight(LightmapLight& /*light*/) const { return false; }

    // 1 unless the object has no gravity. Read through GetFlags, so that
    // the player's flight and ghost cheats fly him: a ghost passes through
    // floors, and a ghost placed at a map's start would otherwise fall
    // through the floor under him for ever.
    int32_t HasGravity() const { return (GetFlags() & MAPOBJECT_NOGRAVITY) ? 0 : 1; }
    // Records the face the object stands on and its plane; on a tagged face
    // (which face actions move) the object becomes one of its riders.
    void SetStandingFace(int32_t faceIndex, const Plane& plane);
    void ClearStandingFace();
    // Drops every reference the collision records hold to the object.
    void ForgetObject(const CObject* removed);

    std::vector<OctreeNode*> octreeLeaves;     // render-octree leaves that list the object
    std::vector<QuadtreeNode*> quadtreeLeaves; // quadtree leaves that list the object
    FixedVector position = {};                 // the feet (the head while inverted)
    Box box = {};                              // the collision box
    int32_t radius = 0;
    int32_t height = 0;
    uint32_t mapFlags = 0;
    uint16_t tag = 0;
    int32_t gravityZone = 0;
    int32_t gravityMode = GRAVITY_NORMAL;
    int32_t standingFace = -1;
    Plane standingPlane = {};
    // Objects it struck that still touch it, and objects that struck it.
    std::vector<CMapObjectBase*> contacts;
    std::vector<CMapObjectBase*> struckBy;
    CObject* struckObject = nullptr; // the last object it struck
    CObject* collector = nullptr;    // the mover that collected this item
    uint8_t collisionMark = 0;       // clear between queries
    uint8_t gathered = 0;            // set while the renderer has it in a frame list
};

// The object as a map object, or null for an object of another class.
CMapObjectBase* MAPOBJECT_Get(CObject* object);
const CMapObjectBase* MAPOBJECT_Get(const CObject* object);
