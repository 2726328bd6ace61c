// The weapon script's work on its weapon that takes more than a member:
// ramping the view model's animation speed, changing to the victory mesh
// and spawning the weapon's particles. Each does nothing (or answers false)
// for an object that is no weapon, or no mesh weapon where it needs one.
#include "game/play/weapon_object.h"

#include "core/angle.h"
#include "core/text.h"
#include "game/play/item_objects.h"
#include "game/play/map_object.h"
#include "game/play/particles.h"
#include "game/play/player.h"
#include "gfx/animation_controller.h"
#include "game/world/mesh.h"

#include <cmath>

static const char* const weaponaccess_VICTORY_MESH = "weaponless_victory.x";

// Replaces the view model by the weaponless victory mesh: its own
// controller and frames, no animation yet, the player's view on its bones.
static bool weaponaccess_ChangeToVictoryMesh(CMeshWeaponObject& weapon)
{
    MeshRecord* victory = MESH_FindMesh(weaponaccess_VICTORY_MESH);
    if (!victory)
        victory = MESH_LoadMesh(weaponaccess_VICTORY_MESH);
    if (!victory || !victory->frameRoot)
        return false;
    CPlayer* player = dynamic_cast<CPlayer*>(weapon.owner);
    if (player && player->currentWeapon == &weapon)
        player->SetWeapon(nullptr);
    weapon.FreeMeshInstance();
    TEXT_Copy(weapon.meshName, weaponaccess_VICTORY_MESH);
    weapon.mesh = victory;
    weapon.trackAnimation[0][0] = weapon.trackAnimation[1][0] = weapon.secondaryAnimation[0] = 0;
    weapon.animationState = WEAPONANIM_NONE;
    weapon.animationTime = weapon.animationPeriod = 0.0;
    weapon.currentTrack = 0;
    const float r = float(weapon.radius) / 65536.0f;
    RENDERER_SetupMeshScale(victory, r, r, r, weapon.fitScale);
    weapon.LinkMeshInstance();
    if (player && !player->currentWeapon)
        player->SetWeapon(&weapon);
    return true;
}

// Particles of the weapon. The weapon's own (flag) are drawn with the view
// model at its muzzle: they start there, offset across and up, and fly
// ahead. The others start in the world at the muzzle (atMuzzle, a mesh
// weapon) or at the owner's spawn point, offset across and up, launched
// along the view.
static void weaponaccess_SpawnParticles(CWeaponObject& weapon, ObjectType* type, int32_t count, bool own,
                                        int32_t across, int32_t up, bool atMuzzle)
{
    if (own) {
        PARTICLE_SpawnParticles(type, FixedVector{across, up, 0}, 0, 0, nullptr, count, true);
        return;
    }
    const CMapObject* owner = MAPOBJECT_GetMapObject(weapon.owner);
    if (!owner)
        return;
    FixedVector origin = owner->vectorA;
    uint32_t yaw = uint32_t(owner->vectorB.x), pitch = uint32_t(owner->vectorB.y);
    GfxMatrix muzzle;
    CMeshWeaponObject* meshWeapon = MESHWEAPON_Get(&weapon);
    if (atMuzzle && meshWeapon && MESHWEAPON_GetBoneWorldMatrix(meshWeapon, meshWeapon->muzzleBone, muzzle)) {
        origin = {int32_t(std::lround(muzzle.m[3][0] * 65536.0)), int32_t(std::lround(muzzle.m[3][1] * 65536.0)),
                  int32_t(std::lround(muzzle.m[3][2] * 65536.0))};
        yaw = owner->angles[0];
        pitch = owner->angles[1];
    }
    // Across is to the right of the view.
    origin.x = int32_t(uint32_t(origin.x) + uint32_t(int32_t(std::lround(across * ANGLE_Cos(yaw)))));
    origin.y = int32_t(uint32_t(origin.y) + uint32_t(up));
    origin.z = int32_t(uint32_t(origin.z) - uint32_t(int32_t(std::lround(across * ANGLE_Sin(yaw)))));
    PARTICLE_SpawnParticles(type, origin, yaw, pitch, nullptr, count, false);
}

void WEAPONOBJECT_RampAnimationSpeed(CObject* o, float speed, float target, float seconds)
{
    CMeshWeaponObject* weapon = MESHWEAPON_Get(o);
    GfxAnimationController* controller = weapon ? weapon->animationController : nullptr;
    if (!controller)
        return;
    const uint32_t track = weapon->currentTrack & 1;
    controller->SetTrackSpeed(track, speed);
    controller->KeyTrackSpeed(track, target, controller->GetTime(), seconds, GFX_TRANSITION_LINEAR);
}

bool WEAPONOBJECT_ChangeToVictoryMesh(CObject* o)
{
    CMeshWeaponObject* weapon = MESHWEAPON_Get(o);
    return weapon && weaponaccess_ChangeToVictoryMesh(*weapon);
}

void WEAPONOBJECT_SpawnWeaponParticles(CObject* o, ObjectType* type, int32_t count, bool own, int32_t across,
                                       int32_t up, bool atMuzzle)
{
    if (CWeaponObject* weapon = WEAPONOBJECT_Get(o))
        weaponaccess_SpawnParticles(*weapon, type, count, own, across, up, atMuzzle);
}
