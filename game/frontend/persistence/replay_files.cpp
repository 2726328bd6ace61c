// Replay files, and the console commands that record and play them.
#include "game/frontend/persistence/replay.h"
#include "game/frontend/persistence/replay_internal.h"

#include "core/command.h"
#include "core/console.h"
#include "core/disk_file.h"
#include "core/file.h"
#include "core/game.h"
#include "game/play/player_spawn.h"
#include "game/frontend/screens/loading.h"
#include "core/memory_file.h"
#include "core/text.h"
#include "game/world/map.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>

// The module's start and end live with the commands, so that a program
// that starts the module has them.
void REPLAY_Construct()
{
    replay_Stream().playbackState = REPLAYPLAYBACK_NONE;
    replay_Stream().skill = -1;
}

void REPLAY_Destruct()
{
    replay_FreeBuffer();
    replay_Stream().recordingState = REPLAYRECORDING_NONE;
    replay_Stream().playbackState = REPLAYPLAYBACK_NONE;
    replay_Stream().skill = -1;
}

bool REPLAY_LoadReplayFile(const char* name)
{
    if (!name)
        return false;
    uint8_t* data = nullptr;
    uint32_t size = 0;
    bool tooLarge = false;
    if (FILE_FileExists(name, "replays")) {
        CMemoryFile file = FILE_GetFileData(name, "replays");
        const int32_t length = file.GetSize();
        tooLarge = uint32_t(length) > REPLAY_MAX_SIZE;
        if (length > 0 && !tooLarge && (data = static_cast<uint8_t*>(malloc(size_t(length))))) {
            memcpy(data, file.GetData(), size_t(length));
            size = uint32_t(length);
        }
        file.Close();
    } else {
        CDiskFile file;
        if (file.Open(name, "rb")) {
            const int32_t length = file.GetSize();
            tooLarge = uint32_t(length) > REPLAY_MAX_SIZE;
            if (length > 0 && !tooLarge && (data = static_cast<uint8_t*>(malloc(size_t(length))))) {
                if (file.Read(data, length) == length) {
                    size = uint32_t(length);
                } else {
                    free(data);
                    data = nullptr;
                }
            }
        }
    }
    if (!data) {
        CONSOLE_Printf(2, tooLarge ? "%s: Replay \"%s\" is too large!" : "%s: Couldn't read replay \"%s\"!",
                       "REPLAY_LoadReplayFile", name);
        return false;
    }
    replay_AdoptBuffer(data, size);
    REPLAY_PlayReplayInMemory();
    return REPLAY_GetPlaybackState() == REPLAYPLAYBACK_PLAYING;
}

// record <map>: starts the map in normal play with a new recording.
static void replay_RecordCommand(const CommandArgs& args)
{
    const uint32_t state = MAP_GetMapState();
    if (state == MAPSTATE_THREAD_RUNNING || state == MAPSTATE_THREAD_DONE || args.size() < 2 ||
        !MAP_MapExists(args[1]))
        return;
    LOADING_PickTipAndImage();
    REPLAY_DiscardRecording();
    REPLAY_StopPlayback();
    // The header records the mode the recording plays in.
    GAME_SetGameMode(GAMEMODE_NORMAL);
    if (!REPLAY_StartRecording(args[1]))
        return;
    PLAYER_ClearCarriedState();
    MAP_ChangeMap(args[1]);
}

static bool replay_DiskFileExists(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// replay <file>: the file system's "replays" folder first, then the user
// folder's, each as given and with ".qrp" appended. Paths are made whole
// from the user folder; the working folder stays as it is.
static void replay_ReplayCommand(const CommandArgs& args)
{
    if (args.size() < 2) {
        CONSOLE_Printf(2, "Usage: replay <replay file name>");
        return;
    }
    char name[260];
    TEXT_Copy(name, args[1]);
    std::string path;
    if (FILE_FileExists(name, "replays")) {
        path = name;
    } else if (std::string withExtension = std::string(name) + ".qrp";
               withExtension.size() < 260 && FILE_FileExists(withExtension.c_str(), "replays")) {
        path = withExtension;
    } else {
        const std::string disk = std::string(FILE_GetUserDirectory()) + "replays/" + name;
        if (replay_DiskFileExists(disk)) {
            path = disk;
        } else if (replay_DiskFileExists(disk + ".qrp")) {
            path = disk + ".qrp";
        } else {
            CONSOLE_Printf(2, "Couldn't open replay \"%s\"!", (disk + ".qrp").c_str());
            return;
        }
    }
    PLAYER_ClearCarriedState();
    REPLAY_DiscardRecording();
    REPLAY_StopPlayback();
    REPLAY_LoadReplayFile(path.c_str());
}

static ConsoleCommand replay_recordCommand("record", replay_RecordCommand);
static ConsoleCommand replay_replayCommand("replay", replay_ReplayCommand);
