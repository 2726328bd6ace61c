// The map statistics counters with the medal cap, and the intermission: the
// scored results page after a map, its medal, the records it keeps and the
// way on to the next map, the credits or the menus.
#pragma once

#include "core/input.h"

#include <cstdint>

class CMemoryFile;

// Medal tiers.
enum MedalTier { MEDAL_BRONZE, MEDAL_SILVER, MEDAL_GOLD, MEDAL_PLATINUM, MEDAL_RUVOVAZI };
constexpr int32_t INTERMISSION_STATS_SIZE = 28;

// The counters: never clamped, so a remove at 0 goes negative. The map
// loading thread restores them while the main thread runs, so each is an
// atomic word.
void INTERMISSION_AddKill();
void INTERMISSION_RemoveKill();
int32_t INTERMISSION_GetKills();
void INTERMISSION_ResetKills();
void INTERMISSION_AddMonster();
void INTERMISSION_RemoveMonster();
int32_t INTERMISSION_GetNumMonsters();
void INTERMISSION_ResetMonsters();
void INTERMISSION_AddTreasure();
void INTERMISSION_RemoveTreasure();
int32_t INTERMISSION_GetTreasure();
void INTERMISSION_ResetTreasure();
void INTERMISSION_AddTreasureTotal();
void INTERMISSION_RemoveTreasureTotal();
int32_t INTERMISSION_GetTreasureTotal();
void INTERMISSION_ResetTreasureTotal();
void INTERMISSION_AddSecret();
int32_t INTERMISSION_GetSecrets();
void INTERMISSION_AddSecretTotal();
int32_t INTERMISSION_GetSecretTotal();
// Lowers the medal cap to the tier; never raises it (a tier above the best
// lowers nothing).
void INTERMISSION_CapMedal(uint32_t tier);
uint32_t INTERMISSION_GetMedalCap();
// Map start: 4, lowered to the skill's best medal, 0 with a cheat on.
void INTERMISSION_InitMedalCap();
// The 28-byte section: medal cap, kills, monsters, treasure found and
// total, secrets found and total. A short stream leaves the unread fields;
// a medal cap outside the tiers is refused with a recoverable error that
// changes no counter.
void INTERMISSION_SaveStats(CMemoryFile& stream);
void INTERMISSION_LoadStats(CMemoryFile& stream);

// The sequence.
void INTERMISSION_Start(const char* nextMap);
void INTERMISSION_StartSpecial(const char* nextMap);
// State, timer, tallies and the six counting fields to 0 (not the cap).
void INTERMISSION_Reset();
void INTERMISSION_ClearTallies();
// The sequence's states: off; the frame taken; the tally's steps (a row or
// an effect each); its end, waiting for Space or pad A; the fade out after
// the key; the change to the next map; the special intermission's wait.
enum IntermissionPhase {
    INTERMISSION_OFF = 0,
    INTERMISSION_CAPTURE = 1,
    INTERMISSION_FIRST_STEP = 2,
    INTERMISSION_LAST_STEP = 19,
    INTERMISSION_WAITING = 20,
    INTERMISSION_LEAVING = 21,
    INTERMISSION_CHANGING_MAP = 22,
    INTERMISSION_SPECIAL = 23,
};

void INTERMISSION_Tick();
bool INTERMISSION_HandleInput(const InputEvent& event);
void INTERMISSION_Draw();
uint32_t INTERMISSION_GetState();
void INTERMISSION_SetState(uint32_t state);
void INTERMISSION_OnDeviceReset();
int32_t INTERMISSION_GetMedalBonus(int32_t medal);

// The medal rule over the five terms, before the cap.
struct MedalInputs {
    int32_t kills, monsters, treasure, treasureTotal, secrets, secretTotal;
    int32_t time, parTime; // seconds; par -1: none
    int32_t points, parScore;
};
int32_t INTERMISSION_ComputeMedal(const MedalInputs& inputs);

// The sequence's values, for the tests.
struct IntermissionState {
    int32_t state;
    uint32_t timer;
    char nextMap[128];
    int32_t mapIndex, parTime, time, parScore, points, medal;
    int32_t killsTallied, treasureTallied, secretsTallied, timeTallied, scoreShown;
    bool special;
};
const IntermissionState& INTERMISSION_GetSequence();
