// Mesh map objects: the animations on the controller's tracks, the
// object's animation clock and its events, the look-delta turn and the
// world matrix.
#include "game/play/mesh_map_object.h"

#include "core/angle.h"
#include "core/console.h"
#include "core/cvars.h"
#include "core/random.h"
#include "core/renderer.h"
#include "core/text.h"
#include "game/play/render_view.h"
#include "gfx/animation_controller.h"
#include "game/script/ai_script.h"
#include "game/world/mesh.h"
#include "game/world/object_type.h"

#include <cmath>
#include <vector>

GfxAnimationSet* MESHMAPOBJECT_FindAnimationSet(GfxAnimationController* controller, const char* name)
{
    GfxAnimationSet* set = nullptr;
    if (!controller || !name || !name[0] || controller->GetAnimationSetByName(name, &set) != GFX_OK)
        return nullptr;
    return set;
}

// The local matrices of every frame under root, in walk order, and back.
static void meshanim_SaveLocals(const GfxFrame* frame, std::vector<GfxMatrix>& locals)
{
    for (; frame; frame = frame->sibling) {
        locals.push_back(frame->transformationMatrix);
        meshanim_SaveLocals(frame->firstChild, locals);
    }
}

static void meshanim_RestoreLocals(GfxFrame* frame, const std::vector<GfxMatrix>& locals, size_t& at)
{
    for (; frame && at < locals.size(); frame = frame->sibling) {
        frame->transformationMatrix = locals[at++];
        meshanim_RestoreLocals(frame->firstChild, locals, at);
    }
}

// A track playing the set from its start at the weight.
void MESHMAPOBJECT_PutOnTrack(GfxAnimationController* controller, uint32_t track, GfxAnimationSet* set, float weight)
{
    controller->SetTrackAnimationSet(track, set);
    controller->SetTrackPosition(track, 0.0);
    controller->SetTrackEnable(track, true);
    controller->SetTrackWeight(track, weight);
}

bool CMeshMapObject::SetAnimation(const char* name, int32_t ticks, int32_t animationFlags)
{
    GfxAnimationController* controller = animationController;
    GfxAnimationSet* set = MESHMAPOBJECT_FindAnimationSet(controller, name);
    if (!set)
        return false;
    // The controller where the object's clock is, so that the fade starts
    // from the pose shown.
    if (animationState == MESHANIM_OVER) {
        controller->SetTrackPosition(uint32_t(activeTrack), animationLength - 0.00001);
        controller->AdvanceTime(0.0);
    } else {
        controller->AdvanceTime(animationTime - controller->GetTime());
    }
    TEXT_Copy(primaryAnimation, name);
    controller->UnkeyAllTrackEvents(0);
    controller->UnkeyAllTrackEvents(1);

    // A looping animation fades for the whole blend; one played once no
    // longer than it still runs.
    double blend = MESHANIM_BLEND_TIME;
    if (animationState != MESHANIM_LOOPING)
        blend = std::min(blend, animationLength - animationTime);
    if (animationFlags & MESHANIM_FLAG_NOBLEND)
        blend = 0.0;
    animationLength = set->GetPeriod();
    controller->ResetTime();
    animationTime = 0.0;

    if (blend <= 0.0) {
        activeTrack = 0;
        MESHMAPOBJECT_PutOnTrack(controller, 0, set, 1.0f);
        controller->SetTrackEnable(1, false);
        controller->SetTrackWeight(1, 0.0f);
        blend = 0.0;
    } else {
        const uint32_t fading = uint32_t(activeTrack);
        activeTrack = 1 - activeTrack;
        MESHMAPOBJECT_PutOnTrack(controller, uint32_t(activeTrack), set, 0.0f);
        controller->KeyTrackEnable(fading, false, blend);
        controller->KeyTrackWeight(fading, 0.0f, 0.0, blend, GFX_TRANSITION_LINEAR);
        controller->KeyTrackWeight(uint32_t(activeTrack), 1.0f, 0.0, blend, GFX_TRANSITION_LINEAR);
    }
    blendTime = blend;

    const int32_t periodTicks = int32_t(animationLength * 60.0);
    if (vid_showanimationlength.GetValue())
        CONSOLE_Printf(0, "Period for \"%s\": %5.2f (%d frames)", name, animationLength, periodTicks);
    if (animationFlags & MESHANIM_FLAG_RANDOMSTART)
        controller->SetTrackPosition(uint32_t(activeTrack), double(RANDOM_Rand()) / 32767.0 * animationLength);
    // A length of 0 ticks (or none) plays the animation at its own speed.
    animationSpeed = ticks > 0 && periodTicks > 0 ? float(periodTicks) / float(ticks) : 1.0f;
    set->Release();
    animationState = (animationFlags & MESHANIM_FLAG_LOOP) ? MESHANIM_LOOPING : MESHANIM_ONCE;
    lookDeltaAnimation[0] = 0;
    return true;
}

