// Surfaces ("surfacedef" files): per texture, the event sent to projectiles
// that hit it, the damage it deals to what stands on it at each damage
// skill, and flags.
#pragma once

#include <cstdint>

enum SurfaceFlags : uint32_t {
    SURFACE_NODYNAMICSHADOW = 1,
    SURFACE_NODECALS = 2,
};

struct SurfaceDefinition {
    char texture[128];
    char impactEvent[32];
    int32_t damage[3]; // normal, high, very high
    uint32_t flags;    // SurfaceFlags
};

// Reads every file under "surfacedef".
void SURFACE_Construct();
void SURFACE_Destruct();
// The first surface of that texture name (ignoring case), or -1.
int32_t SURFACE_FindSurface(const char* texture);
SurfaceDefinition* SURFACE_GetSurface(int32_t index);
// Out of range: 0 and the empty name.
uint32_t SURFACE_GetFlags(int32_t index);
const char* SURFACE_GetImpactEvent(int32_t index);
// SURFACE_ApplySurfaceDamage, which acts on objects, is the world's
// (game/world/surface_damage.h).
// Reads the surface records of the open tokenizer file (surfacedef).
void surface_ParseSurface(const char* fileName);
