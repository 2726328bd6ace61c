/*
 * Lends the script runtimes three effect functions: particle spawning, clearing a decal's
 * remove-on-revive mark, and the chain finisher damage multiplier.
 */
#include "game/effects_access.h"

#include "game/content_tables.h"
#include "game/decal.h"
#include "game/particles.h"
#include "script/runtime/script_access.h"

void EFFECTS_LendScriptAccess(ScriptObjectAccess& objects)
{
    objects.SpawnParticles = PARTICLE_SpawnParticles;
    objects.ClearDecalMark = DECAL_ClearRemoveOnRevive;
    objects.GetChainFinisherMultiplier = CHAINFINISHER_GetDamageMultiplier;
}