bool MESHMAPOBJECT_PlaySecondaryAnimation(GfxAnimationController* controller, const char* name)
{
    GfxAnimationSet* set = MESHMAPOBJECT_FindAnimationSet(controller, name);
    if (!set)
        return false;
    controller->UnkeyAllTrackEvents(2);
    MESHMAPOBJECT_PutOnTrack(controller, 2, set);
    set->Release();
    return true;
}

bool CMeshMapObject::SetSecondaryAnimation(const char* name)
{
    if (!MESHMAPOBJECT_PlaySecondaryAnimation(animationController, name))
        return false;
    TEXT_Copy(secondaryAnimation, name);
    return true;
}

bool CMeshMapObject::SetLookDeltaAnimation(const char* name, int32_t firstTick, int32_t secondTick)
{
    GfxAnimationController* controller = animationController;
    GfxAnimationSet* set = MESHMAPOBJECT_FindAnimationSet(controller, name);
    if (!set)
        return false;
    if (!mesh || !mesh->frameRoot || !frameCopy) {
        set->Release();
        return false;
    }
    TEXT_Copy(lookDeltaAnimation, name);
    GfxTrackDesc saved[4];
    for (uint32_t track = 0; track < 4; ++track) {
        controller->GetTrackDesc(track, &saved[track]);
        controller->SetTrackEnable(track, false);
    }
    // The three poses: the set's start, then the two ticks given, each
    // taken apart into the mesh's blend matrices. The capture leaves the
    // frames as they were: a frame that no other animation moves keeps its
    // own matrix, not the last pose.
    std::vector<GfxMatrix> locals;
    meshanim_SaveLocals(mesh->frameRoot, locals);
    MESHMAPOBJECT_PutOnTrack(controller, 3, set, 1.0f);
    const double times[3] = {0.0, firstTick / 60.0, secondTick / 60.0};
    for (uint32_t pose = 0; pose < 3; ++pose) {
        controller->SetTrackPosition(3, times[pose]);
        controller->AdvanceTime(0.0);
        MESH_DecomposeFrameMatrices(mesh->frameRoot, pose);
    }
    // The poses are this object's: its frames keep them for its drawing.
    MESH_CopyFrameMatrices(mesh->frameRoot, frameCopy);
    size_t at = 0;
    meshanim_RestoreLocals(mesh->frameRoot, locals, at);
    for (uint32_t track = 0; track < 4; ++track)
        controller->SetTrackEnable(track, saved[track].enable);
    controller->SetTrackEnable(3, false);
    if (blendTime != 0.0)
        controller->KeyTrackEnable(uint32_t(1 - activeTrack), false, blendTime);
    set->Release();
    animationAdvanced = 1;
    return true;
}

