// Fuzz target: arbitrary bytes as the quicksave's HUD section and the
// statistics counters' section. A section that does not read must leave the
// HUD as it was; one that reads saves back no more than it read and ticks.
// The counters never take a medal cap outside the tiers.
#include "core/error.h"
#include "core/memory_file.h"
#include "game/frontend/hud/hud.h"
#include "game/frontend/screens/intermission.h"

#include <cstdlib>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    HUD_Reset();
    HUD_ShowMessage("before", nullptr, 0, 0);
    CMemoryFile stream;
    stream.Write(data, int32_t(size));
    stream.Seek(0, 0);
    const bool read = HUD_LoadFromQuicksave(stream);
    stream.Close();
    const HudState state = HUD_GetState();
    if (!read && strcmp(state.slots[0].text, "before") != 0)
        abort();
    for (const HudMessage& slot : state.slots)
        if (!memchr(slot.text, 0, sizeof(slot.text)))
            abort();
    if (read) {
        CMemoryFile again;
        HUD_SaveToQuicksave(again);
        const bool grew = again.GetSize() > int32_t(size);
        again.Close();
        if (grew)
            abort();
        HUD_Tick();
        HUD_Draw();
    }
    CMemoryFile stats;
    stats.Write(data, int32_t(size));
    stats.Seek(0, 0);
    // A medal cap outside the tiers is refused whole.
    INTERMISSION_Reset();
    const int32_t kills = INTERMISSION_GetKills();
    try {
        INTERMISSION_LoadStats(stats);
    } catch (const CRecoverableError&) {
        if (INTERMISSION_GetKills() != kills)
            abort();
    }
    stats.Close();
    if (INTERMISSION_GetMedalCap() > MEDAL_RUVOVAZI)
        abort();
    INTERMISSION_ComputeMedal(MedalInputs{INTERMISSION_GetKills(), INTERMISSION_GetNumMonsters(),
                                          INTERMISSION_GetTreasure(), INTERMISSION_GetTreasureTotal(),
                                          INTERMISSION_GetSecrets(), INTERMISSION_GetSecretTotal(), 1, 1, 0, 0});
    INTERMISSION_Reset();
    return 0;
}
