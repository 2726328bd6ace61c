// The map loading thread: the two starters, the thread's reading of a map
// file (and of the rest of a saved game), and the per-tick watch that
// finishes a load and starts play.
#include "game/world/map_internal.h"

#include "core/console.h"
#include "core/error.h"
#include "core/file.h"
#include "core/game.h"
#include "core/main_loop.h"
#include "core/renderer.h"
#include "core/skill.h"
#include "core/sound.h"
#include "core/surface.h"
#include "core/text.h"
#include "core/timer.h"
#include "game/world/lightmap.h"
#include "mapfile/map_file_check.h"
#include "game/world/map_front_end.h"
#include "game/world/object.h"
#include "game/world/object_type.h"
#include "game/world/octree.h"
#include "game/world/quadtree.h"
#include "game/world/stream.h"
#include "game/world/switch.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

// The loading thread and what it leaves for MAP_Tick: whether it has ended,
// whether its work ran to the end, and the recoverable error that stopped
// it. A fatal error is handed to the main thread by ERROR_RunWorker.
static std::thread map_thread;
// Guards the four result fields below, which the loading thread writes and the main thread reads.
static std::mutex map_threadLock;
// Notified once the thread has set map_threadEnded; MAP_Tick waits on it for a few milliseconds
// each tick.
static std::condition_variable map_threadEnd;
// Set last, under the lock, after the other results are written, so a reader that sees it true
// also sees the others.
static bool map_threadEnded;
// True only when the worker ran to the end and no recoverable error was caught.
static bool map_threadCompleted;
static bool map_threadFailed;
// The recoverable error's text, handed to map_FinishThread by swapping it out.
static std::string map_threadError;

// The same pair that map_ReadMapListEntry checks to mark a map file's format as current.
constexpr uint32_t MAP_MAGIC = 0x50414D4D; // "MMAP"
constexpr uint32_t MAP_VERSION = 25;
// The longest map script kept; a longer one is skipped with a warning and the map loads without
// it.
constexpr uint32_t MAP_MAX_SCRIPT = 0x3FFFF;

// A progress line: to the process console.
static void map_Progress(const char* line)
{
    // fputs adds no newline, so every progress line carries its own.
    fputs(line, stdout);
}

// A timing line: to the console log, with the stopwatch's milliseconds as
// seconds.
static void map_Timing(const char* format, const char* word, uint32_t milliseconds)
{
    // The word, when given, comes before the seconds in the format. For example, 2345 ms prints as
    // 2.345.
    if (word)
        CONSOLE_Printf(0, format, word, int(milliseconds / 1000), int(milliseconds % 1000));
    else
        CONSOLE_Printf(0, format, int(milliseconds / 1000), int(milliseconds % 1000));
}

static uint32_t map_Elapsed(uint32_t start)
{
    // The stopwatch is a copy, so the caller's keeps running and can be read again, as the total
    // one is at the end of the load; the value left in the copy after the stop is returned as the
    // elapsed milliseconds.
    TIMER_StopStopwatch(&start);
    return start;
}

// Frees a saved-game stream however the thread ends.
struct SavedGameOwner {
    // Null for a new map load, in which case nothing is freed.
    CMemoryFile* stream;
    ~SavedGameOwner()
    {
        if (stream) {
            // The saved-game stream is deleted here, so the one passed to
            // MAP_StartQuicksaveLoadingThread must come from new and passes to the thread.
            stream->Close();
            delete stream;
        }
    }
};

// Frees the map file's bytes however the thread ends.
struct MapStreamOwner {
    CMemoryFile stream;
    // Runs during stack unwinding too, so a load stopped by a thrown error still releases the map
    // bytes.
    ~MapStreamOwner() { stream.Close(); }
};

