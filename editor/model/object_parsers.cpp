/*
 * Runs the entry parsers of the game's object types the way the editor needs them. Most keys are
 * only consumed from the token stream so that parsing stays in step. A few are stored in the
 * EditorObjectType: display name, colour, category, mesh, scale, sound, texture overrides,
 * bounding-box offsets and argument labels. Each parser gets a key, its first value token and
 * whether this is the top-level call. Table-driven parsers build a ParserRules from static key and
 * flag tables and hand it to objectparse_Apply. A key the parser does not take goes to
 * OBJECTTYPE_ParseAncestors at the top level only, and false means the key was not taken or an
 * error was reported.
 */
#include "editor/model/object_parsers.h"

#include "core/error.h"
#include "core/parser.h"
#include "core/text.h"
#include "editor/model/light_object.h"
#include "editor/model/map_object.h"

#include <cstdlib>
#include <cstring>

// How a key's value continues past the value token.
enum KeyKind : uint8_t {
    KEY_VALUE,       // the value alone
    KEY_TWO_MORE,    // the value and the next two tokens ("color" = r g b)
    KEY_THREE_MORE,  // the value and the next three tokens
    KEY_TRIPLE,      // "{" a "," b "," c "}"
    KEY_PAIR,        // value "," token
    KEY_ANIMCALLBACK // value "," token "," token
};

// The key is matched case-insensitively; kind says how many tokens after the value belong to it.
struct KeyRule {
    const char* key;
    KeyKind kind;
};

// One game parser as the editor runs it: the keys it takes, the flag words it
// takes after "+" (and after "-" when minusToo), and the function name of its
// messages.
struct ParserRules {
    const char* function;
    const KeyRule* keys;
    size_t keyCount;
    const char* const* flags;
    size_t flagCount;
    bool minusToo;
};

// Each overload deduces its table's length from the array type, so OBJECTPARSE_RULES never needs
// hand-kept counts. Two overloads exist because key tables and flag tables have different element
// types.
template <size_t N> static constexpr size_t objectparse_Count(const KeyRule (&)[N]) { return N; }
template <size_t N> static constexpr size_t objectparse_Count(const char* const (&)[N]) { return N; }

static bool objectparse_Is(const char* token, const char* text)
{
    // A null token counts as no match instead of reaching strcmp.
    return token && strcmp(token, text) == 0;
}

// Reads "{ a , b , c }", where value is the "{" the caller has already read. Each pass advances
// two tokens, a number and then a separator, so the stream ends on "}". Because atof is used, a
// token that is not a number reads as 0 with no error.
bool objectparse_ReadTriple(const char* value, const char* function, const char* label, float out[3])
{
    if (!objectparse_Is(value, "{")) {
        ERROR_FatalError("%s: Expected '{' in %s definition.", function, label);
        return false;
    }
    for (int i = 0; i < 3; ++i) {
        PARSER_NextToken();
        out[i] = float(atof(PARSER_GetToken()));
        PARSER_NextToken();
        // The first two separators must be "," and the third must be "}".
        const char* expected = i < 2 ? "," : "}";
        if (!objectparse_Is(PARSER_GetToken(), expected)) {
            ERROR_FatalError(i < 2 ? "%s: Expected ',' in %s definition." : "%s: Expected '}' in %s definition.",
                             function, label);
            return false;
        }
    }
    return true;
}

bool objectparse_ReadPair(const char* function, const char* message, const char* typeName, char* second,
                          size_t capacity)
{
    // The comma is required; the token after it is copied only when second is given and is
    // otherwise just skipped. message is a format string that takes the function and then
    // typeName.
    PARSER_NextToken();
    if (!objectparse_Is(PARSER_GetToken(), ",")) {
        ERROR_FatalError(message, function, typeName);
        return false;
    }
    PARSER_NextToken();
    if (second)
        TEXT_Copy(second, capacity, PARSER_GetToken());
    return true;
}

