// The editor's map objects: the things placed in a map, their records in the
// map file, the copy blocks of Copy and Paste, and the type change of the
// thing properties. Lights and coronas are in light_object.h.
#pragma once

#include "editor/model/object.h"
#include "editor/model/object_type.h"

#include <cstdint>
#include <vector>

struct EditorMesh;
struct TextureEntry;

// Type flags of a map object (copied from its type's defaults).
constexpr uint32_t MAPOBJECT_TYPE_NOT_IN_MAP = 0x1; // never written into the map file
constexpr uint32_t MAPOBJECT_TYPE_NOAUTOSCALE = 0x2;

// Placement flags.
constexpr uint32_t THING_NOT_EASY = 0x1;
constexpr uint32_t THING_NOT_MEDIUM = 0x2;
constexpr uint32_t THING_NOT_HARD = 0x4;
constexpr uint32_t THING_NO_DYNAMIC_SHADOW = 0x8;
constexpr uint32_t THING_NOT_NORMAL_MODE = 0x10;
constexpr uint32_t THING_NOT_TIME_ATTACK = 0x20;
constexpr uint32_t THING_NOT_SCORE_ATTACK = 0x40;
constexpr uint32_t THING_DORMANT = 0x80;
constexpr uint32_t THING_NO_IDLE_SOUNDS = 0x100;

// Binary angles: 2^32 to a full turn, 11930464 to a degree.
constexpr uint32_t ANGLE_UNITS_PER_DEGREE = 11930464;

// A float as a 32-bit integer, truncated, and held at the ends of the range
// (0 for NaN): positions and angles come from files and must not overflow.
int32_t MAPOBJECT_ToInt32(double value);

// Record and copy-block sizes of the common map-object fields.
constexpr uint32_t MAPOBJECT_RECORD_FIXED = 39; // the common header without its six texts
constexpr uint32_t MAPOBJECT_COPY_USED = 223;
constexpr uint32_t MAPOBJECT_COPY_SIZE = 224;

class CMapObject : public CObject {
public:
    virtual const int32_t* GetBoundingBox() const { return box; }
    // The box from position, radius and height, in 16.16.
    virtual void CalcBoundingBox();
    virtual void SetYaw(uint32_t angle) { yaw = angle; }
    virtual void SetPitch(uint32_t angle) { pitch = angle; }

    // Stores the position and recomputes the box.
    void SetPosition(float x, float y, float z);
    // Radius, height, the third size value and the type flags from the type's
    // defaults; texts, activation, tag, placement flags and selection cleared.
    void InitFromType();
    // The class's own set-up after InitFromType when the object is created.
    virtual void OnCreate() {}

    // The class's own fields of the map record and of the copy block, after
    // the common ones; the size of the whole copy block; and what a class
    // derives once its record was read.
    virtual void ReadTail(MapReader&) {}
    virtual void WriteTail(MapWriter&) const {}
    virtual void CopyTail(uint8_t*&) const {}
    virtual void PasteTail(const uint8_t*&) {}
    virtual uint32_t CopySize() const { return MAPOBJECT_COPY_SIZE; }
    virtual void AfterRead() {}

    // Callbacks of every map-object type: the record is the length word, the
    // common header and the class's tail; the copy block likewise.
    static bool ParseEntry(EditorObjectType* type, const char* key, const char* value, bool topLevel);
    static void ReadMapData(EditorObjectType* type, MapReader& stream);
    static void CheckMapData(EditorObjectType* type, MapReader& stream);
    static void WriteMapData(CObject* object, MapWriter& stream);
    static uint32_t GetCopySize(CObject* object);
    static void CopyData(CObject* object, uint8_t*& cursor);
    static void PasteData(CObject* object, const uint8_t*& cursor);

    // Replaces the thing by a new one of another type that keeps its
    // position, angles, flags, action, activation, tag and properties;
    // answers the new object's slot.
    static uint32_t ChangeType(CMapObject* object, EditorObjectType* newType);

