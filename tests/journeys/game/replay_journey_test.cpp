// The title plays its demos in turn, and replays reproduce the run they
// recorded. The game starts at its title, which after its idle time plays
// titledemo1, then titledemo2, then titledemo3, each through the
// checkpoints its script holds. Then "record E1L1", a stretch played with
// the pistol, the grunt and the door, the map ended from the console; then
// "replay" of the file the game wrote, twice. At every tick of the map the
// player and the map objects stand as they stood in the recording, and the
// playback ends on the tick the recording ended. On the way the menus'
// music and the fight's shots are heard.
#include "tests/journeys/harness/game_steps.h"

#include "core/command.h"
#include "core/cvars.h"
#include "core/file.h"
#include "core/memory_file.h"
#include "game/frontend/persistence/replay.h"
#include "game/play/map_object.h"
#include "tools/demobuild/demo_script.h"
#include "game/world/object_type.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

struct ObjectState {
    std::string type;
    int32_t position[3];
    uint32_t state;
    int32_t health;
};

struct TickState {
    int32_t position[3];
    uint32_t angles[2];
    int32_t health, bullets;
    uint32_t score;
    int32_t kills;
    std::vector<ObjectState> objects;
};

// The ticks of the map seen while a recording or a playback runs.
std::vector<TickState> g_ticks;
bool g_watchRecording;

uint32_t g_recordingBefore;

// A tick counts when the recording ran through it (the tick that ends the
// map stops the recording after writing its own end), or when the playback
// still runs after it (the tick that reads the end of the replay is not
// one of the run's).
void WatchTick()
{
    const bool recorded = g_recordingBefore == REPLAYRECORDING_RECORDING;
    g_recordingBefore = REPLAY_GetRecordingState();
    const bool running = g_watchRecording ? recorded : REPLAY_GetPlaybackState() == REPLAYPLAYBACK_PLAYING;
    CPlayer* player = PLAYER_GetPlayer();
    if (!running || !player || MAP_GetMapState() != MAPSTATE_RUNNING || GAME_IsPaused())
        return;
    TickState tick{};
    for (int axis = 0; axis < 3; ++axis)
        tick.position[axis] = (&player->position.x)[axis];
    tick.angles[0] = player->angles[0];
    tick.angles[1] = player->angles[1];
    tick.health = player->health;
    tick.bullets = Bullets(*player);
    tick.score = player->score;
    tick.kills = INTERMISSION_GetKills();
    for (int32_t i = 0; i < OBJECT_GetNumObjects(); ++i) {
        CObject* object = OBJECT_GetObject(i);
        CMapObject* mapObject = object && !(object->flags & OBJECT_FLAG_REMOVED) ? MAPOBJECT_GetMapObject(object) : nullptr;
        if (!mapObject || mapObject == player)
            continue;
        ObjectState state{object->type ? object->type->name : "", {}, mapObject->scriptState.currentState,
                          mapObject->health};
        for (int axis = 0; axis < 3; ++axis)
            state.position[axis] = (&mapObject->position.x)[axis];
        tick.objects.push_back(state);
    }
    g_ticks.push_back(std::move(tick));
}

