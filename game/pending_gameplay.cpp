// Placeholders; see pending_gameplay.h.
#include "game/pending_gameplay.h"

#include "game/player.h"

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

// Placeholders: the input record as it stands, until the player's input
// module reads it (freeze rules and all).
bool PLAYER_IsPlayerIdle(const CPlayer* player)
{
    return player && player->input.buttons == 0 && player->input.strafe == 0 && player->input.forward == 0;
}

bool PLAYER_IsPlayerMoving(const CPlayer* player)
{
    const uint32_t walking = 0x8 | 0x10 | 0x20 | 0x40;
    return player && (player->standingFace >= 0 || player->standingObject) && player->crouchOffset == 0 &&
           ((player->input.buttons & walking) || player->input.strafe != 0 || player->input.forward != 0);
}
