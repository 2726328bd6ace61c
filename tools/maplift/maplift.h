// maplift: converts the map files named on its command line from any older
// format version to the current one, writing each beside its input under
// the input's name with "-CONVERTED" appended. Progress and failures are
// printed to standard output. The exit code is 0 when every file named was
// converted or up to date (and for the usage text without any), 1 when one
// could not be opened, was damaged, of an unknown version, or its converted
// file could not be written.
#pragma once

// The whole run over the program's arguments (argv[0] is the program).
int MAPLIFT_Run(int argc, char** argv);
