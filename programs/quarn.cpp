// The game.
#include "core/main/main.h"

int main(int argc, char** argv)
{
    return WinMain(argc, argv);
}
