// The saved-game record of a map object. Object references are written as
// indices in the global object list; Load keeps them until the after-load
// fix-up, when every object of the saved game exists again, turns them back
// into pointers. A record that does not read (a text longer than its field,
// a count beyond the bytes left, an index that names no object) refuses
// the saved game.
#include "game/play/map_object.h"

#include "core/error.h"
#include "game/play/chain_lock.h"
#include "game/play/map_object_internal.h"
#include "game/play/saved_record.h"
#include "game/world/object.h"
#include "game/world/object_type.h"
#include "game/world/stream.h"


static const char* const mapobject_LOAD = "CMapObject::Load";

// This never returns. It is used by AfterLoad when its index list runs short or names a missing
// object.
[[noreturn]] static void mapobject_Damaged(const char* function, const CObject* object)
{
    ERROR_ThrowError("%s: The saved record of a map object of type \"%s\" is damaged!", function,
                     object->type ? object->type->name : "");
}

static void mapobject_WriteIndex(CMemoryFile& stream, const CObject* object)
{
    // AfterLoad reads an index of -1 as no object.
    STREAM_WriteU32(stream, uint32_t(OBJECT_GetObjectIndex(object)));
}

// The single references in the order of the record: face action, activator,
// standing object, parent, struck object, target, the script state's
// linked object.
static void mapobject_References(CMapObject& object, CObject** (&references)[7])
{
    // This order fixes both the order written to disk and the order AfterLoad refills. Changing it
    // changes the saved format.
    references[0] = &object.faceAction;
    references[1] = &object.activator;
    references[2] = &object.standingObject;
    references[3] = &object.parent;
    references[4] = &object.struckObject;
    references[5] = &object.target;
    references[6] = &object.scriptState.linkedObject;
}

void CMapObject::Save(CMemoryFile& stream)
{
    // What it plays now, and what a load gave back that no tick restarted yet.
    std::vector<EmitterSound> sounds;
    // Sounds still waiting for a restart after a load are saved too, so a save made before the
    // next tick keeps them.
    SOUND_GetEmitterSounds(this, sounds);
    sounds.insert(sounds.end(), soundsToRestart.begin(), soundsToRestart.end());
    // The count comes first so Load can check it against the bytes left.
    STREAM_WriteU32(stream, uint32_t(sounds.size()));
    for (const EmitterSound& sound : sounds) {
        STREAM_WriteF32(stream, sound.volume);
        STREAM_WriteU32(stream, sound.group);
        SAVEDRECORD_WriteText(stream, sound.name);
        STREAM_WriteU32(stream, sound.flags);
        STREAM_WriteU32(stream, sound.samplesPlayed);
    }
    STREAM_WriteU8(stream, visitFlag);
    STREAM_WriteU8(stream, spareByte);
    STREAM_WriteU8(stream, thingByte);
    STREAM_WriteF32(stream, mass);
    STREAM_WriteF32(stream, spreadAngle);
    // Load reads this list through pointers in exactly this order. Both lists must change
    // together.
    for (const int32_t value : {attackRange, criticalHealth, patrolIndex, damage[0], countdownA, speed[1], gibHealth,
                                health, height, damage[1], knockback, meleeRange, projectileCount, projectileHeight,
                                radius, standingFace, speed[0], lastStruckFace, stunChance, speed[2], damage[2],
                                countdownB, gravityZone})
        STREAM_WriteU32(stream, uint32_t(value));
    SAVEDRECORD_WriteText(stream, thingName);
    for (const char* property : thingProperties)
        SAVEDRECORD_WriteText(stream, property);
    SAVEDRECORD_WriteText(stream, displayName);
    SAVEDRECORD_WriteText(stream, pickupMessage);
    SAVEDRECORD_WriteText(stream, pickupSound);
    SAVEDRECORD_WriteText(stream, projectile);
    SAVEDRECORD_WriteWords(stream, angles);
    SAVEDRECORD_WriteWords(stream, turnElapsed);
    STREAM_WriteU32(stream, mapFlags);
    STREAM_WriteU32(stream, uint32_t(environmentCooldown));
    SAVEDRECORD_WriteWords(stream, turnDuration);
    STREAM_WriteU32(stream, flags);
    SAVEDRECORD_WriteWords(stream, turnStart);
    SAVEDRECORD_WriteWords(stream, previousAngles);
    STREAM_WriteU32(stream, thingFlags);
    STREAM_WriteU32(stream, uint32_t(pointReward));
    STREAM_WriteU32(stream, flags2);
    SAVEDRECORD_WriteVector(stream, vectorB);
    STREAM_WriteU16(stream, tag);
    SAVEDRECORD_WriteVector(stream, impulse);
    for (const float channel : dynamicLightColor)
        STREAM_WriteF32(stream, channel);
    SAVEDRECORD_WriteVector(stream, previousPosition);
    SAVEDRECORD_WriteVector(stream, position);
    SAVEDRECORD_WriteVector(stream, vectorA);
    SAVEDRECORD_WriteVector(stream, lastStruckNormal);
    SAVEDRECORD_WriteVector(stream, velocity);
    // The script state sits between the vectors and the reference lists. Load reads it at the same
    // point, directly from the stream.
    SCRIPTSTATE_Save(scriptState, stream);
    // Each list is written as a count followed by one index per entry: children first, then patrol
    // points.
    for (const std::vector<CObject*>* list : {&children, &patrolPoints}) {
        STREAM_WriteU32(stream, uint32_t(list->size()));
        for (const CObject* entry : *list)
            mapobject_WriteIndex(stream, entry);
    }
    CObject** references[7];
    mapobject_References(*this, references);
    for (CObject** reference : references)
        mapobject_WriteIndex(stream, *reference);
}