// A flag word after "+" or "-": taken from the stream only when it is one of
// the words.
static bool objectparse_TakeFlag(const char* const* words, size_t count, const char** taken)
{
    // This peeks rather than reads, so a word that is not in the table stays in the stream for the
    // ancestors. The word is consumed only on a match, and taken receives the table's entry, not
    // the token text.
    const char* next = PARSER_PeekToken();
    // At the end of the stream next is null, and the loop never runs.
    for (size_t i = 0; next && i < count; ++i) {
        if (TEXT_EqualNoCase(next, words[i])) {
            if (taken)
                *taken = words[i];
            PARSER_NextToken();
            return true;
        }
    }
    return false;
}

static void objectparse_QuotedLabel(char (&label)[48], const char* key)
{
    // The label is the key in double quotes, cut to fit 48 bytes, for use in messages.
    TEXT_Format(label, sizeof(label), "\"%s\"", key);
}

// Accepts a key of the rules and reads the tokens it continues with; offers
// any other key to the ancestors when at the top level.
static bool objectparse_Apply(const ParserRules& rules, EditorObjectType* type, const char* key, const char* value,
                              bool topLevel)
{
    // "+" and "-" are never matched against the key table. A flag word the table lacks falls
    // through to the ancestors.
    const bool plus = strcmp(key, "+") == 0, minus = strcmp(key, "-") == 0;
    // "-" is accepted only when minusToo is set; otherwise it goes straight to the ancestors.
    if ((plus || (minus && rules.minusToo)) && objectparse_TakeFlag(rules.flags, rules.flagCount, nullptr))
        return true;
    for (size_t i = 0; !plus && !minus && i < rules.keyCount; ++i) {
        const KeyRule& rule = rules.keys[i];
        if (!TEXT_EqualNoCase(key, rule.key))
            continue;
        char label[48];
        float triple[3];
        // The value token is already consumed, and each case moves the cursor past the rest of the
        // key's tokens.
        switch (rule.kind) {
        case KEY_VALUE:
            break;
        // The fallthrough makes three extra tokens: one here plus the two of KEY_TWO_MORE.
        case KEY_THREE_MORE:
            PARSER_NextToken();
            [[fallthrough]];
        case KEY_TWO_MORE:
            PARSER_NextToken();
            PARSER_NextToken();
            break;
        case KEY_TRIPLE:
            objectparse_QuotedLabel(label, rule.key);
            // The key counts as taken and true is returned whether or not the triple parsed; a
            // syntax error is raised through ERROR_FatalError.
            objectparse_ReadTriple(value, rules.function, label, triple);
            break;
        case KEY_PAIR:
            objectparse_ReadPair(rules.function, "%s: Expected ',' in textureoverride definition.", type->name, nullptr,
                                 0);
            break;
        case KEY_ANIMCALLBACK:
            objectparse_ReadPair(rules.function, "%s: Expected ',' in animcallback definition.", type->name, nullptr, 0);
            objectparse_ReadPair(rules.function, "%s: Expected ',' in animcallback definition.", type->name, nullptr, 0);
            break;
        }
        return true;
    }
    // Only the top-level call forwards an unknown key to the ancestors; with topLevel false the
    // key is refused.
    return topLevel && OBJECTTYPE_ParseAncestors(type, key, value);
}

// This builds the rules with both table lengths counted from the arrays themselves.
#define OBJECTPARSE_RULES(function, keys, flags, minusToo)                                                            \
    ParserRules{function, keys, objectparse_Count(keys), flags, objectparse_Count(flags), minusToo}

// ---------------------------------------------------------------------------
// Parsers without state of their own.

bool objectparse_Nothing(EditorObjectType*, const char*, const char*, bool)
{
    // It takes no key at all, not even through the ancestors.
    return false;
}

bool objectparse_Ancestors(EditorObjectType* type, const char* key, const char* value, bool topLevel)
{
    return topLevel && OBJECTTYPE_ParseAncestors(type, key, value);
}

static const char* const objectparse_NO_FLAGS[] = {""};

