/*
 * Drives the console through the same calls the game's input and frame loop make, and checks each
 * result through the ConsoleView handed to the renderer. The fixture rebuilds the game, console,
 * command queue and controls for every test. It sends HUD messages into g_hudMessages through the
 * console's hooks and installs a fake renderer at 640 by 480, so the slide has a known height. The
 * helpers feed character and key-press events, then read the input line, cursor and notify lines
 * back from a fresh view. A line typed at the console only runs when COMMAND_Tick is called.
 */
#include "core/command.h"
#include "core/console.h"
#include "core/controls.h"
#include "core/cvars.h"
#include "core/game.h"
#include "core/input.h"
#include "core/map_state.h"
#include "core/renderer.h"

#include "tests/support/fake_renderer.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

// Collects the text of every HUD message the console's hook receives, oldest first; SetUp empties
// it so each test sees only its own messages.
std::vector<std::string> g_hudMessages;

class Console : public testing::Test {
protected:
    void SetUp() override
    {
        // The game is constructed first because the notify-expiry test measures time with
        // GAME_Tick, and the console must start each test empty on top of it.
        GAME_Construct();
        CONSOLE_Clear();
        COMMAND_ClearQueue();
        // The controls are built so that "+forward" and the control name "jump" exist for the
        // release and completion tests.
        CONTROLS_Construct();
        g_hudMessages.clear();
        // Map state 0 lets the console open; StaysClosedWhileAMapLoads shows that states 1 and 2
        // keep it shut.
        MAPSTATE_Set(0);
        ConsoleHooks hooks;
        hooks.showHudMessage = [](const char* text) { g_hudMessages.push_back(text); };
        // The hook captures by nothing and writes to the global, so it stays valid however long
        // the console keeps it.
        CONSOLE_SetHooks(hooks);
        // The 480-pixel height sets the slide distance: the open console sits at offset 240, half
        // of it.
        TEST_InstallFakeRenderer()->SetMode(640, 480);
    }
    void TearDown() override
    {
        // Empty hooks are installed before anything else is torn down, so later output cannot call
        // the lambda that fills g_hudMessages.
        CONSOLE_SetHooks(ConsoleHooks{});
        RENDERER_Destruct();
        MAPSTATE_Set(MAPSTATE_NONE);
        CONTROLS_Destruct();
        CONSOLE_Clear();
        COMMAND_ClearQueue();
    }

    // The return value says whether the console consumed the event; false means the event goes on
    // to the game.
    static bool Char(uint16_t c) { return CONSOLE_HandleInput(InputEvent{INPUTEVENT_CHARACTER, c, 0, 0}); }
    static bool Key(uint16_t code) { return CONSOLE_HandleInput(InputEvent{INPUTEVENT_PRESSED, code, 0, 0}); }
    static void Type(const char* text)
    {
        // Each byte passes through uint8_t so that a byte above 127 becomes 128 to 255 instead of
        // a sign-extended 16-bit value.
        for (const char* c = text; *c; ++c)
            Char(uint8_t(*c));
    }
    static std::string Input()
    {
        ConsoleView view;
        CONSOLE_GetView(view);
        return view.input;
    }
    static uint32_t Cursor()
    {
        ConsoleView view;
        CONSOLE_GetView(view);
        return view.cursor;
    }
    // The loop ends only when the console reaches OPEN, so it must be called while the map state
    // allows opening; under states 1 or 2 it would never return.
    static void Open()
    {
        Char('`');
        while (CONSOLE_GetState() != CONSOLESTATE_OPEN)
            CONSOLE_Tick();
    }
    static std::vector<std::string> Notify()
    {
        ConsoleView view;
        CONSOLE_GetView(view);
        std::vector<std::string> lines;
        for (const ConsoleLine& line : view.notify)
            lines.push_back(line.text);
        return lines;
    }
};

