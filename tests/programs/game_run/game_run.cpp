/*
 * Runs the game inside the test process and drives it the way a player would. StartGame makes the
 * loop's clock, which RunPass then moves forward, so every pass helper needs StartGame to have run
 * first. Keys, console lines and menu choices each go in as events followed by MAIN_RunPass.
 * Frames are checked either by reading back the drawn buffer or from the game's own screenshot
 * files. RunInChildProcess runs the same test again in a spawned copy of this program and reports
 * how that copy ended.
 */
#include "tests/journeys/harness/journey.h"
#include "tests/support/fake_renderer.h"
#include "tests/support/game_start.h"
#include "tests/support/test_clock.h"
#include "tests/support/test_exit.h"
#include "tests/programs/game_run/game_run.h"

#include "core/angle.h"
#include "core/args.h"
#include "core/command.h"
#include "core/cvars.h"
#include "programs/quarn/main.h"
#include "core/main_loop.h"
#include "core/random.h"
#include "core/timer.h"
#include "gfx/device.h"
#include "gfx/surface_pixels.h"
#include "game/frontend/menus/menu_classes.h"
#include "game/frontend/menus/menu_items.h"
#include "game/frontend/menus/menus.h"
#include "game/frontend/story/title.h"
#include "platform/main_window.h"
#include "services/services.h"
#include "game/script/game_script.h"
#include "game/play/map_object.h"
#include "game/play/player.h"
#include "game/world/map.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace fs = std::filesystem;

namespace {

// Null until StartGame creates it and installs it with TIMER_SetTimer; it is never freed here.
LoopClock* g_clock;

// Moves the clock ticks - 1 ticks ahead before the pass runs. With ticks = 4 it jumps 3 *
// MAIN_TICK_MILLISECONDS; with 1 or less it does not move.
void RunPass(int ticks)
{
    if (ticks > 1)
        g_clock->Advance(uint32_t(double(ticks - 1) * MAIN_TICK_MILLISECONDS));
    MAIN_RunPass();
}

} // namespace

void GameRun::SetUp()
{
    if (m_startInSetUp)
        StartGame();
}

void GameRun::StartGame()
{
    GameStart start;
    // The screen size is set only when a test asked for one, and before the window is made, so the
    // window opens at that size.
    if (m_screenWidth > 0)
        start.beforeWindow = [this] {
            vid_screenwidth.SetValue(m_screenWidth);
            vid_screenheight.SetValue(m_screenHeight);
        };
    std::vector<std::string> arguments = m_arguments;
    arguments.insert(arguments.end(), {"+vid_renderscene", m_renderScene ? "1" : "0"});
    const GameStarted started = TEST_StartGame(m_homePath, arguments, start);
    // Set before the asserts below, so TearDown still destructs a game that started only partway.
    m_started = true;
    ASSERT_TRUE(started.windowClass);
    ASSERT_TRUE(started.services);
    TEST_PaceFrames();
    g_clock = new LoopClock;
    TIMER_SetTimer(g_clock);
    // Both random sources get a fixed seed, so each run plays the same way.
    srand(1);
    RANDOM_Seed(1);
    MAIN_StartLoop();
}

