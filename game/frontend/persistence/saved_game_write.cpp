// Writing the quicksave and the autosaves.
#include "game/frontend/persistence/saved_game.h"
#include "game/frontend/persistence/saved_game_internal.h"

#include "core/byte_order.h"
#include "core/console.h"
#include "core/cvars.h"
#include "core/file.h"
#include "game/play/player.h"
#include "game/play/player_spawn.h"
#include "core/memory_file.h"
#include "core/sound.h"
#include "core/text.h"
#include "game/frontend/hud/hud.h"
#include "game/frontend/screens/intermission.h"
#include "services/remote_storage.h"
#include "game/script/game_script.h"
#include "game/script/map_script.h"
#include "game/world/map.h"
#include "game/world/object.h"
#include "game/world/object_type.h"
#include "game/world/switch.h"

#include <cstring>
#include <ctime>

// The slot is zero-padded to two digits, so slot 2 gives "savedgames\autosave02.qsg".
bool SAVEDGAME_GetFileName(int32_t slot, char (&name)[260])
{
    if (slot == SAVEDGAME_QUICKSAVE_SLOT) {
        TEXT_Copy(name, SAVEDGAME_QUICKSAVE_FILE);
        return true;
    }
    if (slot < 0 || slot >= SAVEDGAME_NUM_AUTOSAVES)
        return false;
    TEXT_Format(name, sizeof(name), "savedgames\\autosave%02d.qsg", int(slot));
    return true;
}

// Stored little-endian, the order CSavedGameReader::Int reads.
static void savedgame_WriteInt(CMemoryFile& stream, int32_t value)
{
    uint8_t bytes[4];
    BYTEORDER_WriteU32(bytes, uint32_t(value));
    stream.Write(bytes, 4);
}

static void savedgame_WriteString(CMemoryFile& stream, const char* text, size_t limit)
{
    // strnlen caps the length at limit, so a longer text is stored cut to limit bytes; no
    // terminator is stored, and a null text stores length 0.
    const size_t length = strnlen(text ? text : "", limit);
    savedgame_WriteInt(stream, int32_t(length));
    if (length)
        stream.Write(text, int32_t(length));
}

// Items 1 to 7: magic, version, the mods in load order, the local time in
// the asctime form, the map, the skill setting.
static void savedgame_WriteHeader(CMemoryFile& stream, const char (&magic)[4], const char* mapName)
{
    stream.Write(magic, 4);
    savedgame_WriteInt(stream, SAVEDGAME_VERSION);
    // The mods go out in index order, the order savedgame_ModsMatch compares against.
    const int32_t mods = FILE_GetNumMods();
    savedgame_WriteInt(stream, mods);
    for (int32_t i = 0; i < mods; ++i)
        savedgame_WriteString(stream, FILE_GetModName(i), SAVEDGAME_MAX_MOD_NAME);
    // date keeps its initial text when localtime_r fails, and is set back to it when asctime_r
    // fails; at most 35 bytes are stored.
    char date[36] = "DAZU AGO";
    const time_t now = time(nullptr);
    struct tm local;
    if (localtime_r(&now, &local) && !asctime_r(&local, date))
        TEXT_Copy(date, "DAZU AGO");
    savedgame_WriteString(stream, date, sizeof(date) - 1);
    savedgame_WriteString(stream, mapName, SAVEDGAME_MAX_MAP_NAME);
    // The skill stored is gm_skill's current value.
    savedgame_WriteInt(stream, gm_skill.GetValue());
}

// Hands the stream to remote storage and frees it; says so when the write
// fails.
static bool savedgame_Store(CMemoryFile& stream, const char* fileName, const char* function)
{
    // A stream with no data is not handed to storage and counts as a failed write; the stream is
    // closed either way.
    const bool written = stream.GetData() && REMOTESTORAGE_FileWrite(fileName, stream.GetData(), stream.GetSize());
    stream.Close();
    if (!written)
        CONSOLE_Printf(2, "%s: Couldn't write %s!", function, fileName);
    return written;
}

