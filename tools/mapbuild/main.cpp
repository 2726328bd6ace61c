// mapbuild: builds the sample maps from their readable sources with the
// editor's map model and writes them with its map writer.
//
//   mapbuild [--objectdef FILE]... [--textures FOLDER]... SOURCE OUTPUT [SOURCE OUTPUT]...
#include "editor/model/editor_services.h"
#include "editor/model/map.h"
#include "editor/model/map_io.h"
#include "editor/model/object.h"
#include "tools/mapbuild/map_source.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

static int mapbuild_Usage()
{
    fprintf(stderr, "usage: mapbuild [--objectdef FILE]... [--textures FOLDER]... SOURCE OUTPUT [SOURCE OUTPUT]...\n");
    return 2;
}

// Prints the messages the model collected; true when there were any.
static bool mapbuild_ReportErrors()
{
    // The error count is read again on each pass, and every collected message goes to stderr on
    // its own line.
    for (size_t i = 0; i < ERROR_GetNumErrors(); ++i)
        fprintf(stderr, "%s\n", ERROR_GetError(i));
    const bool any = ERROR_GetNumErrors() > 0;
    // Clearing after the report keeps one map's messages from being printed again for the next
    // pair.
    ERROR_ClearErrors();
    return any;
}

int main(int argc, char** argv)
{
    MapBuildOptions options;
    std::vector<std::string> files;
    // Options may sit anywhere among the files. A "--objectdef" or "--textures" with no value
    // after it falls to the "--" test and prints the usage text, and so does any other word
    // starting with "--".
    for (int i = 1; i < argc; ++i) {
        if (strcmp(argv[i], "--objectdef") == 0 && i + 1 < argc)
            options.definitionFiles.push_back(argv[++i]);
        else if (strcmp(argv[i], "--textures") == 0 && i + 1 < argc)
            options.textureFolders.push_back(argv[++i]);
        else if (argv[i][0] == '-' && argv[i][1] == '-')
            return mapbuild_Usage();
        else
            files.push_back(argv[i]);
    }
    // The words that are not options must pair up as SOURCE OUTPUT; for example, three such words
    // are refused.
    if (files.empty() || files.size() % 2 != 0)
        return mapbuild_Usage();

    // Construction happens once, with every gathered definition file and texture folder, before
    // the first map is built; each BuildMap then reuses that state.
    MAPBUILD_Construct(options);
    for (size_t i = 0; i < files.size(); i += 2) {
        const char* source = files[i].c_str();
        const char* output = files[i + 1].c_str();
        std::string error;
        if (!MAPBUILD_BuildMap(source, error)) {
            fprintf(stderr, "%s\n", error.c_str());
            return 1;
        }
        std::error_code ignored;
        std::filesystem::create_directories(std::filesystem::path(output).parent_path(), ignored);
        // The non-short-circuit | runs the error report even when saving has already failed, so
        // the model's messages are always printed and cleared; || would skip the report after a
        // failed save.
        if (!MAP_SaveMap(output, false) | mapbuild_ReportErrors())
            return 1;
        // The counts come from the map still held in the model after saving, which is this pair's
        // map.
        printf("Built %s: %zu vertices, %zu faces, %zu zones, %zu groups, %zu objects\n", output, MAP_CountVertices(),
               MAP_CountFaces(), MAP_GetNumZones(), MAP_GetNumGroups(), OBJECT_GetNumObjects());
    }
    MAP_Shutdown();
    return 0;
}