GameRun::ChildEnd GameRun::RunInChildProcess(const std::function<void()>& play, const std::function<void()>& ending)
{
    static const char* const CHILD_HOME = "QUARN_GAMERUN_CHILD_HOME";
    // The environment variable marks the spawned copy. There the test plays and then must end the
    // program itself.
    if (const char* home = getenv(CHILD_HOME)) {
        SetHomeFolder(home);
        StartGame();
        if (!HasFatalFailure())
            play();
        if (!HasFatalFailure()) {
            TESTEXIT_ExpectEnd();
            ending();
            // Reached only when ending() returned instead of ending the program.
            ADD_FAILURE() << "the game did not end";
        }
        fflush(stdout);
        // _exit skips atexit handlers and static destructors; stdout was flushed first so the
        // child's output is not lost.
        _exit(1);
    }
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    const std::string filter = std::string("--gtest_filter=") + test->test_suite_name() + "." + test->name();
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    const std::string variable = std::string(CHILD_HOME) + "=" + HomeFolder().string();
    std::vector<char*> environment;
    for (char** entry = environ; *entry; ++entry)
        environment.push_back(*entry);
    environment.push_back(const_cast<char*>(variable.c_str()));
    // The filter on the command line goes before this one: only a program
    // started again without arguments takes it.
    static char noTests[] = "GTEST_FILTER=-*";
    environment.push_back(noTests);
    environment.push_back(nullptr);
    char* const arguments[] = {const_cast<char*>(self.c_str()), const_cast<char*>(filter.c_str()), nullptr};
    fflush(stdout);
    // The programs the child leaves running become this process's children
    // when it ends, to be told apart and waited for.
    prctl(PR_SET_CHILD_SUBREAPER, 1);
    ChildEnd end;
    pid_t child = 0;
    if (posix_spawn(&child, self.c_str(), nullptr, nullptr, arguments, environment.data()) != 0) {
        ADD_FAILURE() << "the test's child process could not be started";
    } else {
        int status = 0;
        EXPECT_EQ(waitpid(child, &status, 0), child);
        // A child killed by a signal reports -1.
        end.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        // Because of the subreaper setting, any process the child left running is reparented here.
        // Each one reaped until waitpid fails counts as one restart.
        for (int left = 0; waitpid(-1, &left, 0) > 0;)
            ++end.startedAgain;
    }
    prctl(PR_SET_CHILD_SUBREAPER, 0);
    return end;
}

void GameRun::ShutDownAtExit()
{
    // atexit handlers run in reverse order, so MAIN_Destruct runs before WIN32_Shutdown.
    atexit(WIN32_Shutdown);
    atexit(MAIN_Destruct);
}

void GameRun::TearDown()
{
    if (m_started)
        MAIN_Destruct();
}

bool GameRun::PassUntil(const std::function<bool()>& condition, int passes, int ticks)
{
    // The condition is checked before each pass. The final call means a condition that becomes
    // true on the last pass still counts; with passes = 0 it is only evaluated.
    for (int pass = 0; pass < passes && !condition(); ++pass)
        RunPass(ticks);
    return condition();
}

void GameRun::Passes(int count, int ticks)
{
    for (int i = 0; i < count; ++i)
        RunPass(ticks);
}

void GameRun::DrawnPass()
{
    TEST_DrawNextFrame();
    RunPass(1);
}

void GameRun::Run(const char* commands)
{
    // Queued lines run during the single pass that follows.
    COMMAND_QueueCommands(commands);
    MAIN_RunPass();
}

void GameRun::Press(SDL_Scancode scancode)
{
    // A pass after the key goes down and another after it comes up, so the game sees two separate
    // events rather than a press that cancels itself.
    for (bool down : {true, false}) {
        ASSERT_TRUE(TEST_PushGameKey(scancode, down));
        MAIN_RunPass();
    }
}

bool GameRun::StartMap(const char* name)
{
    COMMAND_QueueCommands((std::string("map ") + name).c_str());
    // Loading gets a budget of up to 20000 passes. After that the script's freeze must lift before
    // the player can move.
    return PassUntil([] { return MAP_GetMapState() == MAPSTATE_RUNNING; }, 20000) &&
           PassUntil([] { return GAMESCRIPT_GetFreezeAction() == 0; }, 2000);
}

void GameRun::ToMainMenu()
{
    ASSERT_TRUE(PassUntil([] { return TITLE_GetState() == TITLESTATE_TITLE; }, 600, 4));
    Press(SDL_SCANCODE_RETURN);
    ASSERT_TRUE(WaitShown("Main menu")) << "Enter at the title showed " << GAMERUN_TopMenu();
}

void GameRun::Choose(uint32_t row)
{
    const CMenu* menu = MENU_GetTopMenu();
    ASSERT_NE(menu, nullptr);
    // At most 20 presses, each followed by 3 passes so the highlight can settle. The menu pointer
    // is read only once, before the loop.
    for (int i = 0; i < 20 && menu->GetSelectedIndex() != row; ++i) {
        Press(menu->GetSelectedIndex() < row ? SDL_SCANCODE_DOWN : SDL_SCANCODE_UP);
        Passes(3);
    }
    ASSERT_EQ(menu->GetSelectedIndex(), row)
        << "the highlight never reached row " << row << " of " << GAMERUN_TopMenu();
    Press(SDL_SCANCODE_RETURN);
}

