/*
 * Builds and holds the editor's registry of object types. A fixed table of built-in types is
 * registered first. The definition files then add types that copy a parent's whole record and
 * change it through the inherited parser. Construct sorts the vector by name, after which lookups
 * switch from a linear scan to a binary search; it then turns parent and replacement names into
 * pointers, caches the built-ins by id, checks the replacements and builds the category list. All
 * state is file-static, and pointers into the type vector last only until it grows again or is
 * cleared.
 */
#include "editor/model/object_type.h"

#include "core/definition_file.h"
#include "core/disk_file.h"
#include "core/error.h"
#include "core/file.h"
#include "core/parser.h"
#include "core/text.h"
#include "editor/model/light_object.h"
#include "editor/model/map_object.h"
#include "editor/model/object.h"
#include "editor/model/object_parsers.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

// The registry: in registration order while it is built, in case-insensitive name order once
// Construct has sorted it.
static std::vector<EditorObjectType> objecttype_types;
static std::vector<EditorCategory> objecttype_categories;
// Indexed by BuiltinTypeId, filled by name lookup after the sort; an entry is null after
// FreeTypes.
static EditorObjectType* objecttype_builtins[BUILTIN_COUNT];
// Chooses FindType's search; it may be true only while objecttype_types is in name order, as the
// binary search depends on it.
static bool objecttype_sorted = false;

// Indexed by BuiltinTypeId, so the entries must stay in the enum's order.
static const char* const objecttype_BUILTIN_NAMES[BUILTIN_COUNT] = {
    "Object", "MapObject", "Player", "PlayerStart", "Camera", "EditorCamera", "LightObject", "SpotLight",
    "DynamicLight", "DynamicSpotLight", "CoronaObject", "SoundObject", "LaserObject", "AmmoObject", "PowerupObject",
    "ArtifactObject", "SpawnerObject", "FaceActionObject", "WeaponObject", "MeshWeaponObject", "MeshMapObject",
    "SentryObject", "WaveMissileObject"};

// ---------------------------------------------------------------------------
// Built-in types.

static CObject* objecttype_CreatePlainObject(EditorObjectType* type)
{
    CObject* object = new CObject();
    OBJECT_SetType(object, type);
    return object;
}

// Object's copy callbacks: a zero-byte copy that leaves the cursor where it is.
static uint32_t objecttype_NoCopySize(CObject*)
{
    return 0;
}

static void objecttype_NoCopy(CObject*, uint8_t*&)
{
}

static void objecttype_NoPaste(CObject*, const uint8_t*&)
{
}

// The callbacks of one built-in type. Every map type gets the map-object
// record and copy callbacks, whose class-specific fields the objects' own
// virtual operations read and write.
struct BuiltinType {
    const char* name;
    const char* parent;
    const char* category;
    // Gives hasBrush and brushColor in objecttype_Register.
    int brush; // 0xRRGGBB, or -1 for none
    // 0xAARRGGBB colour of the 3D view.
    uint32_t color;
    ParseEntryFn parse;
    CreateFn create;
    // Selects the CMapObject record and copy callbacks; without it every such callback stays null.
    bool mapSet;
    // Copied into the type's defaults; the other defaults start at zero.
    float radius, height, size3;
};

static EditorObjectType& objecttype_Register(const BuiltinType& builtin)
{
    // Value-initialised, so every callback the table or the fix-ups below do not set is null, and
    // every default not set is zero (empty mesh and sound, zero scale).
    EditorObjectType type{};
    TEXT_Copy(type.name, builtin.name);
    TEXT_Copy(type.displayName, builtin.name);
    // A missing parent is stored as an empty name, which Construct turns into a null parent link.
    TEXT_Copy(type.parentName, builtin.parent ? builtin.parent : "");
    TEXT_Copy(type.category, builtin.category ? builtin.category : "");
    type.ParseEntry = builtin.parse;
    type.Create = builtin.create;
    type.Delete = OBJECT_DeleteObject;
    if (builtin.mapSet) {
        type.ReadMapData = CMapObject::ReadMapData;
        type.CheckMapData = CMapObject::CheckMapData;
        type.WriteMapData = CMapObject::WriteMapData;
        type.GetCopySize = CMapObject::GetCopySize;
        type.CopyData = CMapObject::CopyData;
        type.PasteData = CMapObject::PasteData;
    }
    type.defaults.radius = builtin.radius;
    type.defaults.height = builtin.height;
    type.defaults.size3 = builtin.size3;
    // Marks where objecttype_Fundamental stops walking up.
    type.builtin = 1;
    type.color = builtin.color;
    // For example, brush -1 gives hasBrush 0 and brushColor 0; brush 0x00FF00 gives hasBrush 1 and
    // brushColor 0x00FF00.
    type.hasBrush = builtin.brush >= 0;
    type.brushColor = builtin.brush >= 0 ? uint32_t(builtin.brush) : 0;
    objecttype_types.push_back(type);
    // A reference into the vector, valid only until the next push_back reallocates it.
    return objecttype_types.back();
}

