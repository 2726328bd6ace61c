// Weapons: the objectdef keys of weapon types, the plain weapon's set-up,
// tick and properties, and the type callbacks of the three weapon types.
#include "game/play/weapon_object.h"

#include "core/cvars.h"
#include "core/error.h"
#include "core/game.h"
#include "core/parser.h"
#include "core/skill.h"
#include "core/text.h"
#include "game/play/map_object.h"
#include "compiler/script_record.h"
#include "compiler/script_sets.h"
#include "game/script/script_front_end.h"
#include "game/script/weapon_script.h"
#include "game/world/object_type.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

// Each class's instanceSize is its own size, so these asserts guarantee that the size tests in the
// defaults helpers pass for both classes.
static_assert(sizeof(CWeaponObject) >= sizeof(WeaponDefaults), "the default instance holds the defaults");
static_assert(sizeof(CMeshWeaponObject) >= sizeof(MeshWeaponDefaults), "the default instance holds the defaults");

static const char* const weapon_PARSE = "CWeaponObject::ParseEntry";

// Null for a null object or another class; a mesh weapon also counts as a weapon.
CWeaponObject* WEAPONOBJECT_Get(CObject* object)
{
    return dynamic_cast<CWeaponObject*>(object);
}

const CWeaponObject* WEAPONOBJECT_Get(const CObject* object)
{
    return dynamic_cast<const CWeaponObject*>(object);
}

CMeshWeaponObject* MESHWEAPON_Get(CObject* object)
{
    return dynamic_cast<CMeshWeaponObject*>(object);
}

const CMeshWeaponObject* MESHWEAPON_Get(const CObject* object)
{
    return dynamic_cast<const CMeshWeaponObject*>(object);
}

// The type's block: both weapon classes put the weapon's part first.
static WeaponDefaults* weapon_Defaults(const ObjectType* type)
{
    // This also serves mesh weapon types, since their block begins with this one.
    return type && type->defaultInstance && type->instanceSize >= sizeof(WeaponDefaults)
               ? reinterpret_cast<WeaponDefaults*>(type->defaultInstance.get())
               : nullptr;
}

bool WEAPONOBJECT_ParseEntry(ObjectType* type, const char* key, const char* value, bool tryParents)
{
    WeaponDefaults* defaults = weapon_Defaults(type);
    if (!defaults)
        return false;
    const auto is = [key](const char* name) { return TEXT_EqualNoCase(key, name); };
    if (is("script")) {
        // The script name goes to the type itself, not to the block.
        TEXT_Copy(type->script, value);
    } else if (is("ammouse")) {
        TEXT_Copy(defaults->ammoName, value);
    } else if (is("sortorder")) {
        defaults->sortOrder = atoi(value);
    } else if (is("knockback")) {
        // The integer is scaled into 16.16 with 4096 per unit, so "16" gives 65536 (1.0). The
        // clamp holds overflowing values at the int32 limits: 1000000 would give 4096000000 and is
        // held at 2147483647.
        defaults->knockback = int32_t(std::clamp(double(atoi(value)) * 4096.0, double(INT32_MIN), double(INT32_MAX)));
    } else if (is("decal")) {
        MAPOBJECT_CopyTypeName(weapon_PARSE, type, key, defaults->decal, value);
    } else if (is("hitdecal")) {
        MAPOBJECT_CopyTypeName(weapon_PARSE, type, key, defaults->hitDecal, value);
    } else if (is("killchaindelay")) {
        char numbers[3][PARSER_TOKEN_SIZE];
        // ReadTriple answers the separator it failed to find, or zero. On failure the error is
        // recoverable and the block keeps its old delays. The three delays are for normal skills,
        // hard and very hard.
        if (const char wanted = MAPOBJECT_ReadTriple(value, numbers))
            OBJECTTYPE_ParseError(type->name, "%s: Expected '%c' in \"%s\" definition.", weapon_PARSE, wanted, key);
        else
            for (int i = 0; i < 3; ++i)
                defaults->killChainDelay[i] = atoi(numbers[i]);
    } else if (is("editorcolor")) {
        // Red, green and blue for the editor: two more tokens.
        PARSER_NextToken();
        // The two further tokens are consumed and nothing is stored, so they are not read as keys.
        PARSER_NextToken();
    } else if (is("dynamiclightcolor")) {
        char numbers[3][PARSER_TOKEN_SIZE];
        if (const char wanted = MAPOBJECT_ReadTriple(value, numbers))
            ERROR_FatalError("%s: Expected '%c' in \"dynamiclightcolor\" definition.", weapon_PARSE, wanted);
        else
            for (int i = 0; i < 3; ++i)
                defaults->dynamicLightColor[i] = float(atoi(numbers[i]) / 255.0);
    } else if (is("+") && PARSER_PeekToken() && TEXT_EqualNoCase(PARSER_PeekToken(), "noautoswitch")) {
        // The flag name is consumed only when it follows "+"; a "+" before any other token falls
        // through to the ancestors.
        PARSER_NextToken();
        defaults->weaponFlags |= WEAPON_NOAUTOSWITCH;
    } else {
        return tryParents && OBJECTTYPE_ParseEntryInAncestors(type, key, value, WEAPONOBJECT_ParseEntry);
    }
    return true;
}