bool objectparse_Weapon(EditorObjectType* type, const char* key, const char* value, bool topLevel)
{
    // editorcolor is only consumed here, as its value and two more tokens; unlike
    // CMapObject::ParseEntry, nothing is stored.
    static const KeyRule keys[] = {{"script", KEY_VALUE},        {"ammouse", KEY_VALUE},
                                   {"sortorder", KEY_VALUE},     {"knockback", KEY_VALUE},
                                   {"decal", KEY_VALUE},         {"hitdecal", KEY_VALUE},
                                   {"killchaindelay", KEY_TRIPLE}, {"editorcolor", KEY_TWO_MORE},
                                   {"dynamiclightcolor", KEY_TRIPLE}};
    static const char* const flags[] = {"noautoswitch"};
    // "+noautoswitch" is consumed. minusToo is false, so "-noautoswitch" goes to the ancestors.
    return objectparse_Apply(OBJECTPARSE_RULES("CWeaponObject::ParseEntry", keys, flags, false), type, key, value,
                             topLevel);
}

bool objectparse_MeshWeapon(EditorObjectType* type, const char* key, const char* value, bool topLevel)
{
    static const KeyRule keys[] = {{"animcallback", KEY_ANIMCALLBACK},
                                   {"mesh", KEY_VALUE},
                                   {"camerabone", KEY_VALUE},
                                   {"muzzlebone", KEY_VALUE},
                                   {"pivotbone", KEY_VALUE},
                                   {"textureoverride", KEY_PAIR},
                                   {"radius", KEY_VALUE},
                                   {"height", KEY_VALUE},
                                   {"scalex", KEY_VALUE},
                                   {"scaley", KEY_VALUE},
                                   {"scalez", KEY_VALUE},
                                   {"offset", KEY_TWO_MORE},
                                   {"lagpositionoffset", KEY_VALUE},
                                   {"lagangleoffset", KEY_VALUE}};
    return objectparse_Apply(OBJECTPARSE_RULES("CMeshWeaponObject::ParseEntry", keys, objectparse_NO_FLAGS, false),
                             type, key, value, topLevel);
}

bool objectparse_Ammo(EditorObjectType* type, const char* key, const char* value, bool topLevel)
{
    static const KeyRule keys[] = {{"maxamount", KEY_VALUE}, {"maxclipamount", KEY_VALUE}, {"lowamount", KEY_VALUE}};
    static const char* const flags[] = {"noclip"};
    return objectparse_Apply(OBJECTPARSE_RULES("CAmmoObject::ParseEntry", keys, flags, false), type, key, value,
                             topLevel);
}

bool objectparse_Armor(EditorObjectType* type, const char* key, const char* value, bool topLevel)
{
    static const KeyRule keys[] = {{"armorpoints", KEY_VALUE}};
    static const char* const flags[] = {"bonusarmor", "maxbonusarmor"};
    return objectparse_Apply(OBJECTPARSE_RULES("CArmorObject::ParseEntry", keys, flags, false), type, key, value,
                             topLevel);
}

bool objectparse_Health(EditorObjectType* type, const char* key, const char* value, bool topLevel)
{
    static const KeyRule keys[] = {{"health", KEY_VALUE}};
    static const char* const flags[] = {"bonushealth", "maxbonushealth"};
    return objectparse_Apply(OBJECTPARSE_RULES("CHealthObject::ParseEntry", keys, flags, false), type, key, value,
                             topLevel);
}

