// Mesh weapons: the view model's animation requests on the controller's
// tracks (0 and 1 cross-fading for the primary animation, 2 for the
// secondary one), the weapon's animation clock with its events and
// callbacks, the bones it spins, its world matrix and the player's view
// that follows its camera bone.
#include "game/play/weapon_object.h"

#include "core/angle.h"
#include "core/console.h"
#include "core/cvars.h"
#include "core/random.h"
#include "core/renderer.h"
#include "core/text.h"
#include "game/play/camera.h"
#include "game/play/content_tables.h"
#include "game/play/mesh_map_object.h"
#include "game/play/player.h"
#include "gfx/animation_controller.h"
#include "game/script/game_script.h"
#include "game/script/weapon_script.h"
#include "game/world/mesh.h"
#include "game/world/object_type.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// How long a new primary animation fades in over the old one.
static const double weaponanim_BLEND = 0.25;
// One 60 Hz tick as the clock counts it.
static const float weaponanim_TICK = 0.016666668f;
// What remains of an animation played once when "animation almost over"
// is sent.
static const double weaponanim_ALMOST = 0.25;
// The last frame held: just before the period, which would be the first.
static const double weaponanim_LAST_FRAME = 0.00001;
// Binary angles to radians.
static const double weaponanim_RADIANS = 0.017453292 / 11930464.0;
// The freeze-action bit that stops the view model's clock.
static const uint32_t weaponanim_FREEZE_ANIMATION = 0x4;

bool CMeshWeaponObject::SetAnimation(const char* name, int32_t ticks, int32_t animationFlags)
{
    GfxAnimationController* controller = animationController;
    GfxAnimationSet* set = MESHMAPOBJECT_FindAnimationSet(controller, name);
    if (!set)
        return false;
    controller->UnkeyAllTrackEvents(0);
    controller->UnkeyAllTrackEvents(1);
    double blend = weaponanim_BLEND;
    if (animationState != WEAPONANIM_LOOPING)
        blend = std::min(blend, animationPeriod - controller->GetTime());
    if (animationFlags & WEAPONANIM_FLAG_NOBLEND)
        blend = 0.0;
    animationPeriod = set->GetPeriod();
    controller->ResetTime();
    animationTime = 0.0;

    if (blend <= 0.0) {
        currentTrack = 0;
        MESHMAPOBJECT_PutOnTrack(controller, 0, set);
        controller->SetTrackSpeed(0, 1.0f);
        controller->SetTrackEnable(1, false);
        controller->SetTrackWeight(1, 0.0f);
    } else {
        const uint32_t fading = currentTrack & 1;
        const uint32_t track = 1 - fading;
        GfxTrackDesc desc = {};
        controller->GetTrackDesc(track, &desc);
        // The animation fading out there comes back from where it is.
        const bool restart = !TEXT_EqualNoCase(trackAnimation[track], name) || desc.weight == 0.0f;
        controller->SetTrackAnimationSet(track, set);
        if (restart)
            controller->SetTrackPosition(track, 0.0);
        controller->SetTrackSpeed(track, 1.0f);
        controller->KeyTrackEnable(fading, false, blend);
        controller->KeyTrackWeight(fading, 0.0f, 0.0, blend, GFX_TRANSITION_LINEAR);
        controller->SetTrackEnable(track, true);
        controller->KeyTrackWeight(track, 1.0f, 0.0, blend, GFX_TRANSITION_LINEAR);
        currentTrack = track;
    }
    TEXT_Copy(trackAnimation[currentTrack], name);
    const int32_t periodTicks = int32_t(animationPeriod * 60.0);
    if (vid_showweaponanimationlength.GetValue())
        CONSOLE_PrintNotify("Period for \"%s\": %5.2f (%d frames)", name, animationPeriod, periodTicks);
    if (animationFlags & WEAPONANIM_FLAG_CYCLE) {
        ticks = 72;
        const CPlayer* player = dynamic_cast<const CPlayer*>(owner);
        controller->SetTrackPosition(currentTrack, double(player ? player->tickCounter % 72 : 0) / 72.0);
    } else if (animationFlags & WEAPONANIM_FLAG_RANDOMSTART) {
        controller->SetTrackPosition(currentTrack, double(RANDOM_Rand()) / 32767.0 * animationPeriod);
    }
    // No length (or none that makes sense) plays the animation at its own
    // speed.
    animationSpeed = ticks > 0 && periodTicks > 0 ? float(periodTicks) / float(ticks) : 1.0f;
    set->Release();
    animationState = (animationFlags & WEAPONANIM_FLAG_LOOP) ? WEAPONANIM_LOOPING : WEAPONANIM_ONCE;
    holdFlag = (animationFlags & WEAPONANIM_FLAG_HOLD) ? 1 : 0;
    return true;
}

