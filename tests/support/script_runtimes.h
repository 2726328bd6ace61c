// The script runtimes as a game world needs them: the map's objects bind
// their AI scripts as they are made; the player's start weapon, every weapon
// given and every weapon a pick-up carries run weapon scripts; a loaded map's
// script compiles against the map script commands and the game script
// commands are there for a game script to compile against.
#pragma once

#include <cstdint>

void TEST_ConstructScriptRuntimes();
void TEST_DestructScriptRuntimes();

// Builds the game script set from the mounted "gamescripts" folder and starts
// "main.txt", as the game program does; TEST_DestructScriptRuntimes drops it.
void TEST_StartGameScript();

// A game script ("gamescripts/main.txt") that counts the events a map load
// sends it: "new level" in newLevels, "quicksave restored" in restores.
extern const char* const TEST_COUNTING_GAME_SCRIPT;
// The count in the running game script's variable of that name (a script
// variable is bound as -1: the count is one more); -1 without a game script
// or such a variable.
int32_t TEST_GameScriptCount(const char* variable);
