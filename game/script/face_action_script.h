// The face-action script interpreter: every face-action object runs its
// script once a tick, and game code, map scripts and commands reach it from
// outside by named events ("reactivate", "revert", "player reached
// checkpoint", "player revived", "player continued").
#pragma once

#include "game/script/script_state.h"

#include <cstdint>

class CObject;

// Runs the object's script from the state's program counter until it
// yields: a wait, the end of the main loop or of an instant event. At most
// 4096 headers per call.
void FACEACTIONSCRIPT_TickScript(const ScriptRecord* script, ScriptState& state, CObject* object);
// Starts the named event: the current state's events first, then the
// script's global ones. An instant event runs to its end at once, any other
// at the next tick. False when the script has no event of that name.
bool FACEACTIONSCRIPT_SendEvent(const ScriptRecord* script, ScriptState& state, CObject* object, const char* name);
// Reads a string operand at pc into a payload and advances pc past it.
void faceactionscript_ReadStringFromBuffer(const ScriptRecord& script, uint8_t* payload, uint32_t& pc);
