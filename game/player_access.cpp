// What the script runtimes reach of the player and the camera through their
// seam (script/runtime/script_access.h). An entry called on an object of
// another class does nothing and answers a neutral value.
#include "game/camera.h"
#include "game/item_objects.h"
#include "game/map_object_access.h"
#include "game/player.h"
#include "game/player_spawn.h"
#include "game/powerup_object.h"

// Calls work with the object as the player, or answers otherwise.
template <class Result, class Work> static Result player_With(const CObject* object, Result otherwise, Work work)
{
    // Every getter goes through here. When PLAYER_Get yields no player, the caller gets the
    // otherwise value and work is never run.
    const CPlayer* player = PLAYER_Get(object);
    return player ? work(*player) : otherwise;
}

// This is the write counterpart: for an object that is not the player, work is simply not called.
template <class Work> static void player_Change(CObject* object, Work work)
{
    if (CPlayer* player = PLAYER_Get(object))
        work(*player);
}

void PLAYER_FillScriptAccess(ScriptObjectAccess& access)
{
    access.GetPlayer = []() -> CObject* { return PLAYER_GetPlayer(); };
    // The cast makes Result a CObject*. A bare nullptr would deduce std::nullptr_t, and the
    // lambda's pointer could not convert to it.
    access.GetCurrentWeapon = [](const CObject* o) {
        return player_With(o, static_cast<CObject*>(nullptr), [](const CPlayer& p) { return p.currentWeapon; });
    };
    // The weapon classes lend the weapons' own scripts; until then a weapon
    // has none.
    access.GetWeaponScript = [](const CObject*) -> const ScriptRecord* { return nullptr; };
    access.GetCrouchOffset = [](const CObject* o) {
        // The literal 0 makes Result an int, which the int32_t field converts to.
        return player_With(o, 0, [](const CPlayer& p) { return p.crouchOffset; });
    };
    access.GetEyeHeight = [](const CObject* o) {
        return player_With(o, 0, [](const CPlayer& p) { return p.GetEyeHeight(); });
    };
    // The slot is captured by value and wraps modulo 60, so slot 65 reads entry 5.
    access.GetPositionHistory = [](const CObject* o, uint32_t slot) {
        return player_With(o, FixedVector{},
                           [slot](const CPlayer& p) { return p.positionHistory[slot % PLAYER_POSITION_HISTORY]; });
    };
    access.GetLives = [](const CObject* o) { return player_With(o, 0, [](const CPlayer& p) { return p.lives; }); };
    access.GetScore = [](const CObject* o) {
        return player_With(o, 0, [](const CPlayer& p) { return int32_t(p.score); });
    };
    access.GetKillChainKills = [](const CObject* o) {
        return player_With(o, 0, [](const CPlayer& p) { return int32_t(p.killChain); });
    };
    access.GetKillChainTicks = [](const CObject* o) {
        // 0u makes Result unsigned, matching finisherLevel. A plain 0 would deduce int and narrow
        // the lambda's answer.
        return player_With(o, 0u, [](const CPlayer& p) { return p.finisherLevel; });
    };
    access.GetFinisherLevel = [](const CObject* o) {
        return player_With(o, 0u, [](const CPlayer& p) { return p.finisherLevel; });
    };
    // This is assigned directly because its signature already matches the entry.
    access.GetDamageMultiplier = POWERUP_GetDamageMultiplier;
    // PLAYER_ClearKillChain itself serves as the work and receives the CPlayer by reference.
    access.ClearKillChain = [](CObject* o) { player_Change(o, PLAYER_ClearKillChain); };
    access.ResetFinisherValues = [](CObject* o) {
        player_Change(o, [](CPlayer& p) { p.chainHold = p.finisherHold = 0; });
    };
    access.SetChainFinisherProgress = [](CObject* o, int32_t hold, int32_t progress) {
        player_Change(o, [hold, progress](CPlayer& p) {
            // The signed script values are stored through a uint32_t cast.
            p.chainHold = uint32_t(hold);
            p.finisherHold = uint32_t(progress);
        });
    };
    access.GetInputButtons = [](const CObject* o) {
        return player_With(o, 0u, [](const CPlayer& p) { return p.input.buttons; });
    };
    access.HasPendingWeapon = [](const CObject* o) {
        // A weapon counts as pending when the name's first character is not the terminator, as
        // Initialize sets it.
        return player_With(o, false, [](const CPlayer& p) { return p.pendingWeapon[0] != 0; });
    };
    access.IsPlayerIdle = [](const CObject* o) {
        return player_With(o, false, [](const CPlayer& p) { return p.IsIdle(); });
    };
    access.IsPlayerMoving = [](const CObject* o) {
        return player_With(o, false, [](const CPlayer& p) { return p.IsMoving(); });
    };
    access.AllowWeaponSwitching = [](CObject* o, bool allow) {
        player_Change(o, [allow](CPlayer& p) { p.weaponChangeEnabled = allow ? 1 : 0; });
    };
    // Strength and ticks of the left motor, then of the right.
    access.SetRumble = [](CObject* o, int32_t a, int32_t b, int32_t c, int32_t d) {
        // [=] copies the four arguments into the lambda so they outlive this call's frame.
        player_Change(o, [=](CPlayer& p) {
            p.vibration1 = uint32_t(a);
            p.vibration1Ticks = uint32_t(b);
            p.vibration2 = uint32_t(c);
            p.vibration2Ticks = uint32_t(d);
        });
    };
    access.SetViewTarget = [](CObject* o, CObject* target, int32_t turnTicks, int32_t releaseTick) {
        player_Change(o, [=](CPlayer& p) { p.SetViewTarget(target, uint32_t(turnTicks), uint32_t(releaseTick)); });
    };
    access.StartViewZoom = [](CObject* o, bool in, float angle, int32_t ticks) {
        player_Change(o, [=](CPlayer& p) {
            // Zooming in restarts the transition: elapsed goes back to 0, and the new angle and
            // length replace the old ones.
            if (in) {
                p.zoomState = 1;
                p.zoomAngle = angle;
                p.zoomDuration = uint32_t(ticks);
                p.zoomElapsed = 0;
            } else {
                // Zooming out keeps the last angle and duration and starts with elapsed equal to
                // the duration rather than zero.
                p.zoomState = 2;
                p.zoomElapsed = p.zoomDuration;
            }
        });
    };
    // After a teleport the view sits still: no landing dip, no bob.
    access.ClearViewOffsets = [](CObject* o) {
        player_Change(o, [](CPlayer& p) {
            p.landingDip = p.landingDipSpeed = 0;
            p.bobSide = p.bobVertical = 0;
        });
    };
    access.StoreCheckpoint = [](CObject* o) {
        player_Change(o, [](CPlayer& p) {
            // The checkpoint keeps both score counters, and only inventory items that are ammo
            // take a snapshot.
            p.checkpointScore = p.score;
            p.checkpointPointsTotal = p.pointsTotal;
            for (CObject* item : p.inventory)
                if (CAmmoObject* ammo = dynamic_cast<CAmmoObject*>(item))
                    ammo->TakeSnapshotA();
        });
    };
    access.RevivePlayer = PLAYER_RevivePlayer;

    access.GetCamera = []() -> CObject* { return PLAYER_GetCamera(); };
    access.FollowTarget = [](CObject* o) {
        // An object that is not a camera is ignored.
        if (CCamera* camera = CAMERA_Get(o))
            camera->FollowTarget();
    };
    access.GetCameraShake = [](CObject* o) -> CameraShake* {
        CCamera* camera = CAMERA_Get(o);
        // This hands out a pointer into the camera object, valid only while that camera exists.
        return camera ? &camera->shake : nullptr;
    };
    access.SwitchCamera = PLAYER_SwitchCamera;
    access.RevertCamera = PLAYER_RevertCamera;
}
