#include "game/frontend/quit.h"

#include "core/command.h"
#include "core/error.h"
#include "core/main_loop.h"

#include <cstdlib>

static bool quit_screenUp;
static bool quit_restart;

void QUIT_Construct()
{
    quit_screenUp = false;
    quit_restart = false;
}

bool QUIT_IsQuitScreenUp()
{
    return quit_screenUp;
}

// Ends the program with exit code 0. A second request while the shutdown
// already runs (a "quit" left in the command queue that the shutdown runs
// a last time) is ignored: exit must not be called twice.
static void quit_Exit()
{
    if (ERROR_IsExiting())
        return;
    MAIN_DrawFrameForPendingScreenShots();
    exit(0);
}

bool QUIT_HandleInput(uint32_t eventType)
{
    if (quit_screenUp && eventType == 1)
        quit_Exit();
    return false;
}

bool QUIT_GetRestartFlag()
{
    return quit_restart;
}

static void QUIT_QuitCommand(const CommandArgs&)
{
    quit_Exit();
}

static void QUIT_RestartCommand(const CommandArgs&)
{
    if (ERROR_IsExiting())
        return;
    quit_restart = true;
    quit_Exit();
}

static ConsoleCommand quit_quitCommand("quit", QUIT_QuitCommand);
static ConsoleCommand quit_restartCommand("restart", QUIT_RestartCommand);
