// Weapons: CWeaponObject, an object the player carries, and
// CMeshWeaponObject, the weapon drawn as an animated view model in the
// player's hand. Here they hold what the map's precache and the renderer
// need (the view model's mesh, bones, scale, offset and sway, its own frame
// copy and controller) and the mesh weapon's objectdef keys; weapon
// scripts, giving, changing and the view model's animation requests come
// with the gameplay code.
#pragma once

#include "core/renderer.h"
#include "platform/gfx/matrix.h"
#include "world/mesh_user.h"
#include "world/object.h"

#include <cstdint>
#include <vector>

class GfxAnimationController;
struct MeshFrame;
struct MeshRecord;
struct ObjectType;

class CWeaponObject : public CObject {
public:
    CObject* owner = nullptr; // the carrying player
};

// A bone the weapon spins every tick.
struct WeaponBoneRotation {
    MeshFrame* frame;         // the bone's frame in the weapon's frame copy
    char boneName[64];
    uint32_t angle;           // binary angle
    int32_t rotationPerTick;  // binary angle
    uint8_t scaleByFinisher;
};

// What a mesh weapon type's default instance gives its weapons.
struct MeshWeaponDefaults {
    char meshName[260];
    char cameraBone[32], muzzleBone[32], pivotBone[32];
    int32_t radius, height; // 16.16
    float scale[3];
    float offset[3];
    float lagPositionOffset, lagAngleOffset;
};

class CMeshWeaponObject : public CWeaponObject, public CMeshUser {
public:
    // Lets go of the controller and the frame copy.
    ~CMeshWeaponObject() override;
    void Initialize();
    void Render() override;

    void PrecacheMesh() override;
    void PrecacheTexture() override;
    void LinkMesh(const char* function, bool computeScale) override;
    void LinkMeshTextures(const char* function, bool load) override;
    // Also points the spun bones at the new frames and, for the weapon in
    // the player's hand, the player's view at its camera bone again.
    void LinkMeshInstance() override;

    void ApplyAnimationSets();
    // The view model's world matrix, the controller at the weapon's
    // animation time, and the frames up to date.
    void UpdateAnimation();
    void FreeMeshInstance();

    GfxAnimationController* animationController = nullptr;
    MeshFrame* frameCopy = nullptr;
    TextureList firstNameTextures;  // of each texture override pair
    TextureList secondNameTextures;
    std::vector<WeaponBoneRotation> boneRotations;
    char meshName[260] = "";
    char cameraBone[32] = "";
    char muzzleBone[32] = "";
    char pivotBone[32] = "";
    MeshRecord* mesh = nullptr;
    int32_t radius = 0, height = 0;
    float fitScale[3] = {};
    float scale[3] = {};
    uint32_t animationState = 0;
    char trackAnimation[2][32] = {};
    char secondaryAnimation[32] = "";
    double animationTime = 0;
    double animationPeriod = 0;
    float animationSpeed = 1.0f;
    uint32_t currentTrack = 0;
    uint8_t holdFlag = 0;
    float offset[3] = {};
    float lagPositionOffset = 0;    // how far the view model sways with the owner's movement
    float lagAngleOffset = 0;       // how far it turns with the owner's turning
    GfxMatrix worldMatrix = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
};

CMeshWeaponObject* MESHWEAPON_Get(CObject* object);

bool MESHWEAPON_ParseEntry(ObjectType* type, const char* key, const char* value, bool tryParents);

void MESHWEAPON_LendClass();
