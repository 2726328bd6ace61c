// The player's input: the per-tick record that the controls, the mouse and
// the sticks fill (and replays store), and what the player's tick makes of
// it: movement, crouching, the view bob, jumping, the use key, looking and
// weapon changes.
#include "game/play/player.h"

#include "core/angle.h"
#include "core/controls.h"
#include "core/cvars.h"
#include "core/input.h"
#include "core/renderer.h"
#include "core/sound.h"
#include "core/text.h"
#include "game/play/powerup_object.h"
#include "game/play/weapon_object.h"
#include "game/script/game_script.h"
#include "game/script/script_front_end.h"
#include "game/world/collision.h"
#include "geometry/collision_segment.h"
#include "game/world/face_action.h"
#include "game/world/map.h"
#include "game/world/switch.h"

#include <algorithm>
#include <cmath>

// The weapon the console asked for, moved into the next input record.
static char player_queuedWeapon[32];

// The use ray's reach: 64 units.
constexpr int32_t PLAYER_USE_REACH = 0x400000;
// The look never passes straight up or down.
constexpr int32_t PLAYER_PITCH_LIMIT = 0x40000000;
// The history keeps movement within 8 units and turns within this.
constexpr int32_t PLAYER_HISTORY_MOVE = 0x80000;
// As a binary angle 0x2000000 is 2^25 of the 2^32 full turn, so each history slot records at most
// 1/128 of a turn.
constexpr int32_t PLAYER_HISTORY_TURN = 0x2000000;
// A stick's dead zone stays below full deflection, or its rescale divides
// by nothing.
constexpr float PLAYER_MAX_DEADZONE = 0.999f;

// Live input counts only while a map runs and no replay plays back.
static bool player_InputAllowed()
{
    // The map state is tested first, so outside a running map the replay state is never asked for.
    if (MAP_GetMapState() != MAPSTATE_RUNNING)
        return false;
    // Any nonzero playback state means a replay feeds the record, so live devices must not write
    // into it.
    return REPLAY_GetPlaybackState() == 0;
}

// Until the map's player exists (a replay starts before its map), a record
// of the module's own takes the input.
static PlayerInput player_standInInput;

PlayerInput* PLAYER_GetInputRecord()
{
    CPlayer* player = PLAYER_GetPlayer();
    return player ? &player->input : &player_standInInput;
}

// Resets every field of whichever record is current, buttons, stick amounts, look deltas and
// weapon name alike.
void PLAYER_ClearInput()
{
    *PLAYER_GetInputRecord() = {};
}

void PLAYER_QueueWeaponChange(const char* name)
{
    // A null name queues an empty string, which PLAYER_ReadInput reads as nothing queued because
    // it only tests the first character.
    TEXT_Copy(player_queuedWeapon, name ? name : "");
}

void PLAYER_ReadInput()
{
    CPlayer* player = PLAYER_GetPlayer();
    // Unlike PLAYER_GetInputRecord this needs a real player, so a queued weapon waits in its
    // buffer until a player exists and live input is allowed.
    if (!player || !player_InputAllowed())
        return;
    // The queued name is handed over once and then emptied, so later reads do not ask for the same
    // change again.
    if (player_queuedWeapon[0]) {
        TEXT_Copy(player->input.weaponName, player_queuedWeapon);
        player_queuedWeapon[0] = 0;
    }
    // Bits are only ORed in. A control that is released keeps its bit until the record is cleared,
    // for example by PLAYER_ClearInput.
    for (int i = 0; i < CONTROLS_GetNumControls(); ++i) {
        const ControlButton* control = CONTROLS_GetControl(i);
        if (control && control->down)
            player->input.buttons |= control->bit;
    }
}

// ---------------------------------------------------------------------------
// Axes.

// value x step, wrapped as a binary angle.
static int32_t player_Wrap(int64_t value)
{
    // Casting through uint64 to uint32 keeps the low 32 bits, so a sum beyond the int32 range
    // wraps round the circle instead of clamping. For example 0x7FFFFFFF + 1 becomes INT32_MIN,
    // which is the same half-turn angle.
    return int32_t(uint32_t(uint64_t(value)));
}