    uint16_t selected = 0;
    uint8_t dragging = 0;
    uint8_t moved = 0;
    float position[3] = {};
    int32_t box[6] = {};
    uint32_t yaw = 0;
    uint32_t pitch = 0;
    char action[32] = "";
    uint8_t activation = 0;
    uint16_t tag = 0;
    char properties[5][32] = {};
    uint32_t typeFlags = 0;
    uint32_t placementFlags = 0;
    float radius = 0.0f;
    float height = 0.0f;
    float size3 = 0.0f;
};

// The creator of every map-object class: allocates it, points it at its type
// and sets it up from the type's defaults.
template <class T> CObject* MAPOBJECT_Create(EditorObjectType* type)
{
    T* object = new T();
    OBJECT_SetType(object, type);
    object->InitFromType();
    object->OnCreate();
    return object;
}

class CInvisibleMapObject : public CMapObject {};
class CPlayerStart : public CInvisibleMapObject {};
class CCamera : public CInvisibleMapObject {};
class CCameraTextureObject : public CInvisibleMapObject {};

class CPlayer : public CInvisibleMapObject {
public:
    void OnCreate() override;
    static bool ParseEntry(EditorObjectType* type, const char* key, const char* value, bool topLevel);
    float extra = 0.0f;
};

// The one camera that the 3D view looks through.
class CEditorCamera : public CCamera {
public:
    // Returns the existing camera (with a warning) when one exists.
    static CObject* Create(EditorObjectType* type);
    static void Delete(CObject* object);
    static void CheckMapData(EditorObjectType* type, MapReader& stream);
};

CEditorCamera* PLAYER_GetEditorCamera();

class CSoundObject : public CInvisibleMapObject {
public:
    void OnCreate() override;
    static bool ParseEntry(EditorObjectType* type, const char* key, const char* value, bool topLevel);
    char sound[260] = "";
};

class CSpawnerObject : public CInvisibleMapObject {
public:
    void ReadTail(MapReader& stream) override;
    void WriteTail(MapWriter& stream) const override;
    void CopyTail(uint8_t*& cursor) const override;
    void PasteTail(const uint8_t*& cursor) override;
    uint32_t CopySize() const override { return 227; }
    uint16_t spawnTag = 0;
};

class CMeshMapObject : public CMapObject {
public:
    const int32_t* GetBoundingBox() const override { return meshBox; }
    void CalcBoundingBox() override;
    // Mesh name, scale and box offsets from the type; the mesh and the
    // texture overrides looked up.
    void OnCreate() override;

    static bool ParseEntry(EditorObjectType* type, const char* key, const char* value, bool topLevel);
    static void Delete(CObject* object);

    std::vector<const TextureEntry*> replaceeTextures;
    std::vector<const TextureEntry*> replacementTextures;
    char mesh[260] = "";
    const EditorMesh* meshRecord = nullptr;
    float fittedScale[3] = {};
    float scale[3] = {1.0f, 1.0f, 1.0f};
    int32_t meshBox[6] = {};
    int32_t boxOffset[6] = {}; // min x, y, z, max x, y, z in 16.16
};

class CSentryObject : public CMeshMapObject {
public:
    void ReadTail(MapReader& stream) override;
    void WriteTail(MapWriter& stream) const override;
    void CopyTail(uint8_t*& cursor) const override;
    void PasteTail(const uint8_t*& cursor) override;
    uint32_t CopySize() const override { return 272; }
    int32_t amplitude[3] = {};
    float frequency[3] = {};
    int32_t timeOffset = 0;
    uint8_t cosine[3] = {0, 0, 1};
    uint32_t angleAdjustment = 0; // 0 none, 1 towards origin, 2 away from origin
};

class CWaveMissileObject : public CMeshMapObject {
public:
    static bool ParseEntry(EditorObjectType* type, const char* key, const char* value, bool topLevel);
};

// Copies bytes into a copy block and out of it, moving the cursor.
void MAPOBJECT_Put(uint8_t*& cursor, const void* data, size_t count);
void MAPOBJECT_Get(const uint8_t*& cursor, void* data, size_t count);

// The smallest tag above after that no map object uses as its tag and no
// spawner as its spawn tag; 0 when none is left.
uint16_t OBJECT_GetNextFreeTag(int after);