// Levels route output: 0 goes to the log, 1 to the log and the HUD hook, 2 to the log and notify,
// and 3 to notify alone, which is why the log counts 3 lines here, newest first.
TEST_F(Console, PrintGoesWhereItsLevelSays)
{
    CONSOLE_Printf(0, "log only");
    CONSOLE_Printf(1, "hud %d", 1);
    CONSOLE_Printf(3, "notify only");
    CONSOLE_Printf(2, "both");
    EXPECT_EQ(CONSOLE_GetNumLogLines(), 3);
    EXPECT_EQ(TEST_ConsoleLine(0), "both");
    EXPECT_EQ(TEST_ConsoleLine(1), "hud 1");
    EXPECT_EQ(TEST_ConsoleLine(2), "log only");
    EXPECT_EQ(g_hudMessages, (std::vector<std::string>{"hud 1"}));
    EXPECT_EQ(Notify(), (std::vector<std::string>{"notify only", "both"}));
    EXPECT_EQ(CONSOLE_GetViewLevel(), 2u);

    // Cut at 255 characters.
    CONSOLE_Printf(0, "%s", std::string(300, 'x').c_str());
    // A 300-character message is kept as its first 255 characters.
    EXPECT_EQ(TEST_ConsoleLine(0), std::string(255, 'x'));
}

TEST_F(Console, LogKeeps128LinesAndNotifyFour)
{
    for (int n = 1; n <= 129; ++n)
        CONSOLE_Printf(n % 3, "line %d", n);
    EXPECT_EQ(CONSOLE_GetNumLogLines(), 128);
    EXPECT_EQ(TEST_ConsoleLine(0), "line 129");
    EXPECT_EQ(TEST_ConsoleLine(127), "line 2");

    CONSOLE_Clear();
    for (int n = 1; n <= 4; ++n)
        CONSOLE_PrintNotify("notify %d", n);
    EXPECT_EQ(Notify().size(), 4u);
    // A level-3 print also counts toward the four notify lines and drops the oldest, while the log
    // stays empty after CONSOLE_Clear.
    CONSOLE_Printf(3, "notify 5");
    EXPECT_EQ(Notify(), (std::vector<std::string>{"notify 2", "notify 3", "notify 4", "notify 5"}));
    EXPECT_EQ(CONSOLE_GetNumLogLines(), 0);
}

TEST_F(Console, NotifyLinesExpireAfter180Ticks)
{
    CONSOLE_Printf(2, "first");
    GAME_Tick();
    CONSOLE_Printf(2, "second");
    // After this loop "first" is 180 game ticks old and "second" only 179, so the CONSOLE_Tick
    // below drops just "first"; one more GAME_Tick lets "second" expire too.
    for (int tick = 1; tick < 180; ++tick)
        GAME_Tick();
    CONSOLE_Tick();
    EXPECT_EQ(Notify(), (std::vector<std::string>{"second"}));
    GAME_Tick();
    CONSOLE_Tick();
    EXPECT_TRUE(Notify().empty());
}

TEST_F(Console, SlidesHalfTheScreenInThirtyTicks)
{
    // A held control is let go when the console opens.
    COMMAND_QueueCommands("+forward");
    // COMMAND_Tick runs the queued "+forward", so the control is held when the console opens.
    COMMAND_Tick();
    // While the console is closed a plain character is not consumed and goes to the game.
    EXPECT_FALSE(Char('a'));
    EXPECT_TRUE(Char('`'));
    EXPECT_FALSE(CONTROLS_FindControl("forward")->down);
    int ticks = 0;
    while (CONSOLE_GetState() == CONSOLESTATE_OPENING) {
        CONSOLE_Tick();
        ++ticks;
    }
    EXPECT_EQ(ticks, 30);
    ConsoleView view;
    CONSOLE_GetView(view);
    // 30 ticks reach offset 240, half of the 480-pixel height set in SetUp; closing takes the same
    // 30 ticks back to 0.
    EXPECT_EQ(view.offset, 240);

    // Both '`' and '~' toggle the console.
    EXPECT_TRUE(Char('~'));
    EXPECT_EQ(CONSOLE_GetState(), uint32_t(CONSOLESTATE_CLOSING));
    ticks = 0;
    while (CONSOLE_GetState() == CONSOLESTATE_CLOSING) {
        CONSOLE_Tick();
        ++ticks;
    }
    EXPECT_EQ(ticks, 30);
    CONSOLE_GetView(view);
    EXPECT_EQ(view.offset, 0);

    Open();
    // CONSOLE_Close skips the slide and reaches CLOSED at once.
    CONSOLE_Close();
    EXPECT_EQ(CONSOLE_GetState(), uint32_t(CONSOLESTATE_CLOSED));
}