// The map stored is the current map's file name, or empty without map info. The score goes
// straight after the header, where LoadQuicksave and SAVEDGAME_GetScore look for it, and the
// sections follow in this order.
void SAVEDGAME_BuildQuicksave(CMemoryFile& stream)
{
    const MapListEntry* entry = MAP_GetMapInfo();
    savedgame_WriteHeader(stream, SAVEDGAME_QUICKSAVE_MAGIC, entry ? entry->fileName : "");
    savedgame_WriteInt(stream, PLAYER_GetScore());
    OBJECT_SaveObjectList(stream);
    INTERMISSION_SaveStats(stream);
    MAP_SaveMapState(stream);
    MAPSCRIPT_SaveState(stream);
    SWITCH_SaveSwitches(stream);
    GAMESCRIPT_SaveState(stream);
    HUD_SaveToQuicksave(stream);
    SOUND_SaveSounds(stream);
}

bool SAVEDGAME_Quicksave()
{
    CMemoryFile stream;
    SAVEDGAME_BuildQuicksave(stream);
    return savedgame_Store(stream, SAVEDGAME_QUICKSAVE_FILE, "SAVEDGAME_Quicksave");
}

// The value an inventory item is stored with: 1 for a weapon or an
// artifact, the amount for ammunition; false for anything else, which is
// not stored.
static bool savedgame_ItemValue(const NamedValue& item, int32_t& value)
{
    const ObjectType* type = OBJECTTYPE_FindType(item.name);
    if (!type)
        return false;
    // Weapons and artifacts store 1 whatever item.value holds; a type that is a kind of more than
    // one is settled by the first matching check.
    if (OBJECTTYPE_IsKindOf(type, OBJECTTYPE_GetBuiltinType(BUILTIN_WEAPONOBJECT)) ||
        OBJECTTYPE_IsKindOf(type, OBJECTTYPE_GetBuiltinType(BUILTIN_ARTIFACTOBJECT))) {
        value = 1;
        return true;
    }
    if (OBJECTTYPE_IsKindOf(type, OBJECTTYPE_GetBuiltinType(BUILTIN_AMMOOBJECT))) {
        value = item.value;
        return true;
    }
    return false;
}

bool SAVEDGAME_Autosave(const char* nextMap)
{
    // Only the low two bits choose the slot: a value of 6 writes slot 2 and then sets 3; after
    // slot 3 it wraps to 0.
    const int32_t slot = save_autosavenum.GetValue() & 3;
    char fileName[260];
    SAVEDGAME_GetFileName(slot, fileName);
    CMemoryFile stream;
    savedgame_WriteHeader(stream, SAVEDGAME_AUTOSAVE_MAGIC, nextMap);
    // The checkpoint is what the live player would carry on.
    PLAYER_StoreCarriedState();
    const CarriedPlayerState& carried = PLAYER_GetCarriedState();
    savedgame_WriteString(stream, carried.weaponName, SAVEDGAME_MAX_TYPE_NAME);
    // The values go out in the same visitor order the reader uses, each cast to int32.
    savedgame_VisitCheckpointValues(carried, [&](auto field) { savedgame_WriteInt(stream, int32_t(field)); });
    for (uint32_t counter : carried.counters)
        savedgame_WriteInt(stream, int32_t(counter));
    stream.Write(&carried.episodeStarted, 1);
    // The count precedes the items, so one pass counts what savedgame_ItemValue keeps and a second
    // writes them; both passes must keep the same items.
    int32_t count = 0;
    int32_t value = 0;
    for (const NamedValue& item : carried.inventory)
        count += savedgame_ItemValue(item, value) ? 1 : 0;
    savedgame_WriteInt(stream, count);
    for (const NamedValue& item : carried.inventory)
        if (savedgame_ItemValue(item, value)) {
            savedgame_WriteString(stream, item.name, SAVEDGAME_MAX_TYPE_NAME);
            savedgame_WriteInt(stream, value);
        }
    // A failed write leaves the slot as it was, so the next autosave tries the same file.
    if (!savedgame_Store(stream, fileName, "SAVEDGAME_Autosave"))
        return false;
    save_autosavenum.SetValue((slot + 1) & 3);
    return true;
}

void SAVEDGAME_DeleteQuicksave()
{
    REMOTESTORAGE_FileDelete(SAVEDGAME_QUICKSAVE_FILE);
}