// The first tick and field where the playback leaves the recording; empty
// when it never does.
std::string FirstDivergence(const std::vector<TickState>& recorded, const std::vector<TickState>& played)
{
    std::ostringstream out;
    const auto differ = [&](size_t tick, const std::string& field, auto a, auto b) {
        out << "tick " << tick << ": " << field << " was " << a << " in the recording, " << b << " in the playback";
    };
    static const char* const axes[3] = {"x", "y", "z"};
    for (size_t t = 0; t < std::min(recorded.size(), played.size()); ++t) {
        const TickState& a = recorded[t];
        const TickState& b = played[t];
        for (int axis = 0; axis < 3; ++axis)
            if (a.position[axis] != b.position[axis])
                return differ(t, std::string("the player's position ") + axes[axis], a.position[axis], b.position[axis]), out.str();
        for (int i = 0; i < 2; ++i)
            if (a.angles[i] != b.angles[i])
                return differ(t, i ? "the player's pitch" : "the player's yaw", a.angles[i], b.angles[i]), out.str();
        if (a.health != b.health)
            return differ(t, "the player's health", a.health, b.health), out.str();
        if (a.bullets != b.bullets)
            return differ(t, "the player's bullets", a.bullets, b.bullets), out.str();
        if (a.score != b.score)
            return differ(t, "the player's score", a.score, b.score), out.str();
        if (a.objects.size() != b.objects.size())
            return differ(t, "the number of map objects", a.objects.size(), b.objects.size()), out.str();
        for (size_t i = 0; i < a.objects.size(); ++i) {
            const ObjectState& x = a.objects[i];
            const ObjectState& y = b.objects[i];
            const std::string name = "map object " + std::to_string(i) + " (" + x.type + ")";
            if (x.type != y.type)
                return differ(t, name + "'s type", x.type, y.type), out.str();
            for (int axis = 0; axis < 3; ++axis)
                if (x.position[axis] != y.position[axis])
                    return differ(t, name + "'s position " + axes[axis], x.position[axis], y.position[axis]), out.str();
            if (x.state != y.state)
                return differ(t, name + "'s script state", x.state, y.state), out.str();
            if (x.health != y.health)
                return differ(t, name + "'s health", x.health, y.health), out.str();
        }
    }
    if (recorded.size() != played.size())
        return differ(std::min(recorded.size(), played.size()), "the end of the run", recorded.size(), played.size()),
               out.str();
    return "";
}

// How the playback misses the checkpoint, naming it; empty when it passes.
std::string CheckpointMissed(const DemoCheckpoint& check, const std::vector<TickState>& played)
{
    std::ostringstream out;
    out << "checkpoint \"" << check.name << "\" after " << check.tick << " ticks: ";
    if (check.tick == 0 || check.tick > played.size())
        return out.str() + "the playback ran " + std::to_string(played.size()) + " ticks";
    const TickState& tick = played[check.tick - 1];
    double at[3], distance = 0;
    for (int axis = 0; axis < 3; ++axis) {
        at[axis] = tick.position[axis] / 65536.0;
        distance += (at[axis] - check.at[axis]) * (at[axis] - check.at[axis]);
    }
    distance = std::sqrt(distance);
    if (distance > check.within)
        return out << "the player stands at (" << at[0] << ", " << at[1] << ", " << at[2] << "), " << distance
                   << " units from (" << check.at[0] << ", " << check.at[1] << ", " << check.at[2] << "), more than "
                   << check.within,
               out.str();
    if (tick.health < check.healthLow || tick.health > check.healthHigh) {
        out << "the player's health is " << tick.health << ", not " << check.healthLow;
        if (check.healthHigh != check.healthLow)
            out << " to " << check.healthHigh;
        return out.str();
    }
    if (check.kills >= 0 && tick.kills != check.kills)
        return out << tick.kills << " kills, not " << check.kills, out.str();
    return "";
}

// Plays the replay from the console and keeps its ticks.
std::vector<TickState> PlayBack(CJourney& journey, const char* name)
{
    g_ticks.clear();
    g_watchRecording = false;
    journey.Step((std::string("replay ") + name).c_str(), [&] {
        COMMAND_QueueCommands((std::string("replay ") + name).c_str());
    });
    journey.WaitUntil((std::string("the playback of ") + name + " starts").c_str(),
                      [] { return REPLAY_GetPlaybackState() == REPLAYPLAYBACK_PLAYING; }, 600);
    journey.WaitUntil((std::string("the playback of ") + name + " ends").c_str(),
                      [] { return REPLAY_GetPlaybackState() != REPLAYPLAYBACK_PLAYING; }, 20000);
    return g_ticks;
}

} // namespace