void CMeshMapObject::ApplyAnimationSets()
{
    if (GfxAnimationSet* set = MESHMAPOBJECT_FindAnimationSet(animationController, primaryAnimation)) {
        animationController->UnkeyAllTrackEvents(0);
        animationController->UnkeyAllTrackEvents(1);
        animationLength = set->GetPeriod();
        // The controller starts again at time 0 with the track at its
        // start: the next update advances both to the animation time, so the
        // pose is that of the animation time and not of twice it.
        animationController->ResetTime();
        MESHMAPOBJECT_PutOnTrack(animationController, 0, set, 1.0f);
        animationController->SetTrackEnable(1, false);
        activeTrack = 0;
        blendTime = 0.0;
        set->Release();
    }
    MESHMAPOBJECT_PlaySecondaryAnimation(animationController, secondaryAnimation);
}

// The binary angle of 75 degrees: the furthest the look-delta turns.
static constexpr uint32_t meshanim_LOOK_LIMIT = 0x35555520u;

void CMeshMapObject::UpdateLookDelta()
{
    // This object's captured poses go back into the shared tree, where the
    // blend is worked out.
    MESH_CopyFrameMatrices(frameCopy, mesh->frameRoot);
    bool rightTurn = false;
    uint32_t magnitude = 0;
    const CMapObjectBase* target = MAPOBJECT_Get(GetTarget());
    if (target) {
        const float dx = float((int64_t(target->position.x) - position.x) / 65536);
        const float dz = float((int64_t(target->position.z) - position.z) / 65536);
        uint32_t d = ANGLE_ArcTan(dx, dz) - GetInterpolatedAngle(0);
        if (d > 0x7FFFFFFFu) {
            d = std::max(d, uint32_t(0u - meshanim_LOOK_LIMIT - 1u));
            rightTurn = true;
            magnitude = 0xFFFFFFFFu - d;
        } else {
            magnitude = std::min(d, meshanim_LOOK_LIMIT);
        }
    }
    const float limit = float(4294967296.0 * 75.0 / 360.0);
    MESH_BlendFrameMatrices(mesh->frameRoot, rightTurn, float(magnitude) / limit);
}

void CMeshMapObject::UpdateAnimation()
{
    animationAdvanced = 0;
    if (!mesh || !mesh->frameRoot || !frameCopy)
        return;
    if (lookDeltaAnimation[0])
        UpdateLookDelta();
    else
        MESH_ResetAnimationMatrices(mesh->frameRoot);
    if (GfxAnimationController* controller = animationController) {
        if (animationState == MESHANIM_OVER) {
            // Held at the last frame of the primary animation alone.
            const uint32_t track = uint32_t(activeTrack);
            controller->SetTrackEnable(track, true);
            controller->SetTrackEnable(1 - track, false);
            controller->SetTrackWeight(track, 1.0f);
            controller->SetTrackPosition(track, animationLength - 0.00001);
            controller->AdvanceTime(0.0);
        } else {
            controller->AdvanceTime(animationTime - controller->GetTime());
        }
    }
    if (!matrixValid)
        UpdateTransform();
    MESH_UpdateFrameMatrices(mesh->frameRoot, &worldMatrix);
    MESH_CopyCombinedMatrices(mesh->frameRoot, frameCopy);
    matrixValid = 0;
}

// Whether t lies in the step that starts at start: [start, start + step).
static bool meshanim_InStep(double t, double start, double step)
{
    return start <= t && t < start + step;
}

void CMeshMapObject::SendAnimationEvents(float step)
{
    if (!type || type->animationCallbacks.empty())
        return;
    // A looping animation passes its event times again in every round.
    const bool looping = animationState == MESHANIM_LOOPING && animationLength > 0.0;
    const double start = looping ? std::fmod(animationTime, animationLength) : animationTime;
    const std::vector<AnimationCallback> callbacks = type->animationCallbacks;
    for (const AnimationCallback& callback : callbacks) {
        if (!TEXT_EqualNoCase(callback.animation, primaryAnimation))
            continue;
        const double t = callback.time;
        if (meshanim_InStep(t, start, step) || (looping && meshanim_InStep(t + animationLength, start, step))) {
            AISCRIPT_SendEvent(this, nullptr, callback.event);
            if (flags & OBJECT_FLAG_REMOVED)
                return;
        }
    }
}

