/*
 * Turns a surface index and the skill in effect into at most one damage call on an object; nothing
 * is kept between calls.
 */
#include "game/world/surface_damage.h"

#include "core/game.h"
#include "core/skill.h"
#include "core/surface.h"
#include "game/world/object.h"
#include "game/world/object_type.h"

// The damage kind of surfaces.
constexpr uint32_t SURFACE_DAMAGE_KIND = 8;

void SURFACE_ApplySurfaceDamage(CObject* object, int32_t index)
{
    const SurfaceDefinition* surface = SURFACE_GetSurface(index);
    if (!surface || !object)
        return;
    const uint32_t flags = SKILL_GetFlags(GAME_GetSkill());
    // The very-high flag is tested first, so with both flags set damage[2] is used; damage[0]
    // serves when neither is set.
    const int32_t damage = (flags & SKILL_VERYHIGHDAMAGE) ? surface->damage[2]
                           : (flags & SKILL_HIGHDAMAGE)   ? surface->damage[1]
                                                          : surface->damage[0];
    if (damage > 0 && object->type && object->type->Damage)
        object->type->Damage(object, nullptr, damage, SURFACE_DAMAGE_KIND);
}
