/*
 * Tests the command module: how one command is cut into arguments, how a line is cut at
 * semicolons, how queued commands run on a tick, and how a name is looked up among commands,
 * console variables and control buttons. The file-scope commands feed RecordCommand, which appends
 * each run to g_ran. So a test queues text, calls COMMAND_Tick and compares g_ran with what it
 * expects. The Commands fixture empties the queue and g_ran before each test, and takes the
 * controls down after it, because one test constructs them.
 */
#include "core/command.h"
#include "core/console.h"
#include "core/controls.h"
#include "core/cvars.h"

#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Parses one command into CommandArgs and copies every argument into a string before handing the
// args to command_FreeArgs, so the answer holds no pointers into the parsed buffers.
std::vector<std::string> Split(const char* text)
{
    CommandArgs args;
    command_ParseCommandLine(text, args);
    std::vector<std::string> out(args.begin(), args.end());
    command_FreeArgs(args);
    return out;
}

std::vector<std::string> g_ran;

// Joins the arguments with "|", with none before the first. "test_record one" is kept as
// "test_record|one", and the name keeps the case it was typed in.
void RecordCommand(const CommandArgs& args)
{
    std::string line;
    for (const char* arg : args)
        line += std::string(line.empty() ? "" : "|") + arg;
    g_ran.push_back(line);
}

// Queues another command from inside a handler; the test below shows it runs in the same
// COMMAND_Tick, after the commands that were already queued.
void QueueFollowUp(const CommandArgs& args)
{
    RecordCommand(args);
    COMMAND_QueueCommands("test_record from_handler");
}

ConsoleCommand g_record("test_record", RecordCommand);
ConsoleCommand g_followUp("test_followup", QueueFollowUp);
// A command and an int variable share the name "test_shadowed"; the shadowing test shows the
// command runs and the variable keeps its 7.
ConsoleCommand g_shadow("test_shadowed", RecordCommand);
CIntCVar g_shadowVar("test_shadowed", 7, 0);

class Commands : public testing::Test {
protected:
    void SetUp() override
    {
        COMMAND_ClearQueue();
        g_ran.clear();
    }
    void TearDown() override { CONTROLS_Destruct(); }
};

TEST(CommandParse, SplitsAtBlanksAndQuotes)
{
    const struct {
        const char* text;
        std::vector<std::string> args;
    } cases[] = {
        {"map E1L1", {"map", "E1L1"}},
        {"  bind   x  \"+forward\" ", {"bind", "x", "+forward"}},
        {"a\tb c", {"a\tb", "c"}}, // only the space separates
        {"map \"\"", {"map", ""}},
        {"say \"two words\"next", {"say", "two words", "next"}},
        {"quit \"", {"quit", ""}}, // an unclosed quote runs to the end
        {"x \"open ended", {"x", "open ended"}},
        {"   ", {}},
        {"", {}},
    };
    // A tab stays inside its argument, and a closing quote ends an argument even with no blank
    // after it, as in "two words"next.
    for (const auto& c : cases)
        EXPECT_EQ(Split(c.text), c.args) << c.text;
}

TEST_F(Commands, QueueSplitsAtSemicolonsOutsideQuotes)
{
    const struct {
        const char* line;
        size_t queued;
    } cases[] = {
        {"a; b", 2},
        {"a;", 2},          // a trailing ';' queues an empty command
        {"say \"x;y\"", 1}, // a ';' between quotes does not split
        {"a;;b", 3},
        {"say \"x;y", 1},   // an unclosed quote runs to the end
        {"plain", 1},
    };
    // The count is every piece between semicolons, empty pieces included: "a;" and "a;;b" count 2
    // and 3.
    for (const auto& c : cases) {
        COMMAND_ClearQueue();
        COMMAND_QueueCommands(c.line);
        EXPECT_EQ(COMMAND_GetNumQueued(), c.queued) << c.line;
    }
}

