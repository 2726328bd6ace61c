// The game's records of a loaded map: vertices, faces, zones and face tag
// groups, and one map list entry per map file. All positions are 16.16 fixed
// point. The map module owns them (game/world/map.h); other modules hold indices.
#pragma once

#include "geometry/plane.h"
#include "mapfile/map_records.h"

#include <cstdint>
#include <vector>

class CObject;
struct OctreeNode;
struct TextureRecord;

constexpr int MAP_NAME_SIZE = 32;
constexpr int MAP_PATH_SIZE = 260;
constexpr int MAP_NUM_FACE_ARGUMENTS = 5;

struct MapVertex {
    int32_t x, y, z;
    // The position at load; a tagged face's displacement is measured from it.
    int32_t loadX, loadY, loadZ;
    uint32_t colour[4]; // copied raw from the file
    // 1 when the vertex lies on a straight edge between its neighbours.
    uint8_t collinear;
};

// Face flag bits the game names for itself (the map file's own are in
// mapfile/map_records.h, with the map properties block and the zone kinds).
constexpr uint32_t FACE_NOT_RENDERED = 0x10;
constexpr uint32_t FACE_SKYBOX_VIEW = 0x20;
constexpr uint32_t FACE_NO_USE = 0x1000;
constexpr uint32_t FACE_NO_DYNAMIC_LIGHT = 0x8000;

// Activation kinds and activated-by flags of a face action.
constexpr uint32_t FACE_ACTIVATION_NONE = 0;
constexpr uint32_t FACE_ACTIVATION_CROSS = 1;
constexpr uint32_t FACE_ACTIVATION_TOUCH = 2;
constexpr uint32_t FACE_ACTIVATION_USE = 3;
constexpr uint32_t FACE_ACTIVATION_SHOOT = 4;
constexpr uint8_t FACE_BY_PLAYER = 0x1;
constexpr uint8_t FACE_BY_MONSTER = 0x2;
constexpr uint8_t FACE_BY_PROJECTILE = 0x4;
constexpr uint8_t FACE_BY_ONCE_ONLY = 0x8;

struct MapFace {
    std::vector<uint32_t> vertexIndices;
    // The normal's x and z rescaled to length 65536; 0x80000000 in both for a
    // face whose normal has no horizontal part.
    int32_t xzDirection[2] = {};
    // The plane, bounds and flags lie together: the collision walks read
    // them of every face in a leaf.
    Plane plane = {};
    Box bounds = {};
    uint32_t flags = 0;
    // The planes of the face's bounding box that its own plane does not
    // coincide with, then its slanted edge planes; all point outward.
    std::vector<Plane> clipPlanes;
    // Every distinct edge plane.
    std::vector<Plane> edgePlanes;
    char textureName[MAP_NAME_SIZE] = "";
    TextureRecord* texture = nullptr;
    uint8_t light = 0;
    uint32_t colour = 0; // 0xAARRGGBB
    int32_t surface = -1;
    float friction = 0;
    uint32_t fileValue = 0; // copied from the file unchanged; read by the renderer
    char faceAction[MAP_NAME_SIZE] = "";
    uint32_t activation = FACE_ACTIVATION_NONE;
    uint8_t activatedBy = 0;
    // Nonzero while locked; 1 once a once-only action started here.
    uint32_t faceActionState = 0;
    uint16_t tag = 0;
    char arguments[MAP_NUM_FACE_ARGUMENTS][MAP_NAME_SIZE] = {};
    uint32_t shaderEffects = 0; // 1 water, 2 fog, 4 bloom, 8 blur, 16 effect values saved
    uint32_t fogColour = 0;
    float fogStart = 0, fogEnd = 0;
    uint32_t effectValues[2] = {};
    // The face-action object that drives the face, or null.
    CObject* faceActionObject = nullptr;
    uint32_t lightmapRect[4] = {};
    std::vector<CObject*> lights;
    std::vector<OctreeNode*> octreeLeaves;
    // Map objects standing on the face while it is tagged.
    std::vector<CObject*> riders;
    // At most 256; the oldest goes first.
    std::vector<CObject*> decals;
    uint8_t alpha = 0;
    uint8_t collisionMark = 0;
    // Set while the renderer has the face in one of its frame lists.
    uint8_t gathered = 0;
};

// A vertex of the renderer's map geometry (44 bytes): position, normal,
// diffuse colour (ARGB), texture and lightmap coordinates.
struct MapRenderVertex {
    float x, y, z;
    float nx, ny, nz;
    uint32_t colour;
    float u, v;
    float lightU, lightV;
};
static_assert(sizeof(MapRenderVertex) == 44, "the map vertex is 44 bytes");

// One decal's geometry on a face, in triangle-strip order: the decal sheet's
// coordinates and the decal's colour. Owned by the decal object; the face's
// decal list reaches it through DECAL_GetPiece.
struct DecalPiece {
    std::vector<MapRenderVertex> vertices;
};

struct MapZone {
    std::vector<uint32_t> faceIndices;
    uint32_t type = ZONE_NORMAL;
    uint8_t found = 0;
    // For a secret zone the map's secret total after counting it; else 0.
    uint32_t secretNumber = 0;
    uint16_t tag = 0;
};

// One group per distinct non-zero face tag.
struct FaceTagGroup {
    std::vector<uint32_t> faceIndices; // in face order
    uint16_t tag = 0;
    float transform[16] = {};
    Box bounds = {}; // the union of the member faces' bounds
    uint8_t gradientFog = 0;
    uint32_t gradientFogColour = 0;
    uint32_t gradientFogRange[3] = {};
    // The volumetric fog a map script turned on: the colour as 0xAARRGGBB
    // and the distances it thickens over.
    uint8_t volumetricFog = 0;
    uint32_t volumetricFogColour = 0;
    int32_t volumetricFogRange[2] = {};
    std::vector<CObject*> lights;
    std::vector<uint32_t> values; // filled by a map script command
    std::vector<OctreeNode*> octreeLeaves;
    uint8_t collisionMark = 0;
};

struct MapListEntry {
    char fileName[MAP_PATH_SIZE];
    MapInfo info;
    // 1 when the file's magic and version are the current ones.
    uint8_t formatIsCurrent;
};
