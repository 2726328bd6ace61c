/*
 * Builds and holds the table of object types. The built-in rows are registered first: each takes
 * its parent's callbacks, then those of any class lent to it, then its row's rules. Definitions
 * read from the objectdef folder follow, each copying an already known parent and adding
 * properties through its ParseEntry. Until OBJECTTYPE_Construct sorts the list, lookups scan it in
 * order and parents and replacements are known only by name; after the sort, names become
 * pointers, replacements are checked and the built-in cache is filled. Classes take effect only if
 * lent through OBJECTTYPE_SetBuiltinClass before Construct runs.
 */
#include "game/world/object_type.h"

#include "core/definition_file.h"
#include "core/error.h"
#include "core/file.h"
#include "core/parser.h"
#include "core/text.h"
#include "game/world/object.h"

#include <algorithm>
#include <cstring>

// One record per type, by value. Records are appended while the list is
// built and sorted by name once every type is defined; from then on the list
// does not change, so pointers into it stay valid.
static std::vector<ObjectType> objecttype_types;
// Chooses how OBJECTTYPE_FindType searches: a scan in list order while false, a binary search by
// name once Construct has sorted the list.
static bool objecttype_sorted;
// Pointers into objecttype_types, indexed by BuiltinTypeIndex; filled at the end of Construct and
// nulled by Destruct.
static ObjectType* objecttype_cache[BUILTIN_CACHE_SIZE];

// Slots that a built-in type sets to something other than its parent's and
// that belong to no gameplay class.
enum : uint32_t {
    // Bit flags that may be combined in a row's rules, as FaceActionObject does with
    // ROW_READMAPDATA_NULL | ROW_GIVEITEM_NULL.
    ROW_TICK_EMPTY = 0x1,
    ROW_DAMAGE_FALSE = 0x2,
    ROW_READMAPDATA_NULL = 0x4,
    ROW_GIVEITEM_NULL = 0x8,
    ROW_NO_INSTANCE = 0x10, // Create makes nothing; Delete and OnRemove do nothing
};

// The script field is copied into the record's script after the rules are applied.
struct BuiltinRow {
    const char* name;
    const char* parent;
    uint32_t rules;
    const char* script;
    // Types whose slots this one borrows, or null.
    const char* initFrom;
    // initFrom lends Init, tickFrom lends Tick and saveLoadFrom lends both Save and Load. Each is
    // looked up among the records already registered, so the named type must stand earlier in the
    // table.
    const char* tickFrom;
    const char* saveLoadFrom;
};

