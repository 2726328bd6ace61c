// The editor's lights (LightObject, SpotLight, DynamicLight, DynamicSpotLight)
// and coronas: their map records, copy blocks and derived spot cone, and the
// relighting that lists on every face the lights that reach it.
#pragma once

#include "editor/model/map_object.h"

class CLightObject : public CInvisibleMapObject {
public:
    ~CLightObject() override;
    // The light box: the position plus and minus the light's radius.
    void CalcBoundingBox() override;

    static CObject* Create(EditorObjectType* type);
    static void ReadMapData(EditorObjectType* type, MapReader& stream);
    static void WriteMapData(CObject* object, MapWriter& stream);
    static uint32_t GetCopySize(CObject* object);
    static void CopyData(CObject* object, uint8_t*& cursor);
    static void PasteData(CObject* object, const uint8_t*& cursor);

    // Installs the record and copy callbacks of the four light types and the
    // corona into their type records.
    static void InstallCallbacks(EditorObjectType& light, EditorObjectType& spot, EditorObjectType& dynamic,
                                 EditorObjectType& dynamicSpot, EditorObjectType& corona);

    // Fills the light's face list and adds the light to those faces; with
    // staticOnly, dynamic lights reach nothing and hidden faces are lit too.
    void GatherLitFaces(bool staticOnly);
    virtual bool IsDynamic() const { return false; }

    float red = 1.0f, green = 1.0f, blue = 1.0f;
    float intensity = 0.0f;
    float lightRadius = 0.0f;
    int32_t fadeType = 0; // 0 none, 1 linear, 2 quadratic
    std::vector<uint32_t> faces; // face slots the light reaches
    float weight = 0.0f;

protected:
    void ReadLight(MapReader& stream);
    void WriteLight(MapWriter& stream) const;
    void CopyLight(uint8_t*& cursor) const;
    void PasteLight(const uint8_t*& cursor);
};

class CSpotLight : public CLightObject {
public:
    void SetYaw(uint32_t angle) override;
    void SetPitch(uint32_t angle) override;
    // The direction from yaw and pitch, and the plane offsets of the two cones.
    void UpdateCone();

    static CObject* Create(EditorObjectType* type);
    static void ReadMapData(EditorObjectType* type, MapReader& stream);
    static void WriteMapData(CObject* object, MapWriter& stream);
    static uint32_t GetCopySize(CObject* object);
    static void CopyData(CObject* object, uint8_t*& cursor);
    static void PasteData(CObject* object, const uint8_t*& cursor);

    float inner = 0.0f, outer = 0.0f; // cone angles in degrees
    float direction[3] = {};
    float coneOffset[2] = {}; // inner, outer
};

class CDynamicLight : public CLightObject {
public:
    bool IsDynamic() const override { return true; }
    static CObject* Create(EditorObjectType* type);
    static void ReadMapData(EditorObjectType* type, MapReader& stream);
    static void WriteMapData(CObject* object, MapWriter& stream);
    static uint32_t GetCopySize(CObject* object);
    static void CopyData(CObject* object, uint8_t*& cursor);
    static void PasteData(CObject* object, const uint8_t*& cursor);

    char script[260] = "";
};

class CDynamicSpotLight : public CSpotLight {
public:
    bool IsDynamic() const override { return true; }
    static CObject* Create(EditorObjectType* type);
    static void ReadMapData(EditorObjectType* type, MapReader& stream);
    static void WriteMapData(CObject* object, MapWriter& stream);
    static uint32_t GetCopySize(CObject* object);
    static void CopyData(CObject* object, uint8_t*& cursor);
    static void PasteData(CObject* object, const uint8_t*& cursor);

    char script[260] = "";
};

class CCoronaObject : public CInvisibleMapObject {
public:
    static bool ParseEntry(EditorObjectType* type, const char* key, const char* value, bool topLevel);
    static CObject* Create(EditorObjectType* type);
    static void ReadMapData(EditorObjectType* type, MapReader& stream);
    static void WriteMapData(CObject* object, MapWriter& stream);
    static uint32_t GetCopySize(CObject* object);
    static void CopyData(CObject* object, uint8_t*& cursor);
    static void PasteData(CObject* object, const uint8_t*& cursor);

    uint32_t color = 0xFFFFFFFF; // 0xAARRGGBB
};

// The editor's sine table: 16384 entries, a binary angle's top 14 bits.
float ANGLE_Sin(uint32_t angle);
float ANGLE_Cos(uint32_t angle);

// Rebuilds every face's light list from the light things.
void MAP_RelightFaces(bool staticOnly);
// Appends the light to the face's list and keeps its first 64 entries in
// order of weight, largest first.
void MAP_AddFaceLight(uint32_t face, CLightObject* light);
