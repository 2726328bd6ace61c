// Map changes, the map module's start-up, shutdown and unload, and the map
// console commands.
#include "game/world/map_internal.h"

#include "core/command.h"
#include "core/console.h"
#include "core/error.h"
#include "core/file.h"
#include "core/game.h"
#include "core/renderer.h"
#include "core/sound.h"
#include "core/text.h"
#include "core/texture.h"
#include "services/remote_storage.h"
#include "game/world/map_front_end.h"
#include "game/world/map_object_base.h"
#include "game/world/mesh.h"
#include "game/world/object.h"
#include "game/world/octree.h"
#include "game/world/quadtree.h"
#include "game/world/switch.h"

#include <cstdarg>
#include <cstdlib>
#include <cstring>

static bool map_ChangesRefused()
{
    const uint32_t state = MAP_GetMapState();
    return state == MAPSTATE_THREAD_RUNNING || state == MAPSTATE_THREAD_DONE;
}

// Leaves whatever screen is up before a new load starts. The console is
// not one of them: see CONSOLE_Close.
static void map_LeaveCurrentScreen()
{
    SOUND_StopMusic();
    MAP_UnloadMap();
    TITLE_Stop();
    CREDITS_Stop();
    INTERMISSION_Reset();
    GAMEOVER_Stop();
    CUTSCENE_Stop();
    STORYBOARD_Stop();
    MENU_CloseAllMenus();
}

// A refused change prints its reason on the console and leaves the screen
// as it was. When that screen is empty (a map named on the command line
// skipped the title; a menu or storyboard ended to start the map), the
// reason shows at once in the error box over the main menu, as a map that
// fails to load shows its own. With titleWithoutMap the title comes back
// whenever no map is loaded and something else is on screen.
static void map_Refuse(bool titleWithoutMap, const char* format, ...) __attribute__((format(printf, 2, 3)));
static void map_Refuse(bool titleWithoutMap, const char* format, ...)
{
    // Whole for the error menu (a path can be long); the console keeps what
    // its line holds.
    char text[ERROR_TEXT_SIZE];
    va_list args;
    va_start(args, format);
    TEXT_FormatV(text, sizeof(text), format, args);
    va_end(args);
    CONSOLE_Printf(2, "%s", text);
    if (MENU_NothingOnScreen()) {
        text[strcspn(text, "\n")] = 0;
        MENU_ShowError(text);
    } else if (titleWithoutMap && MAP_GetMapState() == MAPSTATE_NONE) {
        TITLE_Start();
    }
}

// The checks every change by name makes: the file exists as given or with
// ".map" appended (resolved receives the name found), and its map list
// entry is of the current format. A name without an entry is refused like a
// map of another format. The messages show the name as given.
static bool map_CheckMap(const char* name, char (&resolved)[MAP_PATH_SIZE], MapListEntry** entry)
{
    TEXT_Copy(resolved, name);
    if (!FILE_FileExists(resolved, nullptr)) {
        TEXT_Append(resolved, ".map");
        if (!FILE_FileExists(resolved, nullptr)) {
            map_Refuse(true, "Couldn't find map: \"%s\"!\n", name);
            return false;
        }
    }
    MapListEntry* found = MAP_FindMapListEntryOrLast(resolved);
    if (!found || !found->formatIsCurrent) {
        MAP_ForgetRefusedMapFile(resolved);
        map_Refuse(false, "Map \"%s\" is of a different format and cannot be loaded.", name);
        return false;
    }
    if (entry)
        *entry = found;
    return true;
}

static bool map_IsCredits(const char* name)
{
    return TEXT_EqualNoCase(name, "!credits");
}

bool MAP_ChangeMap(const char* name)
{
    if (map_ChangesRefused())
        return false;
    char resolved[MAP_PATH_SIZE];
    if (!map_CheckMap(name, resolved, nullptr))
        return false;
    map_LeaveCurrentScreen();
    MAP_StartLoadingThread(resolved);
    return true;
}

bool MAP_ChangeMapFromSave(const char* name, CMemoryFile* savedGame)
{
    if (map_ChangesRefused())
        return false;
    char resolved[MAP_PATH_SIZE];
    if (!map_CheckMap(name, resolved, nullptr))
        return false;
    map_LeaveCurrentScreen();
    MAP_StartQuicksaveLoadingThread(resolved, savedGame);
    return true;
}

