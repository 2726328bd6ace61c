// Light objects: static lights (LightObject, SpotLight), which the lightmap
// bakes and which light the moving face groups, and dynamic lights
// (DynamicLight, DynamicSpotLight), which are switched on and off during
// play and take no part in the lightmap.
#pragma once

#include "game/map_object.h"

#include <cstdint>
#include <vector>

class CLightObject : public CMapObject {
public:
    // A light leaves the faces it lights when it goes.
    ~CLightObject() override { UnlinkFromFaces(); }
    bool IsInQuadtree() const override { return true; }
    void CalcBoundingBox() override;
    void ReadMapTail(CMemoryFile& record) override;
    bool GetLightmapLight(LightmapLight& light) const override;
    virtual bool IsDynamic() const { return false; }
    // For play: the faces a dynamic light reaches through the render
    // octree, and the face tag groups every light reaches.
    void GatherLitFaces();
    // For the lightmap: every face whose bounds meet the light's box and
    // whose plane lies within its radius (static lights only).
    virtual void FindFacesInRadius();
    virtual float GetIntensity() const { return intensity; }
    // Takes the light out of every face's and group's light list.
    void UnlinkFromFaces();

    std::vector<uint32_t> faces;
    std::vector<uint32_t> faceTagGroups;
    float colour[3] = {};
    float intensity = 0;
    float lightRadius = 0; // whole map units
    uint32_t fadeType = 0; // 0 none, 1 linear, 2 quadratic
};

class CSpotLight : public CLightObject {
public:
    void ReadMapTail(CMemoryFile& record) override;
    bool GetLightmapLight(LightmapLight& light) const override;

    float inner = 0, outer = 0; // cone angles in degrees
};

class CDynamicLight : public CLightObject {
public:
    void ReadMapTail(CMemoryFile& record) override;
    bool IsDynamic() const override { return true; }
    void FindFacesInRadius() override {}
    float GetIntensity() const override { return on ? intensity : 0.0f; }

    char script[260] = "";
    uint8_t on = 1;
    uint32_t lifetime = 0;
    uint8_t removeWithoutTarget = 0;
};

class CDynamicSpotLight : public CSpotLight {
public:
    void ReadMapTail(CMemoryFile& record) override;
    bool IsDynamic() const override { return true; }
    void FindFacesInRadius() override {}
    float GetIntensity() const override { return on ? intensity : 0.0f; }

    char script[260] = "";
    uint8_t on = 1;
};

// Empties the light list of every face and face tag group, then has every
// light attach itself: for the lightmap by radius, for play by gathering.
void LIGHT_AssignLights(bool forLightmap);

// Lends the four light classes to their built-in types.
void LIGHT_LendClasses();
