// The operations of the gameplay classes that the interpreters below them
// call. The gameplay classes are built into the same library and called by
// name, but they sit above the script runtimes: the runtimes include none of
// their headers, so the few calls they make upward are declared here. An AI
// event is delivered to a map object's own script and state, naming its
// sender; a face action that moves faces carries the objects on them, keeps
// them out of the faces and lets the cameras and the lights follow. The
// script commands are the gameplay's own operations offered to scripts: they
// live in game/play/ and include the gameplay headers. Each declaration is the
// module's own; tests/game/script/script_gameplay_test.cpp checks them
// against the modules' headers.
#pragma once

#include "geometry/plane.h"

#include <cstdint>

class CObject;
struct ScriptRecord;
struct ScriptState;

// Map objects (game/play/map_object_access.h): the AI event's receiver and sender
// (game/script/ai_script.cpp), and the objects a face action carries
// (game/script/face_action_object.cpp).
const ScriptRecord* MAPOBJECT_GetScript(const CObject* object);
ScriptState* MAPOBJECT_GetScriptState(CObject* object);
void MAPOBJECT_SetAttacker(CObject* object, CObject* attacker);
CObject* MAPOBJECT_GetStandingObject(const CObject* object);
void MAPOBJECT_MoveOutOfPlane(CObject* object, const Plane& plane, bool standsOnNothing);
void MAPOBJECT_SetPosition(CObject* object, const FixedVector& position);

// Cameras and lights that follow what a face action moved (game/play/camera.h,
// game/play/light_object.h).
void CAMERA_FollowMoved(CObject* object);
void LIGHT_RelinkFaceTagGroup(uint32_t groupIndex);
