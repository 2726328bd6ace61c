/*
 * Keeps the single camera of a running map in camera_current; camera_Create sets it, and the
 * destructor, camera_OnRemove and CAMERA_Forget clear it. Every placement goes through
 * FollowTarget. It reads the followed object's position and shown angles, adds the player's eye
 * offsets and the current shake, and writes the result back as the camera's own position and
 * bounding box. UpdateShake separately decays the shake one tick at a time. The type callbacks
 * save the shake's kind, amplitude and fade, and keep followed pointing at a live object when
 * others are removed.
 */
#include "game/play/camera.h"

#include "core/angle.h"
#include "core/console.h"
#include "core/random.h"
#include "game/play/map_object_internal.h"
#include "game/play/player.h"
#include "game/play/saved_record.h"
#include "game/world/object_type.h"
#include "game/world/stream.h"

#include <algorithm>
#include <cmath>

static CCamera* camera_current = nullptr;

CCamera* PLAYER_GetCamera()
{
    return camera_current;
}

// Null for any object that is not a CCamera; Save and Load then write or read nothing extra.
CCamera* CAMERA_Get(CObject* object)
{
    return dynamic_cast<CCamera*>(object);
}

void CAMERA_Forget()
{
    camera_current = nullptr;
}

void CAMERA_FollowMoved(CObject* object)
{
    CCamera* camera = PLAYER_GetCamera();
    if (camera && camera->followed == object)
        camera->FollowTarget();
}

CCamera::~CCamera()
{
    if (camera_current == this)
        camera_current = nullptr;
}

static int32_t camera_Fixed(double value)
{
    // Clamps before converting, since converting a double outside the int32 range to an int is
    // undefined.
    return int32_t(std::clamp(value, double(INT32_MIN), double(INT32_MAX)));
}

// rand() / 32767 - 0.5: a random factor from -0.5 to 0.5.
static double camera_Jitter()
{
    return double(RANDOM_Rand()) / 32767.0 - 0.5;
}

void CCamera::FollowTarget()
{
    const CMapObject* target = followed;
    if (!target)
        return;
    double x = target->position.x, y = target->position.y, z = target->position.z;
    for (int slot = 0; slot < 3; ++slot)
        angles[slot] = target->GetInterpolatedAngle(slot);

    const CPlayer* player = PLAYER_Get(target);
    if (player) {
        const double roll = double(angles[2]);
        if (player->gravityMode == GRAVITY_INVERTED)
            y += player->GetHeight();
        y += player->viewHeight;
        // The eye moves across the body as the view rolls over.
        y -= (2.0 * player->viewHeight - std::abs(double(player->GetHeight()))) * roll / 2147483648.0;
        const double cosRoll = ANGLE_Cos(angles[2]);
        y += cosRoll * (double(player->landingDip) + player->crouchOffset);
        // The view bob applies only when the player has no weapon bone matrix.
        if (!player->weaponBoneMatrix) {
            x += ANGLE_Cos(angles[0]) * player->bobSide;
            y += cosRoll * player->bobVertical;
            z -= ANGLE_Sin(angles[0]) * player->bobSide;
        }
    }

    const uint32_t kind = shake.ticks;
    // Kind 1 shifts only y, by the signed amplitude that UpdateShake flips each tick. Kinds 2 and
    // 3 add fresh random offsets on every call, up to half the amplitude either way, and turn the
    // first two angle slots by up to half of angular.
    if (kind == 1) {
        y += int32_t(shake.amplitude * 65536.0f);
    } else if (kind == 2 || kind == 3) {
        x += camera_Jitter() * shake.amplitude * 65536.0;
        if (kind == 3)
            y += camera_Jitter() * shake.amplitude * 65536.0;
        z += camera_Jitter() * shake.amplitude * 65536.0;
        angles[0] += uint32_t(int64_t(camera_Jitter() * double(shake.angular)));
        angles[1] += uint32_t(int64_t(camera_Jitter() * double(shake.angular)));
    }

    if (player) {
        // The eye stays inside the player's box.
        const double px = player->position.x, py = player->position.y, pz = player->position.z;
        // The margin is 2.0 in 16.16, which keeps the eye two units inside the box's bottom and
        // top. The max keeps the upper bound from falling below the lower one when a box is
        // shorter than two margins.
        const double r = player->radius, h = std::abs(double(player->GetHeight())), margin = 0x20000;
        x = std::clamp(x, px - r, px + r);
        z = std::clamp(z, pz - r, pz + r);
        if (player->gravityMode == GRAVITY_INVERTED)
            y = std::clamp(y, py - h + margin, std::max(py - h + margin, py - margin));
        else
            y = std::clamp(y, py + margin, std::max(py + margin, py + h - margin));
    }
    position = {camera_Fixed(x), camera_Fixed(y), camera_Fixed(z)};
    CalcBoundingBox();
}

