// The sample maps baked: the same bytes on any number of workers, and the
// pillar hall's lightmap with the pillars' shadows on its floor, written as
// build/tests/E1L2_editor_lightmap.png.
#include "editor/model/editor_services.h"
#include "editor/model/lightmap/lightmap_builder.h"
#include "editor/model/lightmap_image.h"
#include "editor/model/map.h"
#include "editor/model/object_type.h"
#include "editor/model/texture_catalogue.h"
#include "tests/editor/model/lightmap/lightmap_test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

class SampleLightmaps : public testing::Test {
protected:
    void SetUp() override
    {
        // Services and textures are reset before each test, since the sample map build loads into
        // them.
        EDITOR_ResetServices();
        TEXTURE_FreeAll();
    }
    void TearDown() override
    {
        // The lightmap, map, object types and textures are freed in turn, then the services reset,
        // so the next test starts from empty.
        editor::LIGHTMAP_FreeLightMap();
        MAP_ClearMap();
        OBJECTTYPE_FreeTypes();
        TEXTURE_FreeAll();
        EDITOR_ResetServices();
    }

    static void Load(const char* name)
    {
        std::string error;
        testing::internal::CaptureStdout();
        const bool loaded = LIGHTMAPTEST_LoadSampleMap(name, error);
        testing::internal::GetCapturedStdout();
        ASSERT_TRUE(loaded) << error;
    }

    static std::vector<uint8_t> Bake(unsigned workers)
    {
        uint32_t milliseconds = 0;
        testing::internal::CaptureStdout();
        const bool built = editor::LIGHTMAP_BuildLightMapOn(workers, milliseconds);
        testing::internal::GetCapturedStdout();
        EXPECT_TRUE(built);
        // Copies the image, since the next bake replaces the data this pointer shows.
        return std::vector<uint8_t>(editor::LIGHTMAP_GetData(), editor::LIGHTMAP_GetData() + editor::LIGHTMAP_GetSize());
    }
};

} // namespace

TEST_F(SampleLightmaps, ConcurrentBakeOfE1L1IsTheSameOnAnyNumberOfWorkers)
{
    Load("E1L1");
    const std::vector<uint8_t> one = Bake(1);
    // More than 54 bytes means texels follow the BMP header.
    ASSERT_GT(one.size(), 54u);
    EXPECT_TRUE(Bake(3) == one);
    // The bytes must match exactly, not just closely, whatever the number of workers.
    EXPECT_TRUE(Bake(8) == one);
}

TEST_F(SampleLightmaps, ThePillarsOfE1L2ShadowItsFloor)
{
    Load("E1L2");
    // The hall's floor: the largest face looking up.
    uint32_t floor = 0;
    int32_t largest = 0;
    // Empty slots give a width of 0 and are skipped; if no face qualifies, slot 0 is used.
    for (size_t slot = 0; slot < MAP_GetNumFaces(); ++slot) {
        const EditorFace* face = MAP_GetFace(slot);
        const int32_t width = face ? face->box[3] - face->box[0] : 0;
        if (face && face->fixedNormal[1] == 0x10000 && width > largest) {
            largest = width;
            floor = uint32_t(slot);
        }
    }
    const EditorFace& face = *MAP_GetFace(floor);

    // Sixteen units a texel: a pillar is two texels wide.
    SETTINGS_SetLightMapResolution(3);
    SETTINGS_SetDirectLightingShadows(false);
    // The same map is baked twice, shadows off and then on, so any texel difference comes from the
    // shadow rays alone.
    const std::vector<uint8_t> unshadowed = Bake(editor::LIGHTMAP_NUM_WORKERS);
    SETTINGS_SetDirectLightingShadows(true);
    const std::vector<uint8_t> shadowed = Bake(editor::LIGHTMAP_NUM_WORKERS);
    ASSERT_EQ(shadowed.size(), unshadowed.size());

    // Where a pillar stands between a light and the floor, the floor is
    // darker than it would be without shadows; elsewhere it is the same.
    const uint32_t width = editor::LIGHTMAP_GetWidth();
    // The rectangle's width less the two border texels gives the inner columns, and the first row
    // less the last gives the inner rows the same way.
    const uint32_t inner = uint32_t(face.lightmapRect[2] - face.lightmapRect[0] - 2);
    const uint32_t rows = uint32_t(face.lightmapRect[1] - face.lightmapRect[3] - 2);
    size_t darker = 0, lighter = 0;
    for (uint32_t j = 0; j < rows; ++j)
        for (uint32_t i = 0; i < inner; ++i) {
            // + 2 is the red byte; the offset is worked out as in LIGHTMAPTEST_FaceTexel, but
            // within the copied bakes.
            const size_t offset = 54 + ((size_t(face.lightmapRect[3]) + 1 + j) * width + face.lightmapRect[0] + 1 + i) * 3;
            // A texel counts as darker only if it is more than 8 below, so small differences are
            // not counted as shadow.
            darker += shadowed[offset + 2] + 8 < unshadowed[offset + 2];
            lighter += shadowed[offset + 2] > unshadowed[offset + 2];
        }
    // At least a tenth of the floor's inner texels must be shadowed; shadows may darken but never
    // lighten.
    EXPECT_GT(darker, size_t(inner) * rows / 10) << "of " << inner * rows;
    EXPECT_EQ(lighter, 0u);

    std::vector<uint8_t> png;
    ASSERT_TRUE(editor::LIGHTMAP_GetPngFile(png));
    // The PNG of the shadowed bake is written under the build folder, creating the tests folder if
    // it is missing.
    const std::filesystem::path folder = std::filesystem::path(QUARN_BUILD_DIR) / "tests";
    std::filesystem::create_directories(folder);
    std::ofstream((folder / "E1L2_editor_lightmap.png").string(), std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
}
