// The 44 commands of map scripts: waiting, the map objects of a tag
// (events, spawners, patrols, flags, spawning and removal), fog, face
// actions, the camera and the view, the freeze-action word, music,
// cutscenes and the map's sections.
#include "game/play/map_commands.h"

#include "core/error.h"
#include "core/game.h"
#include "core/skill.h"
#include "core/sound.h"
#include "core/text.h"
#include "game/play/camera.h"
#include "game/play/light_object.h"
#include "game/play/map_object.h"
#include "game/play/map_object_access.h"
#include "game/play/player.h"
#include "game/play/script_commands.h"
#include "game/play/spawner_object.h"
#include "compiler/map_script_commands.h"
#include "game/script/ai_script.h"
#include "game/script/face_action_object.h"
#include "game/script/face_action_script.h"
#include "game/script/game_script.h"
#include "game/script/map_script.h"
#include "game/script/script_front_end.h"
#include "game/world/map.h"
#include "game/world/map_object_base.h"
#include "game/world/object_type.h"

#include <algorithm>
#include <cstring>

using MapCall = ScriptCall<SCRIPT_LANGUAGE_MAP>;

// Map objects with the flag "ismonster".
constexpr uint32_t MAPCOMMAND_MONSTER = 0x80;

// Face and group tags are 16-bit.
static bool mapcommand_IsTag(int32_t tag)
{
    // Negative values fail here, including the -1 that SetPatrolPoint uses for "no point", so
    // every helper below returns nothing for them instead of turning them into a huge unsigned
    // tag.
    return tag >= 0 && tag <= 0xFFFF;
}

// The live map objects of the kind with the tag, in list order; none for a
// tag that no object can carry.
static std::vector<CObject*> mapcommand_Tagged(int32_t tag, const char* kind = "MapObject")
{
    // The whole list is gathered before the caller acts on it. A command can then remove objects,
    // or create new ones carrying the same tag, without the walk seeing those changes.
    std::vector<CObject*> objects;
    if (!mapcommand_IsTag(tag))
        return objects;
    CObjectIterator iterator(kind, uint32_t(tag));
    for (CObject* object = iterator.Next(); object; object = iterator.Next())
        objects.push_back(object);
    return objects;
}

// The first live map object with the tag (always a CMapObject), or null.
static CMapObject* mapcommand_FirstTagged(int32_t tag)
{
    // Finds the first object with the tag, then casts it. An object with the tag that has no
    // CMapObject part gives null, the same as an out-of-range tag or a tag no object carries.
    return mapcommand_IsTag(tag) ? MAPOBJECT_GetMapObject(MAPOBJECT_FindObjectByTag(uint32_t(tag))) : nullptr;
}

// Zero for an object with no map-object part, so every flag test on it is false.
static uint32_t mapcommand_Flags(const CObject* object)
{
    const CMapObjectBase* mapObject = MAPOBJECT_Get(object);
    return mapObject ? mapObject->GetFlags() : 0;
}

static void mapscriptcommand_Delay(CObject*, MapScriptThread* thread)
{
    // Every handler reads all of its arguments and pops them before acting. A null thread still
    // pops its arguments but changes nothing.
    ScriptArguments args = MapCall::Args(1);
    const int32_t ticks = args.Int(0);
    args.Pop();
    if (thread)
        thread->delay = thread->allowSkip && thread->skipped ? 0 : uint32_t(ticks);
}

static void mapscriptcommand_DelayTag(CObject*, MapScriptThread* thread)
{
    ScriptArguments args = MapCall::Args(1);
    const int32_t tag = args.Int(0);
    args.Pop();
    // Only stores the tag in the thread. This command neither checks the tag nor blocks.
    if (thread)
        thread->waitTag = uint32_t(tag);
}

static void mapscriptcommand_LoadSpawnerObject(CObject*, MapScriptThread*)
{
    ScriptArguments args = MapCall::Args(2);
    char name[128];
    args.String(0, name);
    const int32_t tag = args.Int(1);
    args.Pop();
    ObjectType* type = OBJECTTYPE_FindType(name);
    // An unknown type name reports an error before any spawner is touched. A known type is added
    // to every SpawnerObject with the tag, which means none for an out-of-range tag.
    if (!type)
        ERROR_ThrowError("%s: Unknown object type, \"%s\"!", __func__, name);
    for (CObject* spawner : mapcommand_Tagged(tag, "SpawnerObject"))
        SPAWNER_AddSpawnType(spawner, type);
}

