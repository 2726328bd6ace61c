// Achievements: the game's 69 achievements, awarded by index through the
// user-statistics service. At start-up the handler asks for the user's
// stats; when they arrive each row takes its display name, description,
// hidden flag, achieved flag and unlock time. Callers award by index; the
// award counts unless it is already achieved, a mod is loaded, the running
// map can no longer earn a medal, or a replay plays. A store the service
// refuses is retried every tick.
//
// The display texts come from the game's schema "services/achievements.txt"
// in the data, which the handler gives the service before asking.
#pragma once

#include "core/input.h"

#include <cstdint>

constexpr int32_t ACHIEVEMENTS_COUNT = 69;
constexpr const char* ACHIEVEMENTS_SCHEMA_FILE = "achievements.txt";
constexpr const char* ACHIEVEMENTS_SCHEMA_FOLDER = "services";

struct Achievement {
    int32_t index;
    const char* apiName;
    char name[64];
    char description[128];
    uint8_t hidden;
    uint8_t achieved;
    uint32_t unlockTime;
};

void ACHIEVEMENTS_Construct();
void ACHIEVEMENTS_Destruct();
// Every game tick: retries a refused store.
void ACHIEVEMENTS_Tick();
// Indices outside 0-68 are ignored.
void ACHIEVEMENTS_UnlockAchievement(int32_t index);

// The achievements page, in place of the overlay's (achievements_page.cpp):
// drawn over whatever the screen shows, it lists every achievement with its
// name, its description (kept back while a hidden one is locked) and
// whether it is unlocked. Up and Down, Page Up and Page Down, the d-pad and
// the wheel scroll it; ESC or pad B closes it. While it is open it takes
// every key and button press and the game is paused; releases go on, so
// that held controls end as usual.
void ACHIEVEMENTS_OpenPage();
bool ACHIEVEMENTS_IsPageOpen();
bool ACHIEVEMENTS_HandlePageInput(const InputEvent& event);
void ACHIEVEMENTS_DrawPage();
// The first row the page shows.
int32_t ACHIEVEMENTS_GetPageTop();

// The table (null outside it), and the handler's state for the tests.
const Achievement* ACHIEVEMENTS_GetAchievement(int32_t index);
bool ACHIEVEMENTS_IsInitialised();
bool ACHIEVEMENTS_IsStorePending();
