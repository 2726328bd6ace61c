#include "programs/quarn/main.h"

#include "core/args.h"
#include "core/error.h"
#include "game/frontend/story/title.h"
#include "core/main_loop.h"
#include "platform/error_box.h"
#include "platform/main_window.h"
#include "services/services.h"

#include <cstdio>
#include <cstdlib>

int WinMain(int argc, char** argv)
{
    // The progress lines are the process log: each reaches a pipe as soon as
    // it is printed.
    setvbuf(stdout, nullptr, _IOLBF, 0);
    WIN32_InstallErrorPresenter();
    if (!WIN32_RegisterWindowClass())
        ERROR_FatalError("%s: Could not register window class!", "WinMain");
    // At exit they run in reverse: the game's shutdown, then the window side.
    atexit(WIN32_Shutdown);
    atexit(MAIN_Destruct);
    ARGS_Construct(argc, argv);
    if (!SERVICES_Init())
        ERROR_FatalError("Steam must be loaded to play the game!");
    WIN32_CreateMainWindow(false);
    WIN32_CreateSplashWindow(false);
    MAIN_Construct();
    if (TITLE_CheckCommandLine())
        TITLE_StartIntro();
    // Asked to end while the title's pictures loaded: the command line's
    // commands (a map to load) do not run.
    MAIN_EndIfRequested();
    MAIN_MainLoop();
}