// Registration order; each type's parent comes before it.
static const BuiltinRow objecttype_builtinRows[OBJECTTYPE_NUM_BUILTIN] = {
    {"Object", nullptr, 0, nullptr, nullptr, nullptr, nullptr},
    {"MapObject", "Object", 0, nullptr, nullptr, nullptr, nullptr},
    {"InvisibleMapObject", "MapObject", ROW_TICK_EMPTY, nullptr, nullptr, nullptr, nullptr},
    {"PlayerStart", "InvisibleMapObject", ROW_DAMAGE_FALSE, nullptr, nullptr, nullptr, nullptr},
    {"Player", "InvisibleMapObject", 0, nullptr, nullptr, nullptr, nullptr},
    {"Camera", "InvisibleMapObject", ROW_DAMAGE_FALSE, nullptr, nullptr, nullptr, nullptr},
    // Editor cameras stored in a map are skipped by the game.
    {"EditorCamera", "Camera", ROW_NO_INSTANCE, nullptr, nullptr, nullptr, "MapObject"},
    {"LightObject", "InvisibleMapObject", ROW_DAMAGE_FALSE, nullptr, nullptr, nullptr, nullptr},
    {"SpotLight", "LightObject", 0, nullptr, nullptr, nullptr, nullptr},
    {"DynamicLight", "LightObject", 0, "dynamiclight.txt", nullptr, nullptr, nullptr},
    {"DynamicSpotLight", "SpotLight", 0, nullptr, nullptr, nullptr, nullptr},
    {"CoronaObject", "InvisibleMapObject", ROW_DAMAGE_FALSE, nullptr, nullptr, nullptr, nullptr},
    {"CameraTextureObject", "InvisibleMapObject", ROW_DAMAGE_FALSE, nullptr, nullptr, "MapObject", nullptr},
    {"SpawnerObject", "InvisibleMapObject", ROW_DAMAGE_FALSE, nullptr, nullptr, "MapObject", nullptr},
    {"MeshMapObject", "MapObject", 0, nullptr, nullptr, nullptr, nullptr},
    {"SentryObject", "MeshMapObject", 0, nullptr, nullptr, nullptr, nullptr},
    {"WaveMissileObject", "MeshMapObject", 0, nullptr, nullptr, nullptr, nullptr},
    {"WeaponObject", "Object", ROW_READMAPDATA_NULL, nullptr, nullptr, nullptr, nullptr},
    {"InvisibleWeaponObject", "WeaponObject", 0, nullptr, nullptr, nullptr, nullptr},
    {"MeshWeaponObject", "WeaponObject", 0, nullptr, nullptr, nullptr, nullptr},
    {"AmmoObject", "Object", ROW_READMAPDATA_NULL, nullptr, nullptr, nullptr, nullptr},
    {"ArmorObject", "Object", ROW_READMAPDATA_NULL, nullptr, nullptr, nullptr, nullptr},
    {"HealthObject", "Object", ROW_READMAPDATA_NULL, nullptr, "ArmorObject", nullptr, nullptr},
    {"PowerupObject", "Object", ROW_READMAPDATA_NULL, nullptr, nullptr, nullptr, nullptr},
    {"ArtifactObject", "Object", ROW_READMAPDATA_NULL, nullptr, nullptr, nullptr, nullptr},
    {"TreasureObject", "Object", ROW_READMAPDATA_NULL, nullptr, nullptr, nullptr, nullptr},
    {"ExtraLifeObject", "Object", ROW_READMAPDATA_NULL, nullptr, nullptr, nullptr, nullptr},
    {"FaceActionObject", "Object", ROW_READMAPDATA_NULL | ROW_GIVEITEM_NULL, nullptr, nullptr, nullptr, nullptr},
    {"ParticleObject", "Object", ROW_READMAPDATA_NULL | ROW_GIVEITEM_NULL, nullptr, nullptr, nullptr, nullptr},
    {"DecalObject", "Object", ROW_READMAPDATA_NULL | ROW_GIVEITEM_NULL, nullptr, nullptr, nullptr, nullptr},
    {"LaserObject", "Object", ROW_READMAPDATA_NULL | ROW_GIVEITEM_NULL, nullptr, nullptr, nullptr, nullptr},
    {"SoundObject", "InvisibleMapObject", 0, nullptr, nullptr, nullptr, nullptr},
};

// The classes lent by the gameplay code, by registration row.
static ObjectTypeClass objecttype_classes[OBJECTTYPE_NUM_BUILTIN];

// Kept in the order of BuiltinTypeIndex, since slot i of the cache is filled from name i; the two
// lists have 21 entries each.
static const char* const objecttype_cacheNames[BUILTIN_CACHE_SIZE] = {
    "Object", "MapObject", "Player", "Camera", "LightObject", "SpotLight", "DynamicLight",
    "DynamicSpotLight", "CoronaObject", "SoundObject", "LaserObject", "AmmoObject", "PowerupObject",
    "ArtifactObject", "SpawnerObject", "FaceActionObject", "WeaponObject", "MeshWeaponObject",
    "MeshMapObject", "SentryObject", "WaveMissileObject"};

// The callbacks of the plain type Object, which every other type starts from.
static bool objecttype_ParseNothing(ObjectType*, const char*, const char*, bool)
{
    return false;
}
// Create for ROW_NO_INSTANCE rows, so that such a type produces no object.
static CObject* objecttype_CreateNothing(ObjectType*)
{
    return nullptr;
}
// The default Init hands the work to the object's own Initialize.
static void objecttype_Initialize(CObject* object)
{
    object->Initialize();
}
static void objecttype_DoNothing(CObject*)
{
}
static void objecttype_ReadNoMapData(ObjectType*, CMemoryFile&)
{
}
static void objecttype_StreamNothing(CObject*, CMemoryFile&)
{
}
static bool objecttype_GiveNothing(CObject*, ObjectType*, int32_t, CObject*)
{
    return false;
}
static bool objecttype_TakeNoDamage(CObject*, CObject*, int32_t, uint32_t)
{
    return false;
}
static void objecttype_IgnoreRemoval(CObject*, CObject*, CObject*)
{
}

