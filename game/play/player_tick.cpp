// The player's tick: the kill chain's clock, the script view turn, the view
// zoom and the counters, the input, found secrets, the dead player's wait
// for a revive, the living player's movement, the map object's own tick,
// the camera, the landing dip and the position history.
#include "game/play/player.h"

#include "core/angle.h"
#include "core/game.h"
#include "core/renderer.h"
#include "core/sound.h"
#include "core/texture.h"
#include "game/play/camera.h"
#include "game/play/chain_lock.h"
#include "game/play/deferred_work.h"
#include "game/play/weapon_object.h"
#include "game/script/game_script.h"
#include "game/script/map_script.h"
#include "game/script/script_front_end.h"
#include "game/world/collision.h"
#include "geometry/collision_segment.h"
#include "game/world/map.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

// The aim turn takes 8 ticks.
constexpr uint32_t PLAYER_AIM_TURN_TICKS = 8;
// A dead player's eye sinks to 8 units above the floor.
constexpr int32_t PLAYER_DEAD_VIEW_HEIGHT = 0x80000;

// The shortest signed way from one binary angle to another.
static int32_t player_AngleTo(uint32_t from, uint32_t to)
{
    // Unsigned subtraction wraps, so the signed result takes the short way round: from 0xF0000000
    // to 0x10000000 it gives +0x20000000, not a near-full turn back.
    return int32_t(to - from);
}

static FixedVector player_Middle(const CMapObject& object)
{
    // The vertical middle of the object's height; the sum is taken in 64 bits so a high position
    // plus half a tall height cannot overflow before the cast.
    return {object.position.x, int32_t(int64_t(object.position.y) + object.GetHeight() / 2), object.position.z};
}

static FixedVector player_EyePoint(const CPlayer& player)
{
    // Under inverted gravity the eye hangs below the position instead of above it; the sum is
    // clamped to the 32-bit range before the cast.
    const int64_t rise = player.GetEyeHeight();
    return {player.position.x,
            int32_t(std::clamp<int64_t>(player.position.y + (player.gravityMode == GRAVITY_INVERTED ? -rise : rise),
                                        INT32_MIN, INT32_MAX)),
            player.position.z};
}

// The yaw and pitch from the eye to the point.
static void player_AnglesTo(const CPlayer& player, const FixedVector& point, uint32_t& yaw, uint32_t& pitch)
{
    const FixedVector eye = player_EyePoint(player);
    const double dx = double(point.x) - eye.x, dy = double(point.y) - eye.y, dz = double(point.z) - eye.z;
    // Yaw comes from the horizontal offsets, and pitch from the rise against the horizontal
    // distance, so a point level with the eye gives the pitch of a zero rise.
    yaw = ANGLE_ArcTan(float(dx), float(dz));
    pitch = ANGLE_ArcTan(float(dy), float(std::sqrt(dx * dx + dz * dz)));
}

// Turns the view from the turn's start by t of the way to yaw and pitch.
static void player_TurnBy(CPlayer& player, float t, uint32_t yaw, uint32_t pitch)
{
    // Each angle is the turn's start plus a fraction t of the signed short way to the target; t =
    // 0.5 from yaw 0 to 0x20000000 gives 0x10000000.
    player.angles[0] = player.turnStartYaw + uint32_t(int32_t(t * float(player_AngleTo(player.turnStartYaw, yaw))));
    player.angles[1] =
        player.turnStartPitch + uint32_t(int32_t(t * float(player_AngleTo(player.turnStartPitch, pitch))));
}