static void map_ReadVertices(CMemoryFile& stream, uint32_t count)
{
    MapVertex* vertices = MAP_AllocateVertices(count);
    for (uint32_t i = 0; i < count; ++i) {
        MapVertex& v = vertices[i];
        // The file stores signed 16-bit whole units, which are scaled to 16.16 fixed point; 0xFFFE
        // reads as -2 and becomes -131072. The load position is kept so MAP_AddFaceDecal can
        // offset a decal by how far a tagged face has moved.
        v.x = v.loadX = int32_t(int16_t(STREAM_ReadU16(stream))) * 65536;
        v.y = v.loadY = int32_t(int16_t(STREAM_ReadU16(stream))) * 65536;
        v.z = v.loadZ = int32_t(int16_t(STREAM_ReadU16(stream))) * 65536;
        for (uint32_t& colour : v.colour)
            colour = STREAM_ReadU32(stream);
    }
}

static void map_ReadFaces(CMemoryFile& stream, uint32_t count, uint32_t vertexCount, const char* function)
{
    MapFace* faces = MAP_AllocateFaces(count);
    for (uint32_t i = 0; i < count; ++i) {
        MapFace& face = faces[i];
        const uint32_t vertices = STREAM_ReadU32(stream);
        // Four bytes per index must still be there; a face needs a plane.
        if (vertices < 3 || vertices > STREAM_BytesLeft(stream) / 4)
            ERROR_ThrowError("%s: Face %u of map %s has %u vertices!", function, i, MAP_GetMapName(), vertices);
        // Resized only after the count is checked against the bytes left, so a damaged count
        // cannot allocate beyond what the file could hold.
        face.vertexIndices.resize(vertices);
        for (uint32_t& index : face.vertexIndices) {
            index = STREAM_ReadU32(stream);
            // Every index is checked against the vertex count, so later lookups of a face's
            // vertices stay inside the array.
            if (index >= vertexCount)
                ERROR_ThrowError("%s: Face %u of map %s refers to vertex %u of %u!", function, i, MAP_GetMapName(),
                                 index, vertexCount);
        }
        face.flags = STREAM_ReadU32(stream);
        STREAM_ReadString16(stream, face.textureName);
        stream.Seek(5 * 4 + 3, 1); // rotation, scale x and y, offset x and y; flips, texture plane
        face.light = STREAM_ReadU8(stream);
        face.colour = STREAM_ReadU32(stream);
        // The alpha is the top byte of the 0xAARRGGBB colour.
        face.alpha = uint8_t(face.colour >> 24);
        face.friction = STREAM_ReadF32(stream);
        face.fileValue = STREAM_ReadU32(stream);
        STREAM_ReadString16(stream, face.faceAction);
        face.activation = STREAM_ReadU32(stream);
        face.activatedBy = STREAM_ReadU8(stream);
        face.tag = STREAM_ReadU16(stream);
        for (char(&argument)[MAP_NAME_SIZE] : face.arguments)
            STREAM_ReadString16(stream, argument);
        face.shaderEffects = STREAM_ReadU32(stream);
        face.fogColour = STREAM_ReadU32(stream);
        face.fogStart = STREAM_ReadF32(stream);
        face.fogEnd = STREAM_ReadF32(stream);
    }
}

// A list of face indices: a u32 count and that many indices below the face
// count; what names the owner in the message.
static void map_ReadFaceIndices(CMemoryFile& stream, std::vector<uint32_t>* indices, const char* what, uint32_t element,
                                const char* function)
{
    // The count is checked against the bytes left before any resize, so the vector never grows
    // past what the file could hold.
    const uint32_t count = STREAM_ReadU32(stream);
    if (count > STREAM_BytesLeft(stream) / 4)
        ERROR_ThrowError("%s: %s %u of map %s lists %u faces, more than the file holds!", function, what, element,
                         MAP_GetMapName(), count);
    // With no vector, the list is only stepped over; this is how group records are read.
    if (!indices) {
        stream.Seek(int32_t(count * 4), 1);
        return;
    }
    indices->resize(count);
    for (uint32_t& index : *indices) {
        index = STREAM_ReadU32(stream);
        // Indices are checked against the faces already read, so zones must be read after faces.
        if (index >= MAP_GetNumFaces())
            ERROR_ThrowError("%s: %s %u of map %s refers to face %u of %u!", function, what, element, MAP_GetMapName(),
                             index, MAP_GetNumFaces());
    }
}

