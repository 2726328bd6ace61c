// The seven map statistics counters and the medal cap.
#include "core/cvars.h"
#include "game/play/cheats.h"
#include "core/error.h"
#include "core/game.h"
#include "game/play/player.h"
#include "core/memory_file.h"
#include "core/skill.h"
#include "game/frontend/screens/intermission.h"
#include "game/world/stream.h"

#include <atomic>

namespace {

// The order of these fields is also the order of the saved section, so the medal cap comes first
// and a new counter belongs before STAT_COUNT. Example: SaveStats writes 7 words, the cap first
// and the secret total last.
enum StatField { STAT_MEDALCAP, STAT_KILLS, STAT_MONSTERS, STAT_TREASURE, STAT_TREASURETOTAL, STAT_SECRETS,
                 STAT_SECRETTOTAL, STAT_COUNT };
// Each counter is atomic on its own with relaxed ordering, so updates from different threads are
// not lost, but no ordering holds between two counters.
std::atomic<int32_t> intermission_stats[STAT_COUNT];

void intermission_Add(StatField field, int32_t amount)
{
    intermission_stats[field].fetch_add(amount, std::memory_order_relaxed);
}

int32_t intermission_Get(StatField field)
{
    return intermission_stats[field].load(std::memory_order_relaxed);
}

void intermission_Set(StatField field, int32_t value)
{
    intermission_stats[field].store(value, std::memory_order_relaxed);
}

} // namespace

void INTERMISSION_AddKill() { intermission_Add(STAT_KILLS, 1); }
// The Remove functions subtract 1 with no floor, so a counter can go below zero and is saved as
// the same bits in an unsigned word.
void INTERMISSION_RemoveKill() { intermission_Add(STAT_KILLS, -1); }
int32_t INTERMISSION_GetKills() { return intermission_Get(STAT_KILLS); }
void INTERMISSION_ResetKills() { intermission_Set(STAT_KILLS, 0); }
void INTERMISSION_AddMonster() { intermission_Add(STAT_MONSTERS, 1); }
void INTERMISSION_RemoveMonster() { intermission_Add(STAT_MONSTERS, -1); }
int32_t INTERMISSION_GetNumMonsters() { return intermission_Get(STAT_MONSTERS); }
void INTERMISSION_ResetMonsters() { intermission_Set(STAT_MONSTERS, 0); }
void INTERMISSION_AddTreasure() { intermission_Add(STAT_TREASURE, 1); }
void INTERMISSION_RemoveTreasure() { intermission_Add(STAT_TREASURE, -1); }
int32_t INTERMISSION_GetTreasure() { return intermission_Get(STAT_TREASURE); }
void INTERMISSION_ResetTreasure() { intermission_Set(STAT_TREASURE, 0); }
void INTERMISSION_AddTreasureTotal() { intermission_Add(STAT_TREASURETOTAL, 1); }
void INTERMISSION_RemoveTreasureTotal() { intermission_Add(STAT_TREASURETOTAL, -1); }
int32_t INTERMISSION_GetTreasureTotal() { return intermission_Get(STAT_TREASURETOTAL); }
void INTERMISSION_ResetTreasureTotal() { intermission_Set(STAT_TREASURETOTAL, 0); }
void INTERMISSION_AddSecret() { intermission_Add(STAT_SECRETS, 1); }
int32_t INTERMISSION_GetSecrets() { return intermission_Get(STAT_SECRETS); }
void INTERMISSION_AddSecretTotal() { intermission_Add(STAT_SECRETTOTAL, 1); }
int32_t INTERMISSION_GetSecretTotal() { return intermission_Get(STAT_SECRETTOTAL); }

// Only ever lowers the cap, so the lowest tier asked for since the last InitMedalCap wins.
void INTERMISSION_CapMedal(uint32_t tier)
{
    // The cap is never above the best tier, so a larger tier lowers nothing
    // (and never turns negative as a signed cap).
    if (tier >= MEDAL_RUVOVAZI)
        return;
    int32_t cap = intermission_Get(STAT_MEDALCAP);
    // On a failed exchange, cap is reloaded with the current value, and the loop ends once that is
    // at or below tier. Example: cap 3, tier 1 stores 1; if another thread stored 0 first, cap
    // becomes 0 and nothing is written.
    while (cap > int32_t(tier) &&
           !intermission_stats[STAT_MEDALCAP].compare_exchange_weak(cap, int32_t(tier), std::memory_order_relaxed)) {
    }
}

uint32_t INTERMISSION_GetMedalCap()
{
    return uint32_t(intermission_Get(STAT_MEDALCAP));
}

void INTERMISSION_InitMedalCap()
{
    // The reset to the best tier must come first, or CapMedal could only lower the previous map's
    // cap.
    intermission_Set(STAT_MEDALCAP, MEDAL_RUVOVAZI);
    INTERMISSION_CapMedal(SKILL_GetHighestMedal(GAME_GetSkill()));
    // One enabled cheat is enough: the cap drops to bronze, the episode run is cleared once, and
    // the loop stops.
    for (const CBoolCVar* cheat : CHEAT_PLAY_CHEATS) {
        if (!cheat->GetValue())
            continue;
        INTERMISSION_CapMedal(MEDAL_BRONZE);
        PLAYER_ClearEpisodeRun();
        break;
    }
}

void INTERMISSION_SaveStats(CMemoryFile& stream)
{
    for (int field = 0; field < STAT_COUNT; field++)
        STREAM_WriteU32(stream, uint32_t(intermission_Get(StatField(field))));
}

// Reads up to seven words and stops early when fewer than 4 bytes remain. Only the fields read are
// set, so a short section leaves the later counters as they were.
void INTERMISSION_LoadStats(CMemoryFile& stream)
{
    int32_t values[STAT_COUNT];
    int read = 0;
    for (; read < STAT_COUNT && STREAM_BytesLeft(stream) >= 4; read++)
        values[read] = int32_t(STREAM_ReadU32(stream));
    // A cap no run can hold would reach the profile as a medal never
    // earned: the section is refused whole.
    if (read > STAT_MEDALCAP && (values[STAT_MEDALCAP] < MEDAL_BRONZE || values[STAT_MEDALCAP] > MEDAL_RUVOVAZI))
        ERROR_ThrowError("%s: The saved game's medal cap %d is not one of 0 to %d!", "INTERMISSION_LoadStats",
                         int(values[STAT_MEDALCAP]), int(MEDAL_RUVOVAZI));
    for (int field = 0; field < read; field++)
        intermission_Set(StatField(field), values[field]);
}

// Starts at STAT_KILLS, so the medal cap is left for InitMedalCap to set.
void intermission_ResetCounters()
{
    for (int field = STAT_KILLS; field < STAT_COUNT; field++)
        intermission_Set(StatField(field), 0);
}
