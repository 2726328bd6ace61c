// Placeholders for the weapon operations whose module is not built yet:
// the weapons' kill-chain delay and ammunition, giving, changing and
// reloading, and the view-model matrix blend. The player calls each by
// its own name; every body stands in for the weapon module's until that
// module lands. When it does, delete the placeholder here and in
// pending_gameplay.cpp and include the module's own header where these
// are called.
#pragma once

#include "platform/gfx/matrix.h"

#include <cstdint>

class CObject;
struct ObjectType;

// The weapon's kill-chain delay for the skill being played, in ticks.
uint32_t WEAPONOBJECT_GetKillChainDelay(const CObject* weapon);
// The ammunition type the weapon uses; null for none.
ObjectType* WEAPONOBJECT_GetAmmoType(const CObject* weapon);
// Sets it (the weapon module reads it from the type's "ammouse").
void WEAPONOBJECT_SetAmmoType(CObject* weapon, ObjectType* ammo);
// The give callback of the weapon types: a living player takes a weapon of
// the type (once), makes it current and gets its ammunition item. The sound
// stop and the removal of the weapon particles run on the main thread
// (DEFERRED_RunOnMainThread), since a map's loading thread gives the
// carried weapons.
bool WEAPONOBJECT_GiveWeapon(ObjectType* type, CObject* receiver);
// Makes the carried weapon of that type name current.
void WEAPONOBJECT_ChangeWeapon(CObject* player, const char* name, bool runNow);
// Asks the player's current weapon to reload.
void WEAPONOBJECT_Reload(CObject* player);
// The player's view-model matrix: the weapon bone's rotation, blended from
// the player's saved matrix while its blend runs.
void RENDERER_InterpolateMatrix(GfxMatrix& out, const GfxMatrix* target, const CObject* player);