static void player_TurnToViewTarget(CPlayer& player)
{
    const CMapObject* target = MAPOBJECT_GetMapObject(player.viewTarget);
    // A view target that is no longer a map object ends the script turn at once.
    if (!target) {
        player.viewTarget = nullptr;
        return;
    }
    ++player.turnTick;
    uint32_t yaw, pitch;
    player_AnglesTo(player, player_Middle(*target), yaw, pitch);
    // The eased fraction runs only up to turnTicks; after that t stays 1, and the view keeps
    // tracking the target until turnReleaseTick lets it go.
    const float t = player.turnTick < player.turnTicks
                        ? ANGLE_Ease(2, float(player.turnTick) / float(player.turnTicks))
                        : 1.0f;
    player_TurnBy(player, t, yaw, pitch);
    if (player.turnTick >= player.turnReleaseTick)
        player.viewTarget = nullptr;
}

void player_PickAimTarget(CPlayer& player)
{
    const CMapObject* current = MAPOBJECT_GetMapObject(player.aimTarget);
    // A dead target is dropped, but any other current target is kept, so a new one is searched for
    // only when there is none.
    if (current && current->health <= 0)
        player.aimTarget = nullptr;
    if (player.aimTarget)
        return;
    const FixedVector eye = player_EyePoint(player);
    CMapObject* best = nullptr;
    int64_t bestDistance = 0;
    CObjectIterator it("MapObject");
    for (CObject* object = it.Next(); object; object = it.Next()) {
        CMapObject* candidate = MAPOBJECT_GetMapObject(object);
        if (!candidate || candidate == &player)
            continue;
        const uint32_t flags = candidate->GetFlags();
        // Only living monsters that are on screen and visible from the eye along a weapon's line
        // of sight are candidates.
        if (!(flags & MAPOBJECT_MONSTER) || (flags & 0x4000000) || candidate->health <= 0 ||
            !RENDERER_IsObjectOnScreen(candidate))
            continue;
        const FixedVector middle = player_Middle(*candidate);
        CollisionSegment sight;
        COLLISION_SetupSegment(sight, eye, middle);
        if (!COLLISION_LineOfSight(sight, PASS_WEAPON))
            continue;
        // Offsets are cut to whole units (16 fractional bits) before squaring, which keeps the sum
        // of three squares inside 64 bits.
        const int64_t dx = (int64_t(middle.x) - eye.x) >> 16, dy = (int64_t(middle.y) - eye.y) >> 16,
                      dz = (int64_t(middle.z) - eye.z) >> 16;
        const int64_t distance = dx * dx + dy * dy + dz * dz;
        // The nearest candidate wins; on equal distances the first one met in the iteration stays.
        if (!best || distance < bestDistance) {
            best = candidate;
            bestDistance = distance;
        }
    }
    if (!best)
        return;
    player.aimTarget = best;
    // A new target restarts the aim turn from the current view over PLAYER_AIM_TURN_TICKS ticks.
    player.turnStartYaw = player.angles[0];
    player.turnStartPitch = player.angles[1];
    player.turnTick = 0;
    player.turnTicks = PLAYER_AIM_TURN_TICKS;
}

void player_TurnToAimTarget(CPlayer& player)
{
    const CMapObject* target = MAPOBJECT_GetMapObject(player.aimTarget);
    if (!target)
        return;
    // The tick stops at 8, so the fraction reaches 1 and holds there; the target's direction is
    // worked out again every tick, so a moving target stays followed.
    if (player.turnTick < PLAYER_AIM_TURN_TICKS)
        ++player.turnTick;
    uint32_t yaw, pitch;
    player_AnglesTo(player, player_Middle(*target), yaw, pitch);
    player_TurnBy(player, std::min(float(player.turnTick) / float(PLAYER_AIM_TURN_TICKS), 1.0f), yaw, pitch);
}