TEST(CommandSplit, OneSplitterCutsLinesAtSemicolonsOutsideQuotes)
{
    const struct {
        const char* line;
        std::vector<std::string> commands;
    } cases[] = {
        {"plain", {"plain"}},
        {"a; b", {"a", " b"}},
        {"a;", {"a", ""}},
        {"a;;b", {"a", "", "b"}},
        {"say \"x;y\";b", {"say \"x;y\"", "b"}},
        {"say \"x;y", {"say \"x;y"}},          // an unclosed quote runs to the end
        {"+a;\"b\";+c \"d", {"+a", "\"b\"", "+c \"d"}},
        {"", {""}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> commands;
        // The pieces come back as views that keep their blanks (" b") and their quotes; an empty
        // line still gives one empty piece.
        for (const std::string_view command : COMMAND_SplitLine(c.line))
            commands.emplace_back(command);
        EXPECT_EQ(commands, c.commands) << c.line;
    }
}

TEST_F(Commands, RunInTheNextTickInOrderWithBlanksAroundSemicolons)
{
    COMMAND_QueueCommands("test_record one ; TEST_RECORD two;test_record \"three;four\"");
    // Nothing runs at queueing; the queue is only emptied by COMMAND_Tick, and names match in any
    // case.
    EXPECT_TRUE(g_ran.empty());
    COMMAND_Tick();
    EXPECT_EQ(g_ran, (std::vector<std::string>{"test_record|one", "TEST_RECORD|two", "test_record|three;four"}));
    EXPECT_EQ(COMMAND_GetNumQueued(), 0u);
}

TEST_F(Commands, EmptyCommandIsReportedOnceAndTheRestRun)
{
    COMMAND_QueueCommands("test_record a;  ;test_record b");
    COMMAND_Tick();
    EXPECT_EQ(g_ran, (std::vector<std::string>{"test_record|a", "test_record|b"}));
    char line[CONSOLE_LINE_SIZE];
    ASSERT_TRUE(CONSOLE_GetLogLine(0, line));
    // The blank-only middle piece leaves this log line but does not stop the command after it.
    EXPECT_STREQ(line, "COMMAND_Tick: Command with no arguments encountered!");
}

TEST_F(Commands, HandlerQueuesRunInTheSameTick)
{
    COMMAND_QueueCommands("test_followup first;test_record second");
    COMMAND_Tick();
    EXPECT_EQ(g_ran, (std::vector<std::string>{"test_followup|first", "test_record|second",
                                               "test_record|from_handler"}));
}

TEST_F(Commands, UnknownNameIsReported)
{
    COMMAND_QueueCommands("no_such_thing 1");
    COMMAND_Tick();
    EXPECT_EQ(TEST_ConsoleLine(), "Unknown command, \"no_such_thing\"!");
}

TEST_F(Commands, CommandsShadowVariablesAndVariablesShadowButtons)
{
    // The control buttons ("+forward", "-forward", "jump") are the controls
    // module's: "+" presses and holds, "-" releases, a bare name presses.
    CONTROLS_Construct();
    const ControlButton* forward = CONTROLS_FindControl("forward");
    const ControlButton* jump = CONTROLS_FindControl("jump");
    ASSERT_NE(forward, nullptr);
    ASSERT_NE(jump, nullptr);
    COMMAND_QueueCommands("test_shadowed 1;gm_developer;+forward");
    COMMAND_Tick();
    // Only the command ran through RecordCommand; gm_developer and +forward were taken by other
    // lookups.
    EXPECT_EQ(g_ran, (std::vector<std::string>{"test_shadowed|1"}));
    EXPECT_EQ(g_shadowVar.GetValue(), 7);
    EXPECT_TRUE(forward->down && forward->held);
    EXPECT_FALSE(jump->down);
    // Two game steps on (a press stands two ticks for the player at least):
    // the controls' tick comes before the queue in each.
    CONTROLS_Tick();
    CONTROLS_Tick();
    COMMAND_QueueCommands("-forward;jump;forwardx");
    COMMAND_Tick();
    // "-forward" clears both down and held, while the bare "jump" sets down without held;
    // "forwardx" matches no control.
    EXPECT_FALSE(forward->down || forward->held);
    EXPECT_TRUE(jump->down && !jump->held);
    EXPECT_EQ(TEST_ConsoleLine(), "Unknown command, \"forwardx\"!");
    // Without the controls, a control's name is an unknown command.
    CONTROLS_Destruct();
    // With the controls gone, their names fall through to the unknown-command report.
    COMMAND_QueueCommands("jump");
    COMMAND_Tick();
    EXPECT_EQ(TEST_ConsoleLine(), "Unknown command, \"jump\"!");
}

TEST_F(Commands, PrintCommandsListsEveryCommandInAnyCase)
{
    COMMAND_QueueCommands("PrintCommands");
    COMMAND_Tick();
    const auto& commands = COMMAND_GetCommands();
    ASSERT_FALSE(commands.empty());
    // The newest line is the last registered command.
    EXPECT_EQ(TEST_ConsoleLine(), std::string(commands.back()->GetName()) + "\n");
}

// The registry keeps the game's order of commands, not the order in which
// the program's files happened to register them.
TEST(CommandRegistry, GameCommandsStandInTheirFixedOrder)
{
    // A command made with false as its third argument still stands in the registry at its place;
    // the next test shows that completion leaves it out.
    static ConsoleCommand cheat("test_cheatword", RecordCommand, false);
    const std::vector<std::string> order = {"bind", "test_cheatword", "printcommands", "printcvars", "toggle",
                                            "vid_screenshot", "vid_writelightmap", "vid_bumpbrightness", "test_record"};
    std::vector<std::string> names;
    // Keeps only the names in order, in the registry's order, so the comparison checks relative
    // order and ignores other commands.
    for (const ConsoleCommand* command : COMMAND_GetCommands())
        if (std::find(order.begin(), order.end(), command->GetName()) != order.end())
            names.emplace_back(command->GetName());
    EXPECT_EQ(names, order);
    std::vector<std::string> completed;
    // The prefix matches in any case, and the matches come back in registry order.
    COMMAND_GetMatchingCommands("VID_", completed);
    EXPECT_EQ(completed, (std::vector<std::string>{"vid_screenshot", "vid_writelightmap", "vid_bumpbrightness"}));
}

TEST_F(Commands, MatchingCommandsLeaveOutUnlistedOnes)
{
    static ConsoleCommand hidden("test_hidden", RecordCommand, false);
    std::vector<std::string> names;
    COMMAND_GetMatchingCommands("TEST_", names);
    EXPECT_NE(std::find(names.begin(), names.end(), "test_record"), names.end());
    EXPECT_EQ(std::find(names.begin(), names.end(), "test_hidden"), names.end());
    // Left out of completion, it is still found by name in any case.
    EXPECT_NE(COMMAND_FindCommand("TEST_HIDDEN"), nullptr);
}

} // namespace
