// Mesh map objects: the faces their directional shadow falls on and its
// fade-out, their bones, and the script commands' work on them that takes
// more than a member: the pose rebuilt at once, the scale copied to another
// and a bone's world matrix (of a mesh weapon's too).
#include "game/play/mesh_map_object.h"

#include "game/play/light_object.h"
#include "game/play/weapon_object.h"
#include "game/world/mesh.h"
#include "game/world/octree.h"

#include <algorithm>
#include <cstring>

// What is left of the shadow's strength during its fade-out (1 without).
static float meshmapobject_ShadowFade(const CMeshMapObject& object)
{
    if (object.shadowFadeDuration <= 0)
        return 1.0f;
    const int32_t left = std::max(object.shadowFadeDuration - object.shadowFadeElapsed, 0);
    return float(left) / float(object.shadowFadeDuration);
}

void CMeshMapObject::UpdateShadow()
{
    shadowFaces.clear();
    shadowTagGroups.clear();
    shadowIntensity = MESHMAPOBJECT_SHADOW_INTENSITY * meshmapobject_ShadowFade(*this);
    const OctreeNode* root = OCTREE_GetOctree(OCTREE_COLLISION);
    if (!root)
        return;
    // The space the shadow covers, and the faces there that look toward
    // the light, gathered into the lists' own storage of the tick before.
    LightGather gather;
    gather.faces.swap(shadowFaces);
    gather.groups.swap(shadowTagGroups);
    gather.box = shadowBox;
    for (int axis = 0; axis < 3; ++axis)
        gather.direction[axis] = lightDirection[axis];
    OCTREE_GatherLightFaces(root, gather);
    LIGHT_RemoveRepeats(gather.groups);
    shadowFaces.swap(gather.faces);
    shadowTagGroups.swap(gather.groups);
}

void CMeshMapObject::FadeOutShadow(int32_t ticks)
{
    // No time to fade over: the shadow is gone at once.
    shadowFadeDuration = std::max(ticks, 1);
    shadowFadeElapsed = ticks > 0 ? 0 : 1;
    shadowIntensity = std::min(shadowIntensity, MESHMAPOBJECT_SHADOW_INTENSITY * meshmapobject_ShadowFade(*this));
}

bool CMeshMapObject::GetBoneMatrix(const char* bone, GfxMatrix& matrix)
{
    if (!frameCopy || !bone)
        return false;
    const MeshFrame* frame = static_cast<const MeshFrame*>(GFX_FrameFind(frameCopy, bone));
    if (!frame)
        return false;
    // The frames as the object stands now, not as it was last drawn.
    if (animationAdvanced || transformDirty || memcmp(&position, &transformPosition, sizeof(position)) != 0 ||
        memcmp(angles, transformAngles, sizeof(angles)) != 0) {
        UpdateTransform();
        transformDirty = 0;
        UpdateAnimation();
    }
    matrix = frame->combinedMatrix;
    return true;
}

// ---------------------------------------------------------------------------
// The script commands' work on mesh objects that takes more than a member.
// Each does nothing (or answers false) for an object of another class.

void MESHMAPOBJECT_ForceUpdateAnimation(CObject* o)
{
    if (CMeshMapObject* m = MESHMAPOBJECT_Get(o)) {
        m->UpdateTransform();
        m->transformDirty = 0;
        m->UpdateAnimation();
    }
}

void MESHMAPOBJECT_CopyMeshScale(CObject* to, const CObject* from)
{
    CMeshMapObject* target = MESHMAPOBJECT_Get(to);
    const CMeshMapObject* source = MESHMAPOBJECT_Get(from);
    if (!target || !source)
        return;
    std::copy(source->meshScale, source->meshScale + 3, target->meshScale);
    std::copy(source->scale, source->scale + 3, target->scale);
    target->scaleComputed = 1;
    target->transformDirty = 1;
}

bool MESHMAPOBJECT_GetBoneMatrix(CObject* o, const char* bone, float matrix[16])
{
    GfxMatrix found;
    if (CMeshMapObject* m = MESHMAPOBJECT_Get(o)) {
        if (!m->GetBoneMatrix(bone, found))
            return false;
    } else if (CMeshWeaponObject* weapon = MESHWEAPON_Get(o)) {
        // The weapon's frames are brought up to date by its own tick.
        if (!MESHWEAPON_GetBoneWorldMatrix(weapon, bone, found))
            return false;
    } else {
        return false;
    }
    memcpy(matrix, &found.m[0][0], sizeof(float) * 16);
    return true;
}