TEST_F(Console, StaysClosedWhileAMapLoads)
{
    // Under states 1 and 2 the toggle character is still consumed, yet the console does not start
    // opening.
    for (uint32_t state : {1u, 2u}) {
        MAPSTATE_Set(state);
        EXPECT_TRUE(Char('`'));
        EXPECT_EQ(CONSOLE_GetState(), uint32_t(CONSOLESTATE_CLOSED));
    }
    MAPSTATE_Set(4);
    EXPECT_TRUE(Char('`'));
    EXPECT_EQ(CONSOLE_GetState(), uint32_t(CONSOLESTATE_OPENING));
}

TEST_F(Console, TypingWhileOpeningEditsAndWhileClosingReachesTheGame)
{
    Char('`');
    // While opening, a character is consumed and edits the input line; a key release and a mouse
    // move are consumed without touching it.
    EXPECT_TRUE(Char('a'));
    EXPECT_EQ(CONSOLE_GetState(), uint32_t(CONSOLESTATE_OPENING));
    EXPECT_TRUE(CONSOLE_HandleInput(InputEvent{INPUTEVENT_RELEASED, 30, 0, 0}));
    EXPECT_TRUE(CONSOLE_HandleInput(InputEvent{INPUTEVENT_MOUSEMOVED, 0, 3, 4}));
    EXPECT_EQ(Input(), "a");
    while (CONSOLE_GetState() != CONSOLESTATE_OPEN)
        CONSOLE_Tick();
    Char('`');
    // While closing, characters, key presses and even the toggle character reach the game, and the
    // typed line stays "a".
    EXPECT_FALSE(Char('b'));
    EXPECT_FALSE(Key(48));
    EXPECT_FALSE(Char('`'));
    EXPECT_EQ(Input(), "a");
}

// The key that opened the console closes it while it still slides down: the
// keys after it are the game's.
TEST_F(Console, TheToggleKeyClosesTheConsoleWhileItOpens)
{
    // The first '`' starts opening and one tick confirms OPENING; then each toggle character is
    // tried against the sliding console.
    for (char toggle : {'`', '~'}) {
        Char('`');
        CONSOLE_Tick();
        ASSERT_EQ(CONSOLE_GetState(), uint32_t(CONSOLESTATE_OPENING));
        EXPECT_TRUE(Char(toggle));
        EXPECT_EQ(CONSOLE_GetState(), uint32_t(CONSOLESTATE_CLOSING)) << toggle;
        EXPECT_FALSE(Char('f')) << "a key after the toggle reaches the game";
        while (CONSOLE_GetState() != CONSOLESTATE_CLOSED)
            CONSOLE_Tick();
    }
    EXPECT_EQ(Input(), "");
}

TEST_F(Console, EditsTheInputLine)
{
    Open();
    // Left moves the cursor from 4 to 3 and 'l' is inserted there: "helo" becomes "hello" with the
    // cursor at 4.
    Type("helo");
    Key(203); // Left
    Type("l");
    EXPECT_EQ(Input(), "hello");
    EXPECT_EQ(Cursor(), 4u);
    Key(199); // Home
    // Delete at position 0 removes the 'h', giving "ello"; Left at 0 leaves the cursor at 0.
    Key(211); // Delete
    Key(203); // Left, already at 0
    EXPECT_EQ(Input(), "ello");
    EXPECT_EQ(Cursor(), 0u);
    Char(8); // Backspace at 0: nothing
    Key(207); // End
    Key(205); // Right, already at the end
    // After End and a Right that cannot move further, this Backspace removes the final 'o', giving
    // "ell" with the cursor at 3.
    Char(8);
    EXPECT_EQ(Input(), "ell");
    EXPECT_EQ(Cursor(), 3u);
    Key(211); // Delete at the end: nothing
    // Characters 27 and 0 change nothing in the line.
    for (uint16_t ignored : {27, 0})
        Char(ignored);
    EXPECT_EQ(Input(), "ell");

    // At most 255 characters.
    for (int n = 0; n < 300; ++n)
        Char('x');
    // Starting from "ell", 300 more characters stop at a 255-character line with the cursor at its
    // end.
    EXPECT_EQ(Input().size(), 255u);
    EXPECT_EQ(Cursor(), 255u);
}