bool CMeshWeaponObject::SetSecondaryAnimation(const char* name)
{
    if (!MESHMAPOBJECT_PlaySecondaryAnimation(animationController, name))
        return false;
    TEXT_Copy(secondaryAnimation, name);
    return true;
}

void CMeshWeaponObject::ApplyAnimationSets()
{
    if (GfxAnimationSet* set = MESHMAPOBJECT_FindAnimationSet(animationController, trackAnimation[0])) {
        animationController->UnkeyAllTrackEvents(0);
        animationController->UnkeyAllTrackEvents(1);
        animationPeriod = set->GetPeriod();
        // The controller starts again at time 0 with the track at its
        // start: the next update advances both to the animation time, so the
        // pose is that of the animation time and not of twice it.
        animationController->ResetTime();
        currentTrack = 0;
        MESHMAPOBJECT_PutOnTrack(animationController, 0, set);
        animationController->SetTrackEnable(1, false);
        set->Release();
    }
    MESHMAPOBJECT_PlaySecondaryAnimation(animationController, secondaryAnimation);
}

void CMeshWeaponObject::BuildWorldMatrix()
{
    const CPlayer* carrier = dynamic_cast<const CPlayer*>(owner);
    if (carrier && carrier->weaponBoneMatrix) {
        GFX_MatrixIdentity(&worldMatrix);
        return;
    }
    float at[3] = {offset[0], offset[1], offset[2]};
    if (hud_tweakweaponoffset.GetValue()) {
        at[0] = hud_weaponoffsetx.GetValue();
        at[1] = hud_weaponoffsety.GetValue();
        at[2] = hud_weaponoffsetz.GetValue();
    }
    GfxMatrix scaling, moved;
    GFX_MatrixScaling(&scaling, scale[0] * fitScale[0], scale[1] * fitScale[1], scale[2] * fitScale[2]);
    GFX_MatrixTranslation(&moved, at[0], at[1], at[2]);
    GFX_MatrixMultiply(&worldMatrix, &scaling, &moved);
}

// The controller at the weapon's clock, or holding the last frame once the
// animation is over.
static void weaponanim_MoveController(CMeshWeaponObject& weapon)
{
    GfxAnimationController* controller = weapon.animationController;
    if (!controller)
        return;
    if (weapon.animationState == WEAPONANIM_OVER) {
        const uint32_t track = weapon.currentTrack & 1;
        controller->SetTrackPosition(track, weapon.animationPeriod - weaponanim_LAST_FRAME);
        controller->SetTrackWeight(track, 1.0f);
        controller->SetTrackEnable(track, true);
        controller->SetTrackEnable(1 - track, false);
        controller->SetTrackWeight(1 - track, 0.0f);
        controller->AdvanceTime(0.0);
    } else {
        controller->AdvanceTime(weapon.animationTime - controller->GetTime());
    }
}

// The mesh's frames in the pose of the controller, copied into the weapon's
// own frames.
static void weaponanim_UpdateFrames(CMeshWeaponObject& weapon)
{
    if (weapon.mesh && weapon.mesh->frameRoot && weapon.frameCopy) {
        MESH_UpdateFrameMatrices(weapon.mesh->frameRoot, &weapon.worldMatrix);
        MESH_CopyCombinedMatrices(weapon.mesh->frameRoot, weapon.frameCopy);
    }
}