// Step 2: the chain runs out unless something holds it.
static void player_KillChainClock(CPlayer& player)
{
    // Both the countdown and the finisher decay stop while chainHold is set or the chain lock is
    // on; with the timer at zero the chain and its delay reset.
    if (player.chainHold == 0 && !CHAINLOCK_IsLocked()) {
        if (player.killChainTimer == 0)
            player.killChain = player.killChainDelay = 0;
        else
            --player.killChainTimer;
        // The finisher level drops by one a tick only while the chain is below three kills.
        if (player.killChain < 3 && player.finisherLevel != 0)
            --player.finisherLevel;
    }
    // The phase advances faster as the level rises: level 200 adds 3 a tick, level 60 adds 1, and
    // below 60 it stands still.
    if (player.finisherLevel >= 240)
        player.finisherPhase += 4.0f;
    else if (player.finisherLevel > 179)
        player.finisherPhase += 3.0f;
    else if (player.finisherLevel > 119)
        player.finisherPhase += 2.0f;
    else if (player.finisherLevel > 59)
        player.finisherPhase += 1.0f;
}

// Step 4: the zoom and the counters.
static void player_Counters(CPlayer& player)
{
    // State 1 zooms in until elapsed reaches the duration; state 2 zooms back to zero and then
    // returns to state 0; zoomChanged marks each step for the renderer.
    if (player.zoomState == 1 && player.zoomElapsed < player.zoomDuration) {
        ++player.zoomElapsed;
        player.zoomChanged = 1;
    } else if (player.zoomState == 2) {
        if (player.zoomElapsed > 0) {
            --player.zoomElapsed;
            player.zoomChanged = 1;
        }
        if (player.zoomElapsed == 0)
            player.zoomState = 0;
    }
    for (uint32_t* ticks : {&player.vibration1Ticks, &player.vibration2Ticks, &player.blastGuardTicks})
        if (*ticks > 0)
            --*ticks;
    // The blend tick counts up to its step count, and then both are reset to zero, ending the
    // blend.
    if (player.matrixBlendSteps != 0 && ++player.matrixBlendTick >= player.matrixBlendSteps)
        player.matrixBlendTick = player.matrixBlendSteps = 0;
}

// Step 6: a secret zone entered.
static void player_FindSecret(CPlayer& player)
{
    const FixedVector centre = player_Middle(player);
    MapZone* zone = MAP_FindSecretZone(centre);
    if (!zone)
        return;
    zone->found = 1;
    INTERMISSION_AddSecret();
    const int32_t total = INTERMISSION_GetSecretTotal();
    char text[64];
    // For example "SECRET #3 OUT OF 5"; the number comes from the zone and the total from the
    // intermission.
    snprintf(text, sizeof(text), "SECRET #%u OUT OF %d", zone->secretNumber, total);
    const bool big = zone->type == ZONE_BIG_SECRET;
    if (big)
        ACHIEVEMENTS_UnlockAchievement(59);
    SOUND_PlaySoundEffect(big ? "secret_big.wav" : "secret.wav", nullptr, 1.0f, 0, 0, 0, 0);
    HUD_ShowMessage(text, TEXTURE_FindTexture(big ? "secret_big.png" : "secret.png", TEXTURE_GENERAL), 2, 0);
}

// A dead player's mesh weapon has played its last animation out.
static bool player_WeaponAtRest(const CPlayer& player)
{
    const CMeshWeaponObject* weapon = MESHWEAPON_Get(player.currentWeapon);
    return weapon && weapon->animationState == 4;
}