void CWeaponObject::Initialize()
{
    static const char* const function = "CWeaponObject::Initialize";
    // The block is copied before the types are looked up by name, because the lookups read the
    // copied names.
    CObject::Initialize();
    if (const WeaponDefaults* defaults = weapon_Defaults(type)) {
        TEXT_Copy(projectile, defaults->projectile);
        reserved = defaults->reserved;
        TEXT_Copy(ammoName, defaults->ammoName);
        sortOrder = defaults->sortOrder;
        knockback = defaults->knockback;
        std::copy(defaults->killChainDelay, defaults->killChainDelay + 3, killChainDelay);
        std::copy(defaults->dynamicLightColor, defaults->dynamicLightColor + 3, dynamicLightColor);
        weaponFlags = defaults->weaponFlags;
        TEXT_Copy(decal, defaults->decal);
        TEXT_Copy(hitDecal, defaults->hitDecal);
    }
    // An empty name leaves the type null.
    decalType = decal[0] ? OBJECTTYPE_FindType(decal) : nullptr;
    hitDecalType = hitDecal[0] ? OBJECTTYPE_FindType(hitDecal) : nullptr;
    ammoType = nullptr;
    hitscanTrail = impactHandler = nullptr;
    dynamicLight = nullptr;
    // -1 means no saved reference to fix up after a load.
    loadedOwner = loadedLight = -1;
    script = nullptr;
    const char* scriptName = type ? type->script : "";
    if (scriptName[0]) {
        script = WEAPONSCRIPT_FindScript(scriptName);
        if (!script)
            ERROR_ThrowError("%s: Couldn't find script \"%s\" for weapon object \"%s\"!", function, scriptName,
                             type->name);
    }
    // The state is reset before binding, so a repeated Init never keeps the old script state.
    SCRIPTSTATE_Reset(scriptState);
    if (script) {
        SCRIPTSTATE_Bind(scriptState, *script, "start", function, "%s: No start state found in script \"%s\"!");
        // Only the sounds are stopped here; the particles are left.
        WEAPONOBJECT_StopWeaponEffects(false);
    }
    if (ammoName[0]) {
        ammoType = OBJECTTYPE_FindType(ammoName);
        if (!ammoType)
            ERROR_FatalError("%s: Unknown ammo use type \"%s\" for weapon \"%s\"!", function, ammoName,
                             type ? type->name : "");
    }
}

void CWeaponObject::Tick()
{
    if (CUTSCENE_GetState() != 0 || cht_freezeweapon.GetValue() || !script)
        return;
    WEAPONSCRIPT_TickScript(script, scriptState, this);
    // A tick that leaves values on the script stack is a fatal error.
    if (!scriptState.stack.Empty())
        ERROR_FatalError("%s: Stack not properly freed for object \"%s\"!", "CWeaponObject::Tick",
                         type ? type->name : "");
}

int32_t CWeaponObject::GetIntProperty(const char* name)
{
    // This always throws, so every integer property name is an error.
    ERROR_ThrowError("%s: Unknown int property \"%s\" in object \"%s\"!", "CWeaponObject::GetIntProperty", name,
                     type ? type->name : "");
}

const char* CWeaponObject::GetStringProperty(const char* name)
{
    if (TEXT_EqualNoCase(name, "projectile"))
        return projectile;
    ERROR_ThrowError("%s: Unknown string property \"%s\" in object \"%s\"!", "CWeaponObject::GetStringProperty", name,
                     type ? type->name : "");
}

uint32_t WEAPONOBJECT_GetKillChainDelay(const CObject* object)
{
    const CWeaponObject* weapon = WEAPONOBJECT_Get(object);
    if (!weapon)
        return 0;
    const uint32_t skillFlags = SKILL_GetFlags(GAME_GetSkill());
    // The very-hard flag is tested first, so it wins when both flags are set.
    if (skillFlags & SKILL_VERYHARDKILLCHAINDELAY)
        return uint32_t(weapon->killChainDelay[2]);
    if (skillFlags & SKILL_HARDKILLCHAINDELAY)
        return uint32_t(weapon->killChainDelay[1]);
    return uint32_t(weapon->killChainDelay[0]);
}