void CMeshWeaponObject::UpdateAnimation()
{
    BuildWorldMatrix();
    weaponanim_MoveController(*this);
    weaponanim_UpdateFrames(*this);
}

void CMeshWeaponObject::RunAnimationCallbacks(double step)
{
    if (!type || !animationController)
        return;
    for (const AnimationCallback& callback : type->animationCallbacks)
        if (TEXT_EqualNoCase(callback.animation, trackAnimation[currentTrack & 1]) &&
            animationTime <= callback.time && callback.time < animationTime + step)
            WEAPONSCRIPT_SendEvent(script, scriptState, callback.event);
}

// The bone rotation multiplier of the owner's chain finisher (1.0 without
// one).
static float weaponanim_FinisherMultiplier(const CObject* owner)
{
    const CPlayer* player = dynamic_cast<const CPlayer*>(owner);
    const ChainFinisher* finisher = CHAINFINISHER_FindChainFinisher(player ? int32_t(player->finisherLevel / 60) : 0);
    return finisher ? finisher->weaponBoneRotationMultiplier : 1.0f;
}

// A rotation per tick times a multiplier, as a turn of the unsigned 32-bit
// circle.
static uint32_t weaponanim_ScaleTurn(int32_t perTick, float multiplier)
{
    const double scaled = std::fmod(double(uint32_t(perTick)) * double(multiplier), 4294967296.0);
    if (!std::isfinite(scaled))
        return 0;
    return uint32_t(int64_t(scaled));
}

// Each spun bone's frame rebuilt turned about its own x axis.
static void weaponanim_SpinBones(CMeshWeaponObject& weapon)
{
    for (const WeaponBoneRotation& rotation : weapon.boneRotations) {
        if (!rotation.frame)
            continue;
        GfxMatrix& matrix = rotation.frame->combinedMatrix;
        GfxVector3 scale, translation;
        GfxQuaternion turn;
        GFX_MatrixDecompose(&scale, &turn, &translation, &matrix);
        GfxMatrix scaling, spin, rotated, moved, step;
        GFX_MatrixScaling(&scaling, scale.x, scale.y, scale.z);
        GFX_MatrixRotationX(&spin, float(double(rotation.angle) * weaponanim_RADIANS));
        GFX_MatrixRotationQuaternion(&rotated, &turn);
        GFX_MatrixTranslation(&moved, translation.x, translation.y, translation.z);
        GFX_MatrixMultiply(&step, &scaling, &spin);
        GFX_MatrixMultiply(&step, &step, &rotated);
        GFX_MatrixMultiply(&matrix, &step, &moved);
    }
}

void CMeshWeaponObject::MeshTick()
{
    CPlayer* player = dynamic_cast<CPlayer*>(owner);
    if (!player || player->currentWeapon != this)
        return;
    Tick();
    BuildWorldMatrix();
    if (!cht_freezeweapon.GetValue() && !(GAMESCRIPT_GetFreezeAction() & weaponanim_FREEZE_ANIMATION)) {
        const double step = double(animationSpeed * weaponanim_TICK);
        if (animationState >= WEAPONANIM_LOOPING && animationState <= WEAPONANIM_ALMOST_OVER) {
            RunAnimationCallbacks(step);
            animationTime += step;
        }
        if (animationState == WEAPONANIM_ONCE && animationTime >= animationPeriod - weaponanim_ALMOST) {
            animationState = WEAPONANIM_ALMOST_OVER;
            WEAPONSCRIPT_SendEvent(script, scriptState, "animation almost over");
        }
        if (animationState == WEAPONANIM_ALMOST_OVER && animationTime >= animationPeriod) {
            animationState = WEAPONANIM_OVER;
            WEAPONSCRIPT_SendEvent(script, scriptState, "animation over");
        }
        weaponanim_MoveController(*this);
        const float multiplier = weaponanim_FinisherMultiplier(owner);
        for (WeaponBoneRotation& rotation : boneRotations)
            rotation.angle += rotation.scaleByFinisher ? weaponanim_ScaleTurn(rotation.rotationPerTick, multiplier)
                                                       : uint32_t(rotation.rotationPerTick);
    }
    weaponanim_UpdateFrames(*this);
    weaponanim_SpinBones(*this);
    RENDERER_InterpolateMatrix(&player->currentMatrix, player->weaponBoneMatrix, player);
}