static void objecttype_RegisterBuiltins()
{
    const uint32_t white = 0xFFFFFFFF, green = 0xFF00FF00, lights = 0xFFFFFF91;
    // Parents are named only by text and linked after the sort, so the table's order does not
    // matter for inheritance.
    const BuiltinType table[] = {
        {"Object", nullptr, nullptr, -1, white, objectparse_Nothing, objecttype_CreatePlainObject, false, 0, 0, 0},
        {"MapObject", "Object", nullptr, 0x00FF00, green, CMapObject::ParseEntry, MAPOBJECT_Create<CMapObject>, true, 8, 16, 0},
        {"InvisibleMapObject", "MapObject", nullptr, 0x00FF00, green, CMapObject::ParseEntry, MAPOBJECT_Create<CInvisibleMapObject>,
         true, 8, 16, 0},
        {"PlayerStart", "InvisibleMapObject", "Misc", 0x2FC12F, 0xFF2FC12F, objectparse_Ancestors, MAPOBJECT_Create<CPlayerStart>,
         true, 16, 56, 0},
        {"Player", "InvisibleMapObject", nullptr, 0x00C100, green, CPlayer::ParseEntry, MAPOBJECT_Create<CPlayer>, true, 16, 56, 8},
        {"Camera", "InvisibleMapObject", nullptr, 0x00FF00, green, CMapObject::ParseEntry, MAPOBJECT_Create<CCamera>, true, 8, 16, 4},
        {"EditorCamera", "Camera", nullptr, 0xE07AE0, 0xFFE07AE0, CMapObject::ParseEntry, CEditorCamera::Create, true, 8,
         16, 4},
        {"LightObject", "InvisibleMapObject", "Lights", 0xFFFF91, lights, objectparse_Ancestors, MAPOBJECT_Create<CLightObject>,
         true, 8, 16, 4},
        {"SpotLight", "LightObject", "Lights", 0xFFFF91, lights, objectparse_Ancestors, MAPOBJECT_Create<CSpotLight>, true, 8, 16,
         4},
        {"DynamicLight", "LightObject", "Lights", 0xFFFF91, lights, objectparse_Ancestors, MAPOBJECT_Create<CDynamicLight>, true, 8,
         16, 4},
        {"DynamicSpotLight", "SpotLight", "Lights", 0xFFFF91, lights, objectparse_Ancestors, MAPOBJECT_Create<CDynamicSpotLight>,
         true, 8, 16, 4},
        {"CoronaObject", "InvisibleMapObject", nullptr, 0xFFFF00, 0xFFFFFF00, CCoronaObject::ParseEntry,
         MAPOBJECT_Create<CCoronaObject>, true, 8, 16, 4},
        {"CameraTextureObject", "InvisibleMapObject", nullptr, 0x40C040, 0xFF40C040, CMapObject::ParseEntry,
         MAPOBJECT_Create<CCameraTextureObject>, true, 8, 16, 4},
        {"SpawnerObject", "InvisibleMapObject", nullptr, 0x40C040, 0xFF40C040, CMapObject::ParseEntry,
         MAPOBJECT_Create<CSpawnerObject>, true, 8, 16, 4},
        {"MeshMapObject", "MapObject", nullptr, 0x00FF00, green, CMeshMapObject::ParseEntry, MAPOBJECT_Create<CMeshMapObject>, true,
         8, 16, 0},
        {"SentryObject", "MeshMapObject", nullptr, 0x00FF00, green, CMeshMapObject::ParseEntry, MAPOBJECT_Create<CSentryObject>,
         true, 8, 16, 0},
        {"WaveMissileObject", "MeshMapObject", nullptr, 0x00FF00, green, CWaveMissileObject::ParseEntry,
         MAPOBJECT_Create<CWaveMissileObject>, true, 8, 16, 0},
        {"WeaponObject", "Object", nullptr, -1, white, objectparse_Weapon, objecttype_CreatePlainObject, false, 0, 0, 0},
        {"InvisibleWeaponObject", "WeaponObject", nullptr, -1, white, objectparse_Weapon, objecttype_CreatePlainObject,
         false, 0, 0, 0},
        {"MeshWeaponObject", "WeaponObject", nullptr, -1, white, objectparse_MeshWeapon, objecttype_CreatePlainObject,
         false, 0, 0, 0},
        {"AmmoObject", "Object", nullptr, -1, white, objectparse_Ammo, objecttype_CreatePlainObject, false, 0, 0, 0},
        {"ArmorObject", "Object", nullptr, -1, white, objectparse_Armor, objecttype_CreatePlainObject, false, 0, 0, 0},
        {"HealthObject", "Object", nullptr, -1, white, objectparse_Health, objecttype_CreatePlainObject, false, 0, 0, 0},
        {"PowerupObject", "Object", nullptr, -1, white, objectparse_Powerup, objecttype_CreatePlainObject, false, 0, 0,
         0},
        {"ArtifactObject", "Object", nullptr, -1, white, objectparse_Artifact, objecttype_CreatePlainObject, false, 0, 0,
         0},
        {"TreasureObject", "Object", nullptr, -1, white, objectparse_Treasure, objecttype_CreatePlainObject, false, 0, 0,
         0},
        {"ExtraLifeObject", "Object", nullptr, -1, white, objectparse_ExtraLife, objecttype_CreatePlainObject, false, 0,
         0, 0},
        {"FaceActionObject", "Object", nullptr, -1, white, objectparse_FaceAction, objecttype_CreatePlainObject, false, 0,
         0, 0},
        {"ParticleObject", "Object", nullptr, -1, white, objectparse_Particle, objecttype_CreatePlainObject, false, 0, 0,
         0},
        {"DecalObject", "Object", nullptr, -1, white, objectparse_Decal, objecttype_CreatePlainObject, false, 0, 0, 0},
        {"LaserObject", "Object", nullptr, -1, white, objectparse_Laser, objecttype_CreatePlainObject, false, 0, 0, 0},
        {"SoundObject", "InvisibleMapObject", nullptr, 0xFF0040, 0xFFFF0040, CSoundObject::ParseEntry,
         MAPOBJECT_Create<CSoundObject>, true, 8, 16, 0},
    };
    // The registry is still unsorted here, so FindType scans it linearly.
    for (const BuiltinType& builtin : table)
        objecttype_Register(builtin);

    // The types whose records or deletion differ from the map set: the player
    // and the camera write no record, so their things are left out of maps.
    auto find = [](const char* name) { return OBJECTTYPE_FindType(name); };
    // Only Object gets the no-op copy callbacks. The other non-map built-ins keep null ones, and
    // definition types inherit whichever their parent has.
    EditorObjectType* object = find("Object");
    object->GetCopySize = objecttype_NoCopySize;
    object->CopyData = objecttype_NoCopy;
    object->PasteData = objecttype_NoPaste;
    find("Player")->WriteMapData = nullptr;
    find("Player")->defaults.extra = 48.0f;
    find("Camera")->WriteMapData = nullptr;
    // Besides having no record writer, the camera's objects start with the not-in-map type flag.
    find("Camera")->defaults.typeFlags = MAPOBJECT_TYPE_NOT_IN_MAP;
    find("EditorCamera")->Delete = CEditorCamera::Delete;
    find("EditorCamera")->CheckMapData = CEditorCamera::CheckMapData;
    // The mesh types need a scale of 1, as value-initialisation left 0, and they delete their
    // objects through CMeshMapObject.
    for (const char* mesh : {"MeshMapObject", "SentryObject", "WaveMissileObject"}) {
        EditorObjectType* type = find(mesh);
        type->Delete = CMeshMapObject::Delete;
        for (float& scale : type->defaults.scale)
            scale = 1.0f;
    }
}

