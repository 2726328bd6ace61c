// The weapon script interpreter: every weapon runs its script once a tick,
// and the weapon and player code (and the game script's victory) reach it
// by named events. Weapon events never run at once: an event's code runs at
// the weapon's next tick.
#pragma once

#include "game/script/script_state.h"

#include <cstdint>

class CObject;

// Runs the weapon's script from the state's program counter until it
// yields. At most 4096 headers per call.
void WEAPONSCRIPT_TickScript(const ScriptRecord* script, ScriptState& state, CObject* weapon);
// Starts the named event (the current state's, else the script's) for the
// next tick; a name that matches nothing is ignored.
void WEAPONSCRIPT_SendEvent(const ScriptRecord* script, ScriptState& state, const char* name);
// Reads a string operand at pc into a payload and advances pc past it.
void weaponscript_ReadStringFromBuffer(const ScriptRecord& script, uint8_t* payload, uint32_t& pc);
