// The replay stream and its recording side.
#include "game/frontend/persistence/replay.h"
#include "game/frontend/persistence/replay_internal.h"

#include "core/byte_order.h"
#include "core/console.h"
#include "core/cvars.h"
#include "core/disk_file.h"
#include "core/game.h"
#include "core/player_input.h"
#include "core/random.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

// The single stream that both sides share; recording and playback take turns with its buffer.
static ReplayStream replay_stream;

ReplayStream& replay_Stream()
{
    return replay_stream;
}

void replay_FreeBuffer()
{
    // Leaves both states as they are; with no buffer, only the counts are zeroed.
    free(replay_stream.buffer);
    replay_stream.buffer = nullptr;
    replay_stream.cursor = replay_stream.used = replay_stream.capacity = 0;
}

// The stream takes ownership of the block, and replay_FreeBuffer releases it. That call also
// leaves cursor and used at 0.
void replay_AdoptBuffer(uint8_t* data, uint32_t size)
{
    replay_FreeBuffer();
    replay_stream.buffer = data;
    replay_stream.capacity = size;
}

// The recording could not grow: it ends here with its end record (there is
// always a free byte after the last record).
static void replay_EndAtLimit()
{
    CONSOLE_Printf(2, "%s: The replay reached its size limit; the recording stops here!", "replay_Append");
    // Writes into the byte that replay_Append always keeps free, since used stays below capacity
    // after each append.
    replay_stream.buffer[replay_stream.used++] = REPLAYOP_END;
    replay_stream.cursor = replay_stream.used;
    replay_stream.recordingState = REPLAYRECORDING_STOPPED;
}

// Appends the bytes, doubling the buffer once when they would reach its end
// (so one byte is always left free). False when the recording has ended.
static bool replay_Append(const void* data, uint32_t size)
{
    // Once the recording is stopped, at the limit or by REPLAY_StopRecording, every later append
    // is refused here.
    if (replay_stream.recordingState != REPLAYRECORDING_RECORDING || !replay_stream.buffer)
        return false;
    // The buffer grows when the bytes would reach its end: capacity 512, used 510 and two bytes
    // give 512 >= 512, so it doubles to 1024. One doubling is enough, as no append exceeds 255
    // bytes and capacity starts at 512.
    if (replay_stream.used + size >= replay_stream.capacity) {
        // Grown in place where the allocator can (a large block is remapped,
        // not copied); the new half is cleared, as the whole buffer is
        // shared with a leaderboard entry.
        const uint32_t capacity = replay_stream.capacity * 2;
        uint8_t* grown =
            capacity <= REPLAY_MAX_SIZE ? static_cast<uint8_t*>(realloc(replay_stream.buffer, capacity)) : nullptr;
        if (!grown) {
            replay_EndAtLimit();
            return false;
        }
        memset(grown + replay_stream.capacity, 0, capacity - replay_stream.capacity);
        replay_stream.buffer = grown;
        replay_stream.capacity = capacity;
    }
    memcpy(replay_stream.buffer + replay_stream.used, data, size);
    replay_stream.used += size;
    // While recording, the cursor always equals used.
    replay_stream.cursor = replay_stream.used;
    return true;
}

static void replay_AppendByte(uint8_t value)
{
    replay_Append(&value, 1);
}

static void replay_AppendWord(int32_t value)
{
    uint8_t bytes[4];
    BYTEORDER_WriteU32(bytes, uint32_t(value));
    replay_Append(bytes, 4);
}

// The length byte, then the text; a text of more than 255 bytes does not
// fit its length byte and is never written.
static bool replay_AppendText(const char* text, size_t length)
{
    if (length > 255)
        return false;
    replay_AppendByte(uint8_t(length));
    // An empty text writes only its zero length byte.
    return length == 0 || replay_Append(text, uint32_t(length));
}

// Header: version, map name, seed, game mode, skill setting.
static void replay_WriteHeader(const char* mapName)
{
    // The generator is seeded with 1 and 1 is stored as the seed, so playback seeds it
    // identically.
    RANDOM_Seed(1);
    replay_AppendWord(1);
    replay_AppendText(mapName, strlen(mapName));
    replay_AppendWord(1);
    replay_AppendByte(uint8_t(GAME_GetGameMode()));
    replay_AppendByte(uint8_t(gm_skill.GetValue()));
}

static bool replay_CheckMapName(const char* mapName)
{
    // 255 is the most a one-byte length can hold; the console line shows only the first 64
    // characters.
    if (strlen(mapName) <= 255)
        return true;
    CONSOLE_Printf(2, "%s: The map name \"%.64s...\" is too long to record!", "REPLAY_StartRecording", mapName);
    return false;
}

