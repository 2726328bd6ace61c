// The map list, the map held in memory, the map's sections and its music.
#include "game/world/map_internal.h"

#include "core/command.h"
#include "core/file.h"
#include "core/sound.h"
#include "core/text.h"
#include "core/texture.h"
#include "game/world/map_front_end.h"
#include "game/world/stream.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// The map held in memory, owned here until MAP_SetMapBuffer replaces it or map_ReleaseMapBuffer
// hands it to a stream; null when there is none.
static uint8_t* map_buffer;
// 0xFFFFFFFF marks that no buffer is held; map_GetMapBufferSize reports 0 in its place, so readers
// of the size go through it.
static uint32_t map_bufferSize = 0xFFFFFFFF;

// One byte per section. Every function that resizes these vectors changes both alike, so they
// always have the same length and map_GetSection can index the second after checking only the
// first.
static std::vector<uint8_t> map_sectionsComplete;
static std::vector<uint8_t> map_sectionsCheckpoint;

// The music name that play starts with once the map runs; MAP_Tick stops the music when it is
// empty.
static char map_music[MAP_PATH_SIZE];
static uint8_t map_musicLoop;
// Every music name loaded or started for this map, duplicates included; map_UnloadMapMusic asks
// the sound module to unload each one.
static std::vector<std::string> map_musicList;

// ---------------------------------------------------------------------------
// The map held in memory.

void MAP_SetMapBuffer(uint8_t* buffer, uint32_t size)
{
    // The previous buffer is freed before the new one is kept; free of a null pointer does
    // nothing, so the first call needs no check.
    free(map_buffer);
    map_buffer = buffer;
    // A null buffer puts the size back to the no-buffer marker, whatever size was passed.
    map_bufferSize = buffer ? size : 0xFFFFFFFF;
}

bool MAP_HasMapBuffer()
{
    return map_buffer != nullptr;
}

uint32_t map_GetMapBufferSize()
{
    // Gives 0 rather than the marker when nothing is held, so a caller can use the result as a
    // byte count.
    return map_buffer ? map_bufferSize : 0;
}

void map_ReleaseMapBuffer()
{
    // Only the pointer is dropped; the stream that attached the buffer now frees it.
    map_buffer = nullptr;
    map_bufferSize = 0xFFFFFFFF;
}

CMemoryFile map_OpenMapBufferCopy()
{
    CMemoryFile stream;
    const uint32_t size = map_GetMapBufferSize();
    // No buffer gives a size of 0 and no allocation, and a failed malloc also leaves the stream
    // with no data. The copy belongs to the stream, so the held buffer survives the stream's
    // Close.
    uint8_t* copy = size ? static_cast<uint8_t*>(malloc(size)) : nullptr;
    if (copy) {
        memcpy(copy, map_buffer, size);
        stream.AttachBuffer(copy, int32_t(size));
    }
    return stream;
}

// ---------------------------------------------------------------------------
// The map list.

MapListEntry* MAP_FindMapListEntryOrLast(const char* fileName)
{
    // A name is looked up as given; with no name, the last entry in the list is returned, and an
    // empty list gives null.
    if (fileName)
        return MAP_FindMapListEntry(fileName);
    const uint32_t count = MAP_GetNumMapListEntries();
    return count ? MAP_GetMapListEntry(count - 1) : nullptr;
}

// The reads follow the file's layout field by field; moving one shifts every later field and
// misreads the rest of the record.
static void map_ReadMapInfo(CMemoryFile& stream, MapInfo& info)
{
    STREAM_ReadString16(stream, info.name);
    STREAM_ReadString16(stream, info.storyboard);
    STREAM_ReadString16(stream, info.skybox);
    STREAM_ReadString16(stream, info.nextMap);
    info.parTime = STREAM_ReadU16(stream);
    info.parScore = STREAM_ReadU32(stream);
    info.quickPlayOrder = STREAM_ReadU16(stream);
    STREAM_ReadString16(stream, info.author);
    STREAM_ReadString16(stream, info.description);
    STREAM_ReadString16(stream, info.music);
    STREAM_ReadString16(stream, info.bossMusic);
    STREAM_ReadString16(stream, info.ambientSound);
    info.ambientVolume = STREAM_ReadF32(stream);
    info.fogEnabled = STREAM_ReadU8(stream);
    info.fogColor = STREAM_ReadU32(stream);
    info.fogStart = STREAM_ReadF32(stream);
    info.fogEnd = STREAM_ReadF32(stream);
    info.flags = STREAM_ReadU32(stream);
}