static void map_ReadZones(CMemoryFile& stream, uint32_t count, const char* function)
{
    MapZone* zones = MAP_AllocateZones(count);
    for (uint32_t i = 0; i < count; ++i) {
        MapZone& zone = zones[i];
        map_ReadFaceIndices(stream, &zone.faceIndices, "Zone", i, function);
        // Zones start unfound on every load.
        zone.found = 0;
        zone.type = STREAM_ReadU16(stream);
        zone.tag = STREAM_ReadU16(stream);
        // Each secret zone raises the intermission's secret total and takes the raised total as
        // its number; with a total starting at zero, the first secret zone is 1 and the third is
        // 3.
        if (zone.type == ZONE_SECRET || zone.type == ZONE_BIG_SECRET) {
            INTERMISSION_AddSecretTotal();
            zone.secretNumber = uint32_t(INTERMISSION_GetSecretTotal());
        } else {
            zone.secretNumber = 0;
        }
    }
}

void map_ReadThing(CMemoryFile& stream, const char* function, bool print)
{
    char name[MAP_NAME_SIZE];
    const uint16_t length = STREAM_ReadU16(stream);
    // A name this long cannot fit the buffer, so it is read into a string only to show it in the
    // fatal error.
    if (length >= MAP_NAME_SIZE) {
        // No type name is that long: refused as an unknown type.
        std::string text(length, '\0');
        stream.Read(text.data(), length);
        ERROR_FatalError("%s: Unknown object type, \"%s\"!", function, text.c_str());
        return;
    }
    // Zeroed first so the name ends after its length bytes; the check above keeps at least one
    // zero byte.
    memset(name, 0, sizeof(name));
    stream.Read(name, length);
    if (print)
        printf("  Thing type: %s\n", name);
    ObjectType* type = OBJECTTYPE_FindType(name);
    if (!type) {
        ERROR_FatalError("%s: Unknown object type, \"%s\"!", function, name);
        return;
    }
    // The record's own length puts the stream past it whatever the type's
    // reader took.
    const int32_t start = stream.GetPosition();
    // The length is peeked and the stream rewound, so the type's reader starts at the record's own
    // length word. For a record starting at 100 with length 20, the stream ends up at 124.
    const uint32_t recordLength = STREAM_ReadU32(stream);
    const int64_t end = int64_t(start) + 4 + recordLength;
    stream.Seek(start, 0);
    // A type with no reader has its record skipped whole.
    if (type->ReadMapData)
        type->ReadMapData(type, stream);
    // Clamped to the stream size, so a length reaching past the file stops at its end.
    stream.Seek(int32_t(std::min<int64_t>(end, stream.GetSize())), 0);
}

// The map script: a u32 length and the text.
static void map_ReadScript(CMemoryFile& stream, const char* function)
{
    const uint32_t length = STREAM_ReadU32(stream);
    // A zero length means the map has no script, and none is loaded.
    if (length == 0)
        return;
    char* text = nullptr;
    // Text is allocated only when the length is within MAP_MAX_SCRIPT and within the file;
    // otherwise the warning path skips as much of the text as the file still holds.
    if (length <= MAP_MAX_SCRIPT && length <= STREAM_BytesLeft(stream))
        text = static_cast<char*>(malloc(length + 1));
    if (!text) {
        printf("%s: WARNING! Could not allocate memory for the map's script!\n", function);
        CONSOLE_Printf(0, "%s: WARNING! Could not allocate memory for the map's script!\n", function);
        stream.Seek(int32_t(std::min<uint32_t>(length, STREAM_BytesLeft(stream))), 1);
        return;
    }
    stream.Read(text, int32_t(length));
    // Terminated so the script reader gets a C string of exactly the stored length.
    text[length] = 0;
    map_Progress("  Parsing script data...\n");
    MAPSCRIPT_LoadMapScript(text, MAP_GetMapName());
}

