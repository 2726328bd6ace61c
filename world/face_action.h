// Face actions: a map face may name a face-action object type and carry five
// argument texts. Touching, using or shooting the face starts the action: an
// object of that type is created and drives the faces that share the target
// tag (the first argument) through its script. These rules decide whether a
// face may start its action and whether it counts as switched on.
#pragma once

#include "world/map_records.h"

#include <cstdint>

class CObject;
struct ObjectType;

// Face-action flag word bits.
constexpr uint32_t FACEACTION_NOTAGARG = 0x1;    // the first argument is no target tag
constexpr uint32_t FACEACTION_ON = 0x2;          // the action is on
constexpr uint32_t FACEACTION_REPEATABLE = 0x4;  // accepts a repeated activation
constexpr uint32_t FACEACTION_USABLE_AGAIN = 0x8; // may be started again with the use key

// What the rules need of the face-action class, which lives with the script
// runtimes and lends these at start-up. Until it does, every flag word reads
// 0, a started action takes no faces and "reactivate" answers 0.
struct FaceActionClass {
    // The flag word of a face-action object.
    uint32_t (*GetFlags)(const CObject* action);
    // The flag word of a face-action type's default instance.
    uint32_t (*GetDefaultFlags)(const ObjectType* type);
    // Sets up a new action: takes the faces with the target tag (none for tag
    // 0 or notagarg), the face's first argument as its tag text and the other
    // four as its arguments (31 characters each), and the activator.
    void (*Start)(CObject* action, int32_t tag, const MapFace& face, CObject* activator);
    // Sends the action's script the event "reactivate"; the event's result.
    int32_t (*Reactivate)(CObject* action);
};
void MAP_SetFaceActionClass(const FaceActionClass* faceActionClass);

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