bool REPLAY_StartRecording(const char* mapName)
{
    if (!mapName || !replay_CheckMapName(mapName))
        return false;
    uint8_t* buffer = static_cast<uint8_t*>(calloc(REPLAY_INITIAL_SIZE, 1));
    if (!buffer)
        return false;
    // Any buffer held before, a playback's included, is freed here, so the playback state is
    // cleared next.
    replay_AdoptBuffer(buffer, REPLAY_INITIAL_SIZE);
    replay_stream.recordingState = REPLAYRECORDING_RECORDING;
    replay_stream.playbackState = REPLAYPLAYBACK_NONE;
    replay_stream.skill = -1;
    replay_WriteHeader(mapName);
    return true;
}

void REPLAY_RestartRecording(const char* mapName)
{
    // Needs a buffer from an earlier start. It keeps that buffer's capacity, zeroes all of it and
    // writes a fresh header.
    if (!mapName || !replay_stream.buffer || !replay_CheckMapName(mapName))
        return;
    memset(replay_stream.buffer, 0, replay_stream.capacity);
    replay_stream.cursor = replay_stream.used = 0;
    replay_stream.recordingState = REPLAYRECORDING_RECORDING;
    replay_WriteHeader(mapName);
}

void REPLAY_RecordInput(const PlayerInput& input)
{
    if (replay_stream.recordingState != REPLAYRECORDING_RECORDING)
        return;
    replay_AppendByte(REPLAYOP_INPUT);
    replay_AppendWord(int32_t(input.buttons));
    replay_AppendWord(input.yawDelta);
    replay_AppendWord(input.pitchDelta);
    replay_AppendWord(input.strafe);
    replay_AppendWord(input.forward);
    // strnlen stops one short of the field, so a name without a terminator writes at most sizeof -
    // 1 bytes.
    replay_AppendText(input.weaponName, strnlen(input.weaponName, sizeof(input.weaponName) - 1));
}

void REPLAY_RecordReload()
{
    // No state check of its own; replay_Append refuses the byte when not recording.
    replay_AppendByte(REPLAYOP_RELOAD);
}

void REPLAY_RecordEndOfTick()
{
    replay_AppendByte(REPLAYOP_ENDOFTICK);
}

void REPLAY_StopRecording()
{
    if (replay_stream.recordingState != REPLAYRECORDING_RECORDING)
        return;
    replay_AppendByte(REPLAYOP_END);
    replay_stream.recordingState = REPLAYRECORDING_STOPPED;
}

void REPLAY_DiscardRecording()
{
    replay_FreeBuffer();
    replay_stream.recordingState = REPLAYRECORDING_NONE;
}

bool REPLAY_WriteRecordingToFile(const char* path)
{
    // Cleared so a stale errno is not reported; a failure that sets none reports EIO.
    errno = 0;
    const bool written = replay_stream.buffer && path &&
                         DISKFILE_WriteReplacing(path, replay_stream.buffer, replay_stream.used);
    if (!written)
        CONSOLE_Printf(2, "%s: Couldn't write replay file \"%s\": %s!", "REPLAY_WriteRecordingToFile",
                       path ? path : "", strerror(errno ? errno : EIO));
    // The recording is dropped whether the write succeeded or not.
    REPLAY_DiscardRecording();
    return written;
}

bool REPLAY_AllocateBuffer(uint32_t size)
{
    // The buffer is freed and the recording cleared first, so a refused size leaves no buffer; the
    // playback state is not touched.
    replay_FreeBuffer();
    replay_stream.recordingState = REPLAYRECORDING_NONE;
    if (size == 0 || size > REPLAY_MAX_SIZE)
        return false;
    uint8_t* buffer = static_cast<uint8_t*>(calloc(size, 1));
    if (!buffer)
        return false;
    replay_AdoptBuffer(buffer, size);
    return true;
}

uint32_t REPLAY_GetRecordingState()
{
    return replay_stream.recordingState;
}

uint32_t REPLAY_GetPlaybackState()
{
    return replay_stream.playbackState;
}

int32_t REPLAY_GetSkill()
{
    return replay_stream.skill;
}

uint8_t* REPLAY_GetBuffer()
{
    return replay_stream.buffer;
}

uint32_t REPLAY_GetBufferSize()
{
    return replay_stream.capacity;
}

uint32_t REPLAY_GetRecordedSize()
{
    return replay_stream.used;
}