// The lightmap section: a stored image, or a build.
static void map_LoadLightmap(CMemoryFile& stream, const char* function)
{
    uint32_t watch;
    TIMER_StartStopwatch(&watch);
    map_Progress("  Loading lightmap...\n");
    const uint32_t size = STREAM_ReadU32(stream);
    // A size of zero means the file stores no image: the lightmap is built now, handed to the
    // renderer and its build data freed.
    if (size == 0) {
        LIGHTMAP_BuildLightMap();
        RENDERER_SetLightMapTexture(LIGHTMAP_GetData(), LIGHTMAP_GetSize());
        RENDERER_SetLightMapTextureCoordinates();
        LIGHTMAP_FreeLightMap();
    } else {
        // Checked before allocating, so a damaged size cannot ask for more memory than the file
        // holds.
        if (size > STREAM_BytesLeft(stream))
            ERROR_ThrowError("%s: The lightmap of map %s claims %u bytes, more than the file holds!", function,
                             MAP_GetMapName(), size);
        uint8_t* image = static_cast<uint8_t*>(malloc(size));
        if (!image) {
            ERROR_FatalError("%s: Failed to allocate %d bytes!", function, int(size));
            return;
        }
        stream.Read(image, int32_t(size));
        RENDERER_SetLightMapTexture(image, size);
        // The image is freed as soon as RENDERER_SetLightMapTexture returns.
        free(image);
        // Lights are assigned here only for a stored image, with false for the lightmap flag.
        LIGHT_AssignLights(false);
    }
    map_Timing("Lightmap %s in %d.%03d seconds\n", size ? "loaded" : "built", map_Elapsed(watch));
}

