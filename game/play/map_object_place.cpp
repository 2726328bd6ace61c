// Placing map objects: the thing record of the map file and its spawn
// filter, moving an object to a point, parents and children, the face
// action that carries an object, the target and the search by tag.
#include "game/play/map_object.h"

#include "core/angle.h"
#include "core/error.h"
#include "core/game.h"
#include "core/skill.h"
#include "game/play/map_object_internal.h"
#include "game/play/player.h"
#include "game/script/face_action_object.h"
#include "game/world/map.h"
#include "game/world/object_type.h"
#include "game/world/stream.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// The difficulty indexes skillBits only when it is below 3, so a higher value skips the skill
// check. Game mode 0 tests SPAWN_NOT_NORMAL, modes 1 and 3 test SPAWN_NOT_TIMEATTACK, and modes 2
// and 4 test SPAWN_NOT_SCOREATTACK. Any other mode keeps the object. Example: at difficulty 1 with
// SPAWN_NOT_MEDIUM set, the result is false before the mode is looked at.
bool MAPOBJECT_PassesSpawnFilter(const CMapObject* object)
{
    const uint32_t flags = object->thingFlags;
    const uint32_t difficulty = SKILL_GetDifficulty(GAME_GetSkill());
    static const uint32_t skillBits[3] = {SPAWN_NOT_EASY, SPAWN_NOT_MEDIUM, SPAWN_NOT_HARD};
    if (difficulty < 3 && (flags & skillBits[difficulty]))
        return false;
    switch (GAME_GetGameMode()) {
    case 0:
        return !(flags & SPAWN_NOT_NORMAL);
    case 1:
    case 3:
        return !(flags & SPAWN_NOT_TIMEATTACK);
    case 2:
    case 4:
        return !(flags & SPAWN_NOT_SCOREATTACK);
    default:
        return true;
    }
}

// A text of the record: a u16 length and its bytes, which must fit the
// 32-character field.
static void mapobject_ReadText(CMemoryFile& record, char (&field)[MAPOBJECT_NAME_SIZE], const ObjectType* type)
{
    // The field is 32 bytes, so a length of 31 is the longest accepted and the last byte stays
    // zero. A length of 32 throws.
    const uint16_t length = STREAM_ReadU16(record);
    if (length >= sizeof(field))
        ERROR_ThrowError("%s: A text of %d characters in a thing of type \"%s\" of map %s is longer than %d!",
                         "CMapObject::ReadMapData", int(length), type->name, MAP_GetMapName(),
                         int(sizeof(field) - 1));
    // The field is cleared first so the text is terminated right after its length bytes.
    memset(field, 0, sizeof(field));
    record.Read(field, length);
}

void MAPOBJECT_ReadMapData(ObjectType* type, CMemoryFile& stream)
{
    // The record starts with its byte size. The length used is clamped to the bytes left, so a
    // size that overstates the record reads only what remains.
    const uint32_t size = STREAM_ReadU32(stream);
    const int32_t start = stream.GetPosition();
    const uint32_t length = std::min(size, STREAM_BytesLeft(stream));
    // Whatever happens, the stream goes on after the record.
    stream.Seek(int32_t(start + int64_t(length)), 0);
    // If the type creates no map object, the record's bytes are skipped unread.
    CMapObject* object = MAPOBJECT_GetMapObject(OBJECT_CreateObject(type));
    if (!object)
        return;
    // The record alone: a class reading more than it holds reads zeros, not
    // the next record.
    CMemoryFile record;
    // With a zero length no buffer is attached, and every read below works on an empty record.
    if (length)
        record.AttachBuffer(stream.GetData() + start, int32_t(length));
    object->mapFlags |= MAPOBJECT_PLACED;
    // The three coordinates are stored as floats and kept as fixed-point values.
    object->position.x = MAPOBJECT_ToFixed(STREAM_ReadF32(record));
    object->position.y = MAPOBJECT_ToFixed(STREAM_ReadF32(record));
    object->position.z = MAPOBJECT_ToFixed(STREAM_ReadF32(record));
    object->angles[0] = STREAM_ReadU32(record);
    object->angles[1] = STREAM_ReadU32(record);
    object->thingFlags = STREAM_ReadU32(record);
    mapobject_ReadText(record, object->thingName, object->type);
    object->thingByte = STREAM_ReadU8(record);
    object->tag = STREAM_ReadU16(record);
    // Each property text follows the same 32-byte rule as the name.
    for (char(&property)[MAPOBJECT_NAME_SIZE] : object->thingProperties)
        mapobject_ReadText(record, property, object->type);
    // The class-specific part reads last, from whatever remains of this record.
    object->ReadMapTail(record);
    // Player starts and coronas stay at every skill and mode; a player
    // start keeps its place without a box.
    if (!object->IsKindOf(OBJECTTYPE_FindType("PlayerStart"))) {
        // Coronas skip only the spawn filter; they still get the shadow flag and a box. Player
        // starts skip all three steps.
        if (!object->IsKindOf(OBJECTTYPE_GetBuiltinType(BUILTIN_CORONAOBJECT)) && !MAPOBJECT_PassesSpawnFilter(object))
            OBJECT_RemoveObject(object);
        if (object->thingFlags & SPAWN_NO_SHADOW)
            object->flags2 |= MAPOBJECT2_NODYNAMICSHADOW;
        object->CalcBoundingBox();
    }
    // The previous position and angles start equal to the current ones, so there is no movement
    // between them.
    object->previousPosition = object->position;
    object->previousAngles[0] = object->angles[0];
    object->previousAngles[1] = object->angles[1];
}

