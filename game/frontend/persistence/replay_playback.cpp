// The playback side of replays: starting a replay from memory or remote
// storage, and playing one tick at a time.
#include "game/frontend/persistence/replay.h"
#include "game/frontend/persistence/replay_internal.h"

#include "core/byte_order.h"
#include "core/console.h"
#include "core/error.h"
#include "core/game.h"
#include "core/player_input.h"
#include "core/random.h"
#include "core/skill.h"
#include "core/text.h"
#include "game/frontend/screens/loading.h"
#include "game/play/player.h"
#include "game/play/weapon_object.h"
#include "services/remote_storage.h"
#include "game/world/map.h"

#include <cstdlib>
#include <cstring>

namespace {

// Reads the stream at its cursor, never past its data.
struct ReplayReader {
    // A reference, so each read moves the shared cursor. REPLAY_Tick makes a new reader every
    // tick, and it carries on where the last tick stopped.
    ReplayStream& stream;

    bool Bytes(void* out, uint32_t count)
    {
        // The cursor is checked against capacity before the subtraction, so the subtraction cannot
        // wrap. With capacity 10 and cursor 8, a four-byte read fails and nothing is consumed.
        if (!stream.buffer || stream.cursor > stream.capacity || count > stream.capacity - stream.cursor)
            return false;
        memcpy(out, stream.buffer + stream.cursor, count);
        stream.cursor += count;
        return true;
    }
    bool Byte(uint8_t& value) { return Bytes(&value, 1); }
    bool Word(int32_t& value)
    {
        uint8_t bytes[4];
        if (!Bytes(bytes, 4))
            return false;
        value = int32_t(BYTEORDER_ReadU32(bytes));
        return true;
    }
    // A length byte and that many bytes, cut at a whole character to the
    // first size - 1 (terminated); the rest is skipped.
    bool Text(char* out, size_t size)
    {
        uint8_t length = 0;
        char text[256];
        // A length byte is at most 255, so text always has room for it. When the text bytes run
        // short, the length byte has already been consumed.
        if (!Byte(length) || !Bytes(text, length))
            return false;
        TEXT_CopyBytes(out, size, text, length);
        return true;
    }
};

} // namespace

// Ends a playback that will not start: no buffer, nothing playing.
static void replay_Abandon()
{
    ReplayStream& stream = replay_Stream();
    replay_FreeBuffer();
    stream.playbackState = REPLAYPLAYBACK_NONE;
    stream.skill = -1;
}

// Expects a buffer just adopted or allocated, with its cursor at 0, and reads the header in the
// order replay_WriteHeader writes it.
void REPLAY_PlayReplayInMemory()
{
    ReplayStream& stream = replay_Stream();
    LOADING_PickTipAndImage();
    // The buffer now holds the replay, so no recording can go on in it.
    stream.recordingState = REPLAYRECORDING_NONE;
    ReplayReader reader{stream};
    int32_t version = 0;
    if (!reader.Word(version) || version != 1) {
        CONSOLE_Printf(2, "%s: Replay file is out-of-date!", "REPLAY_PlayReplayInMemory");
        replay_Abandon();
        return;
    }
    char mapName[256];
    int32_t seed = 0;
    uint8_t mode = 0, skill = 0;
    if (!reader.Text(mapName, sizeof(mapName)) || !reader.Word(seed) || !reader.Byte(mode) || !reader.Byte(skill)) {
        CONSOLE_Printf(2, "%s: Replay file is damaged!", "REPLAY_PlayReplayInMemory");
        replay_Abandon();
        return;
    }
    if (mode > GAMEMODE_SCOREATTACK_COMMAND) {
        CONSOLE_Printf(2, "%s: Replay file has an unknown game mode, %d!", "REPLAY_PlayReplayInMemory", int(mode));
        replay_Abandon();
        return;
    }
    // The skill is unsigned, so only the upper bound needs checking.
    if (int32_t(skill) >= SKILL_GetNumSkills()) {
        CONSOLE_Printf(2, "%s: Replay file has an unknown skill, %d!", "REPLAY_PlayReplayInMemory", int(skill));
        replay_Abandon();
        return;
    }
    // The generator is seeded and the mode and skill set before the map starts, so the map draws
    // the same numbers and plays under the same rules as when it was recorded.
    RANDOM_Seed(uint32_t(seed));
    GAME_SetGameMode(mode);
    stream.skill = skill;
    // A replay whose map does not load would otherwise feed the next map
    // started by other means.
    if (!MAP_ChangeMap(mapName)) {
        replay_Abandon();
        return;
    }
    // Set only after the map loads; REPLAY_LoadReplayFile reads this state to report success.
    stream.playbackState = REPLAYPLAYBACK_PLAYING;
}

