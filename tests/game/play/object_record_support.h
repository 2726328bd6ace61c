// Helpers of the gameplay class tests: one objectdef entry offered to a
// type as the definition reader offers it, a saved record through the
// type's own callbacks, and a recorder of what the classes tell the front
// end.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "game/world/object.h"
#include "game/world/object_type.h"

class CObject;
struct ObjectType;

// A new object of the named type as its class, or null.
template <class T> T* TEST_Create(const char* type)
{
    return dynamic_cast<T*>(OBJECT_CreateObject(OBJECTTYPE_FindType(type)));
}

// Offers key to the type's ParseEntry with the first token of text as its
// value and the rest of text left to the tokenizer; a key that takes no
// value ("+" and a flag name) leaves all of text to the tokenizer.
bool TEST_ParseEntry(ObjectType* type, const char* key, const std::string& text, bool takesValue = true);

// What the type's Save callback writes of the object.
std::string TEST_SaveRecord(CObject* object);
// A new object of the object's type, read from bytes by its Load and
// AfterLoad callbacks; it is left in the object list.
CObject* TEST_LoadRecord(ObjectType* type, const std::string& bytes);

// The script variable of that name in the state (-1 when the script has
// none or there is no script).
struct ScriptRecord;
struct ScriptState;
int32_t TEST_ScriptVariable(const ScriptRecord* script, const ScriptState& state, const char* name);
