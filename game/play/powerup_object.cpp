/*
 * Timed power-up items of the player's inventory. A power-up type's definition keys fill a
 * PowerupDefaults record that is kept in the type's default instance; each new power-up copies it
 * in Initialize. POWERUP_Give creates one, puts it in a living player's inventory and sets its
 * owner; from then on Tick counts it down, and at zero it takes it out of the inventory and
 * removes it. The queries scan the player's inventory in order and use the first match of a kind.
 * Saving writes the ticks left and the owner's index, which is resolved again only after every
 * object has loaded.
 */
#include "game/play/powerup_object.h"

#include "core/error.h"
#include "core/text.h"
#include "game/play/player.h"
#include "game/play/saved_record.h"
#include "game/script/game_script.h"
#include "game/world/map.h"
#include "game/world/object_type.h"
#include "game/world/stream.h"

#include <algorithm>
#include <cstdlib>

// The defaults are read by reinterpreting the default instance, so that instance must be at least
// as large as the defaults record.
static_assert(sizeof(CPowerupObject) >= sizeof(PowerupDefaults), "the default instance holds the defaults");

static PowerupDefaults* powerup_Defaults(const ObjectType* type)
{
    // Only types derived from the built-in power-up type give defaults; any other type leaves the
    // object's member initial values in place.
    if (!type || !type->defaultInstance ||
        !OBJECTTYPE_IsKindOf(type, OBJECTTYPE_GetBuiltinType(BUILTIN_POWERUPOBJECT)))
        return nullptr;
    return reinterpret_cast<PowerupDefaults*>(type->defaultInstance.get());
}

CPowerupObject* POWERUP_Get(CObject* object)
{
    return dynamic_cast<CPowerupObject*>(object);
}

const CPowerupObject* POWERUP_Get(const CObject* object)
{
    return dynamic_cast<const CPowerupObject*>(object);
}

void CPowerupObject::Initialize()
{
    CObject::Initialize();
    if (const PowerupDefaults* defaults = powerup_Defaults(type)) {
        remainingTicks = defaults->duration;
        kind = defaults->kind;
        multiplier = defaults->multiplier;
        spreadAmount = defaults->spreadAmount;
        spreadAngle = defaults->spreadAngle;
        TEXT_Copy(mapShader, defaults->mapShader);
        TEXT_Copy(thingShader, defaults->thingShader);
        TEXT_Copy(weaponShader, defaults->weaponShader);
        TEXT_Copy(postProcessShader, defaults->postProcessShader);
        blur = defaults->blur;
    }
    owner = nullptr;
    loadedOwner = -1;
}

bool CPowerupObject::IsShowing() const
{
    // Under the blink window the item is shown for 31 ticks of every 60: 90 left gives 90 % 60 =
    // 30, shown; 100 left gives 40, hidden.
    return remainingTicks > POWERUP_BLINK_TICKS || remainingTicks % 60 < 31;
}

void CPowerupObject::Tick()
{
    // While player input is frozen the countdown stops, and so does the time freezer's scale.
    if (GAMESCRIPT_GetFreezeAction() & FREEZE_PLAYER_INPUT)
        return;
    CMapObject* carrier = MAPOBJECT_GetMapObject(owner);
    // At zero the time-frozen flag is cleared from the carrier, the item is erased from a player
    // owner's inventory and the object is removed; the countdown never goes below zero.
    if (remainingTicks == 0) {
        if (carrier)
            carrier->mapFlags &= ~PLAYER_TIMEFROZEN;
        if (CPlayer* player = PLAYER_Get(owner))
            std::erase(player->inventory, this);
        OBJECT_RemoveObject(this);
        return;
    }
    --remainingTicks;
    if (kind != POWERUP_TIMEFREEZER)
        return;
    // A time freezer sets the carrier's flag again every tick it runs.
    if (carrier)
        carrier->mapFlags |= PLAYER_TIMEFROZEN;
    // Time stands still until the blink window, then returns in a straight line: 120 ticks left
    // gives a scale of 1 - 120/240 = 0.5.
    MAP_SetTimeScale(remainingTicks <= POWERUP_BLINK_TICKS ? 1.0f - float(remainingTicks) / float(POWERUP_BLINK_TICKS)
                                                           : 0.0f);
}

