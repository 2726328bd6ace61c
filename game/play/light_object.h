// Light objects: static lights (LightObject, SpotLight), which the lightmap
// bakes and which light the moving face groups and the map objects near
// them, and dynamic lights (DynamicLight, DynamicSpotLight), which take no
// part in the lightmap, are switched on and off during play, may run an AI
// script, follow a target and expire.
//
// A light keeps the faces and face tag groups it lights (each of those
// keeps the light in its own light list) and the map objects it lights:
// its objectsInRange, whose every entry holds a link to the light in its
// lightLinks. LinkToObjects, UnlinkFromObjects and the face lists change on
// the main thread (or the map loading thread) only; the object workers
// read the lights' place, colour and reach while no one changes them.
#pragma once

#include "game/play/map_object.h"

#include <cstdint>
#include <vector>

class CCVar;

constexpr int LIGHT_SCRIPT_SIZE = 260;

class CLightObject : public CMapObject {
public:
    // A light leaves the faces and the objects it lights when it goes.
    ~CLightObject() override;
    bool IsInQuadtree() const override { return true; }
    // The light's box: its position and its radius every way.
    void CalcBoundingBox() override;
    void ReadMapTail(CMemoryFile& record) override;
    bool GetLightmapLight(LightmapLight& light) const override;
    virtual bool IsDynamic() const { return false; }
    // For play: the untagged faces a dynamic light reaches through the
    // render octree, and the face tag groups every light reaches (but those
    // that ignore its tag).
    void GatherLitFaces();
    // For the lightmap: every face whose bounds meet the light's box and
    // whose plane lies within its radius (static lights only).
    virtual void FindFacesInRadius();
    virtual float GetIntensity() const { return intensity; }
    // Takes the light out of every face's and group's light list.
    void UnlinkFromFaces();
    // With dynamic lighting on: links the light and every dynamically lit
    // object of its octree leaves whose box overlaps its own, both ways; a
    // new link is traced for its visibility by the object's next threaded
    // tick.
    void LinkToObjects();
    // Takes the light out of every object it lights; they light again.
    void UnlinkFromObjects();
    // After a move or a change of reach: the faces and objects anew.
    void RelinkToWorld();
    // The objects it lights compute their lighting again.
    void MarkLitObjects();

    // The saved state after the map object's part; Load refuses a damaged
    // record with a recoverable error.
    virtual void SaveLight(CMemoryFile& stream) const;
    virtual void LoadLight(CMemoryFile& stream);

    std::vector<uint32_t> faces;
    std::vector<uint32_t> faceTagGroups;
    float colour[3] = {};
    float intensity = 0;
    float lightRadius = 0; // whole map units
    uint32_t fadeType = 0; // 0 none, 1 linear, 2 quadratic
};

class CSpotLight : public CLightObject {
public:
    // Turning a spot light changes what it lights.
    uint32_t SetAngle(int32_t slot, uint32_t value) override;
    void ReadMapTail(CMemoryFile& record) override;
    bool GetLightmapLight(LightmapLight& light) const override;
    void SaveLight(CMemoryFile& stream) const override;
    void LoadLight(CMemoryFile& stream) override;

    float inner = 0, outer = 0; // cone angles in degrees
};

class CDynamicLight : public CLightObject {
public:
    // The map object's set-up, switched on, no lifetime, kept without a
    // target.
    void Initialize() override;
    // The record's tail ends with the light's script, bound at once.
    void ReadMapTail(CMemoryFile& record) override;
    bool IsDynamic() const override { return true; }
    void FindFacesInRadius() override {}
    float GetIntensity() const override { return on ? intensity : 0.0f; }
    void SaveLight(CMemoryFile& stream) const override;
    void LoadLight(CMemoryFile& stream) override;
    // Runs its script, counts its lifetime down and follows its target.
    void Tick();

    char scriptName[LIGHT_SCRIPT_SIZE] = ""; // the script the map gave it; empty: its type's
    uint8_t on = 1;
    uint32_t lifetime = 0; // ticks left; 0 unlimited
    uint8_t removeWithoutTarget = 0;
};

class CDynamicSpotLight : public CSpotLight {
public:
    void Initialize() override;
    void ReadMapTail(CMemoryFile& record) override;
    bool IsDynamic() const override { return true; }
    void FindFacesInRadius() override {}
    float GetIntensity() const override { return on ? intensity : 0.0f; }
    void SaveLight(CMemoryFile& stream) const override;
    void LoadLight(CMemoryFile& stream) override;

    char scriptName[LIGHT_SCRIPT_SIZE] = ""; // the script the map gave it; empty: its type's
    uint8_t on = 1;
};

// The object as a light, or null.
CLightObject* LIGHT_Get(CObject* object);

// Empties the light list of every face and face tag group, then has every
// light attach itself: for the lightmap by radius, for play by gathering.
void LIGHT_AssignLights(bool forLightmap);
// After a map loads: every light linked with the dynamically lit objects
// its box overlaps, then every such object's visibility traced and its
// lighting computed.
void LIGHT_LinkLightsToObjects();
// After a face action moved a tagged group: the lights whose boxes overlap
// its bounds now (and do not ignore it) are its lights.
void LIGHT_RelinkFaceTagGroup(uint32_t groupIndex);
// The change callback of vid_aggregatelighting: lights and objects linked
// (on) or unlinked (off), and every lit object's lighting computed again.
void LIGHT_AggregateLightingChanged(CCVar* variable);
// Removes the repeated entries of the list, the first of each kept, with
// no marks on the faces or groups (so that the object workers may use it).
void LIGHT_RemoveRepeats(std::vector<uint32_t>& list);

// What the script commands ask of the lights. Each does nothing for an
// object that is no light (or no dynamic light where it needs one).
// Switches a dynamic light and marks the objects it lights for a lighting update.
void LIGHT_SwitchLight(CObject* light, bool on);
// A new dynamic light at its place: radius, intensity, counter word, switched on, the target, its colour; it
// gathers its faces and links itself to the map objects it touches.
void LIGHT_SetupDynamicLight(CObject* light, float radius, float intensity, int32_t counter, CObject* target,
                             const float color[3]);
void LIGHT_SetLightRadius(CObject* light, float radius);
void LIGHT_SetLightIntensity(CObject* light, float intensity);
void LIGHT_SetLightDuration(CObject* light, int32_t ticks);
void LIGHT_SetLightColor(CObject* light, const float color[3]);
// Takes the group out of the light's lit groups.
void LIGHT_UnlinkLightFromGroup(CObject* light, uint32_t group);
// Lends the four light classes to their built-in types and attaches the
// change callback of vid_aggregatelighting.
void LIGHT_LendClasses();