static void mapscriptcommand_IsSpawnerFinished(CObject*, MapScriptThread*)
{
    ScriptArguments args = MapCall::Args(1);
    const int32_t tag = args.Int(0);
    args.Pop();
    // True when every spawner with the tag has reached its number of spawn types and none of its
    // children is a living monster. A tag with no spawners answers true.
    bool finished = true;
    for (CObject* spawner : mapcommand_Tagged(tag, "SpawnerObject")) {
        // Example: a spawn index of 2 with 3 spawn types gives false. An index of 3 with 3 types,
        // but one monster child at health 10, also gives false.
        if (int64_t(SPAWNER_GetSpawnIndex(spawner)) < SPAWNER_GetNumSpawnTypes(spawner))
            finished = false;
        const CMapObject* parent = MAPOBJECT_GetMapObject(spawner);
        const size_t children = parent ? parent->children.size() : 0;
        // The child scan runs only while the result is still true. Once it is false, later
        // spawners' children are skipped, although their index comparison still runs.
        for (size_t i = 0; i < children && finished; ++i) {
            const CMapObject* child = MAPOBJECT_GetMapObject(parent->children[i]);
            if (child && (child->GetFlags() & MAPCOMMAND_MONSTER) && child->health > 0)
                finished = false;
        }
    }
    MapCall::SetBool(finished);
}

static void mapcommand_SendEvent(const char* event)
{
    // Shared by activate and deactivate: the fixed event goes to every MapObject with the popped
    // tag, with no sender object.
    ScriptArguments args = MapCall::Args(1);
    const int32_t tag = args.Int(0);
    args.Pop();
    for (CObject* object : mapcommand_Tagged(tag))
        AISCRIPT_SendEvent(object, nullptr, event);
}

static void mapscriptcommand_ActivateObject(CObject*, MapScriptThread*)
{
    mapcommand_SendEvent("activated");
}

static void mapscriptcommand_DeactivateObject(CObject*, MapScriptThread*)
{
    mapcommand_SendEvent("deactivated");
}

static void mapscriptcommand_SetPatrolPoint(CObject*, MapScriptThread*)
{
    ScriptArguments args = MapCall::Args(2);
    const int32_t tag = args.Int(0), pointTag = args.Int(1);
    args.Pop();
    CMapObject* object = mapcommand_FirstTagged(tag);
    // A pointTag of -1 asks for an empty entry. Any other tag that finds nothing, or a missing
    // object, leaves the list untouched.
    CObject* point = pointTag == -1 ? nullptr : mapcommand_FirstTagged(pointTag);
    if (!object || (pointTag != -1 && !point))
        return;
    // Null: an empty entry.
    object->patrolPoints.push_back(point);
    // The first point added while the object has no current patrol index becomes the current one.
    // With an empty list and index -1, the new entry at position 0 sets patrolIndex to 0. Later
    // points leave the index alone.
    if (object->patrolIndex == -1)
        object->patrolIndex = int32_t(object->patrolPoints.size()) - 1;
}

static void mapscriptcommand_MoveThing(CObject*, MapScriptThread*)
{
    ScriptArguments args = MapCall::Args(2);
    const int32_t tag = args.Int(0), spotTag = args.Int(1);
    args.Pop();
    CMapObject* object = mapcommand_FirstTagged(tag);
    const CMapObject* spot = mapcommand_FirstTagged(spotTag);
    // Both the object and the spot must be CMapObjects. Otherwise nothing moves.
    if (!object || !spot)
        return;
    object->SetPositionFromVector(spot->position);
    object->SetAngle(0, spot->angles[0]);
    object->SetAngle(1, spot->angles[1]);
    // The ground and the object it stood on at the old place are forgotten, so neither is kept
    // after the jump.
    object->ClearStandingFace();
    object->standingObject = nullptr;
}

static void mapscriptcommand_CountMonsterByTag(CObject*, MapScriptThread*)
{
    ScriptArguments args = MapCall::Args(1);
    const int32_t tag = args.Int(0);
    args.Pop();
    int32_t count = 0;
    // Counts every MapObject with the tag whose health is above zero, whatever its flags. Objects
    // with no CMapObject part never count.
    for (CObject* object : mapcommand_Tagged(tag))
        if (const CMapObject* body = MAPOBJECT_GetMapObject(object); body && body->health > 0)
            ++count;
    MapCall::SetInt(count);
}