// ---------------------------------------------------------------------------
// Definition files.

static void objecttype_Copy(char* field, size_t capacity, const char* text)
{
    TEXT_Copy(field, capacity, text);
}

static bool objecttype_Expect(const char* token)
{
    // Advances the parser; false at end of file as well as on any other token.
    return PARSER_NextToken() && strcmp(PARSER_GetToken(), token) == 0;
}

// Reads every definition of the open file. Every error is fatal; should the
// fatal error return (the program is already exiting), reading stops.
static void objecttype_ParseObjectType()
{
    // Reads definitions of the form name ":" parent ["replaces" type] "{" key ["=" value] ... "}".
    static const char* const function = "objecttype_ParseObjectType";
    while (PARSER_NextToken()) {
        char name[32], parentName[32];
        objecttype_Copy(name, sizeof(name), PARSER_GetToken());
        if (!objecttype_Expect(":")) {
            ERROR_FatalError("%s: Expected \":\" after object type definition, \"%s\"!", function, name);
            return;
        }
        PARSER_NextToken();
        objecttype_Copy(parentName, sizeof(parentName), PARSER_GetToken());
        // The parent must already be registered: a built-in, or a type defined earlier in this
        // file or an earlier one.
        const EditorObjectType* parent = OBJECTTYPE_FindType(parentName);
        if (!parent) {
            ERROR_FatalError("%s: Could not inherit properties for type \"%s\" from type \"%s\"!", function, name,
                             parentName);
            return;
        }
        // Inherits the parent's callbacks, defaults, category, overrides and argument labels. The
        // identity fields are then reset, and the parent link is left for Construct to resolve
        // from parentName.
        EditorObjectType type = *parent;
        TEXT_Copy(type.name, name);
        TEXT_Copy(type.displayName, name);
        // Uses the parent's own spelling rather than the token's, as lookups ignore case.
        TEXT_Copy(type.parentName, parent->name);
        type.parent = nullptr;
        type.replacement = nullptr;
        type.replacementName[0] = 0;
        // A definition type is not fundamental, so objecttype_Fundamental walks past it to its
        // nearest built-in ancestor.
        type.builtin = 0;

        PARSER_NextToken();
        // The replaced type records the new type's name, and Construct later resolves it to a
        // pointer. Each type may be replaced only once.
        if (TEXT_EqualNoCase(PARSER_GetToken(), "replaces")) {
            PARSER_NextToken();
            EditorObjectType* replaced = OBJECTTYPE_FindType(PARSER_GetToken());
            if (!replaced) {
                ERROR_FatalError("%s: Could not find type \"%s\" to replace by \"%s\"!", function, PARSER_GetToken(), name);
                return;
            }
            if (replaced->replacementName[0]) {
                ERROR_FatalError("%s: Type \"%s\" already has a replacement!", function, replaced->name);
                return;
            }
            TEXT_Copy(replaced->replacementName, name);
            PARSER_NextToken();
        }
        if (strcmp(PARSER_GetToken(), "{") != 0) {
            ERROR_FatalError("%s: Unknown token \"%s\" for type \"%s\"!", function, PARSER_GetToken(), name);
            return;
        }
        for (;;) {
            if (!PARSER_NextToken()) {
                ERROR_FatalError("%s: Unexpected end of file in type \"%s\"!", function, name);
                return;
            }
            if (strcmp(PARSER_GetToken(), "}") == 0)
                break;
            // A key without "=" (a flag word) gets an empty value. The parsers read any further
            // tokens, such as the rest of a brace list, from the parser themselves.
            char key[32], value[32] = "";
            objecttype_Copy(key, sizeof(key), PARSER_GetToken());
            // Only a peek, so a key without "=" leaves the following token for the next pass of
            // the loop.
            const char* next = PARSER_PeekToken();
            if (next && strcmp(next, "=") == 0) {
                PARSER_NextToken();
                PARSER_NextToken();
                objecttype_Copy(value, sizeof(value), PARSER_GetToken());
            }
            // The parser comes from the parent's record; topLevel true lets it offer unknown keys
            // to the ancestors.
            if (!type.ParseEntry(&type, key, value, true)) {
                ERROR_FatalError("%s: Invalid property, \"%s\", for type \"%s\"!", function, key, name);
                return;
            }
        }
        // Pointers taken earlier into objecttype_types, such as parent, may dangle once this
        // push_back reallocates.
        objecttype_types.push_back(std::move(type));
    }
}

