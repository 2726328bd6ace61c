// The values scripts read and change of a map object by name, in the units
// the objectdef keys store them, and the skill's choice among the three
// speeds and damages.
#include "game/play/map_object.h"

#include "core/error.h"
#include "core/game.h"
#include "core/skill.h"
#include "core/text.h"
#include "game/world/object_type.h"

static uint32_t mapobject_SkillFlags()
{
    // The flags of the current skill decide which of the three speeds and damages apply.
    return SKILL_GetFlags(GAME_GetSkill());
}

int32_t CMapObject::GetSpeed() const
{
    const uint32_t skill = mapobject_SkillFlags();
    // The very fast flag wins over the fast flag. With both set the index is 2, and with neither
    // it is 0.
    return speed[(skill & SKILL_VERYFASTSPEED) ? 2 : (skill & SKILL_FASTSPEED) ? 1 : 0];
}

int32_t CMapObject::GetDamage() const
{
    const uint32_t skill = mapobject_SkillFlags();
    return damage[(skill & SKILL_VERYHIGHDAMAGE) ? 2 : (skill & SKILL_HIGHDAMAGE) ? 1 : 0];
}

static const char* mapobject_TypeName(const CObject& object)
{
    // A type-less object gives an empty name in error messages.
    return object.type ? object.type->name : "";
}

// "volume" is a sound object's: other objects read 100 and ignore a write
// (the sound object's class answers it itself).
int32_t CMapObject::GetIntProperty(const char* name)
{
    // Names match case-insensitively, and the first match returns. Damage and speed go through the
    // skill choice, so a read reflects the current skill. Values come back in their stored units,
    // so radius and height are 16.16 and not whole units. Any name not listed throws.
    const auto is = [name](const char* property) { return TEXT_EqualNoCase(name, property); };
    if (is("health"))
        return health;
    if (is("criticalhealth"))
        return criticalHealth;
    if (is("gibhealth"))
        return gibHealth;
    if (is("damage"))
        return GetDamage();
    if (is("knockback"))
        return knockback;
    if (is("radius"))
        return radius;
    if (is("height"))
        return height;
    if (is("projectileheight"))
        return projectileHeight;
    if (is("stunchance"))
        return stunChance;
    if (is("speed"))
        return GetSpeed();
    if (is("numprojectiles"))
        return projectileCount;
    if (is("volume"))
        return 100;
    ERROR_ThrowError("%s: Unknown int property \"%s\" in object \"%s\"!", "CMapObject::GetIntProperty", name,
                     mapobject_TypeName(*this));
}

void CMapObject::SetIntProperty(const char* name, int32_t value)
{
    // Writes accept fewer names than reads: damage, speed and projectileheight throw here. A write
    // to volume is silently ignored.
    const auto is = [name](const char* property) { return TEXT_EqualNoCase(name, property); };
    // Whole units into 16.16 and knockback into its stored scale, wrapping
    // as the 32-bit shift does.
    const auto shifted = [value](int bits) { return int32_t(uint32_t(value) << bits); };
    if (is("health"))
        health = value;
    else if (is("criticalhealth"))
        criticalHealth = value;
    else if (is("gibhealth"))
        gibHealth = value;
    else if (is("knockback"))
        knockback = shifted(12);
    else if (is("radius"))
        radius = shifted(16);
    else if (is("height"))
        height = shifted(16);
    else if (is("stunchance"))
        stunChance = value;
    else if (is("numprojectiles"))
        projectileCount = value;
    else if (!is("volume"))
        ERROR_ThrowError("%s: Unknown int property \"%s\" in object \"%s\"!", "CMapObject::SetIntProperty", name,
                         mapobject_TypeName(*this));
}

const char* CMapObject::GetStringProperty(const char* name)
{
    // The pointers returned point into the object's own fields, so they change when those fields
    // are rewritten.
    if (TEXT_EqualNoCase(name, "displayname"))
        return displayName;
    if (TEXT_EqualNoCase(name, "projectile"))
        return projectile;
    if (TEXT_EqualNoCase(name, "decal"))
        return decal;
    if (TEXT_EqualNoCase(name, "hitdecal"))
        return hitDecal;
    ERROR_ThrowError("%s: Unknown string property \"%s\" in object \"%s\"!", "CMapObject::GetStringProperty", name,
                     mapobject_TypeName(*this));
}

bool MAPOBJECT_GetVitals(const CObject* object, MapObjectVitals& out)
{
    // For anything that is not a map object, the function returns false and leaves out untouched.
    const CMapObject* mapObject = MAPOBJECT_GetMapObject(object);
    if (!mapObject)
        return false;
    const MapObjectDefaults* defaults = MAPOBJECT_GetDefaults(mapObject->type);
    const uint32_t flags = mapObject->GetFlags();
    out.health = mapObject->health;
    // Full health comes from the type's defaults, or 0 when the type has none, while current
    // health comes from the object itself.
    out.fullHealth = defaults ? defaults->health : 0;
    out.gibHealth = mapObject->gibHealth;
    out.monster = (flags & MAPOBJECT_MONSTER) != 0;
    out.miniboss = (flags & MAPOBJECT_MINIBOSS) != 0;
    out.boss = (flags & MAPOBJECT_BOSS) != 0;
    TEXT_Copy(out.displayName, mapObject->displayName);
    return true;
}
