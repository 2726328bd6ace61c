// Placeholders; see pending_gameplay.h.
#include "game/pending_gameplay.h"

float POWERUP_GetDamageMultiplier(const CObject*)
{
    return 1.0f;
}

uint32_t WEAPONOBJECT_GetKillChainDelay(const CObject*)
{
    return 0;
}

ObjectType* WEAPONOBJECT_GetAmmoType(const CObject*)
{
    return nullptr;
}

void PLAYER_PlayChainSound(uint32_t)
{
}
