// The AI script interpreter: every map object with a script runs it once a
// tick, and game code reaches a script from outside only by sending it a
// named event.
#pragma once

#include "game/script/script_state.h"

#include <cstdint>

class CObject;

// Runs the object's script from the state's program counter until it
// yields: a wait, the end of the main loop, the removal of the object by a
// command, or the end of an instant event. At most 4096 headers per call.
void AISCRIPT_TickScript(const ScriptRecord* script, ScriptState& state, CObject* object);

// Delivers a named event to a map object's script (nothing without one):
// stores the activator as the object's attacker, then starts the current
// state's event of that name or else the script's global one. An instant
// event runs to its end at once; any other runs at the object's next tick.
void AISCRIPT_SendEvent(CObject* object, CObject* activator, const char* name);

// Reads a string operand at pc into a payload and advances pc past it.
void aiscript_ReadStringFromBuffer(const ScriptRecord& script, uint8_t* payload, uint32_t& pc);
