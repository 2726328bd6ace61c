// The editor's object-type registry: the 32 built-in types, the types that
// the "objectdef" definition files add, type replacements and the editor
// categories. Each type record carries the callbacks through which the map
// file, Copy and Paste reach its objects.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class CObject;
class MapReader;
class MapWriter;
struct EditorObjectType;

// Accepts one definition property; with topLevel set, a key the parser does
// not know is offered to the ancestors' parsers (OBJECTTYPE_ParseAncestors).
using ParseEntryFn = bool (*)(EditorObjectType* type, const char* key, const char* value, bool topLevel);
using CreateFn = CObject* (*)(EditorObjectType* type);
using DeleteFn = void (*)(CObject* object);
// Reads the object's record of the map file (from its u32 length on) and
// creates the object; a record that does not read fails the reader.
using ReadMapDataFn = void (*)(EditorObjectType* type, MapReader& stream);
// Reads the record as ReadMapData does, failing the reader alike, into an
// object that is dropped again: neither the objects nor the map change.
using CheckMapDataFn = void (*)(EditorObjectType* type, MapReader& stream);
// Writes the object's record: u32 length, then the bytes it counts.
using WriteMapDataFn = void (*)(CObject* object, MapWriter& stream);
using CopySizeFn = uint32_t (*)(CObject* object);
using CopyDataFn = void (*)(CObject* object, uint8_t*& cursor);
using PasteDataFn = void (*)(CObject* object, const uint8_t*& cursor);

// A type's default instance values: what new objects of the type start with.
// Types from definition files copy their parent's block and change it through
// their parsers.
struct ObjectDefaults {
    float radius;
    float height;
    float size3;     // the third size value
    float extra;     // the player's extra value
    uint32_t typeFlags; // MAPOBJECT_TYPE_*
    char mesh[260];
    float scale[3];
    int32_t boxOffsetMin[3]; // 16.16
    int32_t boxOffsetMax[3];
    char sound[260];
};

struct EditorObjectType {
    char name[32];
    char displayName[32];
    EditorObjectType* parent;
    char parentName[32];
    EditorObjectType* replacement;
    char replacementName[32];

    ParseEntryFn ParseEntry;
    CreateFn Create;
    DeleteFn Delete;
    ReadMapDataFn ReadMapData;   // null: objects of the type are never read from a map
    CheckMapDataFn CheckMapData; // set with ReadMapData
    WriteMapDataFn WriteMapData; // null: objects of the type are never written to a map
    CopySizeFn GetCopySize;
    CopyDataFn CopyData;
    PasteDataFn PasteData;

    ObjectDefaults defaults;
    uint8_t builtin;
    std::vector<std::string> overrideSources;      // "textureoverride" pairs
    std::vector<std::string> overrideReplacements;
    uint32_t color;      // 0xAARRGGBB in the 3D view
    uint32_t brushColor; // 0x00RRGGBB of the 2D views' brush
    uint8_t hasBrush;
    char category[32];
    char argLabels[5][32]; // face actions: the captions of their five arguments
};

struct EditorCategory {
    char name[32];
    uint8_t kind; // 1 map objects, 0 face actions
};

enum BuiltinTypeId {
    BUILTIN_OBJECT,
    BUILTIN_MAPOBJECT,
    BUILTIN_PLAYER,
    BUILTIN_PLAYERSTART,
    BUILTIN_CAMERA,
    BUILTIN_EDITORCAMERA,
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
    BUILTIN_COUNT
};

// Builds the registry: the built-in types, then every file of the
// "objectdef" folder of the file system, in source order; then sorts the
// types, resolves parents and replacements, checks replacements and builds
// the category list. With definitionFiles, those disk files are read in that
// order in place of the file system's folder (the build tools use it).
void OBJECTTYPE_Construct(const std::vector<std::string>* definitionFiles = nullptr);
void OBJECTTYPE_FreeTypes();

EditorObjectType* OBJECTTYPE_FindType(const char* name);
EditorObjectType* OBJECTTYPE_FindTypeByDisplayName(const char* name);
size_t OBJECTTYPE_GetNumTypes();
EditorObjectType* OBJECTTYPE_GetType(size_t index);
EditorObjectType* OBJECTTYPE_GetBuiltinType(BuiltinTypeId id);
bool OBJECTTYPE_IsKindOf(const EditorObjectType* type, const EditorObjectType* base);
size_t OBJECTTYPE_GetNumCategories();
const EditorCategory* OBJECTTYPE_GetCategory(size_t index);

// The top-level step of every parser: offers a key it does not know to the
// type's ancestors (found through the parent names) with topLevel clear,
// starting above the nearest ancestor that shares the parser; true as soon as
// one accepts.
bool OBJECTTYPE_ParseAncestors(EditorObjectType* type, const char* key, const char* value);
