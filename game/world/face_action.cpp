/*
 * Decides whether a face's action may start by touch or by the use key, and whether the face
 * counts as switched on; it also starts the action. Every decision first finds the object type the
 * face names. faceaction_Target then classifies the first argument. A NOTAGARG type needs no tag,
 * a bad tag refuses, and otherwise the first face with that tag and a running action supplies an
 * owner whose flags decide. MAP_ActivateFaceAction either tells that owner to reactivate or
 * creates and starts a new action object. A once-only face then sets faceActionState, which all
 * three checks read.
 */
#include "game/world/face_action.h"

#include "core/error.h"
#include "game/world/map.h"
#include "game/world/map_front_end.h"
#include "game/world/map_object_base.h"
#include "game/world/object.h"
#include "game/world/object_type.h"

#include <cstdlib>

static uint32_t faceaction_Flags(const CObject* action)
{
    // A null action reads as no flags, so every flag test on it fails.
    return action ? FACEACTION_GetFlags(action) : 0;
}

// The decimal value of the first argument when it is a tag (1 to 65535);
// 0 otherwise.
static int32_t faceaction_TargetTag(const MapFace& face)
{
    // strtol stops at the first non-digit, so "12abc" gives 12. Text without leading digits, 0 and
    // values above 65535 all give 0.
    const long tag = strtol(face.arguments[0], nullptr, 10);
    return tag >= 1 && tag <= 65535 ? int32_t(tag) : 0;
}

// The running action of the first face with that tag that has one.
static CObject* faceaction_TagOwner(int32_t tag)
{
    // Scans every face in order; when several tagged faces have actions, the lowest index wins.
    const uint32_t count = MAP_GetNumFaces();
    for (uint32_t i = 0; i < count; ++i) {
        const MapFace* face = MAP_GetFace(i);
        if (face->tag == tag && face->faceActionObject)
            return face->faceActionObject;
    }
    return nullptr;
}

static bool faceaction_ActivatedBy(const MapFace& face, const CObject* object)
{
    // The player bit needs an object of the player type. The monster and projectile bits each need
    // their own bit in the map object's flags, so an object that is no map object can activate
    // only as the player.
    if ((face.activatedBy & FACE_BY_PLAYER) && object->IsKindOf(OBJECTTYPE_GetBuiltinType(BUILTIN_PLAYER)))
        return true;
    const CMapObjectBase* mapObject = MAPOBJECT_Get(object);
    if (!mapObject)
        return false;
    const uint32_t flags = mapObject->GetFlags();
    return ((face.activatedBy & FACE_BY_MONSTER) && (flags & 0x80)) ||
           ((face.activatedBy & FACE_BY_PROJECTILE) && (flags & 0x100));
}

// What the target of a face's action allows: a type without tag argument,
// a map without faces and a tag that no action owns let anything start; an
// invalid tag lets nothing start; otherwise the owner decides.
enum class FaceTarget { Free, Refused, Owned };

static FaceTarget faceaction_Target(const ObjectType* type, const MapFace& face, const CObject*& owner)
{
    // Order matters: NOTAGARG wins before the tag is read, and a bad tag refuses even on a map
    // without faces.
    if (FACEACTION_GetDefaultFlags(type) & FACEACTION_NOTAGARG)
        return FaceTarget::Free;
    const int32_t tag = faceaction_TargetTag(face);
    if (!tag)
        return FaceTarget::Refused;
    if (MAP_GetNumFaces() == 0)
        return FaceTarget::Free;
    // owner is written only here, so it is non-null exactly when Owned is returned.
    owner = faceaction_TagOwner(tag);
    return owner ? FaceTarget::Owned : FaceTarget::Free;
}

bool MAP_CanActivateFaceAction(const MapFace& face, const CObject* object)
{
    // A once-only face that has fired is never activated again.
    if (face.faceActionState)
        return false;
    const ObjectType* type = OBJECTTYPE_FindType(face.faceAction);
    if (!type || !object || !faceaction_ActivatedBy(face, object))
        return false;
    const CObject* owner = nullptr;
    switch (faceaction_Target(type, face, owner)) {
    case FaceTarget::Free:
        return true;
    case FaceTarget::Refused:
        return false;
    case FaceTarget::Owned:
        break;
    }
    // A running action of another type, or one without REPEATABLE, blocks the touch.
    return owner->type == type && (faceaction_Flags(owner) & FACEACTION_REPEATABLE);
}

bool MAP_CanUseFace(const MapFace& face)
{
    if (!face.faceAction[0] || face.activation != FACE_ACTIVATION_USE || (face.flags & FACE_NO_USE) ||
        face.faceActionState || !(face.activatedBy & FACE_BY_PLAYER))
        return false;
    const ObjectType* type = OBJECTTYPE_FindType(face.faceAction);
    if (!type)
        return false;
    // The owner's type is not compared here.
    const CObject* owner = nullptr;
    const FaceTarget target = faceaction_Target(type, face, owner);
    return target == FaceTarget::Free ||
           (target == FaceTarget::Owned && (faceaction_Flags(owner) & FACEACTION_USABLE_AGAIN));
}

bool MAP_IsFaceActionActive(const MapFace& face)
{
    // A fired once-only face counts as on.
    if (face.faceActionState)
        return true;
    if (!(face.activatedBy & FACE_BY_PLAYER))
        return false;
    const ObjectType* type = OBJECTTYPE_FindType(face.faceAction);
    if (!type)
        return false;
    // Only an action running on the target faces can be on.
    const CObject* owner = nullptr;
    return faceaction_Target(type, face, owner) == FaceTarget::Owned && (faceaction_Flags(owner) & FACEACTION_ON);
}

int32_t MAP_ActivateFaceAction(MapFace& face, CObject* activator)
{
    ObjectType* type = OBJECTTYPE_FindType(face.faceAction);
    if (!type)
        ERROR_ThrowError("%s: Unknown face action \"%s\"!", "MAP_ActivateFaceAction", face.faceAction);
    const int32_t tag = faceaction_TargetTag(face);
    // Unlike the checks, an owner of another type or without REPEATABLE does not stop a new action
    // from being created here; only a tag of 0 returns early.
    if (!(FACEACTION_GetDefaultFlags(type) & FACEACTION_NOTAGARG)) {
        if (!tag)
            return 0;
        CObject* owner = faceaction_TagOwner(tag);
        if (owner && owner->type == type && (faceaction_Flags(owner) & FACEACTION_REPEATABLE))
            return FACEACTION_Reactivate(owner);
    }
    // If creation fails, 0 is returned and faceActionState is left unchanged.
    CObject* action = OBJECT_CreateObject(type);
    if (!action)
        return 0;
    // The tag is passed even for NOTAGARG types, where it is whatever the first argument parses
    // to.
    FACEACTION_Start(action, tag, face, activator);
    // Once set, MAP_CanActivateFaceAction and MAP_CanUseFace refuse the face and
    // MAP_IsFaceActionActive reports it on.
    if (face.activatedBy & FACE_BY_ONCE_ONLY)
        face.faceActionState = 1;
    return 1;
}