// The thread's work: a new map (no saved game) or a quicksave restore.
static void map_LoadMap(CMemoryFile* savedGame)
{
    const bool quicksave = savedGame != nullptr;
    // The name used in every message of this load tells a new map load from a quicksave restore.
    const char* const function = quicksave ? "map_DoMapLoadQuicksave" : "map_DoMapLoad";
    // Takes the saved game at once, so any error thrown below still frees it.
    SavedGameOwner savedGameOwner{savedGame};
    MapListEntry* entry = MAP_GetMapInfo();

    printf("%s\n================\n", MAP_GetMapName());
    CONSOLE_Printf(0, "%s\n", MAP_GetMapName());
    CONSOLE_Printf(0, "================\n");
    uint32_t total, step;
    TIMER_StartStopwatch(&total);
    TIMER_StartStopwatch(&step);
    MAP_SetTimeScale(1.0f);

    map_Progress("  Loading map music...\n");
    // A quicksave restore leaves the music name as it stands; a new map starts looping its listed
    // music, or none when there is no entry.
    if (!quicksave)
        map_SetMapMusic(entry ? entry->info.music : "", 1);
    if (entry && entry->info.music[0])
        SOUND_LoadMusicFile(entry->info.music);
    if (entry && entry->info.bossMusic[0])
        SOUND_LoadMusicFile(entry->info.bossMusic);

    map_Progress("  Opening map data...\n");
    MapStreamOwner file;
    CMemoryFile& stream = file.stream;
    // An empty map name means the map held in memory, read from a copy so the held bytes stay for
    // a restart.
    if (MAP_GetMapName()[0]) {
        stream = FILE_GetFileData(MAP_GetMapName(), nullptr);
    } else {
        stream = map_OpenMapBufferCopy();
    }

    // The whole file is checked before any of it is kept.
    char message[1024];
    // The whole file is checked before any part is read; each refusal ends the load through
    // ERROR_ThrowError.
    switch (MAP_CheckMapFile(stream.GetData(), size_t(stream.GetSize()), function, MAP_GetMapName(), message,
                             sizeof(message))) {
    case MAPCHECK_OK:
        break;
    case MAPCHECK_OTHER_FORMAT:
        ERROR_ThrowError("%s: Map %s is of an older format. Convert to new format before using.", function,
                         MAP_GetMapName());
    case MAPCHECK_DAMAGED:
        ERROR_ThrowError("%s", message);
    }
    const uint32_t magic = STREAM_ReadU32(stream);
    const uint32_t version = STREAM_ReadU32(stream);
    if (magic != MAP_MAGIC || version != MAP_VERSION)
        ERROR_ThrowError("%s: Map %s is of an older format. Convert to new format before using.", function,
                         MAP_GetMapName());
    // The map information is stepped over; the list entry already holds it.
    MAP_SkipMapInfo(stream);

    MapCounts counts;
    counts.vertices = STREAM_ReadU32(stream);
    counts.faces = STREAM_ReadU32(stream);
    counts.zones = STREAM_ReadU32(stream);
    counts.groups = STREAM_ReadU32(stream);
    counts.things = STREAM_ReadU32(stream);
    printf("  Num vertices: %d\n  Num faces: %d\n  Num zones: %d\n  Num groups: %d\n  Num things: %d\n",
           int(counts.vertices), int(counts.faces), int(counts.zones), int(counts.groups), int(counts.things));
    // Every vertex takes 22 bytes and every other record at least 4.
    if (uint64_t(counts.vertices) * 22 + (uint64_t(counts.faces) + counts.zones + counts.groups + counts.things) * 4 >
        STREAM_BytesLeft(stream))
        ERROR_ThrowError("%s: The counts of map %s are more than the file holds!", function, MAP_GetMapName());

    map_Progress("  Loading vertices...\n");
    map_ReadVertices(stream, counts.vertices);
    map_Progress("  Loading faces...\n");
    map_ReadFaces(stream, counts.faces, counts.vertices, function);
    map_Progress("  Caching surface names...\n");
    // Surfaces are cached per face, and MAP_AddFaceDecal reads face->surface to refuse decals.
    for (uint32_t i = 0; i < counts.faces; ++i) {
        MapFace* face = MAP_GetFace(i);
        face->surface = SURFACE_FindSurface(face->textureName);
    }
    map_Progress("  Calculating face properties...\n");
    // Needs every vertex and face read; the face tag groups are built from the faces afterwards.
    MAP_CalculateFaceProperties();
    map_Progress("  Building face tag groups...\n");
    MAP_BuildFaceTagGroups();
    map_Progress("  Loading zones...\n");
    // Zones come after faces because their face indices are checked against the face count.
    map_ReadZones(stream, counts.zones, function);
    map_Progress("  Loading groups...\n");
    // Group records are only stepped over; their face lists are not kept.
    for (uint32_t i = 0; i < counts.groups; ++i)
        map_ReadFaceIndices(stream, nullptr, "Group", i, function);
    map_Progress("  Loading things...\n");
    for (uint32_t i = 0; i < counts.things; ++i)
        map_ReadThing(stream, function, true);
    map_Progress("  Loading script data...\n");
    map_ReadScript(stream, function);
    // Only a new map spawns the player, applies the carried state and then clears it; a restore
    // takes its player from the saved objects.
    if (!quicksave) {
        map_Progress("  Spawning player...\n");
        PLAYER_SpawnPlayer();
        GAMESCRIPT_SetFreezeAction(0);
        PLAYER_ApplyCarriedState();
        PLAYER_ClearCarriedState();
    }
    map_Timing("Map data loaded in %d.%03d seconds\n", nullptr, map_Elapsed(step));

    TIMER_StartStopwatch(&step);
    map_Progress("  Precaching textures...\n");
    MAP_PrecacheTextures();
    map_Timing("Precached textures in %d.%03d seconds\n", nullptr, map_Elapsed(step));

    TIMER_StartStopwatch(&step);
    map_Progress("  Building/loading octree...\n");
    // Reads the octree from the map stream or builds it, so the stream must sit just past the
    // script here.
    const bool read = OCTREE_LoadOrBuild(stream, function, MAP_GetMapName());
    map_Timing("Octree nodes %s in %d.%03d seconds\n", read ? "loaded" : "built", map_Elapsed(step));
    // Each face tag group is inserted into the collision octree once the octree exists.
    for (uint32_t i = 0; i < MAP_GetNumFaceTagGroups(); ++i)
        OCTREE_InsertFaceTagGroup(OCTREE_GetOctree(OCTREE_COLLISION), i);

    if (!quicksave) {
        MAP_RelinkMapObjects();
        LIGHT_LinkLightsToObjects();
    } else {
        // The objects the map file made give way to the saved ones.
        OBJECT_DeleteAllObjects();
        OBJECT_LoadObjectList(*savedGame);
        MAP_RelinkMapObjects();
    }

    TIMER_StartStopwatch(&step);
    map_Progress("  Building quadtree...\n");
    QUADTREE_Construct();
    map_Timing("Quadtree nodes built in %d.%03d seconds\n", nullptr, map_Elapsed(step));

    map_Progress("  Loading data into renderer...\n");
    RENDERER_LoadMapData();
    // The saved game's sections are read in this fixed order after the object list; the order must
    // match the saved game's layout.
    if (quicksave) {
        INTERMISSION_LoadStats(*savedGame);
        MAP_LoadMapState(*savedGame);
        MAPSCRIPT_LoadState(*savedGame);
        SWITCH_LoadSwitches(*savedGame);
        GAMESCRIPT_LoadState(*savedGame);
        // A HUD section that does not read ends the load as a recoverable error.
        if (!HUD_LoadFromQuicksave(*savedGame))
            ERROR_ThrowError("%s: The HUD section of the saved game of map %s does not read!", function,
                             MAP_GetMapName());
        SOUND_LoadSounds(*savedGame);
        // Relinked again now that the saved map state and switches are in place.
        MAP_RelinkMapObjects();
        LIGHT_LinkLightsToObjects();
    }

    // The lightmap section comes after the octree in the map stream, which is then closed early.
    map_LoadLightmap(stream, function);
    file.stream.Close();

    if (!quicksave) {
        map_Progress("  Running \"open\" scripts...\n");
        MAPSCRIPT_ExecuteOpenFunctions();
    } else {
        // After a restore, each face's decals are reset in the renderer.
        for (uint32_t i = 0; i < MAP_GetNumFaces(); ++i)
            RENDERER_ResetFaceDecals(i);
    }

    TIMER_StartStopwatch(&step);
    map_Progress("  Precaching meshes...\n");
    MAP_PrecacheMeshes();
    map_Timing("Precached meshes in %d.%03d seconds\n", nullptr, map_Elapsed(step));
    map_Timing("Map loaded in %d.%03d seconds\n", nullptr, map_Elapsed(total));
    fflush(stdout);

    // From here on MAP_Tick can finish the load, once the thread itself has ended.
    MAP_SetMapState(MAPSTATE_THREAD_DONE);
    if (!quicksave) {
        MAP_SetMapTime(0);
        GAMESCRIPT_SendEvent("new level");
    } else {
        GAMESCRIPT_SendEvent("quicksave restored");
        if (SKILL_GetFlags(GAME_GetSkill()) & 0x4000)
            SAVEDGAME_DeleteQuicksave();
    }
}