ObjectType* WEAPONOBJECT_GetAmmoType(const CObject* object)
{
    const CWeaponObject* weapon = WEAPONOBJECT_Get(object);
    return weapon ? weapon->ammoType : nullptr;
}

// ---------------------------------------------------------------------------
// The type callbacks.

// A weapon of the class set up; one whose set-up fails is not left in the
// object list.
template <class Weapon> static CObject* weapon_Create(ObjectType* type)
{
    Weapon* weapon = new Weapon;
    weapon->type = type;
    try {
        // The type must be set before Initialize, which reads it. A thrown error deletes the
        // weapon and passes the error on to the caller.
        weapon->Initialize();
    } catch (...) {
        delete weapon;
        throw;
    }
    return weapon;
}

static void weapon_Delete(CObject* object)
{
    // A non-weapon gives null, which deletes nothing. The virtual destructor lets a mesh weapon
    // free its instance.
    delete WEAPONOBJECT_Get(object);
}

static void weapon_Init(CObject* object)
{
    // The mesh cast is tried first because Initialize is not virtual. Calling it through the
    // weapon cast would skip the view-model set-up.
    if (CMeshWeaponObject* meshWeapon = MESHWEAPON_Get(object))
        meshWeapon->Initialize();
    else if (CWeaponObject* weapon = WEAPONOBJECT_Get(object))
        weapon->Initialize();
}

static void weapon_Tick(CObject* object)
{
    if (CWeaponObject* weapon = WEAPONOBJECT_Get(object))
        weapon->Tick();
}

static void meshweapon_Tick(CObject* object)
{
    if (CMeshWeaponObject* weapon = MESHWEAPON_Get(object))
        weapon->MeshTick();
}

static void meshweapon_OnRemove(CObject* object)
{
    if (CMeshWeaponObject* weapon = MESHWEAPON_Get(object))
        weapon->FreeMeshInstance();
}

static void weapon_ObjectRemoved(CObject* object, CObject* removed, CObject* replacement)
{
    CWeaponObject* weapon = WEAPONOBJECT_Get(object);
    if (!weapon)
        return;
    // References to the removed object are moved to its replacement.
    if (weapon->owner == removed)
        weapon->owner = replacement;
    if (weapon->dynamicLight == removed)
        weapon->dynamicLight = replacement;
}

// Save, Load and AfterLoad (weapon_save.cpp).
void WEAPONOBJECT_Save(CObject* object, CMemoryFile& stream);
void WEAPONOBJECT_Load(CObject* object, CMemoryFile& stream);
void WEAPONOBJECT_AfterLoad(CObject* object);

static void weapon_SetCallbacks(ObjectType& type)
{
    type.ParseEntry = WEAPONOBJECT_ParseEntry;
    type.Create = weapon_Create<CWeaponObject>;
    type.Delete = weapon_Delete;
    type.Init = weapon_Init;
    type.OnRemove = nullptr;
    type.Save = WEAPONOBJECT_Save;
    type.Load = WEAPONOBJECT_Load;
    type.AfterLoad = WEAPONOBJECT_AfterLoad;
    type.Tick = weapon_Tick;
    type.GiveItem = WEAPONOBJECT_GiveWeapon;
    type.ObjectRemoved = weapon_ObjectRemoved;
    // The plain weapon has no OnRemove.
    type.instanceSize = sizeof(CWeaponObject);
}

void WEAPONOBJECT_LendClasses()
{
    static const ObjectTypeClass weaponClass = {weapon_SetCallbacks, nullptr};
    // The mesh class starts from the plain callbacks and replaces the parser, Create, OnRemove,
    // Tick and instanceSize. Both records are static, so the pointers handed over stay valid after
    // return.
    static const ObjectTypeClass meshWeaponClass = {
        [](ObjectType& type) {
            weapon_SetCallbacks(type);
            type.ParseEntry = MESHWEAPON_ParseEntry;
            type.Create = weapon_Create<CMeshWeaponObject>;
            type.OnRemove = meshweapon_OnRemove;
            type.Tick = meshweapon_Tick;
            type.instanceSize = sizeof(CMeshWeaponObject);
        },
        nullptr,
    };
    OBJECTTYPE_SetBuiltinClass("WeaponObject", &weaponClass);
    OBJECTTYPE_SetBuiltinClass("MeshWeaponObject", &meshWeaponClass);
}