// Until a class is lent to a built-in type, its ParseEntry takes the keys
// that fill the type record itself.
static bool objecttype_ParseRecordEntry(ObjectType* type, const char* key, const char* value, bool tryParents)
{
    // Passed to the list parsers so that their error messages name this parser.
    static const char* const function = "objecttype_ParseRecordEntry";
    if (TEXT_EqualNoCase(key, "script")) {
        TEXT_Copy(type->script, value);
        return true;
    }
    if (TEXT_EqualNoCase(key, "giveitem")) {
        OBJECTTYPE_ParseGiveItem(function, type, value);
        return true;
    }
    if (TEXT_EqualNoCase(key, "textureoverride")) {
        OBJECTTYPE_ParseTextureOverride(function, type, value);
        return true;
    }
    if (TEXT_EqualNoCase(key, "animcallback")) {
        OBJECTTYPE_ParseAnimCallback(function, type, value);
        return true;
    }
    // Ancestors are asked with tryParents false, so no one of them starts a second walk up the
    // chain; OBJECTTYPE_ParseEntryInAncestors does the whole walk itself. Without tryParents the
    // key is refused here.
    return tryParents && OBJECTTYPE_ParseEntryInAncestors(type, key, value, objecttype_ParseRecordEntry);
}

static int objecttype_FindBuiltinRow(const char* name)
{
    // Case-insensitive linear search; -1 when no built-in row has the name.
    for (int row = 0; row < OBJECTTYPE_NUM_BUILTIN; ++row)
        if (TEXT_EqualNoCase(objecttype_builtinRows[row].name, name))
            return row;
    return -1;
}

void OBJECTTYPE_SetBuiltinClass(const char* name, const ObjectTypeClass* objectClass)
{
    const int row = objecttype_FindBuiltinRow(name);
    // An unknown name changes nothing. The class is copied into the array, so the caller's struct
    // need not outlive the call; a null class stores one with both pointers null.
    if (row >= 0)
        objecttype_classes[row] = objectClass ? *objectClass : ObjectTypeClass{};
}

// Also carries instanceSize, so a child keeps its parent's size unless a lent SetCallbacks changes
// it. The default instance, script and lists are not copied here.
static void objecttype_CopyCallbacks(ObjectType& to, const ObjectType& from)
{
    to.ParseEntry = from.ParseEntry;
    to.Create = from.Create;
    to.Delete = from.Delete;
    to.Init = from.Init;
    to.OnRemove = from.OnRemove;
    to.ReadMapData = from.ReadMapData;
    to.Save = from.Save;
    to.Load = from.Load;
    to.AfterLoad = from.AfterLoad;
    to.Tick = from.Tick;
    to.ThreadedTick = from.ThreadedTick;
    to.GiveItem = from.GiveItem;
    to.Damage = from.Damage;
    to.ObjectRemoved = from.ObjectRemoved;
    to.instanceSize = from.instanceSize;
}

// Used only for the row without a parent (Object); every other type starts from a copy of these
// through its parent.
static void objecttype_SetPlainCallbacks(ObjectType& type)
{
    type.ParseEntry = objecttype_ParseNothing;
    type.Create = OBJECT_CreateGenericObject;
    type.Delete = OBJECT_DeleteGenericObject;
    type.Init = objecttype_Initialize;
    type.OnRemove = objecttype_DoNothing;
    type.ReadMapData = objecttype_ReadNoMapData;
    type.Save = objecttype_StreamNothing;
    type.Load = objecttype_StreamNothing;
    type.AfterLoad = objecttype_DoNothing;
    type.Tick = objecttype_DoNothing;
    type.ThreadedTick = objecttype_DoNothing;
    type.GiveItem = objecttype_GiveNothing;
    type.Damage = objecttype_TakeNoDamage;
    type.ObjectRemoved = objecttype_IgnoreRemoval;
    type.instanceSize = sizeof(CObject);
}

// The first record, in list order, of that name (the list is not sorted yet).
static ObjectType* objecttype_FindInOrder(const char* name)
{
    for (ObjectType& type : objecttype_types)
        if (TEXT_EqualNoCase(type.name, name))
            return &type;
    return nullptr;
}

