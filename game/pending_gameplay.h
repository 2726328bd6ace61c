// Placeholders for gameplay operations whose modules are not built yet:
// power-ups, weapon objects and the player's chain sounds. Each answers as
// if its module had nothing to add (no power-up, no kill-chain delay, no
// sound). When a module lands, delete its placeholder here and in
// pending_gameplay.cpp and include the module's own header where these are
// called.
#pragma once

#include <cstdint>

class CObject;
struct ObjectType;

// The damage multiplier of the player's damage power-up; 1.0 without one.
float POWERUP_GetDamageMultiplier(const CObject* player);
// The weapon's kill-chain delay for the skill being played, in ticks.
uint32_t WEAPONOBJECT_GetKillChainDelay(const CObject* weapon);
// The ammunition type the weapon uses; null for none.
ObjectType* WEAPONOBJECT_GetAmmoType(const CObject* weapon);
// The sound of a chain of that length.
void PLAYER_PlayChainSound(uint32_t count);