// The look step 2^shift x sensitivity, with the sensitivity held so that
// the step fits 32 bits.
static int32_t player_LookUnit(int shift, float sensitivity)
{
    // The limit is INT32_MAX / 2^shift: about 512 for the mouse shift of 22 and about 2097152 for
    // the stick shift of 10.
    const double limit = double(INT32_MAX) / double(int64_t(1) << shift);
    const double held = std::clamp(double(sensitivity), -limit, limit);
    // For shift 22 and sensitivity 2.0 the step is 2^23. A sensitivity of 1000 is first held at
    // about 512, giving a step near INT32_MAX. The outer clamp catches rounding at that edge.
    return int32_t(std::clamp(double(int64_t(1) << shift) * held, double(INT32_MIN), double(INT32_MAX)));
}

// Several motion events within one tick add up in the deltas rather than replacing each other.
static void player_Look(PlayerInput& input, int32_t unit, int32_t x, int32_t y)
{
    // The product of two 32-bit values always fits in 64 bits, so only the final wrap changes the
    // result.
    input.yawDelta = player_Wrap(int64_t(input.yawDelta) + int64_t(unit) * x);
    input.pitchDelta = player_Wrap(int64_t(input.pitchDelta) + int64_t(unit) * y);
}

// One stick axis beyond the dead zone as a movement amount: full speed at
// two thirds of the way out.
static void player_StickAxis(int32_t& field, int32_t v, float deadZone, int32_t speed)
{
    // A centred axis returns without writing, so the field keeps whatever amount it held before.
    if (v == 0)
        return;
    // Clamping keeps the dead zone between 0 and 0.999 of the range, so the positive denominator
    // is at least 32767 - 32734 = 33. A negative dead zone counts as none.
    const double d = std::clamp(double(deadZone), 0.0, double(PLAYER_MAX_DEADZONE));
    double f;
    if (v > 0) {
        // Example with dead zone 0.25: zone = 8191 and the span is 24576. v = 16383 gives
        // 8192/24576 × 1.5 = 0.5, half speed. v = 24576 gives about 1.0, which is full speed.
        const int32_t zone = int32_t(d * 32767.0);
        f = double(v - zone) / double(32767 - zone) * 1.5;
    } else {
        // The negative side measures against -32768, so both the numerator and the denominator are
        // negative and f comes out positive.
        const int32_t zone = int32_t(d * -32768.0);
        f = double(v - zone) / double(-32768 - zone) * 1.5;
    }
    f = std::min(f, 1.0);
    const int32_t amount = int32_t(double(speed) * f);
    // The result always has the magnitude of amount and the sign of v.
    field = v < 0 ? -amount : amount;
}

static void player_StickMove(CPlayer& player, int32_t x, int32_t y, float deadZone)
{
    // Speed is read at each event, so a change of speed takes effect on the next stick event.
    const int32_t speed = player.GetSpeed();
    // The x axis drives strafing and the y axis drives forward movement.
    player_StickAxis(player.input.strafe, x, deadZone, speed);
    player_StickAxis(player.input.forward, y, deadZone, speed);
}

static void player_StickLook(CPlayer& player, int32_t x, int32_t y)
{
    // The two flips cancel: inverted gravity together with con_invertstick gives the plain
    // direction.
    if (player.gravityMode == GRAVITY_INVERTED)
        y = -y;
    if (con_invertstick.GetValue())
        y = -y;
    // Shift 10 against the mouse's 22 makes one stick unit 2^12 times smaller than one mouse
    // count, which suits raw stick values of up to ±32767 per event.
    player_Look(player.input, player_LookUnit(10, con_sticksensitivity.GetValue()), x, y);
}

