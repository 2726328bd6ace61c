// What the player carries from one level to the next (and what autosaves
// keep), and putting the player at a player start: at a map's load, after
// a death (revive) and after a game over (continue).
#pragma once

#include "game/world/object_type.h"

#include <cstdint>
#include <vector>

class CPlayer;

// The counters carried: the seven run totals, the best chain of the run,
// the continues and the lowest skill, in that order.
constexpr int CARRIED_NUM_COUNTERS = 10;
constexpr int CARRIED_BEST_CHAIN = 7;
constexpr int CARRIED_CONTINUES = 8;
constexpr int CARRIED_SKILL = 9;

struct CarriedPlayerState {
    uint8_t valid = 0;
    int32_t lives = 0;
    uint32_t score = 0;
    uint32_t nextExtraLife = 0;
    int32_t health = 0;
    int32_t healthBonus = 0;
    int32_t armor = 0;
    int32_t armorBonus = 0;
    char weaponName[32] = ""; // the weapon in hand; empty for none
    uint32_t counters[CARRIED_NUM_COUNTERS] = {};
    uint8_t episodeStarted = 0;
    // Weapons and artifacts with amount 1, ammunition with its amount.
    std::vector<NamedValue> inventory;
};

CarriedPlayerState& PLAYER_GetCarriedState();
// Level end: the live player's state becomes the carried state.
void PLAYER_StoreCarriedState();
// An autosave's record becomes the carried state.
void PLAYER_SetCarriedState(const CarriedPlayerState& state);
// Nothing carried (a new game, a map from the menu or console, a load).
void PLAYER_ClearCarriedState();
// The new map's player takes the carried state, or its type's start items.
void PLAYER_ApplyCarriedState();

// Creates the player at the last player start in the object list (with its
// position, yaw and pitch) and the camera on it. A map without player
// starts is refused with a recoverable error.
void PLAYER_SpawnPlayer();
// After a death, on the game script's word: back at the last player start
// with a life less and the last checkpoint's score.
void PLAYER_RevivePlayer();
// After a game over: back at the map's start with three lives and no score.
void PLAYER_ContinuePlayer();
// A checkpoint: the score and points total and every ammunition item's
// amounts become what a revive goes back to.
void PLAYER_StoreCheckpoint(CPlayer& player);
