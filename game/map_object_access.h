// The entries of the script runtimes' seam that the gameplay classes
// answer, each family filling its own.
#pragma once

#include "script/runtime/script_access.h"

// Map objects: place, motion, angles, flags, targets, children, patrol
// points, the spawn point, script, properties, damage values, face actions.
void MAPOBJECT_FillScriptAccess(ScriptObjectAccess& access);
// The player: its lookup and what the commands read of it.
void PLAYER_FillScriptAccess(ScriptObjectAccess& access);