// Runs after the class's SetCallbacks, so a row's rules and borrowed slots override what the class
// set. For example, PlayerStart always takes no damage.
static void objecttype_ApplyRowRules(ObjectType& type, const BuiltinRow& row)
{
    if (row.rules & ROW_TICK_EMPTY)
        type.Tick = objecttype_DoNothing;
    if (row.rules & ROW_DAMAGE_FALSE)
        type.Damage = objecttype_TakeNoDamage;
    if (row.rules & ROW_READMAPDATA_NULL)
        type.ReadMapData = nullptr;
    if (row.rules & ROW_GIVEITEM_NULL)
        type.GiveItem = nullptr;
    if (row.rules & ROW_NO_INSTANCE) {
        type.Create = objecttype_CreateNothing;
        type.Delete = objecttype_DoNothing;
        type.OnRemove = objecttype_DoNothing;
    }
    // HealthObject takes ArmorObject's Init, which was registered earlier in the table; the lookup
    // is by list order because the list is not yet sorted.
    if (row.initFrom)
        type.Init = objecttype_FindInOrder(row.initFrom)->Init;
    if (row.tickFrom)
        type.Tick = objecttype_FindInOrder(row.tickFrom)->Tick;
    if (row.saveLoadFrom) {
        const ObjectType* from = objecttype_FindInOrder(row.saveLoadFrom);
        type.Save = from->Save;
        type.Load = from->Load;
    }
}

void OBJECTTYPE_RegisterBuiltinTypes()
{
    // Table order guarantees that each parent, and each type named in initFrom, tickFrom or
    // saveLoadFrom, is already in the list when it is looked up.
    for (int r = 0; r < OBJECTTYPE_NUM_BUILTIN; ++r) {
        const BuiltinRow& row = objecttype_builtinRows[r];
        ObjectType type;
        TEXT_Copy(type.name, row.name);
        if (row.parent) {
            TEXT_Copy(type.parentName, row.parent);
            // The child begins with the parent's callbacks and instance size; a lent class and the
            // row rules then change them.
            objecttype_CopyCallbacks(type, *objecttype_FindInOrder(row.parent));
            // Every direct child of Object reads properties of its own.
            if (TEXT_EqualNoCase(row.parent, "Object"))
                type.ParseEntry = objecttype_ParseRecordEntry;
        } else {
            objecttype_SetPlainCallbacks(type);
        }
        const ObjectTypeClass& objectClass = objecttype_classes[r];
        if (objectClass.SetCallbacks)
            objectClass.SetCallbacks(type);
        objecttype_ApplyRowRules(type, row);
        TEXT_Copy(type.script, row.script);
        // The () zero-fills the block, whose size may have been changed by the class's
        // SetCallbacks.
        type.defaultInstance.reset(new uint8_t[type.instanceSize]());
        // A type without a class of its own starts from its parent's
        // defaults, as a type defined in a file does.
        if (objectClass.SetDefaults) {
            objectClass.SetDefaults(type);
        } else if (row.parent && !objectClass.SetCallbacks) {
            const ObjectType* parent = objecttype_FindInOrder(row.parent);
            if (parent->instanceSize == type.instanceSize)
                memcpy(type.defaultInstance.get(), parent->defaultInstance.get(), type.instanceSize);
        }
        // Marks the record as a fundamental type for objecttype_FundamentalType.
        type.builtIn = 1;
        objecttype_types.push_back(std::move(type));
    }
}

// Named in every error message of the definition parser.
static const char* const objecttype_parseFunction = "objecttype_ParseObjectType";

// The next token, or the empty string at the end of the text.
static const char* objecttype_NextToken()
{
    PARSER_NextToken();
    return PARSER_GetToken();
}

static void objecttype_EndOfFile(const char* typeName, const char* fileName)
{
    ERROR_FatalError("%s: Unexpected end of file in the definition of type \"%s\" in \"%s\"!",
                     objecttype_parseFunction, typeName, fileName);
}