bool objectparse_Powerup(EditorObjectType* type, const char* key, const char* value, bool topLevel)
{
    // The value is checked against seven kinds, case-insensitively, and is not stored. An unknown
    // kind is a fatal error and returns false.
    if (TEXT_EqualNoCase(key, "poweruptype")) {
        static const char* const kinds[] = {"damagemultiplier", "damagereductionmultiplier", "speedmultiplier",
                                            "timefreezer",      "spreadattack",              "jumpmultiplier",
                                            "infraredvision"};
        for (const char* kind : kinds)
            if (TEXT_EqualNoCase(value, kind))
                return true;
        ERROR_FatalError("%s: Unknown powerup type, \"%s\" in powerup \"%s\"!", "CPowerupObject::ParseEntry", value,
                         type->name);
        return false;
    }
    static const KeyRule keys[] = {{"duration", KEY_VALUE},     {"multiplier", KEY_VALUE},
                                   {"spreadamount", KEY_VALUE}, {"spreadangle", KEY_VALUE},
                                   {"mapshader", KEY_VALUE},    {"thingshader", KEY_VALUE},
                                   {"weaponshader", KEY_VALUE}, {"postprocessshader", KEY_VALUE},
                                   {"blurshader", KEY_VALUE}};
    return objectparse_Apply(OBJECTPARSE_RULES("CPowerupObject::ParseEntry", keys, objectparse_NO_FLAGS, false), type,
                             key, value, topLevel);
}

bool objectparse_Artifact(EditorObjectType* type, const char* key, const char* value, bool topLevel)
{
    // Only one artifact kind is accepted; any other value is fatal and returns false.
    if (TEXT_EqualNoCase(key, "artifacttype")) {
        if (TEXT_EqualNoCase(value, "selfdamagereductionmultiplier"))
            return true;
        ERROR_FatalError("%s: Unknown artifact type, \"%s\" in artifact \"%s\"!", "CArtifactObject::ParseEntry", value,
                         type->name);
        return false;
    }
    static const KeyRule keys[] = {{"multiplier", KEY_VALUE}};
    return objectparse_Apply(OBJECTPARSE_RULES("CArtifactObject::ParseEntry", keys, objectparse_NO_FLAGS, false), type,
                             key, value, topLevel);
}

bool objectparse_Treasure(EditorObjectType* type, const char* key, const char* value, bool topLevel)
{
    static const KeyRule keys[] = {{"points", KEY_VALUE}};
    return objectparse_Apply(OBJECTPARSE_RULES("CTreasureObject::ParseEntry", keys, objectparse_NO_FLAGS, false), type,
                             key, value, topLevel);
}

bool objectparse_ExtraLife(EditorObjectType* type, const char* key, const char* value, bool topLevel)
{
    static const KeyRule keys[] = {{"numlives", KEY_VALUE}};
    return objectparse_Apply(OBJECTPARSE_RULES("CExtraLifeObject::ParseEntry", keys, objectparse_NO_FLAGS, false), type,
                             key, value, topLevel);
}

bool objectparse_FaceAction(EditorObjectType* type, const char* key, const char* value, bool topLevel)
{
    // The editor lists face actions by category and captions their
    // arguments in the face and thing sheets, so both are kept.
    if (TEXT_EqualNoCase(key, "editorcategory")) {
        // The category is stored in the type rather than only consumed.
        TEXT_Copy(type->category, value);
        return true;
    }
    // The five label keys "arg0label" to "arg4label" are built and compared one at a time. For
    // example, "Arg2Label" matches when i is 2 and fills argLabels[2].
    for (int i = 0; i < 5; ++i) {
        char label[16];
        TEXT_Format(label, sizeof(label), "arg%dlabel", i);
        if (TEXT_EqualNoCase(key, label)) {
            TEXT_Copy(type->argLabels[i], value);
            return true;
        }
    }
    static const KeyRule keys[] = {{"script", KEY_VALUE}, {"speed", KEY_VALUE}};
    static const char* const flags[] = {"notagarg"};
    return objectparse_Apply(OBJECTPARSE_RULES("CFaceActionObject::ParseEntry", keys, flags, false), type, key, value,
                             topLevel);
}

