// maplift: the command-line map converter (see maplift.h).
#include "tools/maplift/maplift.h"

int main(int argc, char** argv)
{
    return MAPLIFT_Run(argc, argv);
}
