#include "editor/model/editor_camera.h"

#include "core/angle.h"
#include "core/input.h"
#include "editor/model/editor_services.h"
#include "editor/model/map.h"
#include "editor/model/map_object.h"

#include <algorithm>
#include <cmath>

// The editor's input event of a relative mouse movement.
constexpr uint32_t CAMERA_EVENT_MOUSE_MOVED = 3;
// The left Shift key doubles the speed, and so does the controls'
// quick-move key.
constexpr uint16_t CAMERA_KEY_LEFT_SHIFT = 42;
constexpr int32_t CAMERA_PITCH_LIMIT = 0x40000000;

bool PLAYER_MoveEditorCamera()
{
    CEditorCamera* camera = PLAYER_GetEditorCamera();
    if (!MAP_IsMapLoaded() || !camera)
        return false;
    float speed = SETTINGS_GetCameraSpeed();
    const EditorHooks& hooks = EDITOR_GetHooks();
    if (hooks.isKeyHeld && (hooks.isKeyHeld(CAMERA_KEY_LEFT_SHIFT) || hooks.isKeyHeld(SETTINGS_GetQuickMoveKey())))
        speed *= 2.0f;
    float forward = 0.0f, side = 0.0f, up = 0.0f;
    // Later keys win: Right over Left, Backward over Forward, Down over Up.
    if (INPUT_IsKeyDown(SETTINGS_GetLeftKey()))
        side = -speed;
    if (INPUT_IsKeyDown(SETTINGS_GetRightKey()))
        side = speed;
    if (INPUT_IsKeyDown(SETTINGS_GetForwardKey()))
        forward = speed;
    if (INPUT_IsKeyDown(SETTINGS_GetBackwardKey()))
        forward = -speed;
    if (INPUT_IsKeyDown(SETTINGS_GetUpKey()))
        up = speed;
    if (INPUT_IsKeyDown(SETTINGS_GetDownKey()))
        up = -speed;
    if (forward == 0.0f && side == 0.0f && up == 0.0f)
        return false;
    float x = camera->position[0], y = camera->position[1], z = camera->position[2];
    y = y + ANGLE_Sin(camera->pitch) * forward;
    camera->SetPosition(x, y, z);
    x = x + ANGLE_Sin(camera->yaw) * ANGLE_Cos(camera->pitch) * forward + ANGLE_Cos(camera->yaw) * side;
    z = z + ANGLE_Cos(camera->yaw) * ANGLE_Cos(camera->pitch) * forward - ANGLE_Sin(camera->yaw) * side;
    y = y + up;
    camera->SetPosition(x, y, z);
    return true;
}

// A float turned into a binary angle: truncated and taken modulo 2^32
// (NaN and values beyond any turn count give 0).
static uint32_t camera_WrapAngle(double value)
{
    if (!std::isfinite(value))
        return 0;
    return uint32_t(uint64_t(int64_t(std::fmod(std::trunc(value), 4294967296.0))));
}

bool PLAYER_TurnEditorCamera(uint32_t type, uint16_t code, int32_t value1, int32_t value2)
{
    (void)code;
    CEditorCamera* camera = PLAYER_GetEditorCamera();
    if (!MAP_IsMapLoaded() || !camera || type != CAMERA_EVENT_MOUSE_MOVED)
        return false;
    const float sensitivity = SETTINGS_GetMouseSensitivity();
    // One count is 2^22 units; the products are taken in 64 bits so that a
    // large movement does not wrap before it is scaled.
    const float dx = float(int64_t(value1) * (int64_t(1) << 22));
    const float dy = float(int64_t(value2) * (int64_t(1) << 22));
    camera->SetYaw(camera_WrapAngle(double(sensitivity * dx + float(camera->yaw))));
    const float pitch = float(int32_t(camera->pitch));
    const float turned = SETTINGS_GetInvertMouse() ? sensitivity * dy + pitch : pitch - sensitivity * dy;
    // The pitch is held to straight up or down before it is narrowed to 32
    // bits, so a fast movement cannot wrap it past either.
    int64_t clamped = std::isfinite(turned) ? int64_t(std::clamp(double(turned), -1e12, 1e12)) : 0;
    clamped = std::clamp<int64_t>(clamped, -CAMERA_PITCH_LIMIT, CAMERA_PITCH_LIMIT);
    camera->SetPitch(uint32_t(int32_t(clamped)));
    return true;
}