// ---------------------------------------------------------------------------
// Queries.

// The first power-up of the kind that the object carries; null when none.
static const CPowerupObject* powerup_Find(const CObject* object, uint32_t kind)
{
    // Only a player's inventory is searched; for any other object every query answers as if it had
    // no power-up.
    const CPlayer* player = PLAYER_Get(object);
    if (!player)
        return nullptr;
    for (const CObject* item : player->inventory) {
        const CPowerupObject* powerup = POWERUP_Get(item);
        // The first power-up of the kind in inventory order decides; a second one of the same kind
        // has no effect.
        if (powerup && powerup->kind == kind)
            return powerup;
    }
    return nullptr;
}

static float powerup_Multiplier(const CObject* object, uint32_t kind)
{
    const CPowerupObject* powerup = powerup_Find(object, kind);
    // Without a power-up of the kind, 1.0 leaves the value it multiplies unchanged.
    return powerup ? powerup->multiplier : 1.0f;
}

float POWERUP_GetDamageMultiplier(const CObject* object)
{
    return powerup_Multiplier(object, POWERUP_DAMAGEMULTIPLIER);
}

float POWERUP_GetDamageReductionMultiplier(const CObject* object)
{
    return powerup_Multiplier(object, POWERUP_DAMAGEREDUCTIONMULTIPLIER);
}

float POWERUP_GetSpeedMultiplier(const CObject* object)
{
    return powerup_Multiplier(object, POWERUP_SPEEDMULTIPLIER);
}

float POWERUP_GetJumpMultiplier(const CObject* object)
{
    return powerup_Multiplier(object, POWERUP_JUMPMULTIPLIER);
}

int32_t POWERUP_GetSpreadAmount(const CObject* object)
{
    const CPowerupObject* powerup = powerup_Find(object, POWERUP_SPREADATTACK);
    return powerup ? powerup->spreadAmount : 1;
}

uint32_t POWERUP_GetSpreadAngle(const CObject* object)
{
    const CPowerupObject* powerup = powerup_Find(object, POWERUP_SPREADATTACK);
    return powerup ? powerup->spreadAngle : 0;
}

bool POWERUP_HasInfraredVision(const CObject* object)
{
    return powerup_Find(object, POWERUP_INFRAREDVISION) != nullptr;
}

// The first showing power-up for which the test holds.
template <class Test> static const CPowerupObject* powerup_FirstShowing(const CObject* object, Test test)
{
    const CPlayer* player = PLAYER_Get(object);
    if (!player)
        return nullptr;
    for (const CObject* item : player->inventory) {
        const CPowerupObject* powerup = POWERUP_Get(item);
        // A blinking power-up in its hidden phase is passed over, so a later power-up that matches
        // can answer in its place.
        if (powerup && test(*powerup) && powerup->IsShowing())
            return powerup;
    }
    return nullptr;
}

// The shader name of the first showing power-up that has one in the field.
static const char* powerup_Shader(const CObject* object, char (CPowerupObject::*shader)[POWERUP_SHADER_SIZE])
{
    const CPowerupObject* powerup =
        powerup_FirstShowing(object, [shader](const CPowerupObject& p) { return (p.*shader)[0] != 0; });
    return powerup ? powerup->*shader : nullptr;
}

const char* POWERUP_GetWeaponShaderPowerup(const CObject* object)
{
    return powerup_Shader(object, &CPowerupObject::weaponShader);
}

const char* POWERUP_GetPostProcessShaderPowerup(const CObject* object)
{
    return powerup_Shader(object, &CPowerupObject::postProcessShader);
}