// Setting a position also resets gravityZone and recomputes gravityMode. The box is recalculated
// before the relink so the relink sees the new extent.
void CMapObject::SetPosition(int32_t x, int32_t y, int32_t z)
{
    position = {x, y, z};
    gravityZone = 0;
    gravityMode = HasGravity();
    CalcBoundingBox();
    mapobject_Relink(*this);
}

void CMapObject::SetPositionFromVector(const FixedVector& point)
{
    SetPosition(point.x, point.y, point.z);
}

void CMapObject::AttachTo(CObject* newParent)
{
    // The parent is set even when it is null or not a map object. Only a map-object holder records
    // the child, and at most once.
    parent = newParent;
    CMapObject* holder = MAPOBJECT_GetMapObject(newParent);
    if (holder && std::find(holder->children.begin(), holder->children.end(), this) == holder->children.end())
        holder->children.push_back(this);
}

void CMapObject::DetachFromFaceAction()
{
    if (!faceAction)
        return;
    // The handle is resolved to its face action. Only the first matching entry is erased, and the
    // handle is cleared even when the lookup finds nothing.
    if (CFaceActionObject* action = FACEACTION_Get(faceAction)) {
        const auto found = std::find(action->attached.begin(), action->attached.end(), this);
        if (found != action->attached.end())
            action->attached.erase(found);
    }
    faceAction = nullptr;
}

void CMapObject::DestroyChildren()
{
    // Removal tells the objects nothing yet: the list is walked as it was.
    const std::vector<CObject*> list = children;
    for (CObject* child : list) {
        // The recursion is depth-first, so grandchildren are removed before their parent. Null
        // entries and children that are already removed are not removed again.
        if (CMapObject* mapChild = MAPOBJECT_GetMapObject(child))
            mapChild->DestroyChildren();
        if (child && !(child->flags & OBJECT_FLAG_REMOVED))
            OBJECT_RemoveObject(child);
    }
    children.clear();
}

CObject* CMapObject::GetTarget()
{
    // A boss or miniboss with no target adopts the player. The assignment is kept, so later calls
    // return it without checking again.
    if (!target && (GetFlags() & (MAPOBJECT_BOSS | MAPOBJECT_MINIBOSS)))
        target = PLAYER_GetPlayer();
    return target;
}

CObject* MAPOBJECT_FindObjectByTag(uint32_t tag)
{
    // Only the low 16 bits of the tag are matched. The first object found is returned, or null
    // when it is not a map object.
    CObjectIterator it("MapObject", tag & 0xFFFF);
    return MAPOBJECT_GetMapObject(it.Next());
}

FixedVector MAPOBJECT_GetPointInFront(const CMapObject* object, int32_t distance)
{
    // The reach is measured from the object's edge: radius plus distance plus a fixed margin.
    const int64_t d = int64_t(object->radius) + distance + 0x80000;
    const uint32_t yaw = object->angles[0];
    const auto along = [d](uint32_t angle) { return int64_t(double(ANGLE_Tan(angle)) * double(d)); };
    int64_t x = object->position.x, z = object->position.z;
    // The yaw picks one of four axes, at 0, 0x40000000, 0x80000000 and 0xC0000000. Each axis owns
    // the span up to 0x20000000 on either side. The point moves d along that axis and tan of the
    // yaw's offset times d across it. Example: a yaw of 0 gives (x, z + d), and 0x40000000 gives
    // (x + d, z). Exactly 0x20000000 falls to +z, and exactly 0xE0000000 falls to −x.
    if (yaw <= 0x20000000u || yaw > 0xE0000000u) {
        z += d;
        if (yaw != 0)
            x += along(yaw);
    } else if (yaw <= 0x60000000u) {
        x += d;
        if (yaw != 0x40000000u)
            z += along(0x40000000u - yaw);
    } else if (yaw > 0xA0000000u) {
        x -= d;
        if (yaw != 0xC0000000u)
            z -= along(0xC0000000u - yaw);
    } else {
        z -= d;
        if (yaw != 0x80000000u)
            x += along(0x80000000u - yaw);
    }
    // Height is kept. The 64-bit sums are narrowed to 32 bits.
    return {int32_t(x), object->position.y, int32_t(z)};
}