static void objecttype_ReadDiskFile(const std::string& path)
{
    CDiskFile file;
    std::vector<uint8_t> bytes;
    // The whole file is read into memory and handed to the parser as a memory stream.
    if (!file.Open(path.c_str(), "rb") || !file.ReadAll(bytes)) {
        ERROR_FatalError("%s: Couldn't open file: %s!", "OBJECTTYPE_Construct", path.c_str());
        return;
    }
    CMemoryFile stream;
    stream.Write(bytes.data(), int32_t(bytes.size()));
    PARSER_OpenFile(path.c_str(), stream);
    objecttype_ParseObjectType();
    PARSER_CloseFile();
}

static void objecttype_ReadFileSystem()
{
    // Each file of the "objectdef" folder is parsed by objecttype_ParseObjectType; the callback's
    // argument is not used.
    DEFINITION_ReadFolder("objectdef", [](const char*) { objecttype_ParseObjectType(); });
}

// ---------------------------------------------------------------------------
// Resolution, checks and categories.

static const EditorObjectType* objecttype_Fundamental(const EditorObjectType* type)
{
    // Needs resolved parent links; null if the chain ends without reaching a built-in.
    while (type && !type->builtin)
        type = type->parent;
    return type;
}

static void objecttype_CheckReplacements()
{
    for (const EditorObjectType& type : objecttype_types) {
        const EditorObjectType* replacement = type.replacement;
        if (!replacement)
            continue;
        // Every built-in is its own fundamental type. A definition derived from LightObject that
        // is replaced by one derived from SpotLight therefore meets LightObject and SpotLight here
        // and fails.
        const EditorObjectType* a = objecttype_Fundamental(replacement);
        const EditorObjectType* b = objecttype_Fundamental(&type);
        if (a != b) {
            ERROR_FatalError("%s: Type \"%s\" cannot replace \"%s\" because they are inherited from fundamentally "
                             "different types (\"%s\" and \"%s\")!",
                             "objecttype_CheckReplacements", replacement->name, type.name, a ? a->name : "",
                             b ? b->name : "");
            return;
        }
    }
}