// The entry of the named map file, or of the map held in memory when the
// name is null.
static MapListEntry map_ReadMapListEntry(const char* fileName)
{
    CMemoryFile stream;
    if (fileName)
        stream = FILE_GetFileData(fileName, nullptr);
    else if (map_buffer)
        stream.AttachBuffer(map_buffer, int32_t(map_bufferSize));
    MapListEntry entry = {};
    // A map held in memory has no file name, so its entry's name stays empty.
    if (fileName)
        TEXT_Copy(entry.fileName, fileName);
    const uint32_t magic = STREAM_ReadU32(stream);
    const uint32_t version = STREAM_ReadU32(stream);
    // Only this magic with version 25 counts as the current format; any other file still gets an
    // entry, with formatIsCurrent 0 and empty info.
    if (magic == 0x50414D4D && version == 25) {
        entry.formatIsCurrent = 1;
        map_ReadMapInfo(stream, entry.info);
        // The stream over the held buffer stays open here, so the buffer is kept for the load that
        // follows.
        if (fileName)
            stream.Close();
    } else {
        // The in-memory map goes with its stream.
        stream.Close();
        // A held map of another format is dropped along with its stream.
        if (!fileName)
            map_ReleaseMapBuffer();
    }
    return entry;
}

void MAP_AddMapListEntry(const char* fileName)
{
    // Appends an entry for every call, including one for a file of another format.
    MAP_AppendMapListEntry(map_ReadMapListEntry(fileName));
}

void MAP_ForgetRefusedMapFile(const char* fileName)
{
    // Nothing happens, not even a menu refresh, unless the name is non-empty and the file module
    // reports that it forgot a command-line file of that name.
    if (!fileName || !fileName[0] || !FILE_ForgetCommandLineFile(fileName))
        return;
    // Its entries now describe the game's own map of that name, or nothing
    // that can be started.
    for (uint32_t i = 0; i < MAP_GetNumMapListEntries(); ++i) {
        MapListEntry* entry = MAP_GetMapListEntry(i);
        // Names match without regard to case, and every matching entry is updated, not just the
        // first.
        if (!TEXT_EqualNoCase(entry->fileName, fileName))
            continue;
        // Once the command-line file is forgotten, a file of the same name found elsewhere is read
        // again in its place; with none, the entry keeps its name but loses its info and format
        // mark.
        if (FILE_FileExists(entry->fileName, nullptr)) {
            *entry = map_ReadMapListEntry(entry->fileName);
        } else {
            entry->formatIsCurrent = 0;
            entry->info = MapInfo{};
        }
    }
    // The menus are refreshed so they no longer offer what the refused file described.
    MENU_RefreshForLoadedFiles();
}

void MAP_BuildMapList()
{
    // Restarts the search so each build walks the map sources from the start.
    FILE_ResetDirectorySearch();
    for (;;) {
        FileSearchResult file = FILE_GetNextFileInDirectoryFromSources(".map", "maps");
        if (!file.found)
            break;
        // Only the file's name is wanted, so its data is closed straight away.
        file.data.Close();
        char name[MAP_PATH_SIZE];
        // A result without an entry gives an empty name and adds nothing to the list.
        TEXT_Copy(name, file.entry ? file.entry->name : "");
        if (name[0])
            MAP_AddMapListEntry(name);
    }
}

// ---------------------------------------------------------------------------
// Sections.

void MAP_SetNumSections(uint32_t count)
{
    // Both vectors are resized to count and zeroed, so any earlier progress and checkpoint are
    // lost.
    map_sectionsComplete.assign(count, 0);
    map_sectionsCheckpoint.assign(count, 0);
}

