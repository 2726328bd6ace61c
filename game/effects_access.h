// What the script runtimes ask of the particles, the decals and the chain
// finishers, lent into their objects' table (script/runtime/script_access.h)
// by the game program's start-up.
#pragma once

struct ScriptObjectAccess;

// Fills SpawnParticles, ClearDecalMark and GetChainFinisherMultiplier.
void EFFECTS_LendScriptAccess(ScriptObjectAccess& objects);