void REPLAY_Tick()
{
    ReplayStream& stream = replay_Stream();
    if (stream.playbackState != REPLAYPLAYBACK_PLAYING)
        return;
    ReplayReader reader{stream};
    // Records are read until an end-of-tick record. Several input records in one tick each
    // overwrite the player's input record, so the last one counts.
    for (;;) {
        uint8_t opcode = REPLAYOP_END;
        if (!reader.Byte(opcode)) {
            // The data ended without its end record: that ends it too.
            stream.playbackState = REPLAYPLAYBACK_FINISHED;
            return;
        }
        switch (opcode) {
        case REPLAYOP_END:
            stream.playbackState = REPLAYPLAYBACK_FINISHED;
            return;
        case REPLAYOP_INPUT: {
            PlayerInput input{};
            int32_t words[5];
            // Any record cut short finishes the playback, just as the end record does.
            for (int32_t& word : words)
                if (!reader.Word(word)) {
                    stream.playbackState = REPLAYPLAYBACK_FINISHED;
                    return;
                }
            if (!reader.Text(input.weaponName, sizeof(input.weaponName))) {
                stream.playbackState = REPLAYPLAYBACK_FINISHED;
                return;
            }
            // Same order in which REPLAY_RecordInput writes the words.
            input.buttons = uint32_t(words[0]);
            input.yawDelta = words[1];
            input.pitchDelta = words[2];
            input.strafe = words[3];
            input.forward = words[4];
            // With no input record to fill, the record is still consumed so the stream stays in
            // step.
            if (PlayerInput* record = PLAYER_GetInputRecord())
                *record = input;
            break;
        }
        case REPLAYOP_RELOAD:
            WEAPONOBJECT_Reload(PLAYER_GetPlayer());
            break;
        case REPLAYOP_ENDOFTICK:
            return;
        default:
            // Replays come from files and leaderboards: a bad one ends the
            // map, not the program.
            REPLAY_StopPlayback();
            // The stream is stopped before the error is raised, so no later tick reads this buffer
            // again.
            ERROR_ThrowError("%s: Replay parsing error: %d!", "REPLAY_Tick", int(opcode));
        }
    }
}

void REPLAY_StopPlayback()
{
    ReplayStream& stream = replay_Stream();
    replay_FreeBuffer();
    stream.playbackState = REPLAYPLAYBACK_NONE;
    stream.skill = -1;
}

void REPLAY_StopAll()
{
    // Zero is the NONE value of both states.
    if (REPLAY_GetRecordingState() != 0)
        REPLAY_DiscardRecording();
    if (REPLAY_GetPlaybackState() != 0)
        REPLAY_StopPlayback();
}

void REPLAY_LeaderboardReplayName(const char* mapName, uint32_t mode, char (&out)[260])
{
    char map[260];
    // A null name is treated as empty, which gives "timeattack\.qrp" for the time attack.
    TEXT_Copy(map, mapName ? mapName : "");
    // Only the last dot is cut: "E1L1.map" becomes "timeattack\E1L1.qrp".
    if (char* dot = strrchr(map, '.'))
        *dot = 0;
    TEXT_Format(out, sizeof(out), mode == GAMEMODE_SCOREATTACK ? "scoreattack\\%s.qrp" : "timeattack\\%s.qrp", map);
}

bool REPLAY_LeaderboardReplayExists(const char* mapName, uint32_t mode)
{
    char name[260];
    REPLAY_LeaderboardReplayName(mapName, mode, name);
    return REMOTESTORAGE_FileExists(name);
}

void REPLAY_PlayLeaderboardReplay(const char* mapName, uint32_t mode)
{
    char name[260];
    REPLAY_LeaderboardReplayName(mapName, mode, name);
    if (!REMOTESTORAGE_FileExists(name))
        return;
    const int32_t size = REMOTESTORAGE_GetFileSize(name);
    // An empty or negative size is refused, as is one above REPLAY_MAX_SIZE.
    if (size <= 0 || uint32_t(size) > REPLAY_MAX_SIZE) {
        CONSOLE_Printf(2, "%s: Replay \"%s\" is too large!", "REPLAY_PlayLeaderboardReplay", name);
        return;
    }
    // Also clears the recording state, and the new buffer starts zeroed.
    if (!REPLAY_AllocateBuffer(uint32_t(size)))
        return;
    if (REMOTESTORAGE_FileRead(name, REPLAY_GetBuffer(), size) != size) {
        // A size of 0 frees the buffer, so a short read leaves the module without one.
        REPLAY_AllocateBuffer(0);
        CONSOLE_Printf(2, "%s: Couldn't read replay \"%s\"!", "REPLAY_PlayLeaderboardReplay", name);
        return;
    }
    // The buffer's cursor is 0, so the header is read from the start.
    REPLAY_PlayReplayInMemory();
}
