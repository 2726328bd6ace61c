// Replays: the recorded per-tick input of one play of a map, played back
// deterministically (the game's random generator seeded with the stored
// seed, the game mode and skill restored, the map started, and each game
// tick the player's input record taken from the stream).
//
// Stream (little-endian): int32 version 1, u8 length and the map name,
// int32 seed, u8 game mode, u8 skill; then records, each a u8 opcode: 0 end
// of replay, 1 the tick's input (five int32 words, u8 length and the weapon
// name), 2 a reload, 3 end of tick.
//
// One module-wide buffer serves both sides, so a recording and a playback
// never run at once. Replay files lie in the user folder's "replays";
// title demos in the file system's "replays" folder; leaderboard replays in
// remote storage as "timeattack\<map>.qrp" or "scoreattack\<map>.qrp".
#pragma once

#include <cstddef>
#include <cstdint>

struct PlayerInput;

enum ReplayRecordingState : uint32_t {
    REPLAYRECORDING_NONE = 0,
    REPLAYRECORDING_RECORDING = 1,
    REPLAYRECORDING_STOPPED = 2, // the end is written
};

enum ReplayPlaybackState : uint32_t {
    REPLAYPLAYBACK_NONE = 0,
    REPLAYPLAYBACK_PLAYING = 1,
    REPLAYPLAYBACK_FINISHED = 2,
};

enum ReplayOpcode : uint8_t {
    REPLAYOP_END = 0,
    REPLAYOP_INPUT = 1,
    REPLAYOP_RELOAD = 2,
    REPLAYOP_ENDOFTICK = 3,
};

// A replay larger than this is neither loaded nor recorded further.
constexpr uint32_t REPLAY_MAX_SIZE = uint32_t(64) << 20;
constexpr uint32_t REPLAY_INITIAL_SIZE = 512;

void REPLAY_Construct();
void REPLAY_Destruct();

// Recording. Start and restart write the header with the current game mode
// and skill setting and seed the game's generator with 1; a map name of
// more than 255 characters is refused with a console line.
bool REPLAY_StartRecording(const char* mapName);
void REPLAY_RestartRecording(const char* mapName);
void REPLAY_RecordInput(const PlayerInput& input);
void REPLAY_RecordReload();
void REPLAY_RecordEndOfTick();
// Writes the end and stops (an intermission starts).
void REPLAY_StopRecording();
void REPLAY_DiscardRecording();
// Writes the bytes recorded to the file (replaced whole) and frees the
// recording; false, with a console line, when the write fails.
bool REPLAY_WriteRecordingToFile(const char* path);

// Playback. A refused replay (another version, an unknown game mode or
// skill, a damaged header, a map that does not load) is said so on the
// console and leaves the module without a buffer.
bool REPLAY_LoadReplayFile(const char* name);
void REPLAY_PlayReplayInMemory();
// One tick's records, at the start of the game step. The end of the data
// finishes the playback like the end record; an unknown record is the
// recoverable error "REPLAY_Tick: Replay parsing error: %d!".
void REPLAY_Tick();
void REPLAY_StopPlayback();
// Drops whatever the module holds: a recording is discarded, a playback
// stopped (a map left for the menus or the title, or one that failed).
void REPLAY_StopAll();
// Mode 2 is the score attack, any other the time attack.
void REPLAY_PlayLeaderboardReplay(const char* mapName, uint32_t mode);
bool REPLAY_LeaderboardReplayExists(const char* mapName, uint32_t mode);
// "timeattack\<map>.qrp" or "scoreattack\<map>.qrp", the map's name cut at
// its last '.'.
void REPLAY_LeaderboardReplayName(const char* mapName, uint32_t mode, char (&out)[260]);
// Replaces the buffer by a zeroed one of that size (a downloaded replay is
// read into it); false, without a buffer, above REPLAY_MAX_SIZE.
bool REPLAY_AllocateBuffer(uint32_t size);

uint32_t REPLAY_GetRecordingState();
uint32_t REPLAY_GetPlaybackState();
// The skill of the replay being played; -1 when none.
int32_t REPLAY_GetSkill();
uint8_t* REPLAY_GetBuffer();
// The buffer's capacity (while recording, the bytes after the end are zero).
uint32_t REPLAY_GetBufferSize();
// The bytes recorded so far.
uint32_t REPLAY_GetRecordedSize();