// A definition reads: name ":" parent ["replaces" type] "{" properties "}";
// a property is a key "=" value, or a bare key (a flag, with an empty value).
// Returns false when the file cannot be read further.
static bool objecttype_ParseDefinition(const char* name, const char* fileName)
{
    const char* const function = objecttype_parseFunction;
    // Names of OBJECTTYPE_NAME_SIZE - 1 characters or more are refused; a 30-character name
    // passes.
    if (strlen(name) >= OBJECTTYPE_NAME_SIZE - 1) {
        ERROR_FatalError("%s: Object name \"%s\" exceeds the maximum length (%d characters)!", function, name,
                         OBJECTTYPE_NAME_SIZE - 1);
        return false;
    }
    ObjectType type;
    TEXT_Copy(type.name, name);
    if (strcmp(objecttype_NextToken(), ":") != 0) {
        ERROR_FatalError("%s: Expected \":\" after object type definition, \"%s\"!", function, type.name);
        return false;
    }

    // The parent must already be known: a built-in type, or one defined earlier in the files read
    // so far. While the list is unsorted, the first record with that name is found.
    const char* parentName = objecttype_NextToken();
    const ObjectType* parent = OBJECTTYPE_FindType(parentName);
    if (!parent) {
        ERROR_FatalError("%s: Could not inherit properties for type \"%s\" from type \"%s\"!", function, type.name,
                         parentName);
        return false;
    }
    objecttype_CopyCallbacks(type, *parent);
    // The size came from the parent through objecttype_CopyCallbacks, so the memcpy that follows
    // fills the whole block.
    type.defaultInstance.reset(new uint8_t[type.instanceSize]);
    memcpy(type.defaultInstance.get(), parent->defaultInstance.get(), type.instanceSize);
    TEXT_Copy(type.script, parent->script);
    // The child starts with its parent's list entries; its own giveitem, textureoverride and
    // animcallback properties are added after them.
    type.giveItems = parent->giveItems;
    type.textureOverrideSources = parent->textureOverrideSources;
    type.textureOverrideReplacements = parent->textureOverrideReplacements;
    type.animationCallbacks = parent->animationCallbacks;
    TEXT_Copy(type.parentName, parent->name);

    // After the parent comes either "replaces" or a token that begins with '{'.
    const char* token = objecttype_NextToken();
    if (TEXT_EqualNoCase(token, "replaces")) {
        const char* replacedName = objecttype_NextToken();
        ObjectType* replaced = OBJECTTYPE_FindType(replacedName);
        if (!replaced) {
            ERROR_FatalError("%s: Could not find type \"%s\" to replace by \"%s\"!", function, replacedName, type.name);
            return false;
        }
        // A type can be replaced only once; a second "replaces" clause naming it is fatal.
        if (replaced->replacementName[0]) {
            ERROR_FatalError("%s: Type \"%s\" already has a replacement!", function, replaced->name);
            return false;
        }
        // Written onto the replaced record at once and turned into a pointer by Construct after
        // the sort.
        TEXT_Copy(replaced->replacementName, type.name);
        // Braces are word characters: a token that begins with one counts.
        do {
            if (!PARSER_NextToken()) {
                objecttype_EndOfFile(type.name, fileName);
                return false;
            }
        } while (PARSER_GetToken()[0] != '{');
    } else if (token[0] != '{') {
        ERROR_FatalError("%s: Unknown token \"%s\" for type \"%s\"!", function, token, type.name);
        return false;
    }

    // Reads properties until a token that begins with '}'. Running out of tokens falls through to
    // the end-of-file error.
    while (PARSER_NextToken()) {
        if (PARSER_GetToken()[0] == '}') {
            // A type can be named only once its definition is complete.
            objecttype_types.push_back(std::move(type));
            return true;
        }
        char key[PARSER_TOKEN_SIZE];
        char value[PARSER_TOKEN_SIZE] = "";
        TEXT_Copy(key, PARSER_GetToken());
        // Only a following "=" makes the next token a value; otherwise the key is a flag and its
        // value stays empty.
        const char* next = PARSER_PeekToken();
        if (next && strcmp(next, "=") == 0) {
            PARSER_NextToken();
            TEXT_Copy(value, objecttype_NextToken());
        }
        // A type whose parent is Object itself inherits objecttype_ParseNothing, so every property
        // is invalid there and only an empty block is accepted.
        if (!type.ParseEntry || !type.ParseEntry(&type, key, value, true)) {
            ERROR_FatalError("%s: Invalid property, \"%s\", for type \"%s\"!", function, key, type.name);
            return false;
        }
    }
    objecttype_EndOfFile(type.name, fileName);
    return false;
}

static void objecttype_ParseObjectType(const char* fileName)
{
    // Each top-level token is taken as a type name. The first failed definition stops the file;
    // the rest of it is not read.
    while (PARSER_NextToken()) {
        char name[PARSER_TOKEN_SIZE];
        TEXT_Copy(name, PARSER_GetToken());
        if (!objecttype_ParseDefinition(name, fileName))
            return;
    }
}