bool PLAYER_HandleAxisInput(const InputEvent& event)
{
    CPlayer* player = PLAYER_GetPlayer();
    // Returning false leaves the event unhandled for the caller, which happens when there is no
    // player, input is not allowed, or the player's health is 0 or below.
    if (!player || !player_InputAllowed() || player->health < 1)
        return false;
    const int32_t x = event.value1, y = event.value2;
    switch (event.type) {
    case INPUTEVENT_MOUSEMOVED: {
        // Unlike the stick, mouse y is negated under normal gravity and kept as it is under
        // inverted gravity; con_invertmouse then flips either result.
        int32_t look = player->gravityMode == GRAVITY_INVERTED ? y : -y;
        if (con_invertmouse.GetValue())
            look = -look;
        player_Look(player->input, player_LookUnit(22, con_mousesensitivity.GetValue()), x, look);
        return true;
    }
    case INPUTEVENT_LEFTSTICK:
        // con_swapstickfunctions exchanges the roles of the two sticks. Each stick keeps its own
        // dead-zone setting whichever role it takes.
        if (con_swapstickfunctions.GetValue())
            player_StickLook(*player, x, y);
        else
            player_StickMove(*player, x, y, con_leftdeadzone.GetValue());
        return true;
    case INPUTEVENT_RIGHTSTICK:
        if (con_swapstickfunctions.GetValue())
            player_StickMove(*player, x, y, con_rightdeadzone.GetValue());
        else
            player_StickLook(*player, x, y);
        return true;
    // Event types other than mouse motion and the two sticks are not consumed.
    default:
        return false;
    }
}

// ---------------------------------------------------------------------------
// Movement in the player's tick.

static int32_t player_Int(double value)
{
    // Clamps to the int32 range instead of wrapping as player_Wrap does, because these are
    // distances, not angles.
    return int32_t(std::clamp(value, double(INT32_MIN), double(INT32_MAX)));
}

// A button gives the whole speed and bobs fully; a stick its amount, bobbing
// by its share of the speed.
static void player_Direction(int32_t& total, double& bob, bool button, int32_t amount, bool positive, int32_t speed)
{
    // With speed 100 a pressed button adds ±100 and sets bob to 1. Forward and back pressed
    // together cancel to 0, yet bob stays at 1. A pressed button ignores the stick amount for its
    // direction.
    if (button) {
        total = player_Int(double(total) + (positive ? speed : -double(speed)));
        bob = std::max(bob, 1.0);
    } else if (positive ? amount > 0 : amount < 0) {
        total = player_Int(double(total) + amount);
        // A speed of zero would divide by nothing, so the stick then leaves bob unchanged.
        if (speed != 0)
            bob = std::max(bob, std::fabs(double(amount) / double(speed)));
    }
}

static bool player_OnGround(const CPlayer& player)
{
    // A standingFace of -1 means no face, so the player is on the ground when standing on a face
    // or on an object.
    return player.standingFace != -1 || player.standingObject != nullptr;
}

// Stands up by one step unless the head would hit something.
static void player_Crouch(CPlayer& player, bool crouch)
{
    // Releasing crouch, or being airborne, raises the player. Crouching down happens only on the
    // ground.
    if (!crouch || !player_OnGround(player)) {
        if (player.crouchOffset < 0) {
            const int32_t old = player.crouchOffset;
            // Each tick raises by at most one step and stops at 0. The box is rebuilt at the new
            // height and tested with the player's own object ignored. If the test is blocked, the
            // old offset and box are restored.
            player.crouchOffset = std::min(player.crouchOffset + PLAYER_CROUCH_STEP, 0);
            player.CalcBoundingBox();
            COLLISION_IgnoreObject(&player);
            const bool blocked = COLLISION_SegmentBlocked(&player, player.box);
            // The ignore list is cleared at once so later collision tests still see the player.
            COLLISION_ClearIgnoreList();
            if (blocked) {
                player.crouchOffset = old;
                player.CalcBoundingBox();
            }
        }
    } else {
        // Lowering needs no collision test and stops at PLAYER_CROUCH_FLOOR.
        player.crouchOffset = std::max(player.crouchOffset - PLAYER_CROUCH_STEP, PLAYER_CROUCH_FLOOR);
        player.CalcBoundingBox();
    }
}