// Collects each category named by a map-object or face-action type and drops the rest.
static void objecttype_BuildCategoryList()
{
    objecttype_categories.clear();
    const EditorObjectType* mapObject = objecttype_builtins[BUILTIN_MAPOBJECT];
    const EditorObjectType* faceAction = objecttype_builtins[BUILTIN_FACEACTIONOBJECT];
    for (const EditorObjectType& type : objecttype_types) {
        if (!type.category[0])
            continue;
        uint8_t kind;
        // Tested before face actions, so a type of both kinds would count as a map object.
        if (OBJECTTYPE_IsKindOf(&type, mapObject))
            kind = 1;
        else if (OBJECTTYPE_IsKindOf(&type, faceAction))
            kind = 0;
        else
            continue;
        auto existing = std::find_if(objecttype_categories.begin(), objecttype_categories.end(),
                                     [&](const EditorCategory& c) { return TEXT_EqualNoCase(c.name, type.category); });
        // Names match without regard to case, so "Lights" and "lights" share one entry spelled as
        // first seen.
        if (existing != objecttype_categories.end()) {
            if (existing->kind != kind) {
                ERROR_FatalError("%s: Editor category \"%s\" cannot contain both map objects and face actions!",
                                 "objecttype_BuildCategoryList", type.category);
                return;
            }
            continue;
        }
        EditorCategory category{};
        TEXT_Copy(category.name, type.category);
        category.kind = kind;
        objecttype_categories.push_back(category);
    }
    std::sort(objecttype_categories.begin(), objecttype_categories.end(),
              [](const EditorCategory& a, const EditorCategory& b) { return TEXT_CompareNoCase(a.name, b.name) < 0; });
}

void OBJECTTYPE_Construct(const std::vector<std::string>* definitionFiles)
{
    // A rebuild drops the old registry first, so every pointer into it becomes invalid.
    if (!objecttype_types.empty())
        OBJECTTYPE_FreeTypes();
    objecttype_sorted = false;
    // Makes reallocation during construction rarer, but does not rule it out.
    objecttype_types.reserve(64);
    objecttype_RegisterBuiltins();
    if (definitionFiles)
        for (const std::string& path : *definitionFiles)
            objecttype_ReadDiskFile(path);
    else
        objecttype_ReadFileSystem();

    // A stable sort keeps equal names in source order, so lower_bound finds the built-in or the
    // earliest definition of a name.
    std::stable_sort(objecttype_types.begin(), objecttype_types.end(),
                     [](const EditorObjectType& a, const EditorObjectType& b) {
                         return TEXT_CompareNoCase(a.name, b.name) < 0;
                     });
    objecttype_sorted = true;
    for (EditorObjectType& type : objecttype_types) {
        // Links are resolved only after the sort, because sorting moves the records.
        type.parent = type.parentName[0] ? OBJECTTYPE_FindType(type.parentName) : nullptr;
        type.replacement = type.replacementName[0] ? OBJECTTYPE_FindType(type.replacementName) : nullptr;
    }
    for (int id = 0; id < BUILTIN_COUNT; ++id)
        objecttype_builtins[id] = OBJECTTYPE_FindType(objecttype_BUILTIN_NAMES[id]);
    // Both steps need the resolved links; the category list also needs the built-in cache.
    objecttype_CheckReplacements();
    objecttype_BuildCategoryList();
}