// The fog commands: the map keeps what they set with the group of the tag,
// so that a saved game brings it back.
static void mapscriptcommand_SetVolumetricFogColor(CObject*, MapScriptThread*)
{
    ScriptArguments args = MapCall::Args(5);
    const int32_t tag = args.Int(0), r = args.Int(1), g = args.Int(2), b = args.Int(3), a = args.Int(4);
    args.Pop();
    MAP_SetVolumetricFogColour(tag, r, g, b, a);
}

static void mapscriptcommand_SetVolumetricFogRange(CObject*, MapScriptThread*)
{
    ScriptArguments args = MapCall::Args(3);
    const int32_t tag = args.Int(0), start = args.Int(1), end = args.Int(2);
    args.Pop();
    MAP_SetVolumetricFogRange(tag, start, end);
}

static void mapscriptcommand_DisableVolumetricFog(CObject*, MapScriptThread*)
{
    ScriptArguments args = MapCall::Args(1);
    const int32_t tag = args.Int(0);
    args.Pop();
    MAP_DisableVolumetricFog(tag);
}

static void mapscriptcommand_SetGradientFogColor(CObject*, MapScriptThread*)
{
    ScriptArguments args = MapCall::Args(5);
    const int32_t tag = args.Int(0), r = args.Int(1), g = args.Int(2), b = args.Int(3), a = args.Int(4);
    args.Pop();
    MAP_SetGradientFogColour(tag, r, g, b, a);
}

static void mapscriptcommand_SetGradientFogRange(CObject*, MapScriptThread*)
{
    ScriptArguments args = MapCall::Args(4);
    const int32_t tag = args.Int(0), start = args.Int(1), end = args.Int(2), direction = args.Int(3);
    args.Pop();
    MAP_SetGradientFogRange(tag, start, end, direction);
}

static void mapscriptcommand_DisableGradientFog(CObject*, MapScriptThread*)
{
    ScriptArguments args = MapCall::Args(1);
    const int32_t tag = args.Int(0);
    args.Pop();
    MAP_DisableGradientFog(tag);
}

// The face action of the tag, when it has a script.
static CFaceActionObject* mapcommand_ScriptedAction(int32_t tag)
{
    // A face action without a script counts as absent, so revert and destroy ignore it.
    CFaceActionObject* action = FACEACTION_FindByTag(tag);
    return action && action->script ? action : nullptr;
}

static void mapscriptcommand_RevertFaceAction(CObject*, MapScriptThread*)
{
    ScriptArguments args = MapCall::Args(1);
    const int32_t tag = args.Int(0);
    args.Pop();
    if (CFaceActionObject* action = mapcommand_ScriptedAction(tag))
        FACEACTIONSCRIPT_SendEvent(action->script, action->state, action, "revert");
}

static void mapscriptcommand_DestroyFaceAction(CObject*, MapScriptThread*)
{
    ScriptArguments args = MapCall::Args(1);
    const int32_t tag = args.Int(0);
    args.Pop();
    if (CFaceActionObject* action = mapcommand_ScriptedAction(tag)) {
        // The faces are moved by a zero offset before the action object is removed.
        action->MoveFaces({0, 0, 0});
        OBJECT_RemoveObject(action);
    }
}

static void mapscriptcommand_AttachMapObjectToFaceAction(CObject*, MapScriptThread*)
{
    ScriptArguments args = MapCall::Args(2);
    const int32_t objectTag = args.Int(0), faceTag = args.Int(1);
    args.Pop();
    // Only the object tag is range-checked. The face tag goes straight to FACEACTION_FindByTag,
    // and if it finds nothing no object changes.
    CFaceActionObject* action = mapcommand_IsTag(objectTag) ? FACEACTION_FindByTag(faceTag) : nullptr;
    if (!action)
        return;
    for (CObject* object : mapcommand_Tagged(objectTag)) {
        CMapObject* body = MAPOBJECT_GetMapObject(object);
        // For an object with a CMapObject part, it leaves the attached list of the action it was
        // on before. Reattaching to the same action therefore erases and re-adds it, leaving one
        // entry.
        if (CFaceActionObject* old = FACEACTION_Get(body ? body->faceAction : nullptr))
            std::erase(old->attached, object);
        action->attached.push_back(object);
        // Objects without a CMapObject part are still appended to the list, but nothing records
        // the action on them.
        if (body)
            body->faceAction = action;
    }
}

