// Placeholders for gameplay operations whose modules are not built yet:
// power-ups, the player's chain sounds, its weapon queue and the camera.
// Each answers as if its module had nothing to add (no power-up, no sound,
// no camera). When a module lands, delete its placeholder here and in
// pending_gameplay.cpp and include the module's own header where these are
// called.
#pragma once

#include <cstdint>

class CObject;

// The damage multiplier of the player's damage power-up; 1.0 without one.
float POWERUP_GetDamageMultiplier(const CObject* player);
// The shot count and the fan angle (binary angle) of the player's spread
// attack power-up; 1 and 0 without one.
int32_t POWERUP_GetSpreadAmount(const CObject* player);
uint32_t POWERUP_GetSpreadAngle(const CObject* player);
// The sound of a chain of that length.
void PLAYER_PlayChainSound(uint32_t count);
// Queues a weapon change by type name; the player's input takes it at its
// next reading.
void PLAYER_QueueWeaponChange(const char* name);
// The camera object, or null while there is none.
CObject* PLAYER_GetCamera();
class CPlayer;
// Whether the player asks for nothing this tick (no button, no stick), and
// whether it walks on the ground, standing up.
bool PLAYER_IsPlayerIdle(const CPlayer* player);
bool PLAYER_IsPlayerMoving(const CPlayer* player);