TEST_F(Console, EnterQueuesTheLineForTheNextStepAndKeepsItInTheHistory)
{
    // The known false start makes three toggles read true, which confirms all three commands ran.
    vid_displayfps.SetValue(false);
    Open();
    // Enter on an empty line queues nothing.
    Char(13); // empty: nothing
    EXPECT_EQ(COMMAND_GetNumQueued(), 0u);
    Type("toggle vid_displayfps;toggle vid_displayfps;toggle vid_displayfps");
    Char(13);
    EXPECT_EQ(Input(), "");
    // The line is split at each ';' into 3 queued commands; none runs until COMMAND_Tick.
    EXPECT_EQ(COMMAND_GetNumQueued(), 3u);
    EXPECT_FALSE(vid_displayfps.GetValue());
    COMMAND_Tick();
    EXPECT_TRUE(vid_displayfps.GetValue());
    vid_displayfps.SetValue(false);
    // Not echoed to the log.
    EXPECT_EQ(TEST_ConsoleLine(0), "vid_displayfps is now: true");

    Type("second");
    Char(13);
    // The queue is emptied so "second" never runs as a command; it only needs to reach the
    // history.
    COMMAND_ClearQueue();
    Key(200); // Up
    EXPECT_EQ(Input(), "second");
    Key(200);
    EXPECT_EQ(Input(), "toggle vid_displayfps;toggle vid_displayfps;toggle vid_displayfps");
    // Up at the oldest entry keeps it; Down moves forward with the cursor at the line's end (6 for
    // "second"), and Down past the newest leaves an empty line.
    Key(200); // the oldest: stays
    EXPECT_EQ(Input(), "toggle vid_displayfps;toggle vid_displayfps;toggle vid_displayfps");
    Key(208); // Down
    EXPECT_EQ(Input(), "second");
    EXPECT_EQ(Cursor(), 6u);
    Key(208); // past the newest: empty
    EXPECT_EQ(Input(), "");
}

TEST_F(Console, UpWithoutHistoryKeepsTheTypedLine)
{
    Open();
    Type("typed");
    // With nothing to recall, Up leaves the typed line in place.
    Key(200);
    EXPECT_EQ(Input(), "typed");
}

TEST_F(Console, TabCompletesCommandsVariablesAndControlsButNoCheats)
{
    Open();
    Type("vid_disp");
    // A real keyboard gives Tab's character, then its key press.
    Char(9);
    // The character and key press of one Tab count as a single completion step; the second pair
    // advances to the next candidate and a lone Char(9) wraps back to the first.
    Key(15);
    EXPECT_EQ(Input(), "vid_displayfps");
    EXPECT_EQ(Cursor(), 14u);
    // Both candidates were listed on the general page.
    EXPECT_EQ(TEST_ConsoleLine(1), "vid_displayfps\n");
    EXPECT_EQ(TEST_ConsoleLine(0), "vid_displayprofiler\n");
    // Listing the candidates turns the view to the general page, level 2.
    EXPECT_EQ(CONSOLE_GetViewLevel(), 2u);
    Char(9);
    Key(15);
    EXPECT_EQ(Input(), "vid_displayprofiler");
    Char(9);
    EXPECT_EQ(Input(), "vid_displayfps");

    // Any other key starts a new completion; a single candidate is not
    // listed.
    const int lines = CONSOLE_GetNumLogLines();
    // Backspace ends the cycle, so Tab completes "vid_displayfp" afresh; its one candidate is
    // filled in without writing to the log.
    Char(8);
    Char(9);
    EXPECT_EQ(Input(), "vid_displayfps");
    EXPECT_EQ(CONSOLE_GetNumLogLines(), lines);

    // Home and 20 Deletes clear any line of up to 20 characters, here the 14 of "vid_displayfps".
    Key(199);
    for (int n = 0; n < 20; ++n)
        Key(211);
    Type("cht_");
    Char(9);
    // No name starts with "cht_" among the completable ones, so the line is left as typed.
    EXPECT_EQ(Input(), "cht_");
    Char(8);
    Char(8);
    Char(8);
    Char(9); // "c": commands, variables, then controls
    EXPECT_EQ(Input(), "con_invertmouse");
    Key(199);
    for (int n = 0; n < 20; ++n)
        Key(211);
    Type("jum");
    Char(9);
    // "jum" matches only the control "jump", so controls are completed too.
    EXPECT_EQ(Input(), "jump");
}

