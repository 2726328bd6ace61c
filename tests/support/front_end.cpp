/*
 * Resets and tears down the front end's modules around a test, and builds a game script that
 * records game events as decimal digits in its one variable. TEST_ResetFrontEnd brings each module
 * to a fresh state, and TEST_ClearFrontEnd takes them down again. The recorder's text must be the
 * mounted game's main script before TEST_StartGameEventRecorder runs it, and TEST_GameEventsHeard
 * turns the digits back into event names. FrontEndWatch ties reset and clear to its lifetime, and
 * its static readers report HUD counters, HUD slots and achievements by index.
 */
#include "tests/support/front_end.h"

#include "core/byte_order.h"
#include "core/memory_file.h"
#include "game/frontend/hud/hud.h"
#include "game/frontend/menus/menus.h"
#include "game/frontend/screen_flash.h"
#include "game/frontend/screens/gameover.h"
#include "game/frontend/screens/intermission.h"
#include "game/frontend/steam/achievements.h"
#include "game/frontend/story/cutscene.h"
#include "game/frontend/story/title.h"
#include "game/play/game_commands.h"
#include "compiler/game_script_commands.h"
#include "compiler/script_sets.h"
#include "game/script/game_script.h"
#include "game/script/script_value.h"

#include <iterator>

void TEST_ResetFrontEnd()
{
    HUD_Construct();
    INTERMISSION_Reset();
    // A run without cheats: every medal is still to be had (the cap is the
    // first of the saved statistics).
    uint8_t cap[4];
    BYTEORDER_WriteU32(cap, MEDAL_RUVOVAZI);
    CMemoryFile stream;
    stream.AttachBuffer(cap, sizeof(cap));
    // The stream holds only the four bytes of the cap, written in the byte order that
    // BYTEORDER_WriteU32 uses.
    INTERMISSION_LoadStats(stream);
    SCREENFLASH_Clear();
    GAMEOVER_Stop();
    CUTSCENE_Construct();
    ACHIEVEMENTS_Construct();
    TITLE_SetLivesCodeEntered(false);
    MENU_SetEpisodeStarted(0);
}

void TEST_ClearFrontEnd()
{
    ACHIEVEMENTS_Destruct();
    CUTSCENE_Destruct();
    GAMEOVER_Stop();
    SCREENFLASH_Clear();
    INTERMISSION_Reset();
    HUD_Destruct();
}

// The events the recorder hears, each numbered by its place here plus one;
// the script keeps them as the digits of its one variable.
static const char* const frontend_EVENTS[] = {"begin boss intro sequence", "begin boss death sequence",
                                              "boss death sequence complete", "boss killed", "player died",
                                              "player fell", "player wants revive", "returned to menu"};

std::string TEST_GameEventRecorder()
{
    // The only variable the text declares, which the start and the reading take as variables[0].
    std::string text = "int heard;\n";
    // Each event appends its one-based index as a digit. Index 0 is never used, so every digit
    // decodes. The guard stops after eight digits, and 88888888 still fits an int32. For example,
    // "player died" (5) and then "boss killed" (4) leave heard = 54.
    for (size_t i = 0; i < std::size(frontend_EVENTS); ++i)
        text += "event_instant(\"" + std::string(frontend_EVENTS[i]) + "\") { if (heard < 10000000) heard = heard * 10 + " +
                std::to_string(i + 1) + "; }\n";
    return text + "state main { mainloop { delay(1); } }\n";
}

void TEST_StartGameEventRecorder()
{
    GAMESCRIPTCOMMAND_Construct();
    GAMESCRIPTCOMMAND_InstallHandlers();
    GAMESCRIPT_Construct();
    GAMESCRIPT_Start();
    // The count starts from zero so that the first event's digit stands alone. Any other start
    // would mix into the digits.
    SCRIPTVALUE_SetWord(GAMESCRIPT_GetScriptState().variables[0], 0);
}

std::vector<std::string> TEST_GameEventsHeard()
{
    std::vector<std::string> heard;
    // With no script running, nothing was heard.
    if (!GAMESCRIPT_GetCurrentScript())
        return heard;
    // Digits are peeled off from the last one, and each is inserted at the front, which restores
    // the order. 54 gives "boss killed" first, then "player died" ahead of it.
    for (int32_t word = SCRIPTVALUE_GetWord(GAMESCRIPT_GetScriptState().variables[0]); word > 0; word /= 10)
        heard.insert(heard.begin(), frontend_EVENTS[word % 10 - 1]);
    return heard;
}

void TEST_StopGameEventRecorder()
{
    GAMESCRIPT_Destruct();
    GAMESCRIPTCOMMAND_Destruct();
}

FrontEndWatch::FrontEndWatch()
{
    TEST_ResetFrontEnd();
}

FrontEndWatch::~FrontEndWatch()
{
    TEST_ClearFrontEnd();
}

void FrontEndWatch::Reset()
{
    TEST_ResetFrontEnd();
}

std::vector<int32_t> FrontEndWatch::Counters()
{
    std::vector<int32_t> flashed;
    const HudState hud = HUD_GetState();
    // Counters whose pulse is non-zero, in ascending index order.
    for (int32_t i = 0; i < HUD_NUM_COUNTERS; ++i)
        if (hud.pulses[i] != 0)
            flashed.push_back(i);
    return flashed;
}

std::vector<int32_t> FrontEndWatch::HudSlots()
{
    std::vector<int32_t> shown;
    const HudState hud = HUD_GetState();
    for (int32_t slot = 0; slot < HUD_NUM_SLOTS; ++slot)
        if (hud.slots[slot].state != 0)
            shown.push_back(slot);
    return shown;
}

std::vector<int32_t> FrontEndWatch::Achievements()
{
    std::vector<int32_t> unlocked;
    // Indices climb until ACHIEVEMENTS_GetAchievement returns null, so the count is whatever it
    // hands out.
    for (int32_t i = 0; const Achievement* achievement = ACHIEVEMENTS_GetAchievement(i); ++i)
        if (achievement->achieved)
            unlocked.push_back(i);
    return unlocked;
}