// Step 8: the dead player sinks and waits for the use key.
static void player_Dead(CPlayer& player)
{
    player.landingDip = player.landingDipSpeed = 0;
    // Without a weapon bone matrix the eye sinks one unit a tick until it reaches the dead view
    // height.
    if (!player.weaponBoneMatrix)
        player.viewHeight = std::max(player.viewHeight - 0x10000, PLAYER_DEAD_VIEW_HEIGHT);
    player.crouchOffset = std::min(player.crouchOffset + PLAYER_CROUCH_STEP, 0);
    const bool flashing = SCREENFLASH_IsActive();
    const bool settled = player.weaponBoneMatrix ? player_WeaponAtRest(player)
                                                 : player.viewHeight <= PLAYER_DEAD_VIEW_HEIGHT;
    // The control hint appears only once the screen flash is over and the death animation or the
    // sinking has settled.
    if (!flashing && settled)
        HUD_ShowControlHint(1);
    if (!(player.input.buttons & PLAYERBUTTON_USE))
        return;
    const uint32_t mode = GAME_GetGameMode();
    // Time attack modes open their game-over menu and still go on to game over or a revive below;
    // score attack modes open theirs and stop there.
    if (mode == 1 || mode == 3) {
        MENU_OpenMenu("Time attack game over menu");
    } else if (mode == 2 || mode == 4) {
        MENU_OpenMenu("Score attack game over menu");
        return;
    }
    const bool recording = REPLAY_GetRecordingState() != 0;
    // A game over needs no lives left and no replay recording; otherwise the game script is asked
    // for a revive.
    if (player.lives == 0 && !recording)
        GAMEOVER_Start();
    else
        GAMESCRIPT_SendEvent("player wants revive");
}

void CPlayer::PlayerTick()
{
    // What the map's loading thread left for the main thread.
    DEFERRED_RunPending();
    ++tickCounter;
    // The movement and turn history slot for this tick is cleared before anything can add to it.
    const uint32_t slot = tickCounter % PLAYER_HISTORY_TICKS;
    for (int i = 0; i < 3; ++i)
        moveHistory[slot][i] = turnHistory[slot][i] = 0;

    player_KillChainClock(*this);
    if (viewTarget)
        player_TurnToViewTarget(*this);
    player_Counters(*this);
    const uint32_t freeze = GAMESCRIPT_GetFreezeAction();
    // The use key skips running map script functions before a freeze can clear the input.
    if (input.buttons & PLAYERBUTTON_USE)
        MAPSCRIPT_SkipRunningFunctions();
    // The input is recorded before the freeze below clears it, so the replay holds what was
    // pressed.
    if (REPLAY_GetRecordingState() == 1)
        REPLAY_RecordInput(input);
    if (freeze & FREEZE_PLAYER_INPUT) {
        // A frozen input keeps only the finisher button.
        const uint32_t finisher = input.buttons & PLAYERBUTTON_FINISHER;
        input = {};
        input.buttons = finisher;
    }

    // Secrets are found even while movement is frozen.
    player_FindSecret(*this);
    if (freeze & FREEZE_PLAYER_MOVEMENT)
        return;

    if (health < 1) {
        player_Dead(*this);
    } else {
        if (input.buttons & PLAYERBUTTON_AIM)
            player_PickAimTarget(*this);
        else
            aimTarget = nullptr;
        player_Move(*this);
    }

    // The map object's own tick may remove the player, so nothing after it may touch the camera or
    // the histories then.
    Tick();
    if (flags & OBJECT_FLAG_REMOVED)
        return;
    // The aim turn runs after movement and the object's tick, so it aims from the position just
    // reached.
    if (health >= 1 && aimTarget)
        player_TurnToAimTarget(*this);
    if (CCamera* camera = PLAYER_GetCamera()) {
        camera->FollowTarget();
        camera->UpdateShake();
    }

    if (landingDipSpeed != 0) {
        landingDip += landingDipSpeed;
        // The dip speed shrinks to 93.5% each tick (-0x10000 becomes -61276) and stops once it is
        // above -0x1000; the dip itself shrinks to 80% with the same cut-off.
        landingDipSpeed = int32_t(double(landingDipSpeed) * 0.935);
        if (landingDipSpeed > -0x1000)
            landingDipSpeed = 0;
    }
    if (landingDip != 0) {
        landingDip = int32_t(double(landingDip) * 0.8);
        if (landingDip > -0x1000)
            landingDip = 0;
    }
    // A ring of the last PLAYER_POSITION_HISTORY positions, indexed by the tick counter.
    positionHistory[tickCounter % PLAYER_POSITION_HISTORY] = position;
}
