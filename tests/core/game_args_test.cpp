/*
 * Tests the command-line parser and the game state module. Construct puts a program name in front
 * and starts ARGS with stdout captured. RecordLine, registered as test_map and test_quit, records
 * each run of those commands, so the tests see which '+' lines ARGS_QueueCommands ran. The
 * GameState fixture rebuilds game state for each test and afterwards resets hooks, skills and
 * gm_skill.
 */
#include "core/args.h"
#include "core/command.h"
#include "core/cvars.h"
#include "core/file.h"
#include "core/game.h"
#include "core/skill.h"
#include "tests/support/test_game.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> g_lines;

void RecordLine(const CommandArgs& args)
{
    std::string line;
    for (const char* arg : args)
        line += std::string(line.empty() ? "" : "|") + arg;
    g_lines.push_back(line);
}

ConsoleCommand g_map("test_map", RecordLine);
ConsoleCommand g_quit("test_quit", RecordLine);

void Construct(std::vector<const char*> argv)
{
    argv.insert(argv.begin(), "Quarn");
    testing::internal::CaptureStdout();
    ARGS_Construct(int(argv.size()), argv.data());
    testing::internal::GetCapturedStdout();
}

TEST(CommandLine, PlusArgumentsBecomeQueuedLinesRunBeforeTheFirstTick)
{
    // The words after a '+' command, up to the next switch or '+', form one argument joined by
    // spaces. Earlier file arguments are not taken in, and a command name in capitals still runs
    // with its case kept.
    const struct {
        std::vector<const char*> argv;
        std::vector<std::string> lines;
    } cases[] = {
        {{"+test_map", "E1L1"}, {"test_map|E1L1"}},
        {{"+test_map", "a", "b", "-nosound", "c"}, {"test_map|a b"}},
        {{"-nosound", "+test_quit"}, {"test_quit|"}},
        {{"+test_map", "x", "+test_quit"}, {"test_map|x", "test_quit|"}},
        {{"file.map", "+TEST_MAP", "E1L2", "E1L3"}, {"TEST_MAP|E1L2 E1L3"}},
    };
    for (const auto& c : cases) {
        g_lines.clear();
        Construct(c.argv);
        ARGS_QueueCommands();
        EXPECT_EQ(g_lines, c.lines) << c.argv.size();
        // ARGS_QueueCommands runs the lines itself and leaves nothing queued.
        EXPECT_EQ(COMMAND_GetNumQueued(), 0u);
    }
    ARGS_Destruct();
}

TEST(CommandLine, FilesAfterTheFirstSwitchThatNothingTakesAreSkipped)
{
    // A file is skipped only when it comes after the first switch and neither a '+' line nor
    // -progdir takes it as its value. Switches match regardless of case, and -nomapautoplay takes
    // no value.
    const struct {
        std::vector<const char*> argv;
        std::vector<std::string> skipped; // of ".qpk"
    } cases[] = {
        {{"a.qpk", "-nosound", "b.qpk"}, {"b.qpk"}},
        {{"-nosound", "mod.QPK", "x.map"}, {"mod.QPK"}},
        {{"+map", "mod.qpk", "-nosound"}, {}},           // the "+" line takes it
        {{"-progdir", "dir.qpk", "c.qpk"}, {}},          // so does "-progdir"
        {{"+quit", "-nosound", "d.qpk", "+map", "e.qpk"}, {"d.qpk"}},
        {{"-NOMAPAUTOPLAY", "f.qpk", "-PROGDIR", "g.qpk"}, {"f.qpk"}},
        {{"a.qpk", "b.qpk"}, {}},
    };
    for (const auto& c : cases) {
        Construct(c.argv);
        std::vector<std::string> skipped;
        // The return value says whether any file with the extension was skipped.
        EXPECT_EQ(ARGS_GetSkippedFiles(".qpk", skipped), !c.skipped.empty());
        EXPECT_EQ(skipped, c.skipped) << c.argv[0];
    }
    ARGS_Destruct();
}

TEST(CommandLine, AssignsVariablesAndCutsLongLines)
{
    Construct({"+gm_developer", "true"});
    ARGS_QueueCommands();
    // A '+' line naming a variable assigns it.
    EXPECT_TRUE(gm_developer.GetValue());
    // Variables outlive the test, so this one is set back.
    gm_developer.SetValue(false);

    const std::string longArgument(600, 'x');
    g_lines.clear();
    Construct({"+test_map", longArgument.c_str()});
    ARGS_QueueCommands();
    ASSERT_EQ(g_lines.size(), 1u);
    // "test_map \"" and the argument, cut to 511 characters, closed by a quote.
    EXPECT_EQ(g_lines[0], "test_map|" + std::string(511 - 10 - 1, 'x'));
    ARGS_Destruct();
}