static void player_Bob(CPlayer& player, double factor)
{
    // There is no bob in the air or at any crouch offset, even part of the way up.
    if (!player_OnGround(player) || player.crouchOffset != 0)
        factor = 0;
    // pl_cameramovement 1 turns the bob off and 2 halves it; any other value keeps the full
    // factor.
    const int32_t movement = pl_cameramovement.GetValue();
    if (movement == 1)
        factor = 0;
    else if (movement == 2)
        factor *= 0.5;
    // The target uses 32768 for full bob. The amplitude climbs 0x400 per tick, so 32 ticks from 0
    // to full. It falls by 8% per tick, so 32768 becomes 30146 after one tick.
    const int32_t target = player_Int(factor * 32768.0);
    if (player.bobAmplitude < target) {
        player.bobAmplitude = std::min(player.bobAmplitude + 0x400, target);
    } else {
        player.bobAmplitude = std::max(int32_t(double(player.bobAmplitude) * 0.92), target);
        // Below 0x40 the decay would crawl, so it snaps to the target, or to 0 if the target is
        // negative.
        if (player.bobAmplitude < 0x40)
            player.bobAmplitude = std::max(target, 0);
    }
    const double amplitude = 2.0 * player.bobAmplitude / 3.0;
    // The unsigned product wraps like a binary angle. The vertical step is twice the side step, so
    // the vertical bob runs two cycles per side sway.
    player.bobSide = int32_t(ANGLE_Sin(player.tickCounter * 0x38E38E0u) * 3.0 * amplitude);
    player.bobVertical = int32_t(ANGLE_Cos(player.tickCounter * 0x71C71C0u) * 16.0 * amplitude);
}

static void player_Jump(CPlayer& player)
{
    // A jump needs the button and footing. The button bit is tested as the record holds it at this
    // point.
    if (!(player.input.buttons & PLAYERBUTTON_JUMP) || !player_OnGround(player))
        return;
    // The lift is the jump multiplier times 262144, which is 4.0 in 16.16.
    const double lift = double(POWERUP_GetJumpMultiplier(&player)) * 262144.0;
    if (player.gravityMode == GRAVITY_NORMAL) {
        // Downward speed is dropped first, so a jump from a settling or falling state still gets
        // the full lift.
        player.velocity.y = std::max(player.velocity.y, 0);
        player.velocity.y = player_Int(double(player.velocity.y) + int32_t(lift));
    } else if (player.gravityMode == GRAVITY_INVERTED) {
        // The mirror case: the jump goes toward negative y, and positive speed is dropped first.
        player.velocity.y = std::min(player.velocity.y, 0);
        player.velocity.y = player_Int(double(player.velocity.y) - int32_t(lift));
    } else {
        // Without gravity the jump button already moves the player vertically in player_Move, so
        // the button is not released.
        return;
    }
    // Holding the key jumps once.
    CONTROLS_ReleaseButton("jump");
}

// The unit vector of the view, 16.16.
static FixedVector player_ViewDirection(const CPlayer& player)
{
    // angles[0] is used as yaw and angles[1] as pitch. The x, y and z components are cos p·sin y,
    // sin p and cos p·cos y, a unit length scaled by 65536.
    const double c = ANGLE_Cos(player.angles[1]);
    return {int32_t(c * ANGLE_Sin(player.angles[0]) * 65536.0), int32_t(ANGLE_Sin(player.angles[1]) * 65536.0),
            int32_t(c * ANGLE_Cos(player.angles[0]) * 65536.0)};
}

static FixedVector player_Eye(const CPlayer& player)
{
    FixedVector eye = player.position;
    const int32_t rise = player.GetEyeHeight();
    // The eye sits the eye height above the position, or below it when gravity is inverted.
    eye.y = player_Int(double(eye.y) + (player.gravityMode == GRAVITY_INVERTED ? -double(rise) : double(rise)));
    return eye;
}

