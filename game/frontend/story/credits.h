// The credits: fifteen pages, one every three seconds, ending on a page
// that stays until a key fades to the episode summary (the run's totals,
// when the end-of-episode achievements are awarded); a further key returns
// to the title. The "begincredits" command rolls them from anywhere and
// returns to the main menu without a summary.
#pragma once

#include "core/input.h"

#include <cstdint>
#include <vector>

constexpr uint32_t CREDITS_NUM_PAGES = 15;
constexpr uint32_t CREDITS_PAGE_TICKS = 180;
constexpr uint32_t CREDITS_SUMMARY_PAGE = 15;

struct CreditsName {
    char name[32];
    char secondLine[32]; // empty for none
};

struct CreditsEntry {
    char heading[64];
    std::vector<CreditsName> names;
    float scale;
};

void CREDITS_Construct();
void CREDITS_Destruct();
void CREDITS_Start(bool returnToMainMenu);
void CREDITS_Stop();
// The "begincredits" command: leaves whatever runs and rolls the credits
// back to the main menu.
void CREDITS_BeginCreditsCommand();
bool CREDITS_HandleInput(const InputEvent& event);
void CREDITS_Tick();
void CREDITS_Draw();

bool CREDITS_IsActive();
uint32_t CREDITS_GetPageIndex();
uint32_t CREDITS_GetFadeTimer();
const CreditsEntry& CREDITS_GetPage(uint32_t index);
// Awards the end-of-episode achievements of the carried run and unlocks the
// bonus skill after a hard run.
void CREDITS_UnlockRunAchievements();

// Builds the fifteen pages.
void credits_BuildRoll();
// The summary's lines: label and value, in order.
struct CreditsSummaryLine {
    const char* label;
    char value[32];
};
void credits_FormatSummary(CreditsSummaryLine (&lines)[6]);
CreditsEntry& credits_GetPage(uint32_t index);
