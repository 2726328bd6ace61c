#include "tools/maplift/maplift.h"

#include "core/disk_file.h"
#include "tools/maplift/map_convert.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

// The run ends with a pause, so that a console window opened for the run
// stays readable for a moment.
static void maplift_Pause()
{
    fflush(stdout);
    std::this_thread::sleep_for(std::chrono::milliseconds(2000));
}

int MAPLIFT_Run(int argc, char** argv)
{
    if (argc < 2) {
        printf("maplift\n");
        printf("==========\n\n");
        printf("This tool converts Quarn Engine maps to the latest format.\n\n");
        printf("usage: maplift <name of file to convert>\n");
        maplift_Pause();
        return 0;
    }

    // The exit code says whether every file named was converted or found up
    // to date (0) or not (1), so that a script can tell.
    bool failed = false;
    MAP_FreeAll();
    for (int i = 1; i < argc; ++i) {
        const char* name = argv[i];
        CDiskFile file;
        // A longer path would be cut by the file wrapper and open another file.
        if (strlen(name) > 259 || !file.Open(name, "rb")) {
            printf("Couldn't open file, %s!\n", name);
            return 1;
        }
        switch (MAP_LoadMap(file, name)) {
        case MapLoadResult::Read: {
            printf("Converting map \"%s\"...\n", name);
            file.Close();
            const std::string output = std::string(name) + "-CONVERTED";
            if (MAP_SaveMap(output.c_str()))
                printf("Saved map as \"%s\".\n", output.c_str());
            else
                failed = true;
            MAP_FreeAll();
            break;
        }
        case MapLoadResult::UpToDate:
            printf("Map \"%s\" is up-to-date.\n", name);
            file.Close();
            break;
        case MapLoadResult::UnknownVersion:
        case MapLoadResult::Damaged:
            file.Close();
            failed = true;
            break;
        }
        fflush(stdout);
    }
    MAP_FreeAll();
    maplift_Pause();
    return failed ? 1 : 0;
}