static void mapscriptcommand_GetDifficulty(CObject*, MapScriptThread*)
{
    // The current skill is turned into its difficulty and returned as an int.
    MapCall::SetInt(int32_t(SKILL_GetDifficulty(GAME_GetSkill())));
}

static void mapscriptcommand_GetGameMode(CObject*, MapScriptThread*)
{
    MapCall::SetInt(int32_t(GAME_GetGameMode()));
}

static void mapcommand_ChangeFlag(bool on)
{
    ScriptArguments args = MapCall::Args(2);
    const int32_t tag = args.Int(0), number = args.Int(1);
    args.Pop();
    // Flag numbers outside 0 to 11 are ignored. Any other number is set or cleared on every
    // MapObject with the tag.
    if (number < 0 || number > 11)
        return;
    for (CObject* object : mapcommand_Tagged(tag))
        SCRIPTCOMMAND_ChangeObjectFlag(object, number, on, false);
}

static void mapscriptcommand_AddFlag(CObject*, MapScriptThread*)
{
    mapcommand_ChangeFlag(true);
}

static void mapscriptcommand_ClearFlag(CObject*, MapScriptThread*)
{
    mapcommand_ChangeFlag(false);
}

// The shader effect of faces with scrolling textures; their two effect values
// hold the scroll per tick as floats.
constexpr uint32_t MAPCOMMAND_TEXTURE_SCROLL = 16;

static void mapscriptcommand_SetFaceScrolling(CObject*, MapScriptThread*)
{
    ScriptArguments args = MapCall::Args(3);
    const int32_t tag = args.Int(0), u = args.Int(1), v = args.Int(2);
    args.Pop();
    if (!mapcommand_IsTag(tag))
        return;
    // Both speeds are divided by 65536 and then by 60 before storage. For example, u = 65536
    // stores 1/60 (about 0.0167), and u = 3932160 stores 1.0.
    const float speeds[2] = {float(u / 65536.0 / 60.0), float(v / 65536.0 / 60.0)};
    for (uint32_t i = 0; i < MAP_GetNumFaces(); ++i) {
        MapFace* face = MAP_GetFace(i);
        if (face->tag != tag)
            continue;
        // The scroll bit is added to the face's existing effects without clearing the others. Both
        // speeds are copied as raw floats into the face's first two effect values.
        face->shaderEffects |= MAPCOMMAND_TEXTURE_SCROLL;
        memcpy(face->effectValues, speeds, sizeof(speeds));
    }
}

static void mapscriptcommand_SpawnObjectAtMapSpot(CObject*, MapScriptThread*)
{
    ScriptArguments args = MapCall::Args(3);
    char name[128];
    args.String(0, name);
    const int32_t spotTag = args.Int(1), tag = args.Int(2);
    args.Pop();
    ObjectType* type = OBJECTTYPE_FindType(name);
    if (!type)
        ERROR_ThrowError("%s: Unknown type, \"%s\"!", __func__, name);
    // The spots are found first: a new object may carry their tag.
    for (CObject* spot : mapcommand_Tagged(spotTag)) {
        CObject* object = OBJECT_CreateObject(type);
        // A failed creation skips only that spot. The other spots still get objects.
        if (!object)
            continue;
        // The spot and the new object are map objects only if their classes are.
        const CMapObjectBase* place = MAPOBJECT_Get(spot);
        const CMapObject* facing = MAPOBJECT_GetMapObject(spot);
        // A spot without a map-object part places the new object at the origin. A spot without a
        // CMapObject part gives yaw and pitch 0.
        const FixedVector position = place ? place->position : FixedVector{};
        const uint32_t yaw = facing ? facing->angles[0] : 0, pitch = facing ? facing->angles[1] : 0;
        if (CMapObject* made = MAPOBJECT_GetMapObject(object)) {
            made->SetPositionFromVector(position);
            // The spawn position and angles are also kept in vectorA and vectorB, with the angles
            // stored as ints.
            made->vectorA = position;
            made->vectorB = {int32_t(yaw), int32_t(pitch), 0};
            made->SetAngle(0, yaw);
            made->SetAngle(1, pitch);
        }
        // The tag is cut to 16 bits. It is set on any new object that has a map-object part,
        // whether or not it is a CMapObject.
        if (CMapObjectBase* mapObject = MAPOBJECT_Get(object))
            mapObject->tag = uint16_t(tag);
    }
}