bool objectparse_Particle(EditorObjectType* type, const char* key, const char* value, bool topLevel)
{
    // color and randcolor each take three numbers: the value and two more tokens.
    static const KeyRule keys[] = {
        {"color", KEY_TWO_MORE},       {"randcolor", KEY_TWO_MORE},    {"size", KEY_VALUE},
        {"randsize", KEY_VALUE},       {"growth", KEY_VALUE},          {"randgrowth", KEY_VALUE},
        {"gravity", KEY_VALUE},        {"speed", KEY_VALUE},           {"randspeed", KEY_VALUE},
        {"lifetime", KEY_VALUE},       {"randlifetime", KEY_VALUE},    {"fadeouttime", KEY_VALUE},
        {"randfadeouttime", KEY_VALUE}, {"randangle", KEY_VALUE},      {"randpitch", KEY_VALUE},
        {"spin", KEY_VALUE},           {"randspin", KEY_VALUE},        {"spreaddistance", KEY_VALUE},
        {"texture", KEY_VALUE},        {"numframes", KEY_VALUE},       {"numhorizontaldivisions", KEY_VALUE},
        {"numverticaldivisions", KEY_VALUE}, {"framedelay", KEY_VALUE}};
    // minusToo is true, so both "+additive" and "-additive" are consumed here.
    static const char* const flags[] = {"additive", "rises", "randomroll"};
    return objectparse_Apply(OBJECTPARSE_RULES("CParticleObject::ParseEntry", keys, flags, true), type, key, value,
                             topLevel);
}

bool objectparse_Decal(EditorObjectType* type, const char* key, const char* value, bool topLevel)
{
    // fadeamount spans four tokens, the value and three more.
    static const KeyRule keys[] = {{"radius", KEY_VALUE},        {"x", KEY_VALUE},
                                   {"y", KEY_VALUE},             {"width", KEY_VALUE},
                                   {"height", KEY_VALUE},        {"color", KEY_TWO_MORE},
                                   {"fadeamount", KEY_THREE_MORE}, {"fadestarttime", KEY_VALUE},
                                   {"fadetime", KEY_VALUE}};
    return objectparse_Apply(OBJECTPARSE_RULES("CDecalObject::ParseEntry", keys, objectparse_NO_FLAGS, false), type,
                             key, value, topLevel);
}

bool objectparse_Laser(EditorObjectType* type, const char* key, const char* value, bool topLevel)
{
    // damage is read as a "{ a , b , c }" triple.
    static const KeyRule keys[] = {{"color", KEY_TWO_MORE}, {"thickness", KEY_VALUE},   {"growth", KEY_VALUE},
                                   {"lifetime", KEY_VALUE}, {"fadeouttime", KEY_VALUE}, {"texture", KEY_VALUE},
                                   {"damage", KEY_TRIPLE}};
    return objectparse_Apply(OBJECTPARSE_RULES("CLaserObject::ParseEntry", keys, objectparse_NO_FLAGS, false), type,
                             key, value, topLevel);
}

// ---------------------------------------------------------------------------
// Map-object parsers.

static const char* const objectparse_MAP_FLAGS[] = {
    "nogravity",        "nofriction",         "pickupitem",         "nocollision",        "nocollisionagainst",
    "nothingcollision", "noslopeclimb",       "nostairclimb",       "noslidemovement",    "ismonster",
    "isminiboss",       "isboss",             "ismissile",          "istreasure",         "bloodsplatter",
    "bloom",            "nodynamiclighting",  "nodynamicshadow",    "noceloutline",       "noautoscale",
    "billboardyaxis",   "fixzfighting",       "hidelifebar",        "nodamageblink",      "nofreeze",
    "immunetomonsters", "immunetodamage",     "immunetodeath",      "immunetoenvironment", "noscorebonus",
    "nothrust",         "nopitch",            "doripping",          "notarget",           "noaimlock",
    "bouncecollision",  "usesourcetextureoverrides"};

