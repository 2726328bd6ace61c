// Placeholders for the modules not built yet; see pending_modules.h.
#include "core/main/pending_modules.h"

#include "platform/main_window.h"
#include "script/compiler/script_parse.h"
#include "script/compiler/script_record.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

void COLORCODE_Construct() {}
void COLORCODE_Destruct() {}
uint32_t COLORCODE_GetColor(char) { return 0; }
void PLAYER_Construct() {}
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
void LIGHT_LinkLightsToObjects() {}
bool DECAL_BuildDecalGeometry(CObject*, uint32_t, const FixedVector&, int32_t) { return false; }
void DECAL_SetFaceIndex(CObject*, int32_t) {}
int32_t DECAL_GetRadius(const CObject*) { return 0; }
void DECAL_OffsetVertices(CObject*, const float[3]) {}
CPlayer* PLAYER_GetPlayer()
{
    return nullptr;
}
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
void GAMESCRIPT_Tick() {}
void GAMESCRIPT_Draw() {}
void GAMESCRIPT_SendEvent(const char*) {}
void GAMESCRIPT_SetFreezeAction(uint32_t) {}
uint32_t GAMESCRIPT_GetFreezeAction() { return 0; }
void GAMESCRIPT_LoadState(CMemoryFile&) {}
void GAMESCRIPT_SaveState(CMemoryFile&) {}
void MAPSCRIPT_Tick() {}
// The compiled script is kept until the runtime that runs it lands; compile
// errors end the program as they will then.
static ScriptRecord pending_mapScript;
void MAPSCRIPT_LoadMapScript(char* text, const char* mapName)
{
    pending_mapScript = ScriptRecord{};
    snprintf(pending_mapScript.name, sizeof(pending_mapScript.name), "%s", mapName);
    snprintf(pending_mapScript.folder, sizeof(pending_mapScript.folder), "%s", "mapscriptincludes");
    MAPSCRIPTPARSE_ParseScript(pending_mapScript, text);
}
void MAPSCRIPT_UnloadMapScript()
{
    pending_mapScript = ScriptRecord{};
}
void MAPSCRIPT_ExecuteOpenFunctions() {}
void MAPSCRIPT_LoadState(CMemoryFile&) {}
void MAPSCRIPT_SaveState(CMemoryFile&) {}
void HUD_Construct() {}
bool HUD_HandleTweakInput(const InputEvent&) { return false; }
void HUD_Tick() {}
void HUD_Draw() {}
void HUD_ShowMessage(const char*, TextureRecord*, int32_t, int32_t) {}
void HUD_CashInKillChain() {}
void HUD_ShowControlHint(int32_t) {}
void HUD_Reset() {}
void HUD_LoadFromQuicksave(CMemoryFile&) {}
void HUD_SaveToQuicksave(CMemoryFile&) {}
void INTERMISSION_Reset() {}
void INTERMISSION_CapMedal(uint32_t) {}
void INTERMISSION_InitMedalCap() {}
void INTERMISSION_AddSecretTotal() {}
uint32_t INTERMISSION_GetSecretTotal() { return 0; }
void INTERMISSION_ResetMonsters() {}
void INTERMISSION_ResetTreasureTotal() {}
void INTERMISSION_LoadStats(CMemoryFile&) {}
void INTERMISSION_SaveStats(CMemoryFile&) {}
uint32_t INTERMISSION_GetMedalCap()
{
    return 4;
}
void INTERMISSION_Start(const char*) {}
bool INTERMISSION_HandleInput(const InputEvent&) { return false; }
void INTERMISSION_Tick() {}
void INTERMISSION_Draw() {}
uint32_t INTERMISSION_GetState() { return 0; }
void INTERMISSION_SetState(uint32_t) {}
void INTERMISSION_OnDeviceReset() {}
void INTERMISSION_AddKill() {}
void INTERMISSION_RemoveKill() {}
void INTERMISSION_AddTreasure() {}
void INTERMISSION_RemoveTreasure() {}
uint32_t INTERMISSION_GetKills()
{
    return 0;
}
uint32_t INTERMISSION_GetNumMonsters()
{
    return 0;
}
uint32_t INTERMISSION_GetTreasure()
{
    return 0;
}
uint32_t INTERMISSION_GetTreasureTotal()
{
    return 0;
}
uint32_t INTERMISSION_GetSecrets()
{
    return 0;
}
void GAMEOVER_Construct() {}
void GAMEOVER_Stop() {}
uint32_t GAMEOVER_GetState() { return 0; }
bool GAMEOVER_HandleInput(const InputEvent&) { return false; }
void GAMEOVER_Tick() {}
void GAMEOVER_Draw() {}
void GAMEOVER_SetState(uint32_t) {}
void GAMEOVER_OnDeviceReset() {}