class GameState : public testing::Test {
protected:
    void SetUp() override { GAME_Construct(); }
    void TearDown() override
    {
        GAME_SetHooks({});
        SKILL_Destruct();
        GAME_Construct();
        gm_skill.SetValue(1);
    }
};

TEST_F(GameState, SkillChangeStaysWithinTheSkillTable)
{
    {
        // The scoped MountedGame supplies a table of four skills while SKILL_Construct reads it;
        // the skills stay after it unmounts.
        MountedGame game(std::vector<ZipMember>{
            {"skilldef/s.txt", "{ name = \"A\" }\n{ name = \"B\" }\n{ name = \"C\" }\n{ name = \"D\" }\n"}});
        SKILL_Construct();
    }
    ASSERT_EQ(SKILL_GetNumSkills(), 4);
    GameHooks hooks;
    static std::vector<std::pair<int, int>> s_changes;
    s_changes.clear();
    hooks.skillChanged = [](int32_t effective, int32_t skill) { s_changes.emplace_back(effective, skill); };
    GAME_SetHooks(hooks);
    const struct {
        const char* value;
        int32_t skill;
    } cases[] = {{"99", 3}, {"-2", 0}, {"2", 2}};
    for (const auto& c : cases) {
        COMMAND_QueueCommands((std::string("gm_skill ") + c.value).c_str());
        // The queued assignment runs on the command tick.
        COMMAND_Tick();
        EXPECT_EQ(gm_skill.GetValue(), c.skill) << c.value;
    }
    // The hook receives the effective skill and the stored one; in normal mode with no playback
    // they are equal.
    EXPECT_EQ(s_changes, (std::vector<std::pair<int, int>>{{3, 3}, {0, 0}, {2, 2}}));
}

TEST_F(GameState, EffectiveSkillFollowsModeAndReplay)
{
    gm_skill.SetValue(0);
    EXPECT_EQ(GAME_GetSkill(), 0);
    GAME_SetGameMode(GAMEMODE_SCOREATTACK);
    // Score attack uses skill 2 whatever gm_skill holds.
    EXPECT_EQ(GAME_GetSkill(), 2);
    GAME_SetGameMode(GAMEMODE_NORMAL);
    GameHooks hooks;
    hooks.playbackSkill = [] { return 3; };
    GAME_SetHooks(hooks);
    // A playback skill from the hook overrides gm_skill.
    EXPECT_EQ(GAME_GetSkill(), 3);
}

TEST_F(GameState, TicksCountAndPauseAsksTheHook)
{
    GAME_Tick();
    GAME_Tick();
    EXPECT_EQ(GAME_GetTicks(), 2u);
    EXPECT_FALSE(GAME_IsPaused());
    GameHooks hooks;
    hooks.isPaused = [] { return true; };
    GAME_SetHooks(hooks);
    EXPECT_TRUE(GAME_IsPaused());
}

TEST_F(GameState, ReplaysTakeTheFirstFreeNumber)
{
    TempFolder root;
    // Pointing APPDATA here puts the replays folder under root's Quarn folder.
    setenv("APPDATA", root.Path().c_str(), 1);
    Construct({});
    ARGS_Destruct();
    TEST_StartFileSystem(root);
    root.Write("Quarn/replays/replay0000.qrp", "a");
    root.Write("Quarn/replays/replay0001.qrp", "b");

    static std::string s_written;
    GameHooks hooks;
    hooks.writeReplay = [](const char* path) {
        s_written = path;
        return true;
    };
    GAME_SetHooks(hooks);
    EXPECT_TRUE(GAME_SaveReplay());
    // replay0000 and replay0001 exist, so the first free number is 0002, and the hook receives the
    // full path.
    EXPECT_EQ(s_written, (root.Path() / "Quarn/replays/replay0002.qrp").string());

    // A replay that cannot be written is not reported as saved.
    hooks.writeReplay = [](const char*) { return false; };
    GAME_SetHooks(hooks);
    EXPECT_FALSE(GAME_SaveReplay());
    FILE_Destruct();
    ARGS_Destruct();
}

} // namespace
