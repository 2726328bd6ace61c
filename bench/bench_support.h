// Shared by the benchmarks: standard output sent nowhere while a builder's
// progress lines would fill the report, and the sample episode's map source
// built into the editor's model.
#pragma once

#include "tests/support/test_support.h"
#include "tools/mapbuild/map_source.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

// Standard output goes nowhere for the object's lifetime.
class QuietOutput {
public:
    QuietOutput()
    {
        fflush(stdout);
        m_saved = dup(STDOUT_FILENO);
        const int nowhere = open("/dev/null", O_WRONLY);
        dup2(nowhere, STDOUT_FILENO);
        close(nowhere);
    }
    ~QuietOutput()
    {
        fflush(stdout);
        dup2(m_saved, STDOUT_FILENO);
        close(m_saved);
    }
    QuietOutput(const QuietOutput&) = delete;
    QuietOutput& operator=(const QuietOutput&) = delete;

private:
    int m_saved;
};

// Builds data/maps-src/<name>.txt into the editor's model with the sample
// maps' object types, quietly; a map that does not build ends the program
// with the builder's error.
inline void BENCH_BuildSampleMap(const char* name)
{
    const auto data = TEST_SourceFolder() / "data";
    MapBuildOptions options;
    options.definitionFiles = {(data / "scriptdefs/objectdef/samplemaps.txt").string()};
    MAPBUILD_Construct(options);
    std::string error;
    bool built;
    {
        QuietOutput quiet;
        built = MAPBUILD_BuildMap((data / "maps-src" / (std::string(name) + ".txt")).c_str(), error);
    }
    if (!built) {
        fprintf(stderr, "%s\n", error.c_str());
        abort();
    }
}