static void mapscriptcommand_DestroyObject(CObject*, MapScriptThread*)
{
    ScriptArguments args = MapCall::Args(1);
    const int32_t tag = args.Int(0);
    args.Pop();
    for (CObject* object : mapcommand_Tagged(tag)) {
        const CMapObject* body = MAPOBJECT_GetMapObject(object);
        // A dead monster has its kill taken back from the intermission tally before removal. An
        // object with no CMapObject part counts as health 0 here, so its monster flag alone
        // decides.
        if ((mapcommand_Flags(object) & MAPCOMMAND_MONSTER) && (body ? body->health : 0) <= 0)
            INTERMISSION_RemoveKill();
        OBJECT_RemoveObject(object);
    }
}

static void mapscriptcommand_RemoveCorpse(CObject*, MapScriptThread*)
{
    ScriptArguments args = MapCall::Args(1);
    const int32_t tag = args.Int(0);
    args.Pop();
    for (CObject* object : mapcommand_Tagged(tag))
        if (const CMapObject* body = MAPOBJECT_GetMapObject(object);
            (mapcommand_Flags(object) & MAPCOMMAND_MONSTER) && (body ? body->health : 0) <= 0)
            MAPOBJECT_SetFlagBits(object, 1, 0x1, true);
}

static void mapscriptcommand_SetPlayerViewTarget(CObject*, MapScriptThread*)
{
    ScriptArguments args = MapCall::Args(3);
    const int32_t tag = args.Int(0), turnTicks = args.Int(1), releaseTick = args.Int(2);
    args.Pop();
    // A tag that finds nothing passes a null target. Without a player the arguments are popped and
    // nothing changes.
    if (CPlayer* player = PLAYER_GetPlayer())
        player->SetViewTarget(mapcommand_FirstTagged(tag), uint32_t(turnTicks), uint32_t(releaseTick));
}

static void mapscriptcommand_SwitchCamera(CObject*, MapScriptThread*)
{
    ScriptArguments args = MapCall::Args(1);
    const int32_t tag = args.Int(0);
    args.Pop();
    // Only a CMapObject with the tag can become the camera. Otherwise the camera stays as it is.
    if (CObject* object = mapcommand_FirstTagged(tag))
        PLAYER_SwitchCamera(object);
}

static void mapscriptcommand_RevertCamera(CObject*, MapScriptThread*)
{
    PLAYER_RevertCamera();
}

static void mapscriptcommand_FreezeAction(CObject*, MapScriptThread*)
{
    ScriptArguments args = MapCall::Args(1);
    const int32_t allowed = args.Int(0);
    args.Pop();
    // The integer becomes the freeze word through SCRIPTCOMMAND_FreezeWord. mapobject_IsFrozen
    // reads that word on every map object tick to hold bosses or other map objects.
    GAMESCRIPT_SetFreezeAction(SCRIPTCOMMAND_FreezeWord(allowed));
}

static void mapscriptcommand_AllowSkip(CObject*, MapScriptThread* thread)
{
    ScriptArguments args = MapCall::Args(1);
    const bool allow = args.Bool(0);
    args.Pop();
    // Kept per thread. Delay reads it together with the thread's skipped state to cut waits to
    // zero.
    if (thread)
        thread->allowSkip = allow;
}

static void mapscriptcommand_IgnoreLight(CObject*, MapScriptThread*)
{
    ScriptArguments args = MapCall::Args(2);
    const int32_t tag = args.Int(0), lightTag = args.Int(1);
    args.Pop();
    if (!mapcommand_IsTag(tag) || !mapcommand_IsTag(lightTag))
        return;
    // Both tags must be in range. Each face tag group with the tag is then handled separately, by
    // index.
    for (uint32_t i = 0; i < MAP_GetNumFaceTagGroups(); ++i) {
        FaceTagGroup* group = MAP_GetFaceTagGroup(i);
        if (group->tag != tag)
            continue;
        // The light tag is added to the group's ignore values even if it is already there, so
        // repeating the command adds it again. These values are what let later relinks leave the
        // light out.
        group->values.push_back(uint32_t(lightTag));
        // The loop walks a copy because its body erases from group->lights. The link is undone
        // both ways: the light leaves the group's list, and the group leaves the light's lit
        // groups.
        for (CObject* light : std::vector<CObject*>(group->lights)) {
            const CMapObjectBase* mapObject = MAPOBJECT_Get(light);
            if (!mapObject || mapObject->tag != lightTag)
                continue;
            std::erase(group->lights, light);
            LIGHT_UnlinkLightFromGroup(light, i);
        }
    }
}

