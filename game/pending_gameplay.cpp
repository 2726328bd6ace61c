// Placeholders; see pending_gameplay.h.
#include "game/pending_gameplay.h"

float POWERUP_GetDamageMultiplier(const CObject*)
{
    return 1.0f;
}

int32_t POWERUP_GetSpreadAmount(const CObject*)
{
    return 1;
}

uint32_t POWERUP_GetSpreadAngle(const CObject*)
{
    return 0;
}

void PLAYER_PlayChainSound(uint32_t)
{
}

// Placeholder: the player's input module keeps the queued name; until it
// exists the queue is dropped.
void PLAYER_QueueWeaponChange(const char*)
{
}

// Placeholder: no camera object exists until the player's camera lands.
CObject* PLAYER_GetCamera()
{
    return nullptr;
}
