/*
 * Checks how a lone file on the command line becomes appended arguments: a replay file gets
 * "+replay" even with autoplay at 0, and a map follows gm_mapautoplay or asks the player. SetUp
 * builds the skill list from a mounted archive and points APPDATA under the temporary folder. It
 * installs a presenter lambda that answers from the globals above. Decide starts the file system
 * on one command line, runs WIN32_CheckFileArgument and returns only the arguments it appended. It
 * then destroys the file system and arguments so the next call starts over.
 */
#include "core/args.h"
#include "core/cvars.h"
#include "core/file.h"
#include "core/skill.h"
#include "platform/command_line_file.h"
#include "tests/support/test_game.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The player's answers to the Play map question, and how often it was asked.
int g_asked;
std::string g_title;
// Copied over the offered choice; a skillRow of -2 keeps the row the code under test offered, so a
// case can leave the skill box untouched.
PlayMapChoice g_answer;
bool g_answered;

// A game folder with its data archives; the command line is given per test.
class CommandLineFile : public testing::Test {
protected:
    void SetUp() override
    {
        {
            // The inner block limits the mounted archive to the building of the skill list, three
            // skills from one definition file, before each test mounts its own game in Decide.
            MountedGame skills(std::vector<ZipMember>{
                {"skilldef/s.txt", "{ name = \"Easy\" }\n{ name = \"Medium\" }\n{ name = \"Hard\" }\n"}});
            SKILL_Construct();
        }
        setenv("APPDATA", (m_root.Path() / "appdata").c_str(), 1);
        g_asked = 0;
        g_answered = true;
        g_answer = PlayMapChoice{};
        // Each call is counted and its title kept, and the choice is replaced by g_answer. The
        // lambda returns g_answered, and false is how a cancelled question is given back.
        WIN32_SetPlayMapPresenter([](const char* title, PlayMapChoice& choice) {
            ++g_asked;
            g_title = title;
            const int32_t selected = choice.skillRow;
            choice = g_answer;
            if (choice.skillRow == -2)
                choice.skillRow = selected; // the skill box left as it was
            return g_answered;
        });
        // 2 is the setting under which a lone map asks the question, 1 plays it and 0 leaves it,
        // as the cases below show; cases change both variables, so TearDown sets them back.
        gm_mapautoplay.SetValue(2);
        gm_skill.SetValue(1);
    }
    void TearDown() override
    {
        // Removing the presenter keeps later suites from reaching this fixture's lambda and
        // globals.
        WIN32_SetPlayMapPresenter(nullptr);
        SKILL_Destruct();
        FILE_Destruct();
        ARGS_Destruct();
        gm_mapautoplay.SetValue(2);
        gm_skill.SetValue(1);
    }

    // Starts the file system on the command line (names with a dot are
    // files written for it), decides, and answers the arguments appended.
    std::vector<std::string> Decide(const std::vector<std::string>& arguments)
    {
        // Arguments with a dot that start with neither - nor + become real files under the
        // temporary root, so "E1L1.map" is passed as that file's full path; switches such as
        // "-nosound" pass unchanged.
        std::vector<std::string> args;
        for (const std::string& argument : arguments)
            args.push_back(argument.find('.') != std::string::npos && argument[0] != '-' && argument[0] != '+'
                               ? m_root.Write(argument, "file").string()
                               : argument);
        TEST_StartFileSystem(m_root, args);
        // Counting the arguments first lets only those WIN32_CheckFileArgument appended be
        // returned, e.g. {"+map", "E1L1.map"}.
        const int before = ARGS_GetNumArgs();
        WIN32_CheckFileArgument();
        std::vector<std::string> appended;
        for (int index = before; index < ARGS_GetNumArgs(); ++index)
            appended.push_back(ARGS_GetArg(index));
        // Tearing down here lets the next Decide in the same test start the file system on a new
        // command line.
        FILE_Destruct();
        ARGS_Destruct();
        return appended;
    }

    TempFolder m_root;
};

using Args = std::vector<std::string>;