bool MAP_ChangeMapOrCredits(const char* name)
{
    if (map_ChangesRefused())
        return false;
    const bool credits = map_IsCredits(name);
    char resolved[MAP_PATH_SIZE] = "";
    MapListEntry* entry = nullptr;
    if (!credits && !map_CheckMap(name, resolved, &entry))
        return false;
    // The unload empties the next map's storyboard: take it first.
    char storyboard[MAP_NAME_SIZE] = "";
    if (MAP_GetNextMapStoryboard()[0])
        TEXT_Copy(storyboard, MAP_GetNextMapStoryboard());
    else if (entry)
        TEXT_Copy(storyboard, entry->info.storyboard);
    map_LeaveCurrentScreen();
    if (storyboard[0]) {
        // A storyboard before the credits leads on to them, not to a map.
        STORYBOARD_Start(storyboard, credits ? "!credits" : resolved);
        return true;
    }
    if (credits) {
        PLAYER_ClearCarriedState();
        CREDITS_Start(false);
        return true;
    }
    LOADING_PickTipAndImage();
    MAP_StartLoadingThread(resolved);
    return true;
}

bool MAP_PlayWorkshopMap(const char* fileName)
{
    if (map_ChangesRefused() || !REMOTESTORAGE_FileExists(fileName))
        return false;
    const int32_t size = REMOTESTORAGE_GetFileSize(fileName);
    uint8_t* buffer = size > 0 ? static_cast<uint8_t*>(calloc(size_t(size), 1)) : nullptr;
    if (!buffer || REMOTESTORAGE_FileRead(fileName, buffer, size) != size) {
        free(buffer);
        map_Refuse(false, "%s: Couldn't read Workshop map \"%s\"!", "MAP_PlayWorkshopMap", fileName);
        return false;
    }
    MAP_SetMapBuffer(buffer, uint32_t(size));
    MAP_StartWorkshopMap();
    return true;
}

bool MAP_StartWorkshopMap()
{
    if (map_ChangesRefused())
        return false;
    MAP_AddMapListEntry(nullptr);
    const MapListEntry* entry = MAP_FindMapListEntryOrLast(nullptr);
    if (!entry || !entry->formatIsCurrent) {
        map_Refuse(false, "The downloaded Workshop map is of a different format and cannot be loaded.");
        return false;
    }
    map_LeaveCurrentScreen();
    MAP_StartLoadingThread(nullptr);
    return true;
}

void MAP_UnloadMap()
{
    map_ClearSectionVectors();
    SOUND_StopMusic();
    for (uint32_t group = 0; group < 8; ++group)
        SOUND_StopSounds(nullptr, true, group);
    for (uint32_t group : {0u, 1u, 4u, 5u, 6u, 7u})
        SOUND_StopSounds(nullptr, false, group);
    SOUND_StopAllSounds();
    SWITCH_ClearSwitchedFaces();
    RENDERER_UnloadMapData();
    OBJECT_DeleteAllObjects();
    HUD_Reset();
    TEXTURE_FreeTextures(TEXTURE_MAP);
    MESH_FreeAllMeshes();
    OCTREE_Free();
    QUADTREE_Clear();
    if (const MapListEntry* entry = MAP_GetMapInfo()) {
        if (entry->info.music[0])
            SOUND_UnloadMusic(entry->info.music);
        if (entry->info.bossMusic[0])
            SOUND_UnloadMusic(entry->info.bossMusic);
    }
    MAP_SetMapInfo(nullptr);
    map_UnloadMapMusic();
    MAP_SetNextMapStoryboard("");
    CUTSCENE_SetNewMapCutscene("");
    MAPSCRIPT_UnloadMapScript();
    MAP_FreeMapRecords();
    MAP_SetMapState(MAPSTATE_NONE);
}

void MAP_Construct()
{
    MAP_SetTimeScale(1.0f);
    MAP_ClearMapList();
    MAP_SetMapState(MAPSTATE_NONE);
    MAP_SetMapTime(0);
    MAP_ClearFrameRendered();
    MAP_SetMapBuffer(nullptr, 0);
    MAP_SetNextMapStoryboard("");
    MAP_FreeMapRecords();
    MAP_BuildMapList();
}

void MAP_Destruct()
{
    MAP_JoinLoadingThread();
    MAP_ClearMapList();
    MAP_UnloadMap();
    MAP_SetMapBuffer(nullptr, 0);
}

