// The objectdef keys of map object types: each writes into the type's
// default instance, which every new object of the type copies.
#include "game/play/map_object.h"

#include "core/definition_file.h"
#include "core/error.h"
#include "core/parser.h"
#include "core/text.h"
#include "game/world/object_type.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>

// The function name given in this file's parse error messages.
static const char* const mapobject_PARSE = "CMapObject::ParseEntry";

// The flag keys: "+" sets one, "-" clears it.
struct FlagKey {
    const char* name;
    uint8_t word; // 0 the flags word, 1 flags 2
    uint32_t bit;
};

// Names are matched without regard to case, in table order; word 1 addresses flags2.
static const FlagKey mapobject_FLAG_KEYS[] = {
    {"nogravity", 0, 0x1},
    {"nocollision", 0, 0x2},
    {"nofriction", 0, 0x4},
    {"pickupitem", 0, 0x8},
    {"nocollisionagainst", 0, 0x10},
    {"noslopeclimb", 0, 0x20},
    {"nostairclimb", 0, 0x40},
    {"ismonster", 0, 0x80},
    {"ismissile", 0, 0x100},
    {"nofreeze", 0, 0x200},
    {"immunetomonsters", 0, 0x400},
    {"immunetodamage", 0, 0x800},
    {"immunetoenvironment", 0, 0x1000},
    {"immunetodeath", 0, 0x2000},
    {"nothingcollision", 0, 0x4000},
    {"isminiboss", 0, 0x8000},
    {"isboss", 0, 0x10000},
    {"noslidemovement", 0, 0x80000},
    {"noscorebonus", 0, 0x100000},
    {"nothrust", 0, 0x200000},
    {"istreasure", 0, 0x400000},
    {"doripping", 0, 0x1000000},
    {"notarget", 0, 0x2000000},
    {"noaimlock", 0, 0x4000000},
    {"hidelifebar", 0, 0x8000000},
    {"bouncecollision", 0, 0x10000000},
    {"bloom", 1, 0x4},
    {"nodynamiclighting", 1, 0x8},
    {"nodynamicshadow", 1, 0x10},
    {"noceloutline", 1, 0x20},
    {"noautoscale", 1, 0x40},
    {"nodamageblink", 1, 0x80},
    {"nopitch", 1, 0x100},
    {"fixzfighting", 1, 0x200},
    {"bloodsplatter", 1, 0x400},
    {"usesourcetextureoverrides", 1, 0x800},
    {"billboardyaxis", 1, 0x1000},
};

// Converts units to 16.16 fixed point. 1.5 gives 98304; NaN gives 0; values past either end
// saturate; fractions truncate toward zero, so -0.00001 gives 0.
int32_t MAPOBJECT_ToFixed(double units)
{
    const double scaled = units * 65536.0;
    if (std::isnan(scaled))
        return 0;
    if (scaled <= double(INT32_MIN))
        return INT32_MIN;
    if (scaled >= double(INT32_MAX))
        return INT32_MAX;
    return int32_t(scaled);
}

// A length of an objectdef key.
static int32_t mapobject_Fixed(const char* value)
{
    // atof turns text it cannot parse into 0.
    return MAPOBJECT_ToFixed(atof(value));
}

// Expects the value "{" followed by tokens "a , b , c }". It returns 0 on success or the character
// that was wanted where a separator went wrong. For "{ 1 , 2 3", the second separator "3" returns
// ','. Numbers read before a failure stay in the array.
char MAPOBJECT_ReadTriple(const char* value, char (&numbers)[3][PARSER_TOKEN_SIZE])
{
    if (strcmp(value, "{") != 0)
        return '{';
    for (int i = 0; i < 3; ++i) {
        TEXT_Copy(numbers[i], PARSER_TOKEN_SIZE, DEFINITION_NextToken());
        const char* separator = DEFINITION_NextToken();
        const char wanted = i < 2 ? ',' : '}';
        // A separator must be exactly that one character.
        if (separator[0] != wanted || separator[1])
            return wanted;
    }
    return 0;
}

// "speed" and "damage": a token out of place is a property error of the type.
static bool mapobject_ReadTypeTriple(const ObjectType* type, const char* key, const char* value,
                                     char (&numbers)[3][PARSER_TOKEN_SIZE])
{
    // On failure the type gets a property error and the caller keeps its old values.
    if (const char wanted = MAPOBJECT_ReadTriple(value, numbers)) {
        OBJECTTYPE_ParseError(type->name, "%s: Expected '%c' in \"%s\" definition.", mapobject_PARSE, wanted, key);
        return false;
    }
    return true;
}

void MAPOBJECT_CopyTypeName(const char* function, const ObjectType* type, const char* key,
                            char (&field)[MAPOBJECT_NAME_SIZE], const char* value)
{
    // The name must leave room for the terminator; a longer one is reported and the field is left
    // unchanged.
    if (strlen(value) >= sizeof(field)) {
        OBJECTTYPE_ParseError(type->name, "%s: The %s \"%s\" is longer than %d characters!", function, key, value,
                              int(sizeof(field) - 1));
        return;
    }
    TEXT_Copy(field, value);
}

