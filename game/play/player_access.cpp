// What the script commands ask of the player and the camera. Each does
// nothing (or answers a neutral value) for an object of another class.
#include "game/play/camera.h"
#include "game/play/item_objects.h"
#include "game/play/map_object_access.h"
#include "game/play/player.h"
#include "game/play/player_spawn.h"
#include "game/play/powerup_object.h"

// Calls work with the object as the player, or answers otherwise.
template <class Result, class Work> static Result player_With(const CObject* object, Result otherwise, Work work)
{
    // PLAYER_Get gives null for any object that is not the player, and then the fallback value is
    // returned without calling work; the player is only ever read here, through a const reference.
    const CPlayer* player = PLAYER_Get(object);
    return player ? work(*player) : otherwise;
}

// The writing counterpart of player_With: work runs on the player only, and for any other object,
// or for null, nothing happens.
template <class Work> static void player_Change(CObject* object, Work work)
{
    if (CPlayer* player = PLAYER_Get(object))
        work(*player);
}

CObject* PLAYER_GetCurrentWeapon(const CObject* o)
{
    return player_With(o, static_cast<CObject*>(nullptr), [](const CPlayer& p) { return p.currentWeapon; });
}

int32_t PLAYER_GetCrouchOffset(const CObject* o)
{
    return player_With(o, 0, [](const CPlayer& p) { return p.crouchOffset; });
}

int32_t PLAYER_GetEyeHeight(const CObject* o)
{
    return player_With(o, 0, [](const CPlayer& p) { return p.GetEyeHeight(); });
}

FixedVector PLAYER_GetPositionHistory(const CObject* o, uint32_t slot)
{
    // The slot wraps modulo 60, so the tick counter can be passed as it stands: for example, slot
    // 61 reads entry 1.
    return player_With(o, FixedVector{},
                       [slot](const CPlayer& p) { return p.positionHistory[slot % PLAYER_POSITION_HISTORY]; });
}

int32_t PLAYER_GetLives(const CObject* o)
{
    return player_With(o, 0, [](const CPlayer& p) { return p.lives; });
}

int32_t PLAYER_GetScore(const CObject* o)
{
    return player_With(o, 0, [](const CPlayer& p) { return int32_t(p.score); });
}

int32_t PLAYER_GetKillChainKills(const CObject* o)
{
    return player_With(o, 0, [](const CPlayer& p) { return int32_t(p.killChain); });
}

uint32_t PLAYER_GetKillChainTicks(const CObject* o)
{
    return player_With(o, 0u, [](const CPlayer& p) { return p.finisherLevel; });
}

uint32_t PLAYER_GetFinisherLevel(const CObject* o)
{
    return player_With(o, 0u, [](const CPlayer& p) { return p.finisherLevel; });
}

void PLAYER_ClearKillChain(CObject* o)
{
    player_Change(o, [](CPlayer& p) { PLAYER_ClearKillChain(p); });
}

void PLAYER_ResetFinisherValues(CObject* o)
{
    // Clearing both the hold and the finisher progress lets the kill-chain timer run again, since
    // it stands only while chainHold is not 0.
    player_Change(o, [](CPlayer& p) { p.chainHold = p.finisherHold = 0; });
}

// Both values are stored unsigned with no checks, so a negative hold becomes a large non-zero
// value and the chain timer stands.
void PLAYER_SetChainFinisherProgress(CObject* o, int32_t hold, int32_t progress)
{
    player_Change(o, [hold, progress](CPlayer& p) {
        p.chainHold = uint32_t(hold);
        p.finisherHold = uint32_t(progress);
    });
}

uint32_t PLAYER_GetInputButtons(const CObject* o)
{
    return player_With(o, 0u, [](const CPlayer& p) { return p.input.buttons; });
}

bool PLAYER_HasPendingWeapon(const CObject* o)
{
    // pendingWeapon holds a queued weapon name, and an empty string means nothing is queued.
    return player_With(o, false, [](const CPlayer& p) { return p.pendingWeapon[0] != 0; });
}

bool PLAYER_IsPlayerIdle(const CObject* o)
{
    return player_With(o, false, [](const CPlayer& p) { return p.IsIdle(); });
}

bool PLAYER_IsPlayerMoving(const CObject* o)
{
    return player_With(o, false, [](const CPlayer& p) { return p.IsMoving(); });
}

void PLAYER_AllowWeaponSwitching(CObject* o, bool allow)
{
    player_Change(o, [allow](CPlayer& p) { p.weaponChangeEnabled = allow ? 1 : 0; });
}

// a and c are the left and right strengths, and b and d their tick counts. All four are stored as
// given, with no clamping to 0-65535.
void PLAYER_SetRumble(CObject* o, int32_t a, int32_t b, int32_t c, int32_t d)
{
    player_Change(o, [=](CPlayer& p) {
        p.vibration1 = uint32_t(a);
        p.vibration1Ticks = uint32_t(b);
        p.vibration2 = uint32_t(c);
        p.vibration2Ticks = uint32_t(d);
    });
}

void PLAYER_SetViewTarget(CObject* o, CObject* target, int32_t turnTicks, int32_t releaseTick)
{
    player_Change(o, [=](CPlayer& p) { p.SetViewTarget(target, uint32_t(turnTicks), uint32_t(releaseTick)); });
}

// Zooming in restarts from tick 0 toward angle over ticks. Zooming out sets the elapsed count to
// the full duration, so it starts from the zoomed end and reuses the last zoom-in's angle and
// duration.
void PLAYER_StartViewZoom(CObject* o, bool in, float angle, int32_t ticks)
{
    player_Change(o, [=](CPlayer& p) {
        if (in) {
            p.zoomState = 1;
            p.zoomAngle = angle;
            p.zoomDuration = uint32_t(ticks);
            p.zoomElapsed = 0;
        } else {
            p.zoomState = 2;
            p.zoomElapsed = p.zoomDuration;
        }
    });
}

// Zeroes the landing dip, its speed and both bob offsets; bobAmplitude is left as it is.
void PLAYER_ClearViewOffsets(CObject* o)
{
    player_Change(o, [](CPlayer& p) {
        p.landingDip = p.landingDipSpeed = 0;
        p.bobSide = p.bobVertical = 0;
    });
}

// Records the score and points total for the checkpoint, and every ammo item carried takes its
// snapshot. Items of other classes are passed over by the dynamic_cast.
void PLAYER_StoreCheckpoint(CObject* o)
{
    player_Change(o, [](CPlayer& p) {
        p.checkpointScore = p.score;
        p.checkpointPointsTotal = p.pointsTotal;
        for (CObject* item : p.inventory)
            if (CAmmoObject* ammo = dynamic_cast<CAmmoObject*>(item))
                ammo->TakeSnapshotA();
    });
}

CameraShake* CAMERA_GetShake(CObject* o)
{
    // Null when CAMERA_Get finds no camera for the object.
    CCamera* camera = CAMERA_Get(o);
    return camera ? &camera->shake : nullptr;
}

// Only the player's camera re-follows, and only when the object that moved is the one it follows.
void CAMERA_FollowMoved(CObject* object)
{
    CCamera* camera = PLAYER_GetCamera();
    if (camera && camera->followed == object)
        camera->FollowTarget();
}