const char* POWERUP_GetMapShaderPowerup(const CObject* object)
{
    return powerup_Shader(object, &CPowerupObject::mapShader);
}

const char* POWERUP_GetThingShaderPowerup(const CObject* object)
{
    return powerup_Shader(object, &CPowerupObject::thingShader);
}

bool POWERUP_IsBlurActive(const CObject* object)
{
    return powerup_FirstShowing(object, [](const CPowerupObject& p) { return p.blur != 0; }) != nullptr;
}

bool POWERUP_Give(CObject*, ObjectType* itemType, int32_t, CObject* receiver)
{
    CPlayer* player = PLAYER_Get(receiver);
    // The giver and the amount are ignored; the receiver must be of the built-in player kind and
    // alive.
    if (!player || !player->IsKindOf(OBJECTTYPE_GetBuiltinType(BUILTIN_PLAYER)) || player->health < 1)
        return false;
    CPowerupObject* powerup = POWERUP_Get(OBJECT_CreateObject(itemType));
    // An item type whose objects are not power-ups gives nothing.
    if (!powerup)
        return false;
    player->inventory.push_back(powerup);
    powerup->owner = player;
    return true;
}

// ---------------------------------------------------------------------------
// Definition keys.

static bool powerup_ParseEntry(ObjectType* type, const char* key, const char* value, bool tryParents)
{
    static const char* const kinds[] = {"damagemultiplier", "damagereductionmultiplier", "speedmultiplier",
                                        "timefreezer",      "spreadattack",              "jumpmultiplier",
                                        "infraredvision"};
    // Only the power-up types parse with this; the built-in types are not
    // resolved yet while the definitions are read.
    if (!type || !type->defaultInstance)
        return false;
    // Each key writes straight into the type's defaults record that new power-ups copy.
    PowerupDefaults* defaults = reinterpret_cast<PowerupDefaults*>(type->defaultInstance.get());
    if (TEXT_EqualNoCase(key, "duration")) {
        // Seconds become ticks at 60 a second: "2.5" gives 150.
        defaults->duration = uint32_t(int32_t(atof(value) * 60.0));
    } else if (TEXT_EqualNoCase(key, "poweruptype")) {
        const auto found = std::find_if(std::begin(kinds), std::end(kinds),
                                        [value](const char* name) { return TEXT_EqualNoCase(name, value); });
        // The index in the name table is the kind, so the table must keep the same order as
        // PowerupKind; an unknown name is a fatal error.
        if (found == std::end(kinds))
            ERROR_FatalError("%s: Unknown powerup type, \"%s\" in powerup \"%s\"!", "CPowerupObject::ParseEntry", value,
                             type->name);
        defaults->kind = uint32_t(found - std::begin(kinds));
    } else if (TEXT_EqualNoCase(key, "multiplier")) {
        defaults->multiplier = float(atof(value));
    } else if (TEXT_EqualNoCase(key, "spreadamount")) {
        defaults->spreadAmount = atoi(value);
    } else if (TEXT_EqualNoCase(key, "spreadangle")) {
        // The value is scaled by 11930464 to the binary angle stored: "1" gives 11930464.
        defaults->spreadAngle = uint32_t(int64_t(atof(value) * 11930464.0));
    } else if (TEXT_EqualNoCase(key, "mapshader")) {
        TEXT_Copy(defaults->mapShader, value);
    } else if (TEXT_EqualNoCase(key, "thingshader")) {
        TEXT_Copy(defaults->thingShader, value);
    } else if (TEXT_EqualNoCase(key, "weaponshader")) {
        TEXT_Copy(defaults->weaponShader, value);
    } else if (TEXT_EqualNoCase(key, "postprocessshader")) {
        TEXT_Copy(defaults->postProcessShader, value);
    } else if (TEXT_EqualNoCase(key, "blurshader")) {
        // Any value other than "true", in any letter case, switches blur off.
        defaults->blur = TEXT_EqualNoCase(value, "true") ? 1 : 0;
    } else {
        // Keys not handled here go to the ancestor types' parsers only when tryParents is set;
        // otherwise the key is reported as not parsed.
        return tryParents && OBJECTTYPE_ParseEntryInAncestors(type, key, value, powerup_ParseEntry);
    }
    return true;
}