bool CMapObject::ParseEntry(EditorObjectType* type, const char* key, const char* value, bool topLevel)
{
    static const char* const function = "CMapObject::ParseEntry";
    // atof gives 0 for a value that is not a number, and no error is reported.
    if (TEXT_EqualNoCase(key, "radius")) {
        type->defaults.radius = float(atof(value));
        return true;
    }
    if (TEXT_EqualNoCase(key, "height")) {
        type->defaults.height = float(atof(value));
        return true;
    }
    if (TEXT_EqualNoCase(key, "displayname")) {
        TEXT_Copy(type->displayName, value);
        return true;
    }
    if (TEXT_EqualNoCase(key, "editorcolor")) {
        // The three numbers are the value and the next two tokens. Each is masked to its low byte
        // and packed as 0xRRGGBB. For example, "255 128 0" gives 0xFF8000, and 300 would become
        // 44.
        int rgb[3] = {atoi(value), 0, 0};
        PARSER_NextToken();
        rgb[1] = atoi(PARSER_GetToken());
        PARSER_NextToken();
        rgb[2] = atoi(PARSER_GetToken());
        const uint32_t color = uint32_t(rgb[0] & 255) << 16 | uint32_t(rgb[1] & 255) << 8 | uint32_t(rgb[2] & 255);
        type->brushColor = color;
        type->hasBrush = 1;
        // color uses only the low 24 bits, so adding 0xFF000000 just fills the top byte, making
        // 0xFFFF8000 in that example.
        type->color = 0xFF000000 + color;
        return true;
    }
    if (TEXT_EqualNoCase(key, "editorcategory")) {
        TEXT_Copy(type->category, value);
        return true;
    }
    // "+" and "-" both take the map flags, and any listed word is consumed. A word the table lacks
    // goes to the ancestors at the top level only.
    if (strcmp(key, "+") == 0 || strcmp(key, "-") == 0) {
        const char* flag = nullptr;
        if (!objectparse_TakeFlag(objectparse_MAP_FLAGS, objectparse_Count(objectparse_MAP_FLAGS), &flag))
            return topLevel && OBJECTTYPE_ParseAncestors(type, key, value);
        // flag points into the table, so this comparison sees the exact table word.
        if (TEXT_EqualNoCase(flag, "noautoscale"))
            type->defaults.typeFlags |= MAPOBJECT_TYPE_NOAUTOSCALE;
        return true;
    }
    // giveitem is the value, a comma and one more token, all skipped.
    if (TEXT_EqualNoCase(key, "giveitem"))
        return objectparse_ReadPair(function, "%s: Expected ',' in giveitem definition for object, \"%s\"!", type->name,
                                    nullptr, 0);
    // speed, damage and dynamiclightcolor are triples; every other key here is its value alone.
    static const KeyRule keys[] = {
        {"speed", KEY_TRIPLE},          {"damage", KEY_TRIPLE},        {"dynamiclightcolor", KEY_TRIPLE},
        {"attackrange", KEY_VALUE},     {"meleerange", KEY_VALUE},     {"health", KEY_VALUE},
        {"criticalhealth", KEY_VALUE},  {"gibhealth", KEY_VALUE},      {"stunchance", KEY_VALUE},
        {"projectile", KEY_VALUE},      {"projectileheight", KEY_VALUE}, {"numprojectiles", KEY_VALUE},
        {"spreadangle", KEY_VALUE},     {"knockback", KEY_VALUE},      {"decal", KEY_VALUE},
        {"hitdecal", KEY_VALUE},        {"pickupmessage", KEY_VALUE},  {"pickupsound", KEY_VALUE},
        {"script", KEY_VALUE},          {"pointreward", KEY_VALUE},    {"mass", KEY_VALUE},
        {"website", KEY_VALUE}};
    return objectparse_Apply(OBJECTPARSE_RULES(function, keys, objectparse_NO_FLAGS, false), type, key, value,
                             topLevel);
}

