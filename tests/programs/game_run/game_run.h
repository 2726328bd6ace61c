// The game on the built sample data, in process: its own start-up (no sound,
// an offscreen window, its user folder in a temporary folder), then its main
// loop on a clock of its own, a tick or two a pass, with keys delivered as
// the window system delivers them and console lines as a player types them.
#pragma once

#include "tests/support/test_support.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// A screenshot pixel's channels (0xAARRGGBB).
inline uint32_t Red(uint32_t p)
{
    return (p >> 16) & 0xFF;
}
inline uint32_t Green(uint32_t p)
{
    return (p >> 8) & 0xFF;
}
inline uint32_t Blue(uint32_t p)
{
    return p & 0xFF;
}

// Relative luminance of a pixel's colour, 0 (black) to 1 (white).
inline double Luminance(uint32_t p)
{
    auto linear = [](uint32_t c) {
        const double v = double(c) / 255.0;
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(Red(p)) + 0.7152 * linear(Green(p)) + 0.0722 * linear(Blue(p));
}

// The contrast of two luminances, 1 (none) to 21 (black on white).
inline double Contrast(double a, double b)
{
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

class CPlayer;
class CMapObject;
struct RecordedDraw;
// Turns the player's eyes onto the point (16.16), as the mouse would.
void GAMERUN_LookAt(CPlayer& player, double x, double y, double z);
// ... onto the middle of the object's height.
void GAMERUN_LookAtMiddle(CPlayer& player, const CMapObject& object);

// The name of the menu on top; empty with none.
std::string GAMERUN_TopMenu();
// The menu is on top, fully open, with no menu action counting down.
bool GAMERUN_MenuShown(const char* name);

// A window size a test is run at.
struct ScreenSize {
    int width, height;
};

class GameRun : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Runs passes until the condition holds, at most that many; false when
    // it never did. Each pass runs at least that many ticks (a tick or two
    // more when the game reads the clock often); frames are drawn at a
    // software rate (TEST_PaceFrames).
    static bool PassUntil(const std::function<bool()>& condition, int passes, int ticks = 1);
    static void Passes(int count, int ticks = 1);
    // One pass of one tick that draws its frame: for a look at what a frame
    // draws.
    static void DrawnPass();
    // The console lines, then one pass.
    static void Run(const char* commands);
    // A key pressed, a pass, the key released, a pass.
    static void Press(SDL_Scancode scancode);
    // Starts the map and runs until the game script lets the player move.
    static bool StartMap(const char* name);
    // From the title, Enter and the main menu shown.
    static void ToMainMenu();
    // Down (or Up) to the row of the open menu, a few passes a press, then
    // Enter.
    static void Choose(uint32_t row);
    // The row of the open menu with that caption.
    static uint32_t Row(const char* label);
    // Passes until the menu is shown (GAMERUN_MenuShown); false when it
    // never was.
    static bool WaitShown(const char* name);
    // The text of the error menu; empty while it shows none.
    static std::string ErrorText();
    // Takes a screenshot with the console command and keeps it under the
    // tests' folder by that name; its pixels, empty when none was written.
    // With draws, the 2D draws of the frame the picture holds, as recorded
    // on their way to the renderer (what it shows in words and numbers).
    std::vector<uint32_t> Screenshot(const char* name, uint32_t& width, uint32_t& height,
                                     std::vector<RecordedDraw>* draws = nullptr);
    // A pass that draws its frame, the frame read back as drawn (without the
    // notice a screenshot prints over it) and kept under the tests' folder
    // by that name; its pixels (0xAARRGGBB), empty when none could be read.
    static std::vector<uint32_t> DrawnFrame(const char* name, uint32_t& width, uint32_t& height);

    std::filesystem::path UserFolder() const { return m_homePath / "Quarn"; }
    // The folder the game's user folder is made in (a temporary folder of
    // the test's own unless set before StartGame).
    const std::filesystem::path& HomeFolder() const { return m_homePath; }
    void SetHomeFolder(const std::filesystem::path& home) { m_homePath = home; }
    // Draw the 3D scene (software drawing of it is slow: off unless asked).
    bool m_renderScene = false;
    // The screen size the player set before this start (0: the screen's
    // own); set before SetUp.
    int m_screenWidth = 0, m_screenHeight = 0;
    // More of the command line (files, then switches); set before SetUp.
    std::vector<std::string> m_arguments;
    // False: SetUp leaves the start to the test (StartGame), which may first
    // run a game of its own in a child process on the same user folder.
    bool m_startInSetUp = true;
    // The game's start-up as SetUp makes it, then its loop's first steps.
    void StartGame();
    // How a test's child process ended.
    struct ChildEnd {
        int status = -1; // its exit status; -1 when it did not exit
        // The programs it started that were still running when it ended:
        // the program started again by a restart. Started again there, this
        // test program runs no tests.
        int startedAgain = 0;
    };
    // The test again, in a process of its own (this test program started
    // again for this test alone) on this test's home folder: there the game
    // starts and `play` runs; then, unless a fatal failure stopped it,
    // `ending` runs, which ends the program through the game's own end, as
    // for a player (a test that ends the program itself: test_exit.h). The
    // failures there are printed above, and end that process with status
    // 1; a program that had ended earlier ends with status 1 too.
    ChildEnd RunInChildProcess(const std::function<void()>& play, const std::function<void()>& ending);
    // At the program's end, the shutdown as the program registers it: the
    // game's, then the window side's (for an ending in a child process).
    static void ShutDownAtExit();

private:
    TempFolder m_home;
    std::filesystem::path m_homePath = m_home.Path();
    bool m_started = false;
};