uint32_t GameRun::Row(const char* label)
{
    const CMenu* menu = MENU_GetTopMenu();
    for (uint32_t i = 0; menu && i < menu->GetItemCount(); ++i)
        if (std::string(menu->GetItem(i)->GetLabel()) == label)
            return i;
    // The failure is non-fatal and returns row 0, so the test goes on and picks the first row.
    ADD_FAILURE() << GAMERUN_TopMenu() << " has no row " << label;
    return 0;
}

bool GameRun::WaitShown(const char* name)
{
    return PassUntil([name] { return GAMERUN_MenuShown(name); }, 300);
}

std::string GameRun::ErrorText()
{
    const CMenu* menu = MENU_FindMenuByName("Error menu");
    return menu && menu->GetText() ? menu->GetText() : "";
}

std::vector<uint32_t> GameRun::Screenshot(const char* name, uint32_t& width, uint32_t& height,
                                          std::vector<RecordedDraw>* draws)
{
    // The pass that runs the command draws the frame written at its end.
    if (draws)
        *draws = TEST_Record2DDraws([] { Run("vid_screenshot"); });
    else
        Run("vid_screenshot");
    // One more pass, so the frame the command asked for has been written to a file.
    MAIN_RunPass();
    // The newest shot: the game numbers them on from earlier runs.
    fs::path shot;
    std::error_code error;
    // If the folder is missing, the error code leaves the loop empty. The file whose name compares
    // greatest is taken as the newest.
    for (const fs::directory_entry& entry : fs::directory_iterator(UserFolder() / "screenshots", error))
        if (shot.empty() || entry.path().filename() > shot.filename())
            shot = entry.path();
    std::vector<uint32_t> pixels = TEST_DecodeImage(TEST_ReadFile(shot), width, height);
    // The shot is kept under the tests' folder only when it decoded.
    if (!pixels.empty())
        fs::copy_file(shot, fs::path(QUARN_BUILD_DIR) / "tests" / name, fs::copy_options::overwrite_existing);
    return pixels;
}

std::vector<uint32_t> GameRun::DrawnFrame(const char* name, uint32_t& width, uint32_t& height)
{
    // The pass is forced to draw, so the back buffer holds this frame rather than an older one.
    DrawnPass();
    JourneyImage frame;
    if (!GFX_ReadSurfacePixels(GFX_GetBackBuffer(), frame.pixels, &frame.width, &frame.height))
        return {};
    JOURNEY_WritePng(fs::path(QUARN_BUILD_DIR) / "tests" / name, frame);
    width = frame.width;
    height = frame.height;
    return frame.pixels;
}

void GAMERUN_LookAt(CPlayer& player, double x, double y, double z)
{
    const double dx = x - player.position.x, dz = z - player.position.z;
    // The height is measured from the player's eyes, not from his feet.
    const double dy = y - (double(player.position.y) + player.GetEyeHeight());
    // Yaw comes from the horizontal offset. Pitch compares the rise with the horizontal distance,
    // so a point level with the eyes gives ArcTan(0, distance).
    player.angles[0] = ANGLE_ArcTan(float(dx), float(dz));
    player.angles[1] = ANGLE_ArcTan(float(dy), float(std::sqrt(dx * dx + dz * dz)));
}

void GAMERUN_LookAtMiddle(CPlayer& player, const CMapObject& object)
{
    GAMERUN_LookAt(player, object.position.x, object.position.y + object.GetHeight() / 2.0, object.position.z);
}

std::string GAMERUN_TopMenu()
{
    const CMenu* top = MENU_GetTopMenu();
    return top ? top->GetName() : "";
}

bool GAMERUN_MenuShown(const char* name)
{
    const CMenu* top = MENU_GetTopMenu();
    // A menu still opening, closing or waiting on a pending action does not count as shown.
    return top && top->GetName() == std::string(name) && top->GetState() == MENUSTATE_OPEN &&
           MENU_GetPendingAction() == MENUACTION_NONE;
}
