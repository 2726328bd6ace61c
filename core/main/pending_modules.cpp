// Placeholders for the modules not built yet; see pending_modules.h.
#include "core/main/pending_modules.h"

#include "platform/main_window.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

void COLORCODE_Construct() {}
void COLORCODE_Destruct() {}
uint32_t COLORCODE_GetColor(char) { return 0; }
static PlayerInput pending_input;
void PLAYER_ClearInput()
{
    pending_input = PlayerInput{};
}
PlayerInput* PLAYER_GetInputRecord()
{
    return &pending_input;
}
int32_t PLAYER_GetScore()
{
    return 0;
}
void WEAPONOBJECT_Reload() {}
static CarriedPlayerState pending_carried;
CarriedPlayerState& PLAYER_GetCarriedState()
{
    return pending_carried;
}
void PLAYER_StoreCarriedState()
{
    pending_carried.valid = 1;
}
void PLAYER_SetCarriedState(const CarriedPlayerState& state)
{
    pending_carried = state;
    pending_carried.valid = 1;
}
void PLAYER_ReadInput() {}
bool PLAYER_HandleAnalogInput(const InputEvent&) { return false; }
void PLAYER_ClearCarriedState()
{
    pending_carried.valid = 0;
    pending_carried.inventory.clear();
}
void PLAYER_ApplyCarriedState() {}
void PLAYER_ClearEpisodeRun() {}
void PLAYER_LowerLowestSkill(int32_t) {}
void PLAYER_GetRumbleSpeeds(uint16_t& left, uint16_t& right)
{
    left = right = 0;
}
void EPISODE_Construct() {}
void EPISODE_Destruct() {}
void KILLCHAIN_Construct() {}
void KILLCHAIN_Destruct() {}
void KILLCOMBO_Construct() {}
void KILLCOMBO_Destruct() {}
void CHAINFINISHER_Construct() {}
void CHAINFINISHER_Destruct() {}
void EXTRATEXTURE_Construct() {}
void EXTRATEXTURE_Destruct() {}
void CROSSHAIR_Construct() {}
void CROSSHAIR_Destruct() {}
bool DECAL_BuildDecalGeometry(CObject*, uint32_t, const FixedVector&, int32_t) { return false; }
void DECAL_SetFaceIndex(CObject*, int32_t) {}
int32_t DECAL_GetRadius(const CObject*) { return 0; }
void DECAL_OffsetVertices(CObject*, const float[3]) {}
void PLAYER_FormatNumberWithCommas(uint32_t number, size_t size, char* buffer)
{
    if (number < 1000)
        snprintf(buffer, size, "%d", int(number));
    else if (number < 1000000)
        snprintf(buffer, size, "%d,%03d", int(number / 1000), int(number % 1000));
    else if (number < 1000000000)
        snprintf(buffer, size, "%d,%03d,%03d", int(number / 1000000), int(number / 1000 % 1000), int(number % 1000));
    else
        snprintf(buffer, size, "%d,%03d,%03d,%03d", int(number / 1000000000), int(number / 1000000 % 1000),
                 int(number / 1000 % 1000), int(number % 1000));
}
int32_t EPISODE_GetNumEpisodes()
{
    return 0;
}
const char* EPISODE_GetName(int32_t)
{
    return "";
}
const char* EPISODE_GetDescription(int32_t)
{
    return "";
}
const char* EPISODE_GetStartMap(int32_t)
{
    return "";
}
Crosshair* CROSSHAIR_GetCrosshair()
{
    return nullptr;
}
int32_t CROSSHAIR_GetNumCrosshairs()
{
    return 0;
}
Crosshair* CROSSHAIR_GetCrosshairByIndex(int32_t)
{
    return nullptr;
}
int32_t CROSSHAIR_FindCrosshairIndex(const char*)
{
    return -1;
}
const KillChainRank* KILLCHAIN_FindRank(uint32_t)
{
    return nullptr;
}
int32_t KILLCHAIN_GetReward(uint32_t) { return 0; }
TextureRecord* KILLCHAIN_GetGraphic(int32_t count)
{
    return count == -1 ? TEXTURE_FindTexture("killchain.png", TEXTURE_GENERAL) : nullptr;
}
int32_t KILLCOMBO_GetReward(uint32_t) { return 0; }
int32_t KILLCOMBO_GetFinisherReward(uint32_t, uint32_t) { return 0; }
TextureRecord* KILLCOMBO_GetGraphic(int32_t count)
{
    return count == -1 ? TEXTURE_FindTexture("killcombo.png", TEXTURE_GENERAL) : nullptr;
}
const ChainFinisher* CHAINFINISHER_FindChainFinisher(uint32_t) { return nullptr; }
void CROSSHAIR_SetCrosshair(const char*) {}
static PlayerFrontEndState pending_player;
PlayerFrontEndState* PLAYER_GetFrontEndState()
{
    return pending_player.exists ? &pending_player : nullptr;
}
PlayerFrontEndState& PLAYER_GetStandInState()
{
    return pending_player;
}
void PLAYER_AddPoints(int32_t points)
{
    if (!pending_player.exists)
        return;
    pending_player.pointsAdded.push_back(points);
    pending_player.score += uint32_t(points);
    pending_player.mapScore += uint32_t(points);
}
void PLAYER_ContinuePlayer()
{
    pending_player.continues++;
}
bool MAPOBJECT_GetVitals(const CObject*, MapObjectVitals&)
{
    return false;
}
