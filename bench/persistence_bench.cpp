// Persistence on the sample data: a quicksave of E1L2 with 5,000 live
// objects, built in memory and written whole (flushed to the disk and
// renamed into place); replays recorded and played back a tick at a time,
// with the bytes a minute of play takes; and a 50-entry page downloaded
// from a leaderboard of 10,000 entries. Run it from the build folder after
// the sample data is built.
#include "core/memory_file.h"
#include "core/player_input.h"
#include "game/frontend/persistence/replay.h"
#include "game/frontend/persistence/replay_internal.h"
#include "game/frontend/persistence/saved_game.h"
#include "services/leaderboard_store.h"
#include "services/remote_storage.h"
#include "services/service_calls.h"
#include "services/services.h"
#include "tests/game/play/game_world.h"
#include "game/world/map.h"
#include "game/world/object.h"
#include "game/world/object_type.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The game's data beside the program and the services layer in a
// temporary user folder, once.
bool Mount()
{
    static const bool mounted = [] {
        if (!GameWorld::SampleDataBuilt()) {
            fprintf(stderr, "persistence_bench: build the sample data first (target quarn_data)\n");
            return false;
        }
        // The world lives to the end of the program.
        new GameWorld(GameWorld::SampleData{});
        REPLAY_Construct();
        return SERVICES_Init();
    }();
    return mounted;
}

// E1L2 running with 5,000 more live objects, once.
bool E1L2WithObjects()
{
    static const bool ready = [] {
        if (!Mount() || !MAP_ChangeMap("E1L2"))
            return false;
        while (MAP_GetMapState() != MAPSTATE_LOADED)
            MAP_Tick();
        ObjectType* type = OBJECTTYPE_FindType("MapObject");
        while (type && OBJECT_GetNumObjects() < 5000)
            OBJECT_CreateObject(type);
        return OBJECT_GetNumObjects() >= 5000;
    }();
    return ready;
}

void BM_QuicksaveBuildE1L2(benchmark::State& state)
{
    if (!E1L2WithObjects()) {
        state.SkipWithError("no sample data");
        return;
    }
    int32_t size = 0;
    for (auto _ : state) {
        CMemoryFile stream;
        SAVEDGAME_BuildQuicksave(stream);
        size = stream.GetSize();
        stream.Close();
    }
    state.counters["objects"] = OBJECT_GetNumObjects();
    state.counters["bytes"] = size;
}

void BM_QuicksaveWriteE1L2(benchmark::State& state)
{
    if (!E1L2WithObjects()) {
        state.SkipWithError("no sample data");
        return;
    }
    CMemoryFile stream;
    SAVEDGAME_BuildQuicksave(stream);
    for (auto _ : state)
        if (!REMOTESTORAGE_FileWrite(SAVEDGAME_QUICKSAVE_FILE, stream.GetData(), stream.GetSize()))
            state.SkipWithError("the write failed");
    state.counters["bytes"] = stream.GetSize();
    stream.Close();
}

// One tick of input (no weapon name) and its end, as play records them.
void BM_ReplayRecordTick(benchmark::State& state)
{
    if (!REPLAY_StartRecording("E1L2.map")) {
        state.SkipWithError("no recording");
        return;
    }
    PlayerInput input{};
    input.buttons = PLAYERBUTTON_FORWARD;
    for (auto _ : state) {
        input.yawDelta++;
        REPLAY_RecordInput(input);
        REPLAY_RecordEndOfTick();
        if (REPLAY_GetRecordingState() != REPLAYRECORDING_RECORDING)
            REPLAY_RestartRecording("E1L2.map");
    }
    REPLAY_DiscardRecording();
    // A minute of play.
    REPLAY_StartRecording("E1L2.map");
    const uint32_t header = REPLAY_GetRecordedSize();
    for (int tick = 0; tick < 3600; ++tick) {
        REPLAY_RecordInput(input);
        REPLAY_RecordEndOfTick();
    }
    state.counters["bytes_a_minute"] = REPLAY_GetRecordedSize() - header;
    REPLAY_DiscardRecording();
}

void BM_ReplayPlaybackTick(benchmark::State& state)
{
    // A stream of a million ticks, played round and round.
    constexpr uint32_t ticks = 1000000;
    constexpr uint32_t tickSize = 23;
    uint8_t* bytes = static_cast<uint8_t*>(calloc(ticks, tickSize));
    for (uint32_t i = 0; i < ticks; ++i) {
        uint8_t* tick = bytes + i * tickSize;
        tick[0] = REPLAYOP_INPUT;
        tick[1] = uint8_t(PLAYERBUTTON_FORWARD);
        memcpy(tick + 5, &i, 4);
        tick[22] = REPLAYOP_ENDOFTICK;
    }
    replay_AdoptBuffer(bytes, ticks * tickSize);
    ReplayStream& stream = replay_Stream();
    stream.playbackState = REPLAYPLAYBACK_PLAYING;
    for (auto _ : state) {
        REPLAY_Tick();
        if (stream.cursor == stream.capacity)
            stream.cursor = 0;
    }
    REPLAY_StopPlayback();
}

void BM_LeaderboardPageOf10000(benchmark::State& state)
{
    if (!Mount()) {
        state.SkipWithError("no sample data");
        return;
    }
    static const uint64_t board = [] {
        std::vector<LeaderboardSeed> seeds;
        std::vector<std::string> names(10000);
        for (int32_t i = 0; i < 10000; ++i) {
            names[size_t(i)] = "player" + std::to_string(i);
            seeds.push_back({uint64_t(1000 + i), names[size_t(i)].c_str(), (i * 7919) % 100000});
        }
        LEADERBOARDSTORE_AddEntries("E1L2_ScoreAttack", seeds.data(), int32_t(seeds.size()));
        CCallResult<LeaderboardFindResult> find;
        uint64_t found = 0;
        find.Set(LEADERBOARDSTORE_FindLeaderboard("E1L2_ScoreAttack"),
                 [&](const LeaderboardFindResult& r, bool) { found = r.board; });
        SERVICES_WaitForIdle();
        SERVICES_RunCallbacks();
        return found;
    }();
    int32_t count = 0;
    for (auto _ : state) {
        CCallResult<LeaderboardScoresDownloaded> download;
        download.Set(LEADERBOARDSTORE_DownloadEntries(board, LEADERBOARDREQUEST_GLOBAL, 5000, 5049),
                     [&](const LeaderboardScoresDownloaded& r, bool) { count = r.count; });
        SERVICES_WaitForIdle();
        SERVICES_RunCallbacks();
    }
    state.counters["entries"] = count;
}

} // namespace

BENCHMARK(BM_QuicksaveBuildE1L2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QuicksaveWriteE1L2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReplayRecordTick);
BENCHMARK(BM_ReplayPlaybackTick);
BENCHMARK(BM_LeaderboardPageOf10000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