void map_ClearSectionVectors()
{
    map_sectionsComplete.clear();
    map_sectionsCheckpoint.clear();
}

uint32_t MAP_GetNumSections()
{
    return uint32_t(map_sectionsComplete.size());
}

bool MAP_IsSectionComplete(uint32_t section)
{
    // A section past the end reads as not complete.
    return section < map_sectionsComplete.size() && map_sectionsComplete[section];
}

void MAP_CompleteSection()
{
    // Marks only the first incomplete section. With three sections and the first done, index 1 is
    // marked and "SECTION 2 OF 3" shown; when all are done nothing happens.
    for (size_t i = 0; i < map_sectionsComplete.size(); ++i) {
        if (map_sectionsComplete[i])
            continue;
        map_sectionsComplete[i] = 1;
        char text[64];
        snprintf(text, sizeof(text), "SECTION %d OF %d", int(i + 1), int(map_sectionsComplete.size()));
        HUD_ShowMessage(text, TEXTURE_FindTexture("sectioncomplete.png", TEXTURE_GENERAL), 2, 0);
        return;
    }
}

void MAP_StoreSectionCheckpoint()
{
    // Copies the whole vector, so the checkpoint takes the current length as well as the flags.
    map_sectionsCheckpoint = map_sectionsComplete;
}

void MAP_RestoreSectionCheckpoint()
{
    // Progress made since the last store is lost.
    map_sectionsComplete = map_sectionsCheckpoint;
}

void MAP_ClearSections()
{
    // Clears completion only; the checkpoint vector is left as it was.
    std::fill(map_sectionsComplete.begin(), map_sectionsComplete.end(), 0);
}

// The saved map state appends sections one by one to empty vectors.
void map_AppendSection(uint8_t complete, uint8_t checkpoint)
{
    // Any nonzero value is stored as 1.
    map_sectionsComplete.push_back(complete ? 1 : 0);
    map_sectionsCheckpoint.push_back(checkpoint ? 1 : 0);
}

bool map_GetSection(uint32_t section, uint8_t& complete, uint8_t& checkpoint)
{
    // A section past the end returns false and leaves both outputs untouched.
    if (section >= map_sectionsComplete.size())
        return false;
    complete = map_sectionsComplete[section];
    checkpoint = map_sectionsCheckpoint[section];
    return true;
}

// ---------------------------------------------------------------------------
// Map music.

const char* MAP_GetMapMusic()
{
    return map_music;
}

uint8_t MAP_GetMapMusicLoop()
{
    return map_musicLoop;
}

void map_SetMapMusic(const char* name, uint8_t loop)
{
    // A null name is kept as empty, which MAP_Tick reads as no music.
    TEXT_Copy(map_music, name ? name : "");
    map_musicLoop = loop;
}

void MAP_PrecacheMusic(const char* name)
{
    // The name is listed whatever the load did, so the unload asks for it in every case.
    SOUND_LoadMusicFile(name);
    char kept[MAP_PATH_SIZE];
    TEXT_Copy(kept, name);
    map_musicList.emplace_back(kept);
}

void MAP_ChangeMusic(const char* name, uint8_t loop)
{
    // Only music that actually started is listed for unloading.
    if (SOUND_PlayMusic(name, loop, 3)) {
        char kept[MAP_PATH_SIZE];
        TEXT_Copy(kept, name);
        map_musicList.emplace_back(kept);
    }
}

void map_UnloadMapMusic()
{
    for (const std::string& name : map_musicList)
        SOUND_UnloadMusic(name.c_str());
    // A name listed twice is unloaded twice; the list then starts empty for the next map.
    map_musicList.clear();
}

static void map_ChangeMusicCommand(const CommandArgs& args)
{
    // Needs a second word, the music name, and a running map; the music it starts always loops.
    if (args.size() < 2 || MAP_GetMapState() != MAPSTATE_RUNNING)
        return;
    MAP_ChangeMusic(args[1], 1);
}

// A static object, so the command exists from program start under the name map_changemusic.
static ConsoleCommand map_changeMusicCommand("map_changemusic", map_ChangeMusicCommand);
