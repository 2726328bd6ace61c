// sparkbench: tunes a particle generator against a live preview.
#include "tools/sparkbench/main_dialog.h"

int main(int argc, char** argv)
{
    return sparkbench::SPARKBENCH_Main(argc, argv);
}
