// Definition-key parsers of the built-in types that have no editor class of
// their own. The editor reads the game's definition files, so these accept
// every key of the game's types, read the extra tokens of brace lists and
// flag words themselves, and keep none of the values (except a face action's
// editor category). The map-object parsers are members of their classes
// (map_object.h, light_object.h).
#pragma once

#include "editor/model/object_type.h"

bool objectparse_Nothing(EditorObjectType* type, const char* key, const char* value, bool topLevel);
// Accepts nothing itself and offers every key to the ancestors.
bool objectparse_Ancestors(EditorObjectType* type, const char* key, const char* value, bool topLevel);
bool objectparse_Weapon(EditorObjectType* type, const char* key, const char* value, bool topLevel);
bool objectparse_MeshWeapon(EditorObjectType* type, const char* key, const char* value, bool topLevel);
bool objectparse_Ammo(EditorObjectType* type, const char* key, const char* value, bool topLevel);
bool objectparse_Armor(EditorObjectType* type, const char* key, const char* value, bool topLevel);
bool objectparse_Health(EditorObjectType* type, const char* key, const char* value, bool topLevel);
bool objectparse_Powerup(EditorObjectType* type, const char* key, const char* value, bool topLevel);
bool objectparse_Artifact(EditorObjectType* type, const char* key, const char* value, bool topLevel);
bool objectparse_Treasure(EditorObjectType* type, const char* key, const char* value, bool topLevel);
bool objectparse_ExtraLife(EditorObjectType* type, const char* key, const char* value, bool topLevel);
bool objectparse_FaceAction(EditorObjectType* type, const char* key, const char* value, bool topLevel);
bool objectparse_Particle(EditorObjectType* type, const char* key, const char* value, bool topLevel);
bool objectparse_Decal(EditorObjectType* type, const char* key, const char* value, bool topLevel);
bool objectparse_Laser(EditorObjectType* type, const char* key, const char* value, bool topLevel);

// Shared token readers of the parsers. Each reports a missing token through
// the fatal error with the given function name and answers false.
// "{" a "," b "," c "}", the value being the "{"; label names the key in the
// messages ("%s: Expected '{' in %s definition.").
bool objectparse_ReadTriple(const char* value, const char* function, const char* label, float out[3]);
// value "," second; message is the format for a missing ",", given the
// function name and the type name.
bool objectparse_ReadPair(const char* function, const char* message, const char* typeName, char* second,
                          size_t capacity);