// A replacing type and the type it replaces must share their nearest
// built-in ancestor.
static const ObjectType* objecttype_FundamentalType(const ObjectType* type)
{
    // A built-in type is its own fundamental type; a type without a built-in ancestor gives null.
    while (type && !type->builtIn)
        type = type->parent;
    return type;
}

static void objecttype_CheckReplacements()
{
    for (const ObjectType& type : objecttype_types) {
        if (!type.replacement)
            continue;
        // Both types must share a fundamental type. Take "Imp : SentryObject replaces
        // SentryObject": Imp resolves to SentryObject, and so does the replaced type, so the check
        // passes. If Imp derived from MeshMapObject, it would give MeshMapObject against
        // SentryObject and fail.
        const ObjectType* replacedBase = objecttype_FundamentalType(&type);
        const ObjectType* replacingBase = objecttype_FundamentalType(type.replacement);
        if (replacedBase != replacingBase) {
            ERROR_FatalError(
                "%s: Type \"%s\" cannot replace \"%s\" because they are inherited from fundamentally different types "
                "(\"%s\" and \"%s\")!",
                "objecttype_CheckReplacements", type.replacement->name, type.name,
                replacingBase ? replacingBase->name : "", replacedBase ? replacedBase->name : "");
            // Only the first mismatch is reported.
            return;
        }
    }
}

void OBJECTTYPE_Construct()
{
    // Clears any earlier list first, so Construct can run again.
    OBJECTTYPE_Destruct();
    OBJECTTYPE_RegisterBuiltinTypes();

    DEFINITION_ReadFolder("objectdef", objecttype_ParseObjectType);

    // Stable, so that of two types with one name the first defined is the
    // one every lookup finds, before and after sorting: a type that repeats
    // the name of its own parent then never becomes its own ancestor.
    std::stable_sort(objecttype_types.begin(), objecttype_types.end(),
                     [](const ObjectType& a, const ObjectType& b) { return TEXT_CompareNoCase(a.name, b.name) < 0; });
    // From here on, FindType uses the binary search and no record moves, so the pointers resolved
    // below stay valid.
    objecttype_sorted = true;

    for (ObjectType& type : objecttype_types) {
        if (type.parentName[0]) {
            type.parent = OBJECTTYPE_FindType(type.parentName);
            // Clearing the name lets objecttype_ParentOf rely on the pointer alone from now on.
            type.parentName[0] = 0;
        }
        if (type.replacementName[0]) {
            type.replacement = OBJECTTYPE_FindType(type.replacementName);
            type.replacementName[0] = 0;
        }
    }
    objecttype_CheckReplacements();

    for (int i = 0; i < BUILTIN_CACHE_SIZE; ++i)
        objecttype_cache[i] = OBJECTTYPE_FindType(objecttype_cacheNames[i]);
}

void OBJECTTYPE_Destruct()
{
    // Frees every record together with its default instance; any record pointer held elsewhere is
    // no longer valid.
    objecttype_types.clear();
    objecttype_sorted = false;
    for (ObjectType*& cached : objecttype_cache)
        cached = nullptr;
}

ObjectType* OBJECTTYPE_FindType(const char* name)
{
    if (!name)
        return nullptr;
    if (!objecttype_sorted)
        return objecttype_FindInOrder(name);
    // Finds the first record not less than the name; because the sort was stable, this is the
    // first of several records sharing the name, the same one the scan finds before sorting.
    const auto found = std::lower_bound(objecttype_types.begin(), objecttype_types.end(), name,
        [](const ObjectType& type, const char* key) { return TEXT_CompareNoCase(type.name, key) < 0; });
    if (found == objecttype_types.end() || !TEXT_EqualNoCase(found->name, name))
        return nullptr;
    return &*found;
}

ObjectType* OBJECTTYPE_GetBuiltinType(int index)
{
    // Before Construct, or after Destruct, every index gives null.
    return index >= 0 && index < BUILTIN_CACHE_SIZE ? objecttype_cache[index] : nullptr;
}

bool OBJECTTYPE_IsKindOf(const ObjectType* a, const ObjectType* b)
{
    // Walks the resolved parent pointers, so before resolution only a == b can match.
    for (; a; a = a->parent)
        if (a == b)
            return true;
    return false;
}