static void player_Use(CPlayer& player)
{
    CollisionSegment ray;
    // The ray runs from the eye along the view for PLAYER_USE_REACH. The player is ignored so the
    // ray does not stop at its own box.
    COLLISION_SetupRay(ray, player_Eye(player), player_ViewDirection(player), PLAYER_USE_REACH);
    TraceResult hit;
    COLLISION_IgnoreObject(&player);
    COLLISION_TraceSegment(hit, ray, PASS_WEAPON);
    COLLISION_ClearIgnoreList();
    const bool use = player.input.buttons & PLAYERBUTTON_USE;
    // Only map faces can be used. A miss, an object hit or a negative face index ends the use
    // here.
    if (!hit.hit || hit.object || hit.face < 0)
        return;
    MapFace* face = MAP_GetFace(uint32_t(hit.face));
    if (!face)
        return;
    // Without the use button, a usable face in view shows the control hint on each tick it is
    // looked at.
    if (!use) {
        if (MAP_CanUseFace(*face))
            HUD_ShowControlHint(0);
        return;
    }
    // Activation needs an action name, use-activation and the map's permission. If any of these
    // fails, the refusal sound below plays.
    if (face->faceAction[0] && face->activation == FACE_ACTIVATION_USE && MAP_CanActivateFaceAction(*face, &player)) {
        MAP_ActivateFaceAction(*face, &player);
        // A face whose texture names a switch flips to the switch's on texture. The renderer is
        // updated and the face is registered through SWITCH_AddSwitchedFace.
        if (const SwitchDefinition* lever = SWITCH_FindSwitch(face->textureName)) {
            face->texture = lever->on;
            RENDERER_UpdateFaceTexture(uint32_t(hit.face));
            SWITCH_AddSwitchedFace(uint32_t(hit.face));
            SOUND_PlaySoundEffect("switch_activate.wav", nullptr, 1.0f, 0, 0, 0, 0);
        }
        return;
    }
    SOUND_PlaySoundEffect("VO_no_way.wav", nullptr, 1.0f, 0, 0, 0, 0);
}

static void player_History(CPlayer& player, int32_t forward, int32_t strafe, int32_t vertical, int32_t scaled)
{
    // The slot is chosen by tickCounter modulo PLAYER_HISTORY_TICKS, so the arrays act as a ring
    // and each tick overwrites its oldest entry.
    const uint32_t slot = player.tickCounter % PLAYER_HISTORY_TICKS;
    const auto move = [](int32_t v) { return std::clamp(v, -PLAYER_HISTORY_MOVE, PLAYER_HISTORY_MOVE); };
    const auto turn = [](int32_t v) { return std::clamp(v, -PLAYER_HISTORY_TURN, PLAYER_HISTORY_TURN); };
    // Crouching on the ground stores -PLAYER_HISTORY_MOVE in the strafe column whatever the strafe
    // was.
    const bool crouching = (player.input.buttons & PLAYERBUTTON_CROUCH) && player_OnGround(player);
    player.moveHistory[slot][0] = move(forward);
    player.moveHistory[slot][1] = crouching ? -PLAYER_HISTORY_MOVE : move(strafe);
    player.moveHistory[slot][2] = move(vertical);
    player.turnHistory[slot][0] = turn(player.input.yawDelta);
    player.turnHistory[slot][1] = turn(player.input.pitchDelta);
    // The third turn column holds the scaled forward push and is clamped by the movement limit,
    // not the turn limit.
    player.turnHistory[slot][2] = move(scaled);
}

