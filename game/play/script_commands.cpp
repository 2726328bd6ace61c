/*
 * Gives the language command handlers their shared steps. These are installing handlers by name,
 * range-checked state changes and bounded random numbers. Map-object flags are changed through a
 * table that also says what must be redone after the change: the gravity or the quadtree listing.
 * The file also covers camera shake for every camera, choosing the next map, and ending a player's
 * kill chain. Errors in script arguments throw recoverable errors naming the calling function. An
 * unknown command name at install time is fatal instead.
 */
#include "game/play/camera.h"
#include "game/play/map_object_access.h"
#include "game/play/player.h"
#include "game/play/script_commands.h"

#include "core/error.h"
#include "core/random.h"
#include "game/script/script_front_end.h"
#include "game/script/script_state.h"
#include "game/world/map.h"
#include "game/world/map_object_base.h"
#include "game/world/object.h"
#include "game/world/quadtree.h"

#include <algorithm>

void SCRIPTCOMMAND_Install(const char* function, int32_t (*find)(const char*), ScriptCommand& (*row)(int32_t),
                           const ScriptHandlerRow* rows, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        // A negative index from find means the language has no such command; this is a fatal
        // error, not a recoverable one.
        const int32_t index = find(rows[i].name);
        if (index < 0)
            ERROR_FatalError("%s: Unknown command \"%s\"!", function, rows[i].name);
        row(index).handler = rows[i].handler;
    }
}

void SCRIPTCOMMAND_ChangeState(const char* function, ScriptState& state, const ScriptRecord& script, int32_t index)
{
    // The bounds are checked while the index is still signed, so a negative index cannot wrap to a
    // large unsigned one.
    if (index < 0 || size_t(index) >= script.states.size())
        ERROR_ThrowError("%s: Invalid state, \"%d\"!", function, index);
    SCRIPTSTATE_ChangeState(state, script, uint32_t(index));
}

int32_t SCRIPTCOMMAND_Rand(const char* function, int32_t minimum, int32_t maximum)
{
    if (minimum < 0 || maximum < 0)
        ERROR_ThrowError("%s: Cannot generate negative random numbers!", function);
    if (maximum < minimum)
        ERROR_ThrowError("%s: Minimum value cannot be greater than the maximum value!", function);
    // Clamping happens after validation. A range of 40000 to 50000 becomes 32767 to 32767 and
    // returns 32767 without drawing.
    minimum = std::min(minimum, 32767);
    maximum = std::min(maximum, 32767);
    if (minimum == maximum)
        return minimum;
    // The modulus gives maximum - minimum + 1 possible values. For 3 to 5 that is RANDOM_Rand() %
    // 3 + 3, so 3, 4 or 5.
    return RANDOM_Rand() % (maximum - minimum + 1) + minimum;
}

namespace {

// One row of the flag table, looked up by flag number. word picks which flags word the bit is in,
// and after picks the follow-up step.
struct ObjectFlag {
    int32_t word; // 0 the flags, 1 the flags 2
    uint32_t bit;
    int32_t after; // 0 nothing, 1 the gravity, 2 the quadtree
};

// Indexed by flag number. Entry 12 is only reached when withTwelve is passed.
const ObjectFlag scriptcommand_flags[13] = {
    {0, 0x1, 1},      {0, 0x2, 0},   {0, 0x4, 0},       {0, 0x8, 2},  {0, 0x10, 2},
    {0, 0x20, 0},     {0, 0x40, 0},  {1, 0x1, 0},       {0, 0x4000, 0}, {0, 0x800, 0},
    {0, 0x800000, 2}, {1, 0x10, 0},  {0, 0x2000, 0},
};

} // namespace

bool SCRIPTCOMMAND_ChangeObjectFlag(CObject* object, int32_t number, bool on, bool withTwelve)
{
    // The range check comes before the table lookup, so a bad number never indexes outside the 13
    // entries.
    if (number < 0 || number > (withTwelve ? 12 : 11) || !object)
        return false;
    const ObjectFlag& flag = scriptcommand_flags[number];
    MAPOBJECT_SetFlagBits(object, flag.word, flag.bit, on);
    // The follow-up runs after the bit changes, so gravity and quadtree listing see the new flag
    // value.
    if (flag.after == 1) {
        MAPOBJECT_UpdateGravity(object, false);
    } else if (flag.after == 2) {
        SCRIPTCOMMAND_UpdateQuadtreeListing(object);
    }
    return true;
}

void SCRIPTCOMMAND_LinkInQuadtree(CObject* object)
{
    // An object is listed once: a second insertion would list it twice.
    CMapObjectBase* mapObject = MAPOBJECT_Get(object);
    // An empty quadtreeLeaves list is taken to mean the object is not listed yet.
    if (mapObject && mapObject->quadtreeLeaves.empty())
        QUADTREE_InsertObject(QUADTREE_GetQuadtree(), mapObject);
}

void SCRIPTCOMMAND_UnlinkFromQuadtree(CObject* object)
{
    if (CMapObjectBase* mapObject = MAPOBJECT_Get(object))
        QUADTREE_RemoveObject(mapObject);
}

void SCRIPTCOMMAND_UpdateQuadtreeListing(CObject* object)
{
    const CMapObjectBase* mapObject = MAPOBJECT_Get(object);
    // An object that is not a map object goes to the unlink branch, where MAPOBJECT_Get yields
    // nothing and nothing happens.
    if (mapObject && mapObject->IsInQuadtree())
        SCRIPTCOMMAND_LinkInQuadtree(object);
    else
        SCRIPTCOMMAND_UnlinkFromQuadtree(object);
}

void SCRIPTCOMMAND_ShakeCameras(int32_t kind, int32_t amplitude, int32_t angle, int32_t ticks, bool keepStronger)
{
    // The 16.16 amplitude becomes a float in world units: 131072 gives 2.0.
    const float strength = float(amplitude / 65536.0);
    CObjectIterator cameras("Camera");
    for (CObject* camera = cameras.Next(); camera; camera = cameras.Next()) {
        CameraShake& shake = CAMERA_Get(camera)->shake;
        // A nonzero ticks counts as a running shake. Only a strictly stronger running shake is
        // kept; an equal one is replaced.
        if (keepStronger && shake.ticks != 0 && shake.amplitude > strength)
            continue;
        shake.ticks = uint32_t(kind);
        shake.amplitude = shake.startAmplitude = strength;
        // The angle is shifted left 16 bits before it is stored.
        shake.angular = shake.startAngular = uint32_t(angle) << 16;
        shake.fade = shake.startFade = ticks;
    }
}

const char* SCRIPTCOMMAND_NextMap(const char* name)
{
    // A null or empty name falls through to the current map's next map, then to the current map's
    // own name.
    if (name && name[0])
        return name;
    const MapListEntry* entry = MAP_GetMapInfo();
    if (entry && entry->info.nextMap[0])
        return entry->info.nextMap;
    return MAP_GetMapName();
}

void SCRIPTCOMMAND_EndKillChain(CPlayer& player)
{
    // Both charge thresholds are checked only for chains of 3 or more. A finisher level of 240 or
    // more unlocks both achievements.
    if (player.killChain >= 3) {
        if (player.finisherLevel >= 60)
            ACHIEVEMENTS_UnlockAchievement(35);
        if (player.finisherLevel >= 240)
            ACHIEVEMENTS_UnlockAchievement(36);
    }
    // The chain is cleared whether or not any achievement was unlocked.
    PLAYER_ClearKillChain(player);
}
