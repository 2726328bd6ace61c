// The declarations of game/script/script_gameplay.h are the modules' own:
// with both in one unit, a declaration that differs from its module's
// (another return type, or other parameters that make it a second function)
// does not compile here.
#include "game/script/script_gameplay.h"

#include "game/play/camera.h"
#include "game/play/light_object.h"
#include "game/play/map_object.h"
#include "game/play/map_object_access.h"
#include "tests/support/one_function.h"

namespace {

static_assert(
    kOneFunction<&MAPOBJECT_GetScript> &&
    kOneFunction<&MAPOBJECT_GetScriptState> &&
    kOneFunction<&MAPOBJECT_SetAttacker> &&
    kOneFunction<&MAPOBJECT_GetStandingObject> &&
    kOneFunction<&MAPOBJECT_MoveOutOfPlane> &&
    kOneFunction<&MAPOBJECT_SetPosition> &&
    kOneFunction<&CAMERA_FollowMoved> &&
    kOneFunction<&LIGHT_RelinkFaceTagGroup>);

} // namespace
