// Object types. Every object points to an ObjectType record: a table of
// callbacks, a default instance that Init copies into new objects, and a few
// per-type lists. 32 types are built in; the "objectdef" files of every
// package source define further types, each inheriting from an earlier one
// and optionally replacing one, so that content adds monsters, items and
// weapons without code.
//
// The list is built once by OBJECTTYPE_Construct and then only read, so
// record pointers stay valid until OBJECTTYPE_Destruct.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

class CObject;
class CMemoryFile;
struct ObjectType;

constexpr int OBJECTTYPE_NAME_SIZE = 32;
constexpr int OBJECTTYPE_PATH_SIZE = 260;
constexpr int OBJECTTYPE_NUM_BUILTIN = 32;

// Indices of the cached built-in types (OBJECTTYPE_GetBuiltinType).
enum BuiltinTypeIndex {
    BUILTIN_OBJECT,
    BUILTIN_MAPOBJECT,
    BUILTIN_PLAYER,
    BUILTIN_CAMERA,
    BUILTIN_LIGHTOBJECT,
    BUILTIN_SPOTLIGHT,
    BUILTIN_DYNAMICLIGHT,
    BUILTIN_DYNAMICSPOTLIGHT,
    BUILTIN_CORONAOBJECT,
    BUILTIN_SOUNDOBJECT,
    BUILTIN_LASEROBJECT,
    BUILTIN_AMMOOBJECT,
    BUILTIN_POWERUPOBJECT,
    BUILTIN_ARTIFACTOBJECT,
    BUILTIN_SPAWNEROBJECT,
    BUILTIN_FACEACTIONOBJECT,
    BUILTIN_WEAPONOBJECT,
    BUILTIN_MESHWEAPONOBJECT,
    BUILTIN_MESHMAPOBJECT,
    BUILTIN_SENTRYOBJECT,
    BUILTIN_WAVEMISSILEOBJECT,
    BUILTIN_CACHE_SIZE
};

// The callbacks. A null slot does nothing (GiveItem then answers false).
using ObjectParseEntryFn = bool (*)(ObjectType* type, const char* key, const char* value, bool tryParents);
using ObjectCreateFn = CObject* (*)(ObjectType* type);
using ObjectFn = void (*)(CObject* object);
using ObjectReadMapDataFn = void (*)(ObjectType* type, CMemoryFile& stream);
using ObjectStreamFn = void (*)(CObject* object, CMemoryFile& stream);
using ObjectGiveItemFn = bool (*)(CObject* giver, ObjectType* itemType, int32_t amount, CObject* receiver);
using ObjectDamageFn = bool (*)(CObject* object, CObject* source, int32_t amount, uint32_t kind);
using ObjectRemovedFn = void (*)(CObject* object, CObject* removed, CObject* replacement);

struct NamedValue {
    char name[OBJECTTYPE_NAME_SIZE];
    int32_t value;
};

struct TextureName {
    char name[OBJECTTYPE_PATH_SIZE];
};

// The event sent to the object's script when the named animation passes
// the time.
struct AnimationCallback {
    char animation[OBJECTTYPE_PATH_SIZE];
    float time;
    char event[OBJECTTYPE_NAME_SIZE];
};

struct ObjectType {
    char name[OBJECTTYPE_NAME_SIZE] = "";
    // Valid once the list is resolved; null for Object.
    ObjectType* parent = nullptr;
    // The parent's name from registration or parsing until resolution.
    char parentName[OBJECTTYPE_NAME_SIZE] = "";
    // The type created whenever this one is asked for; null if none.
    ObjectType* replacement = nullptr;
    // Set on the replaced type by a "replaces" clause until resolution.
    char replacementName[OBJECTTYPE_NAME_SIZE] = "";

    ObjectParseEntryFn ParseEntry = nullptr;
    ObjectCreateFn Create = nullptr;
    ObjectFn Delete = nullptr;
    ObjectFn Init = nullptr;
    ObjectFn OnRemove = nullptr;
    ObjectReadMapDataFn ReadMapData = nullptr;
    ObjectStreamFn Save = nullptr;
    ObjectStreamFn Load = nullptr;
    ObjectFn AfterLoad = nullptr;
    ObjectFn Tick = nullptr;
    ObjectFn ThreadedTick = nullptr;
    ObjectGiveItemFn GiveItem = nullptr;
    ObjectDamageFn Damage = nullptr;
    ObjectRemovedFn ObjectRemoved = nullptr;

    // Field values that Init copies into new instances: a zero-filled block
    // of instanceSize bytes given the class defaults.
    std::unique_ptr<uint8_t[]> defaultInstance;
    uint32_t instanceSize = 0;

    char script[OBJECTTYPE_PATH_SIZE] = "";
    std::vector<NamedValue> giveItems;
    std::vector<TextureName> textureOverrideSources;
    std::vector<TextureName> textureOverrideReplacements;
    std::vector<AnimationCallback> animationCallbacks;
    // 1 for the registered types: the fundamental types of the replacement
    // check.
    uint8_t builtIn = 0;
};

// What a gameplay class lends its built-in type. SetCallbacks runs on the
// record after it took its parent's callbacks: it sets the slots the class
// owns and the instance size. SetDefaults then fills the zero-filled default
// instance. Lend them before OBJECTTYPE_Construct; a null class takes the
// lent one back. Until a class is lent, a built-in type creates plain
// objects and accepts only the record's own keys ("script", "giveitem",
// "textureoverride", "animcallback").
struct ObjectTypeClass {
    void (*SetCallbacks)(ObjectType& type);
    void (*SetDefaults)(ObjectType& type);
};
void OBJECTTYPE_SetBuiltinClass(const char* name, const ObjectTypeClass* objectClass);

// Start-up: registers the built-in types, reads every objectdef file, sorts
// the list, resolves parents and replacements and checks them, and fills the
// built-in cache. Errors in the files are fatal.
void OBJECTTYPE_Construct();
void OBJECTTYPE_Destruct();
// Appends the 32 built-in records (the first steps of OBJECTTYPE_Construct).
void OBJECTTYPE_RegisterBuiltinTypes();

// Case-insensitive lookup; null when there is no such type.
ObjectType* OBJECTTYPE_FindType(const char* name);
// The cached built-in record; null for an index outside the cache.
ObjectType* OBJECTTYPE_GetBuiltinType(int index);
// True when a or one of its ancestors is b; false for a null a.
bool OBJECTTYPE_IsKindOf(const ObjectType* a, const ObjectType* b);

// For the ParseEntry callbacks of the classes.
//
// Fatal error for a property value: formats the text and adds the type name
// ("%s\n\nType: %s").
void OBJECTTYPE_ParseError(const char* typeName, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Offers a key that the class does not know to the ParseEntry callbacks of
// the type's ancestors, nearest first, each with tryParents clear. The parent
// is passed over when its ParseEntry is self, the caller's own.
bool OBJECTTYPE_ParseEntryInAncestors(ObjectType* type, const char* key, const char* value, ObjectParseEntryFn self);
// The list properties, whose value goes on over further tokens that these
// read from the tokenizer: "giveitem" = item type "," amount;
// "textureoverride" = source "," replacement; "animcallback" = animation ","
// time "," event (an event name of 32 characters or more is a property
// error of the type). function names the caller in error messages.
void OBJECTTYPE_ParseGiveItem(const char* function, ObjectType* type, const char* value);
void OBJECTTYPE_ParseTextureOverride(const char* function, ObjectType* type, const char* value);
void OBJECTTYPE_ParseAnimCallback(const char* function, ObjectType* type, const char* value);