void CMeshWeaponObject::SetBoneRotation(const char* bone, uint32_t perTick, bool byFinisher)
{
    MeshFrame* frame = frameCopy && bone ? static_cast<MeshFrame*>(GFX_FrameFind(frameCopy, bone)) : nullptr;
    if (!frame)
        return;
    auto found = std::find_if(boneRotations.begin(), boneRotations.end(), [bone](const WeaponBoneRotation& r) {
        return strcmp(r.boneName, bone) == 0;
    });
    if (found == boneRotations.end()) {
        WeaponBoneRotation added = {};
        TEXT_Copy(added.boneName, bone);
        boneRotations.push_back(added);
        found = boneRotations.end() - 1;
    }
    found->frame = frame;
    found->rotationPerTick = int32_t(perTick);
    found->scaleByFinisher = byFinisher ? 1 : 0;
}

// The owner's view: yaw, and pitch negated (the view model's +z ahead, +y
// up), as radians for the matrix helpers.
static void weaponanim_ViewTurn(const CObject* owner, GfxMatrix& turn)
{
    const CMapObject* viewer = dynamic_cast<const CMapObject*>(owner);
    const uint32_t yaw = viewer ? viewer->angles[0] : 0, pitch = viewer ? viewer->angles[1] : 0;
    GFX_MatrixRotationYawPitchRoll(&turn, float(double(yaw) * weaponanim_RADIANS),
                                   float(-double(int32_t(pitch)) * weaponanim_RADIANS), 0.0f);
}

// The owner's eye in world units.
static GfxVector3 weaponanim_Eye(const CObject* owner)
{
    const CMapObject* viewer = dynamic_cast<const CMapObject*>(owner);
    if (!viewer)
        return {0, 0, 0};
    const CPlayer* player = dynamic_cast<const CPlayer*>(owner);
    const int64_t eye = player ? int64_t(player->viewHeight) + player->crouchOffset : 0;
    const int64_t y = viewer->gravityMode == 2 ? int64_t(viewer->position.y) - eye : int64_t(viewer->position.y) + eye;
    return {float(viewer->position.x / 65536.0), float(double(y) / 65536.0), float(viewer->position.z / 65536.0)};
}

bool MESHWEAPON_GetBoneWorldMatrix(CMeshWeaponObject* weapon, const char* bone, GfxMatrix& matrix)
{
    const MeshFrame* frame =
        weapon && weapon->frameCopy && bone ? static_cast<const MeshFrame*>(GFX_FrameFind(weapon->frameCopy, bone))
                                            : nullptr;
    if (!frame)
        return false;
    GfxMatrix turn;
    weaponanim_ViewTurn(weapon->owner, turn);
    GFX_MatrixMultiply(&matrix, &frame->combinedMatrix, &turn);
    const GfxVector3 eye = weaponanim_Eye(weapon->owner);
    matrix.m[3][0] += eye.x;
    matrix.m[3][1] += eye.y;
    matrix.m[3][2] += eye.z;
    return true;
}

void WEAPONOBJECT_GetViewMatrixBlend(const CMapObject* object, ViewMatrixBlend& blend)
{
    blend = ViewMatrixBlend{};
    const CPlayer* player = dynamic_cast<const CPlayer*>(object);
    if (!player)
        return;
    const CCamera* camera = PLAYER_GetCamera();
    blend.followed = camera && camera->followed == player;
    const CMeshWeaponObject* weapon = MESHWEAPON_Get(player->currentWeapon);
    blend.hold = weapon && weapon->holdFlag;
    blend.elapsed = player->matrixBlendTick;
    blend.duration = player->matrixBlendSteps;
    blend.start = player->previousMatrix;
}