// "+" or "-" and the flag name after it, looked at before it is taken.
static bool mapobject_ParseFlag(MapObjectDefaults& defaults, bool set)
{
    // The name is only peeked, so an unknown flag stays in the token stream for the ancestors'
    // parsers.
    const char* name = PARSER_PeekToken();
    if (!name)
        return false;
    for (const FlagKey& flag : mapobject_FLAG_KEYS) {
        if (!TEXT_EqualNoCase(flag.name, name))
            continue;
        // The name token is consumed only when it matches a flag.
        PARSER_NextToken();
        uint32_t& word = flag.word ? defaults.flags2 : defaults.flags;
        word = set ? (word | flag.bit) : (word & ~flag.bit);
        return true;
    }
    return false;
}

bool MAPOBJECT_ParseEntry(ObjectType* type, const char* key, const char* value, bool tryParents)
{
    // Returns false when the type or its default instance is missing. Otherwise it returns true
    // for a key handled here, even after a reported error.
    MapObjectDefaults* defaults = type ? reinterpret_cast<MapObjectDefaults*>(type->defaultInstance.get()) : nullptr;
    if (!defaults)
        return false;
    const auto is = [key](const char* name) { return TEXT_EqualNoCase(key, name); };
    char numbers[3][PARSER_TOKEN_SIZE];
    if (is("radius")) {
        defaults->radius = mapobject_Fixed(value);
    } else if (is("height")) {
        defaults->height = mapobject_Fixed(value);
    } else if (is("speed")) {
        // A malformed triple still counts as handled, leaving the speed unchanged.
        if (!mapobject_ReadTypeTriple(type, key, value, numbers))
            return true;
        for (int i = 0; i < 3; ++i)
            defaults->speed[i] = mapobject_Fixed(numbers[i]);
    } else if (is("attackrange")) {
        defaults->attackRange = mapobject_Fixed(value);
    } else if (is("meleerange")) {
        defaults->meleeRange = mapobject_Fixed(value);
    } else if (is("health")) {
        defaults->health = atoi(value);
    } else if (is("criticalhealth")) {
        defaults->criticalHealth = atoi(value);
    } else if (is("gibhealth")) {
        defaults->gibHealth = atoi(value);
    } else if (is("stunchance")) {
        defaults->stunChance = atoi(value);
    } else if (is("projectile")) {
        TEXT_Copy(defaults->projectile, value);
    } else if (is("projectileheight")) {
        defaults->projectileHeight = mapobject_Fixed(value);
    } else if (is("numprojectiles")) {
        defaults->projectileCount = atoi(value);
    } else if (is("spreadangle")) {
        defaults->spreadAngle = float(atof(value));
    } else if (is("displayname")) {
        TEXT_Copy(defaults->displayName, value);
    } else if (is("damage")) {
        if (!mapobject_ReadTypeTriple(type, key, value, numbers))
            return true;
        for (int i = 0; i < 3; ++i)
            defaults->damage[i] = atoi(numbers[i]);
    } else if (is("knockback")) {
        // The value is read as an integer and scaled by 4096, so "10" gives 40960 and "2.5" gives
        // 8192.
        const double scaled = double(atoi(value)) * 4096.0;
        defaults->knockback = int32_t(std::clamp(scaled, double(INT32_MIN), double(INT32_MAX)));
    } else if (is("decal")) {
        MAPOBJECT_CopyTypeName(mapobject_PARSE, type, key, defaults->decal, value);
    } else if (is("hitdecal")) {
        MAPOBJECT_CopyTypeName(mapobject_PARSE, type, key, defaults->hitDecal, value);
    } else if (is("giveitem")) {
        OBJECTTYPE_ParseGiveItem(mapobject_PARSE, type, value);
    } else if (is("pickupmessage")) {
        TEXT_Copy(defaults->pickupMessage, value);
    } else if (is("pickupsound")) {
        TEXT_Copy(defaults->pickupSound, value);
    } else if (is("script")) {
        // The script name is stored on the type itself, not in the default instance.
        TEXT_Copy(type->script, value);
    } else if (is("pointreward")) {
        defaults->pointReward = atoi(value);
    } else if (is("mass")) {
        defaults->mass = float(atof(value));
    } else if (is("website")) {
    } else if (is("dynamiclightcolor")) {
        // A malformed colour is a fatal error rather than a property error of the type.
        if (const char wanted = MAPOBJECT_ReadTriple(value, numbers)) {
            ERROR_FatalError("%s: Expected '%c' in \"dynamiclightcolor\" definition.", mapobject_PARSE, wanted);
            return true;
        }
        for (int i = 0; i < 3; ++i)
            defaults->dynamicLightColor[i] = float(atoi(numbers[i]) / 255.0);
    } else if (is("+") || is("-")) {
        if (!mapobject_ParseFlag(*defaults, is("+")))
            return tryParents && OBJECTTYPE_ParseEntryInAncestors(type, key, value, MAPOBJECT_ParseEntry);
    } else if (is("editorcolor")) {
        // Red, green and blue for the editor: two more tokens.
        PARSER_NextToken();
        PARSER_NextToken();
    } else if (is("editorcategory")) {
    } else {
        // Any other key is tried on the ancestors only when tryParents is set; otherwise it is
        // reported as not handled.
        return tryParents && OBJECTTYPE_ParseEntryInAncestors(type, key, value, MAPOBJECT_ParseEntry);
    }
    return true;
}
