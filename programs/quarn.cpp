// The game.
#include "programs/quarn/main.h"

int main(int argc, char** argv)
{
    // WinMain gets the command line; its main loop never returns.
    return WinMain(argc, argv);
}
