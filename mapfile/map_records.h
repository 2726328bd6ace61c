// The records of the editor's map: vertices, faces, zones and groups in their
// slot arrays, and the map-info block. The stored fields of a face are kept
// together in file order (FaceProperties), so that the map file, undo
// snapshots and the face defaults all copy them as one piece.
#pragma once

#include <cstdint>
#include <vector>

// The map's properties, stored at the start of every map file.
struct MapInfo {
    char name[260];
    char storyboard[32];
    char skybox[64];
    char nextMap[260];
    uint16_t parTime; // seconds
    uint32_t parScore;
    uint16_t quickPlayOrder;
    char author[32];
    char description[512];
    char music[260];
    char bossMusic[260];
    char ambientSound[260];
    float ambientVolume; // 0..100
    uint8_t fogEnabled;
    uint32_t fogColor; // 0xFFRRGGBB
    float fogStart;
    float fogEnd;
    uint32_t flags; // MAPINFO_*
};

constexpr uint32_t MAPINFO_ORTHOGRAPHIC = 0x1;
constexpr uint32_t MAPINFO_NOT_IN_QUICK_PLAY = 0x2;
constexpr uint32_t MAPINFO_WORK_IN_PROGRESS = 0x4;

// Face flags.
constexpr uint32_t FACE_PLAYERS_CROSS = 0x1;
constexpr uint32_t FACE_MONSTERS_CROSS = 0x2;
constexpr uint32_t FACE_PROJECTILES_CROSS = 0x4;
constexpr uint32_t FACE_BOUNCE = 0x8;
constexpr uint32_t FACE_DONT_RENDER = 0x10;
constexpr uint32_t FACE_SKYBOX_PORTAL = 0x20;
constexpr uint32_t FACE_TEXTURE_LOCKED = 0x40;
constexpr uint32_t FACE_LIGHT_CROSS = 0x80;
constexpr uint32_t FACE_BULLETS_CROSS = 0x100;
constexpr uint32_t FACE_SIGHT_CROSS = 0x200;
constexpr uint32_t FACE_DONT_LIGHTMAP = 0x400;
constexpr uint32_t FACE_SOUND_CROSS = 0x800;
constexpr uint32_t FACE_NO_ACTIVATE_MESSAGE = 0x1000;
constexpr uint32_t FACE_NO_AMBIENT_OCCLUSION = 0x2000;
constexpr uint32_t FACE_ADDITIVE = 0x4000;
constexpr uint32_t FACE_NO_DYNAMIC_LIGHTING = 0x8000;
constexpr uint32_t FACE_DONT_REFLECT_LIGHT = 0x10000;

// Shader effects of a face.
constexpr uint32_t FACEEFFECT_WATER = 0x1;
constexpr uint32_t FACEEFFECT_FOG = 0x2;
constexpr uint32_t FACEEFFECT_BLOOM = 0x4;
constexpr uint32_t FACEEFFECT_BLUR = 0x8;

// A face holds 3 to 128 vertices; a group at most 128 faces.
constexpr uint32_t MAP_MIN_FACE_VERTICES = 3;
constexpr uint32_t MAP_MAX_FACE_VERTICES = 128;
constexpr uint32_t MAP_MAX_GROUP_FACES = 128;

// Zone types.
constexpr uint32_t ZONE_NORMAL = 0;
constexpr uint32_t ZONE_SECRET = 1;
constexpr uint32_t ZONE_BIG_SECRET = 2;

struct EditorVertex {
    int16_t x, y, z; // map units, Y up
    // Texture u and v on the vertex's face, then its lightmap u and v; all
    // four are 1.0 after MAP_InitVertex.
    float values[4];
    uint8_t selected;
    uint8_t moved;    // moved since its last undo post
    uint8_t stepFlag; // scratch flag of the map check and the drag step
    uint8_t dragging;
    uint8_t active; // pickable in Vertices mode after a 3D pick
};

// The fields of a face that the map file stores, in file order.
struct FaceProperties {
    uint32_t flags; // FACE_*
    char texture[32];
    float rotation; // degrees
    float scaleX, scaleY;
    float offsetX, offsetY; // texels
    uint8_t flipX, flipY;
    uint8_t texturePlane; // 0 automatic, 1 XZ, 2 XY, 3 ZY
    uint8_t light;
    uint32_t ambientColor; // 0xAARRGGBB
    float friction;
    float surfaceValue; // carried unchanged
    char action[32];
    uint32_t activation; // 0 none, 1 crosses, 2 touches, 3 activates, 4 shoots
    uint8_t activatedBy; // 1 player, 2 monster, 4 projectile, 8 don't repeat
    uint16_t tag;
    char args[5][32];
    uint32_t shaderEffects; // FACEEFFECT_*
    uint32_t fogColor;
    float fogStart;
    float fogEnd;
};

// A plane in 16.16 fixed point: distance(p) = (normal . p) / 65536 + d for a
// point p in 16.16, positive in front.
struct FacePlane {
    int32_t normal[3];
    int32_t d;
};

struct TextureEntry;
class CLightObject;

struct FaceLight {
    CLightObject* light;
    float weight;
};

struct EditorFace {
    std::vector<uint32_t> vertices; // vertex slots in winding order

    // Derived geometry (MAP_UpdateFaceGeometry), never stored.
    int16_t box[6];      // min x, y, z, max x, y, z
    int32_t fixedBox[6]; // the same in 16.16
    float center[3];
    float normal[3];        // unit normal
    int32_t fixedNormal[3]; // unit normal in 16.16
    int32_t planeDistance;  // 16.16, see FacePlane
    std::vector<FacePlane> boundingPlanes;

    FaceProperties props;
    const TextureEntry* texture; // resolved from props.texture, may be null
    uint32_t unsavedWord;        // copied by undo, not stored in the file

    std::vector<FaceLight> lights; // lights that reach this face
    // The face's rectangle in the lightmap image (left, the row past its
    // last, right, its first row: lightmap_coordinates.h), which its
    // vertices' lightmap coordinates span.
    int32_t lightmapRect[4];

    uint8_t selected;
    uint8_t dragCreated;
    uint8_t hidden;
    uint8_t deleting;
};

struct EditorZone {
    std::vector<uint32_t> faces; // face slots
    uint32_t type;               // ZONE_*; the file keeps the low 16 bits
    uint16_t tag;
    uint8_t selected;
};

struct EditorGroup {
    std::vector<uint32_t> faces; // face slots, at most MAP_MAX_GROUP_FACES
    uint8_t selected;
};
