// Process-wide facts that many modules ask for: the game tick counter (60
// per second), the game mode, the effective skill, whether the game is
// paused, and the saving of a recorded replay under the next free name.
#pragma once

#include <cstdint>

class CCVar;

enum GameMode : uint32_t {
    GAMEMODE_NORMAL = 0,
    GAMEMODE_TIMEATTACK = 1,  // started from the menus
    GAMEMODE_SCOREATTACK = 2, // started from the menus
    GAMEMODE_TIMEATTACK_COMMAND = 3,
    GAMEMODE_SCOREATTACK_COMMAND = 4,
};

// What the game state asks of the modules above the engine core (menus,
// console, screens, replays, the player). A real boundary: the core is the
// lowest library and links none of the game's modules, which link it, so it
// asks up through here. The game program's start-up installs them; each may
// be null, which answers as if the module had nothing to say (not paused,
// no replay playing, ...).
struct GameHooks {
    // A menu is open or a menu action pending, the console is open or
    // opening, the game-over or quit screen is up, or the main window has
    // lost the focus.
    bool (*isPaused)() = nullptr;
    // The skill of the replay being played back; -1 when none plays.
    int32_t (*playbackSkill)() = nullptr;
    // After gm_skill changed: caps the best medal of the run at the
    // effective skill's highest medal and lowers the player's recorded
    // lowest skill to the new value when it is lower.
    void (*skillChanged)(int32_t effectiveSkill, int32_t newSkill) = nullptr;
    // Writes the recording to the file and frees it; false on failure.
    bool (*writeReplay)(const char* path) = nullptr;
};

void GAME_SetHooks(const GameHooks& hooks);

// Start-up: ticks and mode 0.
void GAME_Construct();
// One game step.
void GAME_Tick();
uint32_t GAME_GetTicks();
uint32_t GAME_GetGameMode();
void GAME_SetGameMode(uint32_t mode);
// 2 in the attack modes; else the skill of a replay being played back; else
// gm_skill.
int32_t GAME_GetSkill();
bool GAME_IsPaused();
// gm_skill's change callback: keeps it within the skill table.
void GAME_OnSkillChanged(CCVar* var);
// Saves the recording as "replays/replayNNNN.qrp" in the user folder, the
// first free number from 0000, and 9998 once all are taken.
bool GAME_SaveReplay();
// printf into 5 characters (the replay number).
void GAME_FormatString(char (&buffer)[5], const char* format, ...) __attribute__((format(printf, 2, 3)));
