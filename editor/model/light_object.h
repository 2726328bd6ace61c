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
    // Record and copy block: red, green, blue, intensity, radius, fade type.
    void ReadTail(MapReader& stream) override;
    void WriteTail(MapWriter& stream) const override;
    void CopyTail(uint8_t*& cursor) const override;
    void PasteTail(const uint8_t*& cursor) override;
    uint32_t CopySize() const override { return MAPOBJECT_COPY_SIZE + 25; }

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
};

class CSpotLight : public CLightObject {
public:
    void SetYaw(uint32_t angle) override;
    void SetPitch(uint32_t angle) override;
    // The direction from yaw and pitch, and the plane offsets of the two cones.
    void UpdateCone();
    void AfterRead() override { UpdateCone(); }
    // The light's fields, then the inner and outer cone angles.
    void ReadTail(MapReader& stream) override;
    void WriteTail(MapWriter& stream) const override;
    void CopyTail(uint8_t*& cursor) const override;
    void PasteTail(const uint8_t*& cursor) override;
    uint32_t CopySize() const override { return MAPOBJECT_COPY_SIZE + 34; }

    float inner = 0.0f, outer = 0.0f; // cone angles in degrees
    float direction[3] = {};
    float coneOffset[2] = {}; // inner, outer
};

// The light script of a dynamic light: a u32 length and its bytes in the map
// record, the whole 260-byte field in the copy block.
struct LightScript {
    char text[260] = "";
    // Takes a typed script: at most 259 characters, so that the field keeps
    // its terminator.
    void Set(const char* script);
    void Read(MapReader& stream);
    void Write(MapWriter& stream) const;
    void Copy(uint8_t*& cursor) const;
    void Paste(const uint8_t*& cursor);
};

// A dynamic light: a light of the base class that also carries its light
// script after the base's fields, in the record and in the copy block.
template <class Base> class CScriptedLight : public Base {
public:
    bool IsDynamic() const override { return true; }
    void ReadTail(MapReader& stream) override
    {
        Base::ReadTail(stream);
        script.Read(stream);
    }
    void WriteTail(MapWriter& stream) const override
    {
        Base::WriteTail(stream);
        script.Write(stream);
    }
    void CopyTail(uint8_t*& cursor) const override
    {
        Base::CopyTail(cursor);
        script.Copy(cursor);
    }
    void PasteTail(const uint8_t*& cursor) override
    {
        Base::PasteTail(cursor);
        script.Paste(cursor);
    }
    uint32_t CopySize() const override { return Base::CopySize() + 261; }
    LightScript script;
};

class CDynamicLight : public CScriptedLight<CLightObject> {};
// Recomputes its cone after reading, like the spot light, so that the cone
// matches the stored angles.
class CDynamicSpotLight : public CScriptedLight<CSpotLight> {};

class CCoronaObject : public CInvisibleMapObject {
public:
    static bool ParseEntry(EditorObjectType* type, const char* key, const char* value, bool topLevel);
    void ReadTail(MapReader& stream) override;
    void WriteTail(MapWriter& stream) const override;
    void CopyTail(uint8_t*& cursor) const override;
    void PasteTail(const uint8_t*& cursor) override;
    uint32_t CopySize() const override { return MAPOBJECT_COPY_SIZE + 5; }
    uint32_t color = 0xFFFFFFFF; // 0xAARRGGBB
};

// Rebuilds every face's light list from the light things.
void MAP_RelightFaces(bool staticOnly);
// Appends the light to the face's list and keeps its first 64 entries in
// order of weight, largest first.
void MAP_AddFaceLight(uint32_t face, CLightObject* light);
