// Placeholders for the modules of the game that are not built yet.
//
// The start-up, the main loop's steps and the shutdown (core/main) call every
// module of the game by its own name. Where a module does not exist yet, its
// operations stand here as empty steps with the same names, so that the
// order of start-up, of the steps and of the shutdown is complete now.
//
// When a module lands: delete its placeholders from this header and from
// pending_modules.cpp, include the module's own header where core/main calls
// it, and add its library to core/main/CMakeLists.txt. A module that owns
// change callbacks of console variables attaches them in its construct step
// (see core/cvars.cpp). The engine core and the platform layer reach the
// modules above them only through the hooks that MAIN_InstallHooks installs
// (core/main/main_construct.cpp); those adapters call the placeholders
// here and keep working once the real modules replace them.
#pragma once

#include "core/input.h"
#include "core/player_input.h"
#include "core/texture.h"
#include "world/object_type.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class CMemoryFile;
class CObject;

void PLAYER_ClearInput();
void PLAYER_ReadInput();
bool PLAYER_HandleAnalogInput(const InputEvent& event);
void PLAYER_ClearCarriedState();
void PLAYER_ApplyCarriedState();
// Clears the player's episode-run flag when a player exists.
void PLAYER_ClearEpisodeRun();
void PLAYER_LowerLowestSkill(int32_t skill);
// The speeds of the player's two rumble channels (the player's fields; 0
// while a channel is off or there is no player).
void PLAYER_GetRumbleSpeeds(uint16_t& left, uint16_t& right);
// The player's score text: the number with thousands separators ("%d,%03d", ...).
void PLAYER_FormatNumberWithCommas(uint32_t number, size_t size, char* buffer);
// The player's per-tick input record, which replay playback writes; until
// the player exists a record of its own stands in (cleared each input step).
PlayerInput* PLAYER_GetInputRecord();
// The player's score; 0 without a player.
int32_t PLAYER_GetScore();
// The state carried from map to map; until the player exists it is a plain
// record that nothing fills.
struct CarriedPlayerState {
    uint8_t valid;
    // Lives, score, extra-life threshold, health and three further counters.
    int32_t values[7];
    char weapon[32];
    // Kills, treasure found, secrets found, total kills, total treasure,
    // total secrets, play ticks, longest kill chain, continues used, skill.
    int32_t totals[10];
    uint8_t runFlag;
    std::vector<NamedValue> inventory;
};
CarriedPlayerState& PLAYER_GetCarriedState();
// Copies the live player's state into the carried record (valid).
void PLAYER_StoreCarriedState();
// Installs a record read from an autosave (valid).
void PLAYER_SetCarriedState(const CarriedPlayerState& state);

// What the front end reads and changes of the player. Until the player
// object carries these fields, a stand-in record holds them: play never
// fills it (PLAYER_GetFrontEndState answers null while it says no player
// exists); tests fill it through PLAYER_GetStandInState.
struct PlayerAmmo {
    int32_t amount, maxAmount, clip, maxClip;
    uint8_t noClip;
};
struct PlayerFrontEndState {
    bool exists;
    int32_t health, maxHealth, maxHealthBonus;
    int32_t armor, maxArmor, maxArmorBonus;
    uint32_t lives, score, mapScore;
    // The held weapon: whether it has an ammunition type, the inventory
    // entries of that type, whether it is a mesh weapon and its offsets.
    bool weaponHasAmmo;
    std::vector<PlayerAmmo> ammo;
    bool meshWeapon;
    float weaponOffset[3];
    int32_t position[3]; // 16.16
    uint32_t yaw, pitch, roll;
    int32_t history[60][3];
    uint32_t historyCount;
    uint32_t killChain;
    uint32_t tickKills[3]; // this tick's kills and two further per-tick counts
    uint32_t chainLeft, chainTotal, chain2Left, chain2Total;
    uint32_t finisherTime; // ticks
    uint32_t sequenceElapsed, sequenceTotal;
    // Running totals: kills, treasure, secrets, monsters, treasure total,
    // secrets total, map ticks.
    uint32_t totals[7];
    uint8_t hyperbladeOnly;
    uint8_t episodeRun;
    std::vector<int32_t> pointsAdded; // every PLAYER_AddPoints of the stand-in
    uint32_t continues;               // PLAYER_ContinuePlayer calls
};
PlayerFrontEndState* PLAYER_GetFrontEndState();
PlayerFrontEndState& PLAYER_GetStandInState();
// Adds to the score and the map score (the player's extra-life rule).
void PLAYER_AddPoints(int32_t points);
// The revive after a game over: the map reset and the respawn.
void PLAYER_ContinuePlayer();



