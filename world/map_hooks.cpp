/*
 * Holds the installed hooks; until MAP_SetHooks, each hook is its neutral default.
 */
#include "world/map_hooks.h"

static MapHooks map_hooks;

void MAP_SetHooks(const MapHooks& hooks)
{
    map_hooks = hooks;
}

const MapHooks& MAP_GetHooks()
{
    return map_hooks;
}
