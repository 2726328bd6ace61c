// The title demos: their scripts, the demos the build wrote playing on the
// sample map to their end, and the title playing its demos in turn.
#include "tests/game/frontend/persistence/play_world.h"

#include "core/game.h"
#include "game/play/player.h"
#include "game/frontend/persistence/replay.h"
#include "core/renderer.h"
#include "game/frontend/steam/achievements.h"
#include "game/frontend/story/title.h"
#include "tests/support/fake_renderer.h"
#include "tests/support/test_support.h"
#include "tools/demobuild/demo_script.h"
#include "game/world/map.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <vector>

namespace fs = std::filesystem;

TEST(DemoScripts, TicksRepeatTheirInputAndBadLinesAreNamed)
{
    DemoScript script;
    std::string error;
    ASSERT_TRUE(DEMOBUILD_ParseScript("// a demo\nmap E1L1\nmode 3\nskill 2\n"
                                      "2 forward fire yaw=65536 strafe=-32768 weapon=pistol reload\n"
                                      "check ahead at=0,0,-150 within=16 health=90..100 kills=1\n"
                                      "1\n"
                                      "check end at=-8,0,0x20 within=0 health=5\n",
                                      script, error))
        << error;
    EXPECT_EQ(script.map, "E1L1");
    EXPECT_EQ(script.mode, 3u);
    EXPECT_EQ(script.skill, 2);
    ASSERT_EQ(script.ticks.size(), 3u);
    EXPECT_EQ(script.ticks[0].input.buttons, uint32_t(PLAYERBUTTON_FORWARD | PLAYERBUTTON_FIRE));
    EXPECT_EQ(script.ticks[1].input.yawDelta, 65536);
    EXPECT_EQ(script.ticks[1].input.strafe, -32768);
    // The weapon and the reload belong to the line's first tick.
    EXPECT_STREQ(script.ticks[0].input.weaponName, "pistol");
    EXPECT_TRUE(script.ticks[0].reload);
    EXPECT_STREQ(script.ticks[1].input.weaponName, "");
    EXPECT_FALSE(script.ticks[1].reload);
    EXPECT_EQ(script.ticks[2].input.buttons, 0u);
    // Checkpoints hold after the ticks above them.
    ASSERT_EQ(script.checkpoints.size(), 2u);
    const DemoCheckpoint& ahead = script.checkpoints[0];
    EXPECT_EQ(ahead.name, "ahead");
    EXPECT_EQ(ahead.tick, 2u);
    EXPECT_EQ(std::vector<int32_t>(ahead.at, ahead.at + 3), (std::vector<int32_t>{0, 0, -150}));
    EXPECT_EQ(ahead.within, 16);
    EXPECT_EQ(ahead.healthLow, 90);
    EXPECT_EQ(ahead.healthHigh, 100);
    EXPECT_EQ(ahead.kills, 1);
    const DemoCheckpoint& end = script.checkpoints[1];
    EXPECT_EQ(end.tick, 3u);
    EXPECT_EQ(std::vector<int32_t>(end.at, end.at + 3), (std::vector<int32_t>{-8, 0, 32}));
    EXPECT_EQ(end.healthLow, 5);
    EXPECT_EQ(end.healthHigh, 5);
    EXPECT_EQ(end.kills, -1);

    struct Case {
        const char* text;
        const char* error;
    } cases[] = {
        {"10 forward\n", "line 1: the map comes first"},
        {"map E1L1\nmode 5\n", "line 2: \"5\" is no mode"},
        {"map E1L1\n0 forward\n", "line 2: \"0\" is no tick count"},
        {"map E1L1\n1 sideways\n", "line 2: \"sideways\" is no input"},
        {"map E1L1\n1 yaw=fast\n", "line 2: \"yaw=fast\" is no input"},
        {"map E1L1\n1 weapon=" "0123456789012345678901234567890123\n", "line 2: \"weapon=0123456789012345678901234567890123\" is no input"},
        {"map\n", "line 1: \"map\" needs a value"},
        {"map E1L1\ncheck\n", "line 2: \"check\" needs a name"},
        {"map E1L1\ncheck here at=1,2 within=4\n", "line 2: \"at=1,2\" is no checkpoint field"},
        {"map E1L1\ncheck here at=1,2,3 health=9..4 within=4\n", "line 2: \"health=9..4\" is no checkpoint field"},
        {"map E1L1\ncheck here at=1,2,3\n", "line 2: the checkpoint \"here\" needs at= and within="},
        {"", "no map"},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(DEMOBUILD_ParseScript(c.text, script, error)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
}

TEST(TitleDemos, EachBuiltDemoPlaysItsScriptOnE1L1ToTheEnd)
{
    if (!PlayWorld::SampleDataBuilt())
        TEST_SKIP_WITHOUT("the sample data the build makes");
    PlayWorld world{PlayWorld::SampleData{}};
    ACHIEVEMENTS_Construct();
    for (int demo = 1; demo <= 3; ++demo) {
        const std::string name = "titledemo" + std::to_string(demo);
        std::ifstream in(TEST_SourceFolder() / "data/titledemos" / (name + ".txt"));
        std::ostringstream text;
        text << in.rdbuf();
        DemoScript script;
        std::string error;
        ASSERT_TRUE(DEMOBUILD_ParseScript(text.str(), script, error)) << error;

        ASSERT_TRUE(REPLAY_LoadReplayFile((name + ".qrp").c_str())) << TEST_ConsoleLine();
        EXPECT_EQ(GAME_GetGameMode(), script.mode);
        EXPECT_EQ(REPLAY_GetSkill(), script.skill);
        ASSERT_TRUE(PlayWorld::StepUntil(MAPSTATE_RUNNING));
        EXPECT_STREQ(MAP_GetMapName(), "E1L1.map");
        // The step that started the map played its first tick.
        EXPECT_EQ(PLAYER_GetInputRecord()->buttons, script.ticks[0].input.buttons) << name;
        size_t ticks = 1;
        while (REPLAY_GetPlaybackState() == REPLAYPLAYBACK_PLAYING && ticks < script.ticks.size() + 10) {
            PlayWorld::Step();
            if (REPLAY_GetPlaybackState() == REPLAYPLAYBACK_PLAYING) {
                EXPECT_EQ(PLAYER_GetInputRecord()->buttons, script.ticks[ticks].input.buttons) << name << " " << ticks;
                ++ticks;
            }
            // Nothing is awarded while a replay plays.
            ACHIEVEMENTS_UnlockAchievement(6);
        }
        EXPECT_EQ(ticks, script.ticks.size()) << name;
        EXPECT_EQ(REPLAY_GetPlaybackState(), uint32_t(REPLAYPLAYBACK_FINISHED)) << name;
        EXPECT_EQ(ACHIEVEMENTS_GetAchievement(6)->achieved, 0);
        REPLAY_StopPlayback();
    }
    ACHIEVEMENTS_Destruct();
}

namespace {

// A title demo of the map: its header (normal play, skill 1) and ticks of
// no input, then its end.
std::string DemoOf(const std::string& map, int ticks)
{
    std::string bytes;
    const auto word = [&](uint32_t value) {
        for (int shift = 0; shift < 32; shift += 8)
            bytes += char((value >> shift) & 0xFF);
    };
    word(1);
    bytes += char(map.size());
    bytes += map;
    word(1);
    bytes += char(0);
    bytes += char(1);
    for (int tick = 0; tick < ticks; ++tick) {
        bytes += char(REPLAYOP_INPUT);
        for (int i = 0; i < 5; ++i)
            word(0);
        bytes += char(0);
        bytes += char(REPLAYOP_ENDOFTICK);
    }
    bytes += char(REPLAYOP_END);
    return bytes;
}

// The pictures one frame of the title and whatever plays under it draws.
std::set<std::string> PicturesDrawn(CFakeRenderer* renderer)
{
    renderer->draws.clear();
    TITLE_Draw();
    std::set<std::string> names;
    for (const RecordedDraw& draw : renderer->draws)
        if (draw.texture)
            names.insert(draw.texture->name);
    return names;
}

} // namespace

// Left at its title, the game plays the first demo, then the second, then
// the third, each on its own map; after the first two the title comes back
// at once, after the third the logo slide comes first; and round again.
TEST(TitleDemos, TheTitlePlaysItsDemosInTurnAndTheLogosAfterTheThird)
{
    PlayWorld world({{"first.map", PlayWorld::RoomMap()},
                     {"second.map", PlayWorld::RoomMap()},
                     {"third.map", PlayWorld::RoomMap()}},
                    {{"replays/titledemo1.qrp", DemoOf("first", 30)},
                     {"replays/titledemo2.qrp", DemoOf("second", 30)},
                     {"replays/titledemo3.qrp", DemoOf("third", 30)}});
    CFakeRenderer* renderer = dynamic_cast<CFakeRenderer*>(RENDERER_GetRenderer());
    ASSERT_NE(renderer, nullptr);
    renderer->SetMode(1024, 768);
    TITLE_Construct();
    TITLE_StartIntro();
    const auto tick = [] {
        TITLE_Tick();
        PlayWorld::Step();
    };
    const char* const maps[4] = {"first.map", "second.map", "third.map", "first.map"};
    for (int turn = 0; turn < 4; ++turn) {
        // The title, left alone, fades into a demo.
        int ticks = 0;
        while (TITLE_GetState() != TITLESTATE_DEMO && ticks++ < 12000)
            tick();
        ASSERT_EQ(TITLE_GetState(), uint32_t(TITLESTATE_DEMO)) << "turn " << turn << ": no demo after the title";
        EXPECT_GT(ticks, int(TITLE_IDLE_TICKS)) << "turn " << turn << ": the title waits its time";
        EXPECT_STREQ(MAP_GetMapName(), maps[turn]) << "turn " << turn << ": the demo on the screen";
        // The demo plays to its end, and the title's time runs out over it.
        ticks = 0;
        while (TITLE_GetState() == TITLESTATE_DEMO && ticks++ < 2000)
            tick();
        EXPECT_EQ(REPLAY_GetPlaybackState(), uint32_t(REPLAYPLAYBACK_FINISHED)) << "turn " << turn;
        // What the screen shows next: the logo slide or the title itself,
        // whichever comes first.
        std::string next;
        for (ticks = 0; ticks < 600 && next.empty(); ++ticks) {
            tick();
            if (TITLE_GetState() > TITLESTATE_DEMO_END)
                break;
            const std::set<std::string> shown = PicturesDrawn(renderer);
            if (TITLE_GetState() < TITLESTATE_DEMO_START && shown.count("orrindale.png"))
                next = "the logo slide";
            else if (TITLE_GetState() < TITLESTATE_DEMO_START && shown.count("torv.png"))
                next = "the title";
        }
        EXPECT_EQ(next, turn == 2 ? "the logo slide" : "the title") << "after the demo of turn " << turn << " (state "
                                                                   << TITLE_GetState() << ")";
        EXPECT_EQ(MAP_GetMapState(), uint32_t(MAPSTATE_NONE)) << "the demo's map is gone";
    }
    TITLE_Stop();
}
