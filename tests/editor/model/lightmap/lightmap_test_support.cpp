/*
 * Gives the lightmap tests shared setup: a sample map built from its source text with the sample
 * object types and textures, a reset of the lightmap settings, and lookups of texels in the
 * current lightmap as a built BMP. The texel lookups expect a built BMP image to be current, not a
 * PNG read from a file.
 */
#include "tests/editor/model/lightmap/lightmap_test_support.h"

#include "core/angle.h"
#include "editor/model/editor_services.h"
#include "editor/model/lightmap_image.h"
#include "editor/model/map.h"
#include "editor/model/object_type.h"
#include "editor/model/texture_catalogue.h"
#include "tests/support/test_support.h"
#include "tools/mapbuild/map_source.h"

#include <cstdio>
#include <filesystem>

bool LIGHTMAPTEST_LoadSampleMap(const char* name, std::string& error)
{
    const std::filesystem::path data = TEST_SourceFolder() / "data";
    MapBuildOptions options;
    options.definitionFiles = TEST_SampleObjectDefinitions();
    options.textureFolders = {(data / "maptextures").string()};
    // Pending output is flushed first, so it does not mix with what the build prints while a test
    // captures stdout.
    fflush(stdout);
    MAPBUILD_Construct(options);
    const std::filesystem::path source = data / "maps-src" / (std::string(name) + ".txt");
    return MAPBUILD_BuildMap(source.c_str(), error);
}

const uint8_t* LIGHTMAPTEST_Texel(uint32_t x, uint32_t y)
{
    // Skips the 54-byte header, at 3 bytes a texel in rows of the image width; the size_t cast
    // keeps y * width from overflowing 32 bits.
    return editor::LIGHTMAP_GetData() + 54 + (size_t(y) * editor::LIGHTMAP_GetWidth() + x) * 3;
}

const uint8_t* LIGHTMAPTEST_FaceTexel(const EditorFace& face, uint32_t i, uint32_t j)
{
    // The face keeps left, the row past its last, right, its first row.
    return LIGHTMAPTEST_Texel(uint32_t(face.lightmapRect[0]) + 1 + i, uint32_t(face.lightmapRect[3]) + 1 + j);
}

// The settings are global, so a test that changes them calls this to start again from known
// values.
void LIGHTMAPTEST_DefaultSettings()
{
    SETTINGS_SetLightMapResolution(2);
    SETTINGS_SetLightMapBlur(1);
    SETTINGS_SetAmbientOcclusion(true);
    SETTINGS_SetAmbientOcclusionDistance(16.0f);
    SETTINGS_SetAmbientOcclusionIntensity(1.0f);
    SETTINGS_SetDirectLighting(true);
    SETTINGS_SetDirectLightingShadows(true);
    SETTINGS_SetReflectedLighting(false);
    SETTINGS_SetReflectedLightingShadows(true);
}