// The thread's body: the load under the worker's error hand-over, keeping a
// recoverable error for MAP_Tick.
static void map_ThreadMain(CMemoryFile* savedGame)
{
    bool failed = false;
    std::string error;
    // ERROR_RunWorker reports whether the work ran to the end; a recoverable error is caught
    // inside it, so it comes back as a failure with its text.
    const bool completed = ERROR_RunWorker([&] {
        try {
            map_LoadMap(savedGame);
        } catch (const CRecoverableError& recoverable) {
            failed = true;
            error = recoverable.Text();
        }
    });
    // Results are written under the lock, with map_threadEnded set last and waiters woken after
    // it.
    std::lock_guard lock(map_threadLock);
    map_threadCompleted = completed && !failed;
    map_threadFailed = failed;
    map_threadError = std::move(error);
    map_threadEnded = true;
    map_threadEnd.notify_all();
}

static void map_Start(const char* name, CMemoryFile* savedGame)
{
    // The name and entry are set before the thread starts, since the load reads them.
    MAP_SetMapName(name);
    MAP_SetMapInfo(MAP_FindMapListEntryOrLast(name));
    MAP_SetMapState(MAPSTATE_THREAD_RUNNING);
    LOADING_LoadImages();
    SOUND_PlayMusic("Loading", 1, 3);
    SCREENFLASH_AddFlash(1, 0xFF000000u, 30);
    // Only a new map load sets up the medal cap.
    if (!savedGame)
        INTERMISSION_InitMedalCap();
    {
        std::lock_guard lock(map_threadLock);
        // Reset under the lock before the start, so MAP_Tick cannot see the previous load's end.
        map_threadEnded = map_threadCompleted = map_threadFailed = false;
        map_threadError.clear();
    }
    // map_thread must not be joinable here, since assigning to a joinable std::thread calls
    // std::terminate; the previous load must already have been joined by MAP_Tick or
    // MAP_JoinLoadingThread.
    map_thread = std::thread(map_ThreadMain, savedGame);
}