static void mapscriptcommand_SendMapObjectEvent(CObject*, MapScriptThread*)
{
    ScriptArguments args = MapCall::Args(2);
    const int32_t tag = args.Int(0);
    char event[128];
    args.String(1, event);
    args.Pop();
    // Works like activate and deactivate, but the script gives the event name.
    for (CObject* object : mapcommand_Tagged(tag))
        AISCRIPT_SendEvent(object, nullptr, event);
}

static void mapscriptcommand_PrecacheMusic(CObject*, MapScriptThread*)
{
    ScriptArguments args = MapCall::Args(1);
    char name[128];
    args.String(0, name);
    args.Pop();
    MAP_PrecacheMusic(name);
}

static void mapscriptcommand_ChangeMusic(CObject*, MapScriptThread*)
{
    ScriptArguments args = MapCall::Args(2);
    char name[128];
    args.String(0, name);
    const bool loop = args.Bool(1);
    args.Pop();
    // The loop flag is passed as 1 or 0.
    MAP_ChangeMusic(name, loop ? 1 : 0);
}

static void mapcommand_NameCommand(void (*service)(const char*))
{
    // Shared by the three commands that take a single name and hand it to one service function.
    ScriptArguments args = MapCall::Args(1);
    char name[128];
    args.String(0, name);
    args.Pop();
    service(name);
}

static void mapscriptcommand_StartCutscene(CObject*, MapScriptThread*)
{
    mapcommand_NameCommand(CUTSCENE_Start);
}

static void mapscriptcommand_IsCutsceneActive(CObject*, MapScriptThread*)
{
    // Any nonzero cutscene state counts as active.
    MapCall::SetBool(CUTSCENE_GetState() != 0);
}

static void mapscriptcommand_SetNewMapCutscene(CObject*, MapScriptThread*)
{
    mapcommand_NameCommand(CUTSCENE_SetNewMapCutscene);
}

static void mapscriptcommand_SetNextMapStoryboard(CObject*, MapScriptThread*)
{
    mapcommand_NameCommand(MAP_SetNextMapStoryboard);
}

static void mapscriptcommand_FadeOutMusic(CObject*, MapScriptThread*)
{
    ScriptArguments args = MapCall::Args(1);
    const int32_t ticks = args.Int(0);
    args.Pop();
    SOUND_StartFade(0, 1, 0, uint32_t(ticks));
    // A fade gives nothing back to wait for.
    MapCall::SetBool(false);
}

static void mapscriptcommand_SetNumSections(CObject*, MapScriptThread*)
{
    ScriptArguments args = MapCall::Args(1);
    const int32_t count = args.Int(0);
    args.Pop();
    // A typo in a map's script stops the script, not the game: a negative
    // or huge count would ask for gigabytes of section bits.
    if (count < 0 || uint32_t(count) > MAP_MAX_SECTIONS)
        ERROR_ThrowError("%s: Invalid number of sections, %d in map \"%s\"!", __func__, count, MAP_GetMapName());
    // Only counts from 0 to MAP_MAX_SECTIONS get here.
    MAP_SetNumSections(uint32_t(count));
}

static void mapscriptcommand_CompleteSection(CObject*, MapScriptThread*)
{
    MAP_CompleteSection();
}

static void mapscriptcommand_ZoomViewIn(CObject*, MapScriptThread*)
{
    ScriptArguments args = MapCall::Args(2);
    const int32_t angle = args.Int(0), ticks = args.Int(1);
    args.Pop();
    if (CPlayer* player = PLAYER_GetPlayer()) {
        player->zoomState = 1;
        // The angle is in 65536ths of a turn and is converted to degrees: 16384 becomes 90.0.
        // State 1 with elapsed 0 starts the zoom from its beginning over the given ticks.
        player->zoomAngle = float(angle * 360.0 / 65536.0);
        player->zoomDuration = uint32_t(ticks);
        player->zoomElapsed = 0;
    }
}