TEST(GameJourney, TheTitlePlaysItsDemosInTurnAndAReplayPlaysBackItsRun)
{
    TempFolder home;
    GAMEJOURNEY_Start(home.Path());
    if (HasFatalFailure() || IsSkipped())
        return;
    CGameJourneyProgram game;
    CJourney journey("replay", game);
    GAMEJOURNEY_SetTickObserver(WatchTick);

    // The title demos against what their scripts mean: the demo the build
    // shipped is the one its script writes today, and played by the title in
    // its turn it passes the checkpoints written into the script from what
    // the demo is meant to show (where its walk takes the player, the health
    // and the kills by then), each within its tolerance.
    static const char* const demos[3] = {"titledemo1", "titledemo2", "titledemo3"};
    DemoScript scripts[3];
    std::string shipped[3];
    for (int turn = 0; turn < 3; ++turn) {
        const char* demo = demos[turn];
        journey.Step((std::string("the shipped ") + demo + " is the one its script writes").c_str(), [&] {
            std::ifstream in(TEST_SourceFolder() / "data/titledemos" / (std::string(demo) + ".txt"));
            std::ostringstream text;
            text << in.rdbuf();
            std::string error;
            ASSERT_TRUE(DEMOBUILD_ParseScript(text.str(), scripts[turn], error)) << demo << ": " << error;
            EXPECT_FALSE(scripts[turn].checkpoints.empty()) << demo << " has no checkpoints";
            const fs::path file = home.Path() / (std::string(demo) + "-script.qrp");
            ASSERT_TRUE(DEMOBUILD_WriteReplay(scripts[turn], file.c_str())) << demo;
            CMemoryFile data = FILE_GetFileData((std::string(demo) + ".qrp").c_str(), "replays");
            shipped[turn].assign(reinterpret_cast<const char*>(data.GetData()), size_t(data.GetSize()));
            data.Close();
            EXPECT_TRUE(shipped[turn] == TEST_ReadFile(file)) << demo << ": the data archive holds an older demo";
        });
    }

    // The title's three turns. Their frames are left out but for the demos'
    // own (nothing here looks at the title screen, and a frame of it costs
    // as much as a hundred ticks): the ticks run as the title runs them, one
    // a pass through its two idle minutes.
    GAMEJOURNEY_SetTicksPerPass(8);
    GAMEJOURNEY_DrawFrames(false);
    journey.WaitUntil("the title screen shows", [] { return TITLE_GetState() == TITLESTATE_TITLE; }, 3000);
    journey.Step("listen to the title", [] { GAMEJOURNEY_StartListening(); });
    journey.Pump(120);
    journey.Step("the title's music is heard", [&] { GAMEJOURNEY_ExpectHeard(journey, "the title's music"); });
    for (int turn = 0; turn < 3; ++turn) {
        const std::string demo = demos[turn];
        const std::string title = "turn " + std::to_string(turn + 1) + " of the title";
        journey.WaitUntil((title + " starts its demo").c_str(),
                          [] { return TITLE_GetState() == TITLESTATE_DEMO_START; }, int(TITLE_IDLE_TICKS) + 3000);
        // The demo's map waits for its first frame.
        GAMEJOURNEY_DrawFrames(true);
        g_ticks.clear();
        g_watchRecording = false;
        journey.WaitUntil((title + " plays a demo").c_str(),
                          [] { return REPLAY_GetPlaybackState() == REPLAYPLAYBACK_PLAYING; }, 2000);
        journey.Step((title + " plays " + demo + ".qrp").c_str(), [&] {
            const std::string playing(reinterpret_cast<const char*>(REPLAY_GetBuffer()), REPLAY_GetBufferSize());
            std::string which = "a replay that is none of the title demos";
            for (int other = 0; other < 3; ++other)
                if (playing == shipped[other])
                    which = std::string(demos[other]) + ".qrp";
            EXPECT_EQ(which, demo + ".qrp") << title << " plays the wrong demo";
        });
        journey.WaitUntil((title + ": " + demo + " plays to its end").c_str(),
                          [] { return REPLAY_GetPlaybackState() != REPLAYPLAYBACK_PLAYING; }, 20000);
        const std::vector<TickState> played = g_ticks;
        journey.Step((demo + " passes its script's checkpoints").c_str(), [&] {
            const DemoScript& script = scripts[turn];
            EXPECT_EQ(played.size(), script.ticks.size()) << demo << " did not play each tick of its script";
            for (const DemoCheckpoint& check : script.checkpoints) {
                const std::string missed = CheckpointMissed(check, played);
                EXPECT_TRUE(missed.empty()) << demo << " misses its " << missed;
            }
        });
        // Enter ends the demo, as a player who has seen it to its end may.
        GAMEJOURNEY_DrawFrames(false);
        journey.Step("press Enter after the demo", [] { GAMEJOURNEY_PressKey(SDL_SCANCODE_RETURN); });
        journey.WaitUntil((title + " comes back after " + demo).c_str(), [] {
            return TITLE_GetState() == TITLESTATE_TITLE || TITLE_GetState() == TITLESTATE_BLACK;
        }, 3000);
    }
    GAMEJOURNEY_DrawFrames(true);

    // The recording, from the title: the pistol, the grunt, the target and
    // its door.
    GAMEJOURNEY_SetTicksPerPass(4);
    g_ticks.clear();
    g_watchRecording = true;
    journey.Step("record E1L1 from the console", [] { COMMAND_QueueCommands("record E1L1"); });
    journey.WaitUntil("the recording starts", [] { return REPLAY_GetRecordingState() == REPLAYRECORDING_RECORDING; }, 600);
    WaitForPlay(journey, "E1L1");
    CPlayer* player = PLAYER_GetPlayer();
    ASSERT_NE(player, nullptr);
    // The fight is listened to with the music volume at 0, as a player may
    // set it: what is heard is the fight's own sounds.
    journey.Step("turn the music off", [] { snd_musicvolume.SetValue(0.0f); });
    HoldKeyUntil(journey, "walk forward to the pistol", SDL_SCANCODE_W,
                 [] { return ObjectsOfType("PistolPickup").empty(); }, 400);
    journey.Step("listen to the fight", [] { GAMEJOURNEY_StartListening(); });
    TurnToward(journey, "aim at the grunt ahead", 0, 8, 40);
    ShootUntil(journey, "shoot until a grunt dies", [] { return INTERMISSION_GetKills() > 0; }, 400);
    journey.Step("the fight is heard", [&] {
        GAMEJOURNEY_ExpectHeard(journey, "the fight");
        snd_musicvolume.SetValue(snd_musicvolume.GetDefault());
    });
    TurnToward(journey, "aim at the target on the east wall", 250, 84, -40);
    ShootUntil(journey, "shoot the target: the door opens", [] { return !ObjectsOfType("SampleDoor").empty(); }, 200);
    WalkTo(journey, "walk past the crate", 14, 40, 200);
    journey.Step("end the map from the console", [] { COMMAND_QueueCommands("map_change E1L1"); });
    journey.WaitUntil("the tally runs to its end", [] { return INTERMISSION_GetState() == INTERMISSION_WAITING; }, 3000);
    const std::vector<TickState> recorded = g_ticks;
    journey.Step("press Space after the tally", [] { GAMEJOURNEY_PressKey(SDL_SCANCODE_SPACE); });
    WaitForMenu(journey, "Main menu");
    journey.Step("listen to the main menu", [] { GAMEJOURNEY_StartListening(); });
    journey.Pump(30);
    journey.Step("the main menu's music is heard", [&] { GAMEJOURNEY_ExpectHeard(journey, "the main menu's music"); });
    journey.Step("the game wrote the replay", [&] {
        EXPECT_TRUE(fs::exists(home.Path() / "Quarn" / "replays" / "replay0000.qrp"));
        EXPECT_GT(recorded.size(), 120u);
    });

    // Two playbacks, each the recording tick for tick; the ticks are watched
    // one by one however many a turn runs.
    GAMEJOURNEY_SetTicksPerPass(8);
    for (const char* playback : {"first", "second"}) {
        const std::vector<TickState> played = PlayBack(journey, "replay0000");
        journey.Step((std::string("the ") + playback + " playback is the recording").c_str(), [&] {
            EXPECT_EQ(FirstDivergence(recorded, played), "");
        });
    }
    GAMEJOURNEY_SetTickObserver(nullptr);
    GAMEJOURNEY_Stop();
}