void OBJECTTYPE_FreeTypes()
{
    objecttype_types.clear();
    objecttype_categories.clear();
    for (EditorObjectType*& builtin : objecttype_builtins)
        builtin = nullptr;
    objecttype_sorted = false;
}

// ---------------------------------------------------------------------------
// Lookups.

EditorObjectType* OBJECTTYPE_FindType(const char* name)
{
    if (!name)
        return nullptr;
    // Before the sort, a linear scan returns the first case-insensitive match.
    if (!objecttype_sorted) {
        for (EditorObjectType& type : objecttype_types)
            if (TEXT_EqualNoCase(type.name, name))
                return &type;
        return nullptr;
    }
    // A binary search in the sort's case-insensitive order; the match is then confirmed, as
    // lower_bound may stop on a different name.
    auto at = std::lower_bound(objecttype_types.begin(), objecttype_types.end(), name,
                               [](const EditorObjectType& type, const char* key) {
                                   return TEXT_CompareNoCase(type.name, key) < 0;
                               });
    return at != objecttype_types.end() && TEXT_EqualNoCase(at->name, name) ? &*at : nullptr;
}

// Always a linear scan, as the vector is ordered by name and not by display name.
EditorObjectType* OBJECTTYPE_FindTypeByDisplayName(const char* name)
{
    for (EditorObjectType& type : objecttype_types)
        if (TEXT_EqualNoCase(type.displayName, name))
            return &type;
    return nullptr;
}

size_t OBJECTTYPE_GetNumTypes()
{
    return objecttype_types.size();
}

EditorObjectType* OBJECTTYPE_GetType(size_t index)
{
    return index < objecttype_types.size() ? &objecttype_types[index] : nullptr;
}

EditorObjectType* OBJECTTYPE_GetBuiltinType(BuiltinTypeId id)
{
    return id >= 0 && id < BUILTIN_COUNT ? objecttype_builtins[id] : nullptr;
}

bool OBJECTTYPE_IsKindOf(const EditorObjectType* type, const EditorObjectType* base)
{
    // A type counts as a kind of itself; a null base matches nothing.
    if (!base)
        return false;
    // A bounded walk: parent links of a registry being built are not yet set,
    // and a damaged chain must not loop.
    for (size_t steps = 0; type && steps <= objecttype_types.size(); ++steps, type = type->parent)
        if (type == base)
            return true;
    return false;
}

size_t OBJECTTYPE_GetNumCategories()
{
    return objecttype_categories.size();
}

const EditorCategory* OBJECTTYPE_GetCategory(size_t index)
{
    return index < objecttype_categories.size() ? &objecttype_categories[index] : nullptr;
}

bool OBJECTTYPE_ParseAncestors(EditorObjectType* type, const char* key, const char* value)
{
    // While definitions are read the parent links are not resolved yet, so
    // the ancestors are found by their names.
    const EditorObjectType* ancestor = OBJECTTYPE_FindType(type->parentName);
    // Skips every ancestor that uses the caller's parser. For a type whose parent is LightObject
    // and whose parser is objectparse_Ancestors, LightObject is skipped and InvisibleMapObject's
    // CMapObject::ParseEntry gets the key with topLevel false. The step bound keeps a cyclic chain
    // from looping.
    for (size_t steps = 0; ancestor && steps <= objecttype_types.size(); ++steps) {
        if (ancestor->ParseEntry && ancestor->ParseEntry != type->ParseEntry &&
            ancestor->ParseEntry(type, key, value, false))
            return true;
        // Advances by name, since parent links are not resolved while definitions are read.
        ancestor = ancestor->parentName[0] ? OBJECTTYPE_FindType(ancestor->parentName) : nullptr;
    }
    return false;
}