static void mapscriptcommand_ZoomViewOut(CObject*, MapScriptThread*)
{
    // Back out over the zoom's own length.
    if (CPlayer* player = PLAYER_GetPlayer()) {
        // State 2 with elapsed set to the full duration starts from the end of the zoom. The
        // duration kept from ZoomViewIn is reused.
        player->zoomState = 2;
        player->zoomElapsed = player->zoomDuration;
    }
}

// Each row pairs a lowercase command name with its handler.
static const ScriptHandlerRow mapcommand_handlers[] = {
    {"delay", mapscriptcommand_Delay},
    {"delaytag", mapscriptcommand_DelayTag},
    {"loadspawnerobject", mapscriptcommand_LoadSpawnerObject},
    {"isspawnerfinished", mapscriptcommand_IsSpawnerFinished},
    {"activateobject", mapscriptcommand_ActivateObject},
    {"deactivateobject", mapscriptcommand_DeactivateObject},
    {"setpatrolpoint", mapscriptcommand_SetPatrolPoint},
    {"movething", mapscriptcommand_MoveThing},
    {"countmonsterbytag", mapscriptcommand_CountMonsterByTag},
    {"setvolumetricfogcolor", mapscriptcommand_SetVolumetricFogColor},
    {"setvolumetricfogrange", mapscriptcommand_SetVolumetricFogRange},
    {"disablevolumetricfog", mapscriptcommand_DisableVolumetricFog},
    {"setgradientfogcolor", mapscriptcommand_SetGradientFogColor},
    {"setgradientfogrange", mapscriptcommand_SetGradientFogRange},
    {"disablegradientfog", mapscriptcommand_DisableGradientFog},
    {"revertfaceaction", mapscriptcommand_RevertFaceAction},
    {"destroyfaceaction", mapscriptcommand_DestroyFaceAction},
    {"attachmapobjecttofaceaction", mapscriptcommand_AttachMapObjectToFaceAction},
    {"getdifficulty", mapscriptcommand_GetDifficulty},
    {"getgamemode", mapscriptcommand_GetGameMode},
    {"addflag", mapscriptcommand_AddFlag},
    {"clearflag", mapscriptcommand_ClearFlag},
    {"setfacescrolling", mapscriptcommand_SetFaceScrolling},
    {"spawnobjectatmapspot", mapscriptcommand_SpawnObjectAtMapSpot},
    {"destroyobject", mapscriptcommand_DestroyObject},
    {"removecorpse", mapscriptcommand_RemoveCorpse},
    {"setplayerviewtarget", mapscriptcommand_SetPlayerViewTarget},
    {"switchcamera", mapscriptcommand_SwitchCamera},
    {"revertcamera", mapscriptcommand_RevertCamera},
    {"freezeaction", mapscriptcommand_FreezeAction},
    {"allowskip", mapscriptcommand_AllowSkip},
    {"ignorelight", mapscriptcommand_IgnoreLight},
    {"sendmapobjectevent", mapscriptcommand_SendMapObjectEvent},
    {"precachemusic", mapscriptcommand_PrecacheMusic},
    {"changemusic", mapscriptcommand_ChangeMusic},
    {"startcutscene", mapscriptcommand_StartCutscene},
    {"iscutsceneactive", mapscriptcommand_IsCutsceneActive},
    {"setnewmapcutscene", mapscriptcommand_SetNewMapCutscene},
    {"setnextmapstoryboard", mapscriptcommand_SetNextMapStoryboard},
    {"fadeoutmusic", mapscriptcommand_FadeOutMusic},
    {"setnumsections", mapscriptcommand_SetNumSections},
    {"completesection", mapscriptcommand_CompleteSection},
    {"zoomviewin", mapscriptcommand_ZoomViewIn},
    {"zoomviewout", mapscriptcommand_ZoomViewOut},
};

void MAPSCRIPTCOMMAND_InstallHandlers()
{
    // The table is installed with the map command lookup functions. The row count comes from the
    // array itself, so a new row needs no other change here.
    SCRIPTCOMMAND_Install("MAPSCRIPTCOMMAND_InstallHandlers", MAPSCRIPTCOMMAND_GetCommandIndex,
                          MAPSCRIPTCOMMAND_GetCommand, mapcommand_handlers,
                          sizeof(mapcommand_handlers) / sizeof(mapcommand_handlers[0]));
}