bool CMeshMapObject::ParseEntry(EditorObjectType* type, const char* key, const char* value, bool topLevel)
{
    static const char* const function = "CMeshMapObject::ParseEntry";
    ObjectDefaults& defaults = type->defaults;
    // The entries line up with axes 0, 1 and 2 of defaults.scale.
    static const char* const scales[3] = {"scalex", "scaley", "scalez"};
    for (int axis = 0; axis < 3; ++axis) {
        if (TEXT_EqualNoCase(key, scales[axis])) {
            defaults.scale[axis] = float(atof(value));
            return true;
        }
    }
    if (TEXT_EqualNoCase(key, "mesh")) {
        TEXT_Copy(defaults.mesh, value);
        return true;
    }
    // The value is the texture being replaced and the token after the comma is its replacement. A
    // missing comma returns false before anything is appended.
    if (TEXT_EqualNoCase(key, "textureoverride")) {
        char second[260];
        if (!objectparse_ReadPair(function, "%s: Expected ',' in textureoverride definition.", type->name, second,
                                  sizeof(second)))
            return false;
        // Both lists grow together, so entry i of one pairs with entry i of the other.
        type->overrideSources.emplace_back(value);
        type->overrideReplacements.emplace_back(second);
        return true;
    }
    // The min and max keys read the same kind of triple and differ only in which array they fill.
    const bool boxMin = TEXT_EqualNoCase(key, "renderingboundingboxoffsetmin");
    if (boxMin || TEXT_EqualNoCase(key, "renderingboundingboxoffsetmax")) {
        float offset[3];
        if (!objectparse_ReadTriple(value, function, "renderingboundingboxoffset", offset))
            return false;
        int32_t* target = boxMin ? defaults.boxOffsetMin : defaults.boxOffsetMax;
        for (int axis = 0; axis < 3; ++axis)
            target[axis] = MAPOBJECT_ToInt32(double(offset[axis]) * 65536.0);
        return true;
    }
    static const KeyRule keys[] = {
        {"animcallback", KEY_ANIMCALLBACK}, {"customshadertechnique", KEY_VALUE}, {"outlinethickness", KEY_VALUE}};
    return objectparse_Apply(OBJECTPARSE_RULES(function, keys, objectparse_NO_FLAGS, false), type, key, value,
                             topLevel);
}

bool CWaveMissileObject::ParseEntry(EditorObjectType* type, const char* key, const char* value, bool topLevel)
{
    static const KeyRule keys[] = {
        {"xamplitude", KEY_VALUE}, {"yamplitude", KEY_VALUE}, {"zamplitude", KEY_VALUE}, {"frequency", KEY_VALUE}};
    return objectparse_Apply(OBJECTPARSE_RULES("CWaveMissileObject::ParseEntry", keys, objectparse_NO_FLAGS, false),
                             type, key, value, topLevel);
}

bool CPlayer::ParseEntry(EditorObjectType* type, const char* key, const char* value, bool topLevel)
{
    static const KeyRule keys[] = {{"speed", KEY_VALUE},       {"basehealth", KEY_VALUE},
                                   {"maxhealth", KEY_VALUE},   {"maxmaxhealthbonus", KEY_VALUE},
                                   {"basearmor", KEY_VALUE},   {"maxarmor", KEY_VALUE},
                                   {"maxmaxarmorbonus", KEY_VALUE}, {"viewheight", KEY_VALUE}};
    // minusToo is true, so "-picksupitems" is consumed as well as "+picksupitems".
    static const char* const flags[] = {"picksupitems"};
    return objectparse_Apply(OBJECTPARSE_RULES("CPlayer::ParseEntry", keys, flags, true), type, key, value, topLevel);
}

bool CSoundObject::ParseEntry(EditorObjectType* type, const char* key, const char* value, bool topLevel)
{
    // The sound name is stored in the type's defaults; volume is only consumed.
    if (TEXT_EqualNoCase(key, "sound")) {
        TEXT_Copy(type->defaults.sound, value);
        return true;
    }
    static const KeyRule keys[] = {{"volume", KEY_VALUE}};
    return objectparse_Apply(OBJECTPARSE_RULES("CSoundObject::ParseEntry", keys, objectparse_NO_FLAGS, false), type,
                             key, value, topLevel);
}
