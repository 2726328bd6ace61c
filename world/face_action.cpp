/*
 * Decides whether a map face may start its face action, by touch or by the use key, and whether it
 * counts as on; it also starts or reactivates that action. Each rule looks up the type the face
 * names. Unless that type's default flags mark the first argument as no tag, the rule reads the
 * tag from that argument and finds its owner: the first face with that tag holding a running
 * action object. Flag words and the start and reactivate steps come through the table set by
 * MAP_SetFaceActionClass; until one is set, every flag reads 0.
 */
#include "world/face_action.h"

#include "core/error.h"
#include "world/map.h"
#include "world/object.h"
#include "world/object_type.h"

#include <cstdlib>

static const FaceActionClass* faceaction_class;

void MAP_SetFaceActionClass(const FaceActionClass* faceActionClass)
{
    faceaction_class = faceActionClass;
}

// A missing table or a null object both read as an empty flag word.
static uint32_t faceaction_Flags(const CObject* action)
{
    return faceaction_class && action ? faceaction_class->GetFlags(action) : 0;
}

static uint32_t faceaction_DefaultFlags(const ObjectType* type)
{
    return faceaction_class ? faceaction_class->GetDefaultFlags(type) : 0;
}

// The decimal value of the first argument when it is a tag (1 to 65535);
// 0 otherwise.
static int32_t faceaction_TargetTag(const MapFace& face)
{
    const long tag = strtol(face.arguments[0], nullptr, 10);
    // Out-of-range or unparsable text gives 0, which callers treat as no target: "12" gives 12,
    // while "70000" and "abc" give 0.
    return tag >= 1 && tag <= 65535 ? int32_t(tag) : 0;
}

// The running action of the first face with that tag that has one.
static CObject* faceaction_TagOwner(int32_t tag)
{
    const uint32_t count = MAP_GetNumFaces();
    for (uint32_t i = 0; i < count; ++i) {
        const MapFace* face = MAP_GetFace(i);
        // A linear scan of all faces on every call; only a face with both the tag and a running
        // action counts.
        if (face->tag == tag && face->faceActionObject)
            return face->faceActionObject;
    }
    return nullptr;
}

static bool faceaction_ActivatedBy(const MapFace& face, const CObject* object)
{
    // Players are recognised by type alone; other activators must be map objects, matched by bit
    // 0x80 of their flag word with FACE_BY_MONSTER or bit 0x100 with FACE_BY_PROJECTILE.
    if ((face.activatedBy & FACE_BY_PLAYER) && object->IsKindOf(OBJECTTYPE_GetBuiltinType(BUILTIN_PLAYER)))
        return true;
    const MapObjectAccess* access = OBJECT_GetMapObjectAccess();
    if (!access || !object->IsKindOf(OBJECTTYPE_GetBuiltinType(BUILTIN_MAPOBJECT)))
        return false;
    const uint32_t flags = access->GetFlags(object);
    return ((face.activatedBy & FACE_BY_MONSTER) && (flags & 0x80)) ||
           ((face.activatedBy & FACE_BY_PROJECTILE) && (flags & 0x100));
}

bool MAP_CanActivateFaceAction(const MapFace& face, const CObject* object)
{
    // A nonzero state, set by a once-only activation, blocks every later activation.
    if (face.faceActionState)
        return false;
    const ObjectType* type = OBJECTTYPE_FindType(face.faceAction);
    if (!type || !object || !faceaction_ActivatedBy(face, object))
        return false;
    if (faceaction_DefaultFlags(type) & FACEACTION_NOTAGARG)
        return true;
    const int32_t tag = faceaction_TargetTag(face);
    if (!tag)
        return false;
    // An empty face table counts as having no owner.
    if (MAP_GetNumFaces() == 0)
        return true;
    const CObject* owner = faceaction_TagOwner(tag);
    if (!owner)
        return true;
    // A running owner blocks the start unless it is of the same type and flagged repeatable, in
    // which case activation reactivates it.
    return owner->type == type && (faceaction_Flags(owner) & FACEACTION_REPEATABLE);
}

bool MAP_CanUseFace(const MapFace& face)
{
    // Use needs a named action, use activation, no FACE_NO_USE flag, no latched state and player
    // activation.
    if (!face.faceAction[0] || face.activation != FACE_ACTIVATION_USE || (face.flags & FACE_NO_USE) ||
        face.faceActionState || !(face.activatedBy & FACE_BY_PLAYER))
        return false;
    const ObjectType* type = OBJECTTYPE_FindType(face.faceAction);
    if (!type)
        return false;
    if (faceaction_DefaultFlags(type) & FACEACTION_NOTAGARG)
        return true;
    const int32_t tag = faceaction_TargetTag(face);
    if (!tag)
        return false;
    if (MAP_GetNumFaces() == 0)
        return true;
    // The owner's type is not compared here.
    const CObject* owner = faceaction_TagOwner(tag);
    // The face is usable when it has no owner, or its owner is flagged usable again.
    return !owner || (faceaction_Flags(owner) & FACEACTION_USABLE_AGAIN);
}

bool MAP_IsFaceActionActive(const MapFace& face)
{
    if (face.faceActionState)
        return true;
    // Apart from a face already latched, only player-activated faces can show as on.
    if (!(face.activatedBy & FACE_BY_PLAYER))
        return false;
    const ObjectType* type = OBJECTTYPE_FindType(face.faceAction);
    if (!type || (faceaction_DefaultFlags(type) & FACEACTION_NOTAGARG))
        return false;
    const int32_t tag = faceaction_TargetTag(face);
    if (!tag || MAP_GetNumFaces() == 0)
        return false;
    const CObject* owner = faceaction_TagOwner(tag);
    return owner && (faceaction_Flags(owner) & FACEACTION_ON);
}

int32_t MAP_ActivateFaceAction(MapFace& face, CObject* activator)
{
    ObjectType* type = OBJECTTYPE_FindType(face.faceAction);
    if (!type)
        ERROR_ThrowError("%s: Unknown face action \"%s\"!", "MAP_ActivateFaceAction", face.faceAction);
    // Read before the type's flags are checked, and passed to Start either way.
    const int32_t tag = faceaction_TargetTag(face);
    if (!(faceaction_DefaultFlags(type) & FACEACTION_NOTAGARG)) {
        if (!tag)
            return 0;
        CObject* owner = faceaction_TagOwner(tag);
        // A repeatable owner of the same type is reactivated instead of a second action being
        // started; with no class table this answers 0.
        if (owner && owner->type == type && (faceaction_Flags(owner) & FACEACTION_REPEATABLE))
            return faceaction_class ? faceaction_class->Reactivate(owner) : 0;
    }
    CObject* action = OBJECT_CreateObject(type);
    // When creation fails nothing is latched and 0 is returned.
    if (!action)
        return 0;
    if (faceaction_class)
        faceaction_class->Start(action, tag, face, activator);
    // Latching blocks later activation and use and makes MAP_IsFaceActionActive answer true.
    if (face.activatedBy & FACE_BY_ONCE_ONLY)
        face.faceActionState = 1;
    return 1;
}
