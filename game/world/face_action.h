// Face actions: a map face may name a face-action object type and carry five
// argument texts. Touching, using or shooting the face starts the action: an
// object of that type is created and drives the faces that share the target
// tag (the first argument) through its script. These rules decide whether a
// face may start its action and whether it counts as switched on; the
// face-action class (FACEACTION_, game/script/face_action_object.h) keeps
// the flag words and sets up the started object.
#pragma once

#include "game/world/map_records.h"

#include <cstdint>

class CObject;
struct ObjectType;

// Face-action flag word bits.
constexpr uint32_t FACEACTION_NOTAGARG = 0x1;    // the first argument is no target tag
constexpr uint32_t FACEACTION_ON = 0x2;          // the action is on
constexpr uint32_t FACEACTION_REPEATABLE = 0x4;  // accepts a repeated activation
constexpr uint32_t FACEACTION_USABLE_AGAIN = 0x8; // may be started again with the use key

// May the object start the face's action by touching it?
bool MAP_CanActivateFaceAction(const MapFace& face, const CObject* object);
// May the player start the face's action with the use key?
bool MAP_CanUseFace(const MapFace& face);
// Does the face count as switched on (switch textures)?
bool MAP_IsFaceActionActive(const MapFace& face);
// Starts the face's action, or tells the running one of the same type to
// reactivate. Nonzero when something was started or told; 0 otherwise.
// Throws a recoverable error when the face names no type.
int32_t MAP_ActivateFaceAction(MapFace& face, CObject* activator);