// Kind 1 flips the sign and keeps 90% each tick, so 1.0 becomes -0.9 and then 0.81. It ends once
// the amplitude is under 0.001 and the angle is under 0x4000.
void CCamera::UpdateShake()
{
    switch (shake.ticks) {
    case 1: {
        shake.amplitude *= -0.9f;
        const int32_t angle = int32_t(double(int32_t(shake.angular)) * -0.9);
        shake.angular = uint32_t(angle);
        if (std::fabs(shake.amplitude) < 0.001f && std::abs(int64_t(angle)) < 0x4000)
            shake = {};
        break;
    }
    case 2:
        // Kind 2 holds its amplitude until the tick counter reaches 1.
        if (shake.fade <= 1)
            shake = {};
        else
            --shake.fade;
        break;
    case 3:
        if (shake.fade <= 1 || shake.startFade <= 0) {
            shake = {};
            break;
        }
        --shake.fade;
        // Kind 3 scales linearly from its start values: with startAmplitude 2.0 and startFade 10,
        // a fade of 9 gives 1.8. The startFade check above keeps this from dividing by zero.
        shake.amplitude = shake.startAmplitude * float(shake.fade) / float(shake.startFade);
        shake.angular = uint32_t(int64_t(double(shake.startAngular) * shake.fade / shake.startFade));
        break;
    default:
        break;
    }
}

void PLAYER_SwitchCamera(CObject* object)
{
    if (!camera_current)
        return;
    // An object with no map body leaves followed null, and FollowTarget then leaves the camera
    // where it is.
    camera_current->followed = MAPOBJECT_GetMapObject(object);
    camera_current->FollowTarget();
}

void PLAYER_RevertCamera()
{
    PLAYER_SwitchCamera(PLAYER_GetPlayer());
}

// ---------------------------------------------------------------------------
// Type callbacks.

// One camera at a time.
static CObject* camera_Create(ObjectType* type)
{
    // A second create warns and hands back the existing camera instead of making another.
    if (camera_current) {
        CONSOLE_Printf(2, "%s: WARNING! Camera object already exists!", "CCamera::Create");
        return camera_current;
    }
    CCamera* camera = new CCamera;
    camera_current = camera;
    camera->type = type;
    camera->Initialize();
    camera->shake = {};
    camera->followed = nullptr;
    return camera;
}

static void camera_Delete(CObject* object)
{
    delete CAMERA_Get(object);
}

static void camera_OnRemove(CObject* object)
{
    MAPOBJECT_OnRemove(object);
    if (camera_current == object)
        camera_current = nullptr;
}

static void camera_Save(CObject* object, CMemoryFile& stream)
{
    MAPOBJECT_Save(object, stream);
    if (const CCamera* camera = CAMERA_Get(object)) {
        STREAM_WriteU32(stream, camera->shake.ticks);
        STREAM_WriteF32(stream, camera->shake.amplitude);
        STREAM_WriteU32(stream, uint32_t(camera->shake.fade));
    }
}

static void camera_Load(CObject* object, CMemoryFile& stream)
{
    MAPOBJECT_Load(object, stream);
    CCamera* camera = CAMERA_Get(object);
    if (!camera)
        return;
    // The start values are set to the loaded ones, so a kind 3 shake fades from its saved
    // amplitude. The angular amplitude comes back as zero, and a kind above 3 marks the record
    // damaged.
    CSavedRecord read(stream, *object, "CCamera::Load");
    camera->shake = {};
    camera->shake.ticks = read.U32();
    camera->shake.amplitude = camera->shake.startAmplitude = read.F32();
    camera->shake.fade = camera->shake.startFade = read.I32();
    if (camera->shake.ticks > 3)
        read.Damaged();
}

static void camera_AfterLoad(CObject* object)
{
    MAPOBJECT_AfterLoad(object);
    // A saved game keeps no target: the camera follows the player again.
    if (CCamera* camera = CAMERA_Get(object))
        camera->followed = PLAYER_GetPlayer();
}

static void camera_ObjectRemoved(CObject* object, CObject* removed, CObject* replacement)
{
    CCamera* camera = CAMERA_Get(object);
    if (!camera)
        return;
    camera->ObjectRemoved(removed, replacement);
    if (camera->followed != removed)
        return;
    // Never left following what is gone: the replacement, else the player.
    camera->followed = MAPOBJECT_GetMapObject(replacement);
    // When the player itself is removed with no replacement, followed stays null until a switch.
    if (!camera->followed && removed != PLAYER_GetPlayer())
        camera->followed = PLAYER_GetPlayer();
}

void CAMERA_LendClass()
{
    // Being static keeps the class alive after this call, for the pointer registered below.
    static const ObjectTypeClass cameraClass = {
        [](ObjectType& type) {
            MAPOBJECT_SetCallbacks(type);
            type.Create = camera_Create;
            type.Delete = camera_Delete;
            type.OnRemove = camera_OnRemove;
            type.Save = camera_Save;
            type.Load = camera_Load;
            type.AfterLoad = camera_AfterLoad;
            type.ObjectRemoved = camera_ObjectRemoved;
            type.instanceSize = sizeof(CCamera);
        },
        [](ObjectType& type) {
            MAPOBJECT_SetDefaults(type);
            // The eye is nothing anything runs into or that falls.
            reinterpret_cast<MapObjectDefaults*>(type.defaultInstance.get())->flags |=
                MAPOBJECT_NOGRAVITY | MAPOBJECT_NOCOLLISION | MAPOBJECT_NOCOLLISIONAGAINST;
        },
    };
    OBJECTTYPE_SetBuiltinClass("Camera", &cameraClass);
}