// One tick of movement: the push is summed and boosted, crouch is updated, the push is scaled by
// footing, then come bob, jump, impulse, history, use, look and weapon change. Crouch must come
// before the scale because the scale reads crouchOffset.
void player_Move(CPlayer& player)
{
    const PlayerInput& in = player.input;
    const int32_t speed = player.GetSpeed();
    int32_t forward = 0, strafe = 0, vertical = 0;
    double bob = 0;
    player_Direction(forward, bob, in.buttons & PLAYERBUTTON_FORWARD, in.forward, true, speed);
    player_Direction(forward, bob, in.buttons & PLAYERBUTTON_BACK, in.forward, false, speed);
    player_Direction(strafe, bob, in.buttons & PLAYERBUTTON_STRAFERIGHT, in.strafe, true, speed);
    player_Direction(strafe, bob, in.buttons & PLAYERBUTTON_STRAFELEFT, in.strafe, false, speed);
    // Under inverted gravity the strafe direction is mirrored.
    if (player.gravityMode == GRAVITY_INVERTED)
        strafe = -strafe;
    // Without gravity, jump and crouch become up and down pushes; pressed together they cancel.
    if (player.gravityMode == GRAVITY_NONE) {
        if (in.buttons & PLAYERBUTTON_JUMP)
            vertical = player_Int(double(vertical) + speed);
        if (in.buttons & PLAYERBUTTON_CROUCH)
            vertical = player_Int(double(vertical) - speed);
    }

    // The speed power-up multiplies the push before the footing scale. Bob, which was worked out
    // above, is unaffected by it.
    const double boost = POWERUP_GetSpeedMultiplier(&player);
    forward = player_Int(forward * boost);
    strafe = player_Int(strafe * boost);
    vertical = player_Int(vertical * boost);
    player_Crouch(player, in.buttons & PLAYERBUTTON_CROUCH);
    // Example with speed 100: on a face with friction 1.0 the push is 8; crouched it is 2; on an
    // object it is 8; in the air it is 4.
    double scale = player.crouchOffset != 0 ? 0.25 : 1.0;
    if (player.standingFace != -1) {
        const MapFace* face = MAP_GetFace(uint32_t(player.standingFace));
        scale *= 0.08 * (face ? double(face->friction) : 1.0);
    } else {
        scale *= player.standingObject ? 0.08 : 0.04;
    }
    const int32_t f = player_Int(forward * scale), s = player_Int(strafe * scale), v = player_Int(vertical * scale);

    player_Bob(player, bob);
    player_Jump(player);

    // With gravity the pitch is ignored, so forward movement stays level. Without gravity it
    // follows the view up and down. The result adds to impulse rather than replacing it.
    const uint32_t yaw = player.angles[0], pitch = player.angles[1];
    const double sy = ANGLE_Sin(yaw), cy = ANGLE_Cos(yaw);
    FixedVector& move = player.impulse;
    if (player.gravityMode == GRAVITY_NONE) {
        const double cp = ANGLE_Cos(pitch), sp = ANGLE_Sin(pitch);
        move.x = player_Int(double(move.x) + int32_t(f * cp * sy) + int32_t(s * cy));
        move.y = player_Int(double(move.y) + int32_t(f * sp) + v);
        move.z = player_Int(double(move.z) + int32_t(f * cp * cy) - int32_t(s * sy));
    } else {
        move.x = player_Int(double(move.x) + int32_t(f * sy) + int32_t(s * cy));
        move.y = player_Int(double(move.y) + v);
        move.z = player_Int(double(move.z) + int32_t(f * cy) - int32_t(s * sy));
    }
    // The history takes the boosted but unscaled pushes, plus the scaled forward push f.
    player_History(player, forward, strafe, vertical, f);

    // Use runs every tick, even without the button, so that the hint can show.
    player_Use(player);

    // An aim target takes the view, so the look deltas are ignored while it is set.
    if (!player.aimTarget) {
        // Yaw wraps freely through unsigned addition.
        player.angles[0] += uint32_t(in.yawDelta);
        const int64_t raised = int64_t(int32_t(player.angles[1])) + in.pitchDelta;
        // Pitch is read as signed and clamped to ±0x40000000, a quarter turn.
        player.angles[1] = uint32_t(int32_t(std::clamp<int64_t>(raised, -PLAYER_PITCH_LIMIT, PLAYER_PITCH_LIMIT)));
    }

    if (in.weaponName[0])
        TEXT_Copy(player.pendingWeapon, in.weaponName);
    // A pending weapon waits until weapon changes are enabled. The slot is emptied before the
    // call, so a name set during WEAPONOBJECT_ChangeWeapon is kept for a later tick.
    if (player.pendingWeapon[0] && player.weaponChangeEnabled) {
        char name[32];
        TEXT_Copy(name, player.pendingWeapon);
        player.pendingWeapon[0] = 0;
        WEAPONOBJECT_ChangeWeapon(&player, name, true);
    }
}