TEST_F(CommandLineFile, ReplayAloneIsPlayedWhateverTheSettings)
{
    gm_mapautoplay.SetValue(0);
    EXPECT_EQ(Decide({"demo.qrp"}), (Args{"+replay", "demo.qrp"}));
    // With a second argument the replay is left alone and the map decides.
    gm_mapautoplay.SetValue(1);
    // Any second argument, even a switch, keeps the replay from being played.
    EXPECT_EQ(Decide({"demo.qrp", "-nosound"}), Args{});
    EXPECT_EQ(Decide({"demo.qrp", "E1L1.map"}), (Args{"+map", "E1L1.map"}));
    // Autoplay is 0 or 1 throughout, so the question is never asked.
    EXPECT_EQ(g_asked, 0);
}

TEST_F(CommandLineFile, MapFollowsTheAutoplaySetting)
{
    // With no file argument nothing is appended and, although autoplay is 2, no question is asked.
    EXPECT_EQ(Decide({}), Args{});
    gm_mapautoplay.SetValue(0);
    EXPECT_EQ(Decide({"E1L1.map"}), Args{});
    gm_mapautoplay.SetValue(1);
    EXPECT_EQ(Decide({"E1L1.map"}), (Args{"+map", "E1L1.map"}));
    // -nomapautoplay, or a second map, leaves the map unplayed.
    EXPECT_EQ(Decide({"E1L1.map", "-nomapautoplay"}), Args{});
    EXPECT_EQ(Decide({"a.map", "b.map"}), Args{});
    EXPECT_EQ(g_asked, 0);
}

TEST_F(CommandLineFile, PlayMapQuestionDecidesAndRemembers)
{
    // Each row gives the dialog's answer and what follows: the arguments appended and the autoplay
    // and skill values left. With don't-ask ticked, play now and settings first leave autoplay 1
    // and the title screen 0. Only settings first with row 2 moves the skill, to 2.
    const struct {
        int32_t option;
        bool dontAsk;
        int32_t skillRow; // -2: the skill box untouched
        bool answered;
        Args appended;
        int32_t autoplay, skill;
    } cases[] = {
        {PLAYMAP_PLAY_NOW, false, -2, true, {"+map", "E1L1.map"}, 2, 1},
        {PLAYMAP_PLAY_NOW, true, 2, true, {"+map", "E1L1.map"}, 1, 1}, // never the skill
        {PLAYMAP_SETTINGS_FIRST, false, 2, true, {"+map", "E1L1.map"}, 2, 2},
        {PLAYMAP_SETTINGS_FIRST, true, -2, true, {"+map", "E1L1.map"}, 1, 1},
        {PLAYMAP_SETTINGS_FIRST, false, -1, true, {"+map", "E1L1.map"}, 2, 1}, // no selection
        {PLAYMAP_TITLE_SCREEN, false, 0, true, {}, 2, 1},
        {PLAYMAP_TITLE_SCREEN, true, 0, true, {}, 0, 1},
        {PLAYMAP_SETTINGS_FIRST, true, 0, false, {}, 2, 1}, // Cancel, Escape, the close box
    };
    for (const auto& c : cases) {
        // Reset each round, as earlier rows change both values.
        gm_mapautoplay.SetValue(2);
        gm_skill.SetValue(1);
        g_answer = PlayMapChoice{c.option, c.dontAsk, c.skillRow};
        g_answered = c.answered;
        EXPECT_EQ(Decide({"E1L1.map"}), c.appended) << c.option << c.dontAsk << c.answered;
        EXPECT_EQ(gm_mapautoplay.GetValue(), c.autoplay) << c.option << c.dontAsk;
        EXPECT_EQ(gm_skill.GetValue(), c.skill) << c.option << c.skillRow;
    }
    // Every row asked once, cancelled ones included; the title ends with the map file name.
    EXPECT_EQ(g_asked, 8);
    EXPECT_EQ(g_title, "Quarn - Play map - E1L1.map");
}

TEST_F(CommandLineFile, WithoutADisplayTheQuestionCountsAsClosed)
{
    // With no presenter and the offscreen video driver the question cannot be shown, and the
    // outcome is that of a closed one: nothing appended and autoplay unchanged.
    WIN32_SetPlayMapPresenter(nullptr);
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    EXPECT_EQ(Decide({"E1L1.map"}), Args{});
    EXPECT_EQ(gm_mapautoplay.GetValue(), 2);
}

} // namespace
