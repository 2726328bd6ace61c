// The game script runtime: the one game script ("main.txt") that leads a
// game from level to level. It runs as a single object-less script state,
// ticked once per game tick while a map runs; the rest of the game talks to
// it by named events. It also owns the freeze-action word that tells the
// player, weapons, map objects and face actions what may move.
//
// Threads: the map loading thread sends "new level" and restores the state
// while the main thread may deliver other events; every entry here takes
// the runtime's lock, which a command may take again (restartmap sends
// "new level" from inside a tick).
#pragma once

#include "game/script/script_state.h"

#include <cstdint>

class CMemoryFile;
struct TextureRecord;

// The freeze-action bits: what stops while a bit is set.
constexpr uint32_t FREEZE_PLAYER_INPUT = 0x1; // the player's input, weapon changes, power-ups, the map clock
constexpr uint32_t FREEZE_PLAYER_MOVEMENT = 0x2;
constexpr uint32_t FREEZE_WEAPONS = 0x4;      // the weapon's animation step
constexpr uint32_t FREEZE_MAP_OBJECTS = 0x8;  // map objects but bosses, sentries, wave missiles
constexpr uint32_t FREEZE_FACE_ACTIONS = 0x10;
constexpr uint32_t FREEZE_BOSSES = 0x20;      // map objects with flags 0x10000 or 0x8000
// What a running cutscene reports besides the stored word.
constexpr uint32_t FREEZE_CUTSCENE = 0xF;

// Start-up, after the game script set is built: the state bound to
// "main.txt" at its state "main" ("%s: No main state found in script
// \"%s\"!" and "%s: No main loop found in script \"%s\"!" otherwise).
void GAMESCRIPT_Start();
// Once a tick: one run of the script; a value left on its stack ends the
// program ("%s: Stack not properly freed!").
void GAMESCRIPT_Tick();
void GAMESCRIPT_TickScript(const ScriptRecord* script, ScriptState& state);
// Starts the named event of the current state, else of the script; an
// instant event runs at once, any other from the next tick on. An unknown
// name is ignored.
void GAMESCRIPT_SendEvent(const char* name);
// The word as stored, with the four low bits set while a cutscene runs.
uint32_t GAMESCRIPT_GetFreezeAction();
void GAMESCRIPT_SetFreezeAction(uint32_t word);
ScriptState& GAMESCRIPT_GetScriptState();
// The quicksave block: the stored word, then the state.
void GAMESCRIPT_SaveState(CMemoryFile& stream);
void GAMESCRIPT_LoadState(CMemoryFile& stream);
// Draws and empties the screen quads.
void GAMESCRIPT_Draw();
// Reads a string operand at pc into a payload and advances pc past it.
void gamescript_ReadStringFromBuffer(const ScriptRecord& script, uint8_t* payload, uint32_t& pc);