void CMeshMapObject::AdvanceAnimation(float step)
{
    switch (animationState) {
    case MESHANIM_LOOPING:
    case MESHANIM_ONCE:
        SendAnimationEvents(step);
        animationTime += step;
        animationAdvanced = 1;
        if (animationState != MESHANIM_ONCE || animationTime < animationLength - MESHANIM_ALMOST_OVER_TIME)
            return;
        animationState = MESHANIM_ALMOST_OVER;
        AISCRIPT_SendEvent(this, nullptr, "animation almost over");
        break;
    case MESHANIM_ALMOST_OVER:
        SendAnimationEvents(step);
        animationTime = double(float(animationTime) + step);
        animationAdvanced = 1;
        break;
    default:
        return;
    }
    // An event may have removed the object or started another animation.
    if ((flags & OBJECT_FLAG_REMOVED) || animationState != MESHANIM_ALMOST_OVER || animationTime < animationLength)
        return;
    animationState = MESHANIM_OVER;
    AISCRIPT_SendEvent(this, nullptr, "animation over");
}

void CMeshMapObject::UpdateTransform()
{
    uint32_t shown[3];
    for (int slot = 0; slot < 3; ++slot)
        shown[slot] = GetInterpolatedAngle(slot);
    if (flags2 & MAPOBJECT2_BILLBOARDYAXIS) {
        RenderView view;
        RENDERVIEW_Fill(view);
        if (view.hasCamera)
            shown[0] = ANGLE_ArcTan(float(int64_t(view.cameraPosition[0]) - position.x),
                                    float(int64_t(view.cameraPosition[2]) - position.z)) +
                       0x80000000u;
    }
    constexpr double toRadians = 6.283185307179586 / 4294967296.0;
    const float yaw = float(double(shown[0]) * toRadians);
    const float pitch = float(double(int32_t(shown[1])) * toRadians);
    const float roll = float(double(shown[2]) * toRadians);
    float size[3];
    for (int axis = 0; axis < 3; ++axis)
        size[axis] = (flags2 & MAPOBJECT2_NOAUTOSCALE) ? scale[axis] : scale[axis] * meshScale[axis];
    const float lift = ANGLE_Cos(shown[1] + 0x40000000u) * (float(GetHeight()) / 65536.0f / 2.0f);
    GfxMatrix scaling, rolled, pitched, turned, moved;
    GFX_MatrixScaling(&scaling, size[0], size[1], size[2]);
    GFX_MatrixRotationZ(&rolled, roll);
    GFX_MatrixRotationX(&pitched, -pitch);
    GFX_MatrixRotationY(&turned, yaw);
    GFX_MatrixTranslation(&moved, float(position.x) / 65536.0f, float(position.y) / 65536.0f + lift,
                          float(position.z) / 65536.0f);
    GfxMatrix m = scaling;
    if (GetFlags() & MAPOBJECT_MISSILE) {
        // A missile's roll turns it about its mesh's y axis.
        GfxMatrix down, up;
        GFX_MatrixRotationX(&down, -1.5707963f);
        GFX_MatrixRotationX(&up, 1.5707963f);
        GFX_MatrixMultiply(&m, &m, &down);
        GFX_MatrixMultiply(&m, &m, &rolled);
        GFX_MatrixMultiply(&m, &m, &up);
    } else {
        GFX_MatrixMultiply(&m, &m, &rolled);
    }
    GFX_MatrixMultiply(&m, &m, &pitched);
    GFX_MatrixMultiply(&m, &m, &turned);
    GFX_MatrixMultiply(&worldMatrix, &m, &moved);
    matrixValid = 1;
    transformPosition = position;
    for (int slot = 0; slot < 3; ++slot)
        transformAngles[slot] = angles[slot];
}
