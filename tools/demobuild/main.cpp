// demobuild: writes the title demos from their readable per-tick input
// scripts with the game's replay writer.
//
//   demobuild SCRIPT OUTPUT [SCRIPT OUTPUT]...
#include "core/console.h"
#include "tools/demobuild/demo_script.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

int main(int argc, char** argv)
{
    // Arguments after the program name come in SCRIPT OUTPUT pairs, so argc must be odd and at
    // least 3; for example, 5 means two pairs.
    if (argc < 3 || argc % 2 != 1) {
        fprintf(stderr, "usage: demobuild SCRIPT OUTPUT [SCRIPT OUTPUT]...\n");
        return 2;
    }
    // Pairs are handled in order, and the first failing pair ends the program with exit code 1,
    // while the replays of the earlier pairs stay written.
    for (int i = 1; i + 1 < argc; i += 2) {
        std::ifstream in(argv[i], std::ios::binary);
        if (!in) {
            fprintf(stderr, "%s: cannot read\n", argv[i]);
            return 1;
        }
        std::ostringstream text;
        // The whole script is read into memory at once, in binary mode, so line endings reach the
        // parser untranslated.
        text << in.rdbuf();
        DemoScript script;
        std::string error;
        if (!DEMOBUILD_ParseScript(text.str(), script, error)) {
            fprintf(stderr, "%s: %s\n", argv[i], error.c_str());
            return 1;
        }
        std::error_code ignored;
        // Errors from creating the output's folder are thrown away, so only the write below
        // decides whether this pair succeeds.
        std::filesystem::create_directories(std::filesystem::path(argv[i + 1]).parent_path(), ignored);
        if (!DEMOBUILD_WriteReplay(script, argv[i + 1])) {
            char line[CONSOLE_LINE_SIZE];
            // If the replay writer fails, the console log line at index 0 is printed when there is
            // one; otherwise a generic message is printed.
            fprintf(stderr, "%s\n", CONSOLE_GetLogLine(0, line) ? line : "cannot write the replay");
            return 1;
        }
    }
    return 0;
}