void CMapObject::Load(CMemoryFile& stream)
{
    // This reader checks every read against the record and refuses the saved game when a read does
    // not fit.
    CSavedRecord read(stream, *this, mapobject_LOAD, "a map object");
    // Volume, group, a name of at least no bytes, flags and position.
    const uint32_t soundCount = read.Count(20);
    // Any sounds kept from an earlier load are replaced.
    soundsToRestart.assign(soundCount, EmitterSound{});
    for (EmitterSound& sound : soundsToRestart) {
        sound.volume = read.F32();
        sound.group = read.U32();
        read.Text(sound.name);
        sound.flags = read.U32();
        sound.samplesPlayed = read.U32();
    }
    visitFlag = read.U8();
    spareByte = read.U8();
    thingByte = read.U8();
    mass = read.F32();
    spreadAngle = read.F32();
    // The order matches the list in Save entry for entry.
    for (int32_t* value : {&attackRange, &criticalHealth, &patrolIndex, &damage[0], &countdownA, &speed[1],
                           &gibHealth, &health, &height, &damage[1], &knockback, &meleeRange, &projectileCount,
                           &projectileHeight, &radius, &standingFace, &speed[0], &lastStruckFace, &stunChance,
                           &speed[2], &damage[2], &countdownB, &gravityZone})
        *value = read.I32();
    read.Text(thingName);
    for (char(&property)[MAPOBJECT_NAME_SIZE] : thingProperties)
        read.Text(property);
    read.Text(displayName);
    read.Text(pickupMessage);
    read.Text(pickupSound);
    read.Text(projectile);
    read.Words(angles);
    read.Words(turnElapsed);
    mapFlags = read.U32();
    environmentCooldown = read.I32();
    read.Words(turnDuration);
    // An object is queued for deletion only by its removal, never by a load.
    flags = read.U32() & ~OBJECT_FLAG_REMOVED;
    read.Words(turnStart);
    read.Words(previousAngles);
    thingFlags = read.U32();
    pointReward = read.I32();
    flags2 = read.U32();
    read.Vector(vectorB);
    tag = read.U16();
    read.Vector(impulse);
    for (float& channel : dynamicLightColor)
        channel = read.F32();
    read.Vector(previousPosition);
    read.Vector(position);
    read.Vector(vectorA);
    read.Vector(lastStruckNormal);
    read.Vector(velocity);
    // The script state reads directly from the stream, at the same point where Save wrote it.
    SCRIPTSTATE_Load(scriptState, stream, mapobject_LOAD);
    // The children, the patrol points, then the seven single references.
    loadedIndices.clear();
    for (int list = 0; list < 2; ++list) {
        // Each index takes 4 bytes, so a count larger than the bytes left is refused.
        const uint32_t count = read.Count(4);
        loadedIndices.push_back(int32_t(count));
        for (uint32_t i = 0; i < count; ++i)
            loadedIndices.push_back(read.Index());
    }
    for (int i = 0; i < 7; ++i)
        loadedIndices.push_back(read.Index());
    // The lists stay empty until AfterLoad fills them from the indices.
    children.clear();
    patrolPoints.clear();
    // Objects flagged as finisher projectiles are noted with the chain lock during the load.
    if (mapFlags & MAPOBJECT_FINISHERPROJECTILE)
        CHAINLOCK_Note(this);
    // The box is rebuilt from the loaded position.
    CalcBoundingBox();
}

void CMapObject::AfterLoad()
{
    static const char* const function = "CMapObject::AfterLoad";
    // The indices are moved out, so a second call finds the list empty and returns at once.
    const std::vector<int32_t> indices = std::move(loadedIndices);
    loadedIndices.clear();
    if (indices.empty())
        return;
    size_t at = 0;
    // Running past the list, or an index other than -1 that names no object, refuses the saved
    // game.
    const auto next = [&]() -> CObject* {
        if (at >= indices.size())
            mapobject_Damaged(function, this);
        const int32_t index = indices[at++];
        CObject* object = OBJECT_GetObject(index);
        if (index != -1 && !object)
            mapobject_Damaged(function, this);
        return object;
    };
    for (std::vector<CObject*>* list : {&children, &patrolPoints}) {
        list->clear();
        // A list whose count is missing gets 0 entries. A negative count also adds nothing.
        const int32_t count = at < indices.size() ? indices[at++] : 0;
        for (int32_t i = 0; i < count; ++i)
            list->push_back(next());
    }
    CObject** references[7];
    mapobject_References(*this, references);
    // The seven references are refilled in the same order in which mapobject_References lists
    // them.
    for (CObject** reference : references)
        *reference = next();
}

// ---------------------------------------------------------------------------
// Callbacks.

void MAPOBJECT_Save(CObject* object, CMemoryFile& stream)
{
    mapobject_Of(object)->Save(stream);
}

void MAPOBJECT_Load(CObject* object, CMemoryFile& stream)
{
    mapobject_Of(object)->Load(stream);
}

void MAPOBJECT_AfterLoad(CObject* object)
{
    mapobject_Of(object)->AfterLoad();
}
