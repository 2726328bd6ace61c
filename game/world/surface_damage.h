// The damage a surface deals to an object standing on it.
#pragma once

#include <cstdint>

class CObject;

// The surface's damage at the skill in effect (very high with the skill flag
// veryhighdamage, else high with highdamage, else normal), when above 0,
// through the object type's Damage callback with no attacker and kind 8.
void SURFACE_ApplySurfaceDamage(CObject* object, int32_t index);
