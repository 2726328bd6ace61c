// maplift: converts the map files named on its command line from any older
// format version to the current one, writing each beside its input under
// the input's name with "-CONVERTED" appended. Progress and failures are
// printed to standard output; the exit code is always 0.
#pragma once

// The whole run over the program's arguments (argv[0] is the program).
int MAPLIFT_Run(int argc, char** argv);