TEST_F(Console, TabOnAnEmptyLineTurnsThePages)
{
    CONSOLE_Printf(0, "page 0");
    CONSOLE_Printf(1, "page 1");
    Open();
    // Tab on an empty line steps through the pages, 0 to 1 to 2 and back to 0, so after three
    // presses the view is on page 0 again.
    EXPECT_EQ(CONSOLE_GetViewLevel(), 0u);
    ConsoleView view;
    CONSOLE_GetView(view);
    ASSERT_EQ(view.lines.size(), 1u);
    EXPECT_STREQ(view.lines[0].text, "page 0");
    Char(9);
    CONSOLE_GetView(view);
    ASSERT_EQ(view.lines.size(), 1u);
    EXPECT_STREQ(view.lines[0].text, "page 1");
    Char(9);
    Char(9);
    EXPECT_EQ(CONSOLE_GetViewLevel(), 0u);
}

TEST_F(Console, PageUpScrollsTheNewestLinesAway)
{
    for (int n = 1; n <= 3; ++n)
        CONSOLE_Printf(0, "line %d", n);
    Open();
    Key(201);
    ConsoleView view;
    CONSOLE_GetView(view);
    ASSERT_EQ(view.lines.size(), 2u);
    EXPECT_STREQ(view.lines[0].text, "line 2");
    for (int n = 0; n < 5; ++n)
        Key(201);
    CONSOLE_GetView(view);
    EXPECT_TRUE(view.lines.empty());
    for (int n = 0; n < 3; ++n)
        Key(209);
    CONSOLE_GetView(view);
    EXPECT_EQ(view.lines.size(), 3u);
    Key(209);
    CONSOLE_GetView(view);
    EXPECT_EQ(view.lines.size(), 3u);
}

// New output on the page shown brings the view back down to it; output on
// another page leaves the view where it was.
TEST_F(Console, NewOutputScrollsBackDown)
{
    for (int n = 1; n <= 3; ++n)
        CONSOLE_Printf(0, "line %d", n);
    Open();
    Key(201);
    Key(201);
    CONSOLE_Printf(1, "elsewhere");
    ConsoleView view;
    CONSOLE_GetView(view);
    ASSERT_EQ(view.lines.size(), 1u);
    EXPECT_STREQ(view.lines[0].text, "line 1");
    // A new line on the shown page resets the scroll, showing all 4 lines with the newest first.
    CONSOLE_Printf(0, "line 4");
    CONSOLE_GetView(view);
    ASSERT_EQ(view.lines.size(), 4u);
    EXPECT_STREQ(view.lines[0].text, "line 4");
    // A general message turns to its own page, shown from its newest line.
    Key(201);
    CONSOLE_Printf(2, "general");
    CONSOLE_GetView(view);
    ASSERT_EQ(view.lines.size(), 1u);
    EXPECT_STREQ(view.lines[0].text, "general");
}

// The map loading thread prints its timing lines while the main thread
// prints, ticks, reads the view and scrolls.
TEST_F(Console, ConcurrentPrintsFromALoadingThread)
{
    Open();
    std::atomic<bool> done{false};
    // The loader's 2000 lines span levels 0 to 3, so about a quarter go to notify alone while the
    // rest reach the log.
    std::thread loader([&] {
        for (int n = 0; n < 2000; ++n)
            CONSOLE_Printf(n % 4, "loader %d", n);
        done = true;
    });
    int passes = 0;
    // The main loop keeps going until the loader finishes and has run at least 10 passes, so the
    // checks run even if the loader ends first.
    while (!done || passes < 10) {
        CONSOLE_Printf(2, "main %d", passes);
        CONSOLE_PrintNotify("notify %d", passes);
        GAME_Tick();
        CONSOLE_Tick();
        Key(201);
        Char(9);
        ConsoleView view;
        CONSOLE_GetView(view);
        // Every pass checks the caps of 4 notify lines and 128 log lines while the other thread
        // writes.
        EXPECT_LE(view.notify.size(), 4u);
        EXPECT_LE(view.lines.size(), 128u);
        ++passes;
    }
    loader.join();
    // Far more than 128 lines were logged, so the log ends full.
    EXPECT_EQ(CONSOLE_GetNumLogLines(), 128);
}

} // namespace