// ---------------------------------------------------------------------------
// Saved record: the ticks left and the owner.

static void powerup_Save(CObject* object, CMemoryFile& stream)
{
    if (const CPowerupObject* powerup = POWERUP_Get(object)) {
        // Two words: the ticks left, then the owner's object index.
        STREAM_WriteU32(stream, powerup->remainingTicks);
        STREAM_WriteU32(stream, uint32_t(OBJECT_GetObjectIndex(powerup->owner)));
    }
}

static void powerup_Load(CObject* object, CMemoryFile& stream)
{
    CPowerupObject* powerup = POWERUP_Get(object);
    if (!powerup)
        return;
    CSavedRecord read(stream, *object, "CPowerupObject::Load");
    powerup->remainingTicks = read.U32();
    // The owner is held as an index until every object exists; AfterLoad turns it back into a
    // pointer.
    powerup->loadedOwner = read.Index();
    powerup->owner = nullptr;
}

static void powerup_AfterLoad(CObject* object)
{
    if (CPowerupObject* powerup = POWERUP_Get(object)) {
        const int32_t index = powerup->loadedOwner;
        powerup->loadedOwner = -1;
        // The index is reset before it is resolved, so a second AfterLoad call finds -1.
        powerup->owner = SAVEDRECORD_Resolve(index, *object, "CPowerupObject::AfterLoad");
    }
}

static void powerup_ObjectRemoved(CObject* object, CObject* removed, CObject* replacement)
{
    CPowerupObject* powerup = POWERUP_Get(object);
    // When the owner is removed, the power-up follows its replacement.
    if (powerup && powerup->owner == removed)
        powerup->owner = replacement;
}

// ---------------------------------------------------------------------------
// Lending.

static CObject* powerup_Create(ObjectType* type)
{
    CPowerupObject* powerup = new CPowerupObject;
    powerup->type = type;
    powerup->Initialize();
    return powerup;
}

static void powerup_Delete(CObject* object)
{
    // Objects that are not power-ups go to the generic delete.
    if (CPowerupObject* powerup = POWERUP_Get(object))
        delete powerup;
    else if (object)
        OBJECT_DeleteGenericObject(object);
}

void POWERUP_LendClass()
{
    static const ObjectTypeClass powerupClass = {
        [](ObjectType& type) {
            type.ParseEntry = powerup_ParseEntry;
            type.Create = powerup_Create;
            type.Delete = powerup_Delete;
            type.Init = [](CObject* object) {
                if (CPowerupObject* powerup = POWERUP_Get(object))
                    powerup->Initialize();
            };
            // The tick callback casts without a check, relying on this class being lent only to
            // power-up types.
            type.Tick = [](CObject* object) { static_cast<CPowerupObject*>(object)->Tick(); };
            type.Save = powerup_Save;
            type.Load = powerup_Load;
            type.AfterLoad = powerup_AfterLoad;
            type.ObjectRemoved = powerup_ObjectRemoved;
            type.GiveItem = POWERUP_Give;
            type.instanceSize = sizeof(CPowerupObject);
        },
        [](ObjectType& type) {
            // New power-up types start with a neutral multiplier of 1 and a spread of one, so a
            // definition without these keys changes nothing.
            PowerupDefaults* defaults = reinterpret_cast<PowerupDefaults*>(type.defaultInstance.get());
            defaults->multiplier = 1.0f;
            defaults->spreadAmount = 1;
        },
    };
    OBJECTTYPE_SetBuiltinClass("PowerupObject", &powerupClass);
}