// ---------------------------------------------------------------------------
// Console commands.

// The next map and the attack runs start clean: the recording and the
// playback are both let go, whatever state they report.
static void map_DropReplay()
{
    REPLAY_DiscardRecording();
    REPLAY_StopPlayback();
}

static void map_MapCommand(const CommandArgs& args)
{
    if (args.size() < 2 || map_ChangesRefused())
        return;
    if (!MAP_MapExists(args[1])) {
        map_Refuse(false, "Couldn't find map: \"%s\"!\n", args[1]);
        return;
    }
    REPLAY_StopAll();
    GAME_SetGameMode(0);
    PLAYER_ClearCarriedState();
    MAP_ChangeMapOrCredits(args[1]);
}

static void map_MapNextCommand(const CommandArgs&)
{
    if (MAP_GetMapState() != MAPSTATE_RUNNING)
        return;
    const MapListEntry* entry = MAP_GetMapInfo();
    if (!entry || !entry->info.nextMap[0]) {
        CONSOLE_Printf(2, "Next map information not found for this map!");
        return;
    }
    char next[MAP_PATH_SIZE];
    TEXT_Copy(next, entry->info.nextMap);
    char resolved[MAP_PATH_SIZE];
    if (!map_IsCredits(next) && !map_CheckMap(next, resolved, nullptr))
        return;
    GAME_SetGameMode(0);
    PLAYER_ClearCarriedState();
    map_DropReplay();
    MAP_ChangeMapOrCredits(next);
}

static void map_MapReloadCommand(const CommandArgs&)
{
    if (MAP_GetMapState() != MAPSTATE_RUNNING)
        return;
    char name[MAP_PATH_SIZE];
    TEXT_Copy(name, MAP_GetMapName());
    MAP_UnloadMap();
    LOADING_PickTipAndImage();
    MAP_ChangeMap(name);
}

static void map_AttackCommand(const CommandArgs& args, uint32_t mode)
{
    if (args.size() < 2 || map_ChangesRefused())
        return;
    if (!MAP_MapExists(args[1])) {
        map_Refuse(false, "Couldn't find map: \"%s\"!\n", args[1]);
        return;
    }
    LOADING_PickTipAndImage();
    map_DropReplay();
    GAME_SetGameMode(mode);
    PLAYER_ClearCarriedState();
    MAP_ChangeMap(args[1]);
}

static void map_MapChangeCommand(const CommandArgs& args)
{
    if (args.size() < 2)
        return;
    INTERMISSION_CapMedal(0);
    PLAYER_ClearEpisodeRun();
    INTERMISSION_Start(args[1]);
}

static void map_PrintLightInfluencesCommand(const CommandArgs& args)
{
    if (args.size() < 2)
        return;
    const uint16_t tag = uint16_t(atoi(args[1]));
    for (uint32_t i = 0; i < MAP_GetNumFaceTagGroups(); ++i) {
        const FaceTagGroup* group = MAP_GetFaceTagGroup(i);
        if (group->tag != tag)
            continue;
        for (CObject* object : group->lights) {
            const CMapObjectBase* light = MAPOBJECT_Get(object);
            LightmapLight info;
            if (!light || !light->GetLightmapLight(info))
                continue;
            CONSOLE_Printf(2, "%d: (%5.2f, %5.2f, %5.2f), (%5.2f, %5.2f, %5.2f)", int(light->tag),
                           light->position.x / 65536.0, light->position.y / 65536.0,
                           light->position.z / 65536.0, double(info.colour[0]), double(info.colour[1]),
                           double(info.colour[2]));
        }
        return;
    }
}

static ConsoleCommand map_mapCommand("map", map_MapCommand);
static ConsoleCommand map_mapNextCommand("map_next", map_MapNextCommand);
static ConsoleCommand map_mapReloadCommand("map_reload", map_MapReloadCommand);
static ConsoleCommand map_timeAttackCommand("timeattack", [](const CommandArgs& args) { map_AttackCommand(args, 3); });
static ConsoleCommand map_scoreAttackCommand("scoreattack",
                                             [](const CommandArgs& args) { map_AttackCommand(args, 4); });
static ConsoleCommand map_mapChangeCommand("map_change", map_MapChangeCommand);
static ConsoleCommand map_printLightInfluencesCommand("printlightinfluences", map_PrintLightInfluencesCommand);