void MAP_StartLoadingThread(const char* name)
{
    map_Start(name, nullptr);
}

void MAP_StartQuicksaveLoadingThread(const char* name, CMemoryFile* savedGame)
{
    map_Start(name, savedGame);
}

void MAP_JoinLoadingThread()
{
    // Does nothing when no thread is running or it has already been joined.
    if (map_thread.joinable())
        map_thread.join();
}

// The thread has ended: joins it and hands on how it ended. A load that an
// error stopped leaves a half-read map, which is unloaded before the error
// is raised here, with what the load began for it: the loading screen's
// pictures, the carried player state and a replay being recorded or played.
// The main loop then shows the error over the main menu. A map file named on
// the command line that failed goes (MAP_ForgetRefusedMapFile).
static void map_FinishThread()
{
    // The thread has already set map_threadEnded, so the join waits only for its last steps.
    map_thread.join();
    bool completed, failed;
    std::string error;
    {
        std::lock_guard lock(map_threadLock);
        completed = map_threadCompleted;
        failed = map_threadFailed;
        // The swap takes the text and leaves the shared string empty.
        error.swap(map_threadError);
    }
    // A completed load only changes state; MAP_Tick starts play later.
    if (completed) {
        MAP_SetMapState(MAPSTATE_LOADED);
        LOADING_Finish();
        return;
    }
    MAP_UnloadMap();
    LOADING_FreeImages();
    PLAYER_ClearCarriedState();
    REPLAY_StopAll();
    // Ticks are resynced so the time spent loading is not counted as game time.
    MAIN_ResyncTicks();
    if (failed) {
        // The name is forgotten before the throw, so the menus stop offering a refused
        // command-line file.
        MAP_ForgetRefusedMapFile(MAP_GetMapName());
        throw CRecoverableError(error.c_str());
    }
    // A fatal error was handed over: report it now.
    ERROR_ReportWorkerError();
}

void MAP_Tick()
{
    // While a thread exists, each tick waits up to 8 ms for its end and does nothing else.
    if (map_thread.joinable()) {
        bool ended;
        {
            std::unique_lock lock(map_threadLock);
            // The predicate makes a spurious wakeup or the timeout return only what
            // map_threadEnded holds.
            ended = map_threadEnd.wait_for(lock, std::chrono::milliseconds(8), [] { return map_threadEnded; });
        }
        if (ended)
            map_FinishThread();
        MAIN_ResyncTicks();
        return;
    }
    const uint32_t state = MAP_GetMapState();
    if (state == MAPSTATE_LOADED) {
        // Play starts only after the loading screen has faded out and a frame of the map has been
        // rendered.
        if (!LOADING_IsFadingOut() && MAP_GetFrameRendered()) {
            MAP_SetMapState(MAPSTATE_RUNNING);
            MAP_ClearFrameRendered();
            LOADING_FreeImages();
            if (MAP_GetMapMusic()[0])
                SOUND_PlayMusic(MAP_GetMapMusic(), MAP_GetMapMusicLoop(), 3);
            else
                SOUND_StopMusic();
            const MapListEntry* entry = MAP_GetMapInfo();
            if (entry && entry->info.ambientSound[0])
                SOUND_PlaySoundEffect(entry->info.ambientSound, nullptr, entry->info.ambientVolume, 1, 6, 4, 0);
        }
        MAIN_ResyncTicks();
    } else if (state == MAPSTATE_RUNNING) {
        // Map time counts ticks only when the game is not paused, the freeze action's bit 0 is
        // clear, and neither an intermission nor a cutscene is running.
        if (!GAME_IsPaused() && !(GAMESCRIPT_GetFreezeAction() & 1) && INTERMISSION_GetState() == 0 &&
            CUTSCENE_GetState() == 0)
            MAP_SetMapTime(MAP_GetMapTime() + 1);
    }
}
