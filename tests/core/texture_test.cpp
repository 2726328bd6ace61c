// The texture system: loading once by name in any category, lookups that
// need a sorted list, extra textures linked by name, the warnings, the
// precache and the special textures it hands to the renderer.
#include "core/console.h"
#include "core/texture.h"
#include "tests/support/fake_renderer.h"
#include "tests/support/test_game.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Each test gets a fake renderer from SetUp; TearDown frees every texture record, clears the
// extras lookup and the decal receiver so no later test reaches this test's functions, and then
// destructs the renderer.
class TextureSystem : public testing::Test {
protected:
    void SetUp() override { renderer = TEST_InstallFakeRenderer(); }
    void TearDown() override
    {
        TEXTURE_FreeAllTextures();
        TEXTURE_SetExtraTextureLookup(nullptr);
        TEXTURE_SetDecalTextureReceiver(nullptr);
        RENDERER_Destruct();
    }
    static std::string LastConsoleLine()
    {
        char line[CONSOLE_LINE_SIZE] = "";
        CONSOLE_GetLogLine(0, line);
        return line;
    }
    CFakeRenderer* renderer = nullptr;
};

TEST_F(TextureSystem, LoadsOnceByNameWhateverTheCase)
{
    MountedGame game({}, {{"graphics/wall01.png", "png"}, {"graphics/Sky.png", "png"}});
    TextureRecord* wall = TEXTURE_LoadTexture("wall01.png", TEXTURE_MAP, false);
    ASSERT_NE(wall, nullptr);
    // Loading again under another case and another category returns the record already loaded and
    // adds nothing to the menu category, so names match without regard to case.
    EXPECT_EQ(TEXTURE_LoadTexture("Wall01.PNG", TEXTURE_MENU, false), wall);
    EXPECT_EQ(TEXTURE_GetNumTextures(TEXTURE_MENU), 0u);
    EXPECT_EQ(TEXTURE_LoadTexture("missing.png", TEXTURE_MAP, false), nullptr);
    EXPECT_EQ(TEXTURE_LoadTexture("", TEXTURE_MAP, false), nullptr);
    EXPECT_EQ(TEXTURE_LoadTexture(nullptr, TEXTURE_MAP, false), nullptr);
    // Bytes under a loaded name are refused with a message.
    EXPECT_EQ(texture_LoadTexture("WALL01.png", "x", 1, TEXTURE_GENERAL), nullptr);
    // The refusal names the texture as it was asked for, not as it was stored.
    EXPECT_EQ(LastConsoleLine(), "texture_LoadTexture: Texture WALL01.png was not loaded (already loaded)");

    TEXTURE_LoadTexture("sky.png", TEXTURE_MAP, false);
    // Sorting comes after the last load into the map category and before any FindTexture on it.
    TEXTURE_SortTextures(TEXTURE_MAP);
    ASSERT_NE(TEXTURE_FindTexture("SKY.PNG", TEXTURE_MAP), nullptr);
    EXPECT_STREQ(TEXTURE_FindTexture("wall01.png", TEXTURE_MAP)->name, "wall01.png");
    EXPECT_EQ(TEXTURE_FindTexture("wall01.png", TEXTURE_GENERAL), nullptr);
    // FindLoadedTexture takes no category yet finds the record FindTexture finds in the map list;
    // once that category is freed the name is gone.
    EXPECT_EQ(TEXTURE_FindLoadedTexture("sky.png"), TEXTURE_FindTexture("sky.png", TEXTURE_MAP));
    TEXTURE_FreeTextures(TEXTURE_MAP);
    EXPECT_EQ(TEXTURE_FindLoadedTexture("sky.png"), nullptr);
}

TEST_F(TextureSystem, MapTexturesWarnAboutOtherSizesThanTheirTexture)
{
    MountedGame game({}, {{"a.png", "png"}, {"b.png", "png"}});
    // With an image of 100 by 60 against a texture of 128 by 64, a map load logs the power-of-2
    // warning; the same load as a general texture logs nothing, as the marker staying the last
    // line shows.
    renderer->imageWidth = 100;
    renderer->imageHeight = 60;
    renderer->textureWidth = 128;
    renderer->textureHeight = 64;
    TEXTURE_LoadTexture("a.png", TEXTURE_MAP, false);
    EXPECT_EQ(LastConsoleLine(), "texture_LoadTexture: WARNING! Texture \"a.png\"'s dimensions are not a power of 2!");
    CONSOLE_Printf(0, "marker");
    TEXTURE_LoadTexture("b.png", TEXTURE_GENERAL, false);
    EXPECT_EQ(LastConsoleLine(), "marker");
}

// Two of the six extra names of "base.png" exist.
bool Extras(const char* name, const char* (&extras)[TEXTURE_NUM_EXTRAS])
{
    // Only base.png has extras; for any other name the array is left untouched and false is
    // returned.
    if (strcmp(name, "base.png") != 0)
        return false;
    static const char* const names[TEXTURE_NUM_EXTRAS] = {"glow.png", "normal.png", "bump.png",
                                                          "five.png", "six.png",    "seven.png"};
    for (int i = 0; i < TEXTURE_NUM_EXTRAS; i++)
        extras[i] = names[i];
    return true;
}

// Loading the extras moves the list; the links made are those of the
// records where they finally stand (they once pointed into freed memory).
TEST_F(TextureSystem, ExtraTexturesLoadAndLinkByName)
{
    MountedGame game({}, {{"base.png", "png"}, {"glow.png", "png"}, {"six.png", "png"}});
    TEXTURE_SetExtraTextureLookup(Extras);
    // Loading base.png as a mesh with extras requested also loads the two extra names whose files
    // exist, so three mesh records; a name without a file leaves a null link in its slot.
    TextureRecord* base = TEXTURE_LoadTexture("base.png", TEXTURE_MESH, true);
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(TEXTURE_GetNumTextures(TEXTURE_MESH), 3u);
    EXPECT_STREQ(base->extras[0]->name, "glow.png");
    EXPECT_EQ(base->extras[1], nullptr);
    EXPECT_STREQ(base->extras[4]->name, "six.png");
    EXPECT_EQ(base->extras[5], nullptr);
    // Sorting moves the records; the links follow the names.
    TEXTURE_SortTextures(TEXTURE_MESH);
    // Looked up again because sorting may move the record, leaving the earlier pointer stale.
    base = TEXTURE_FindTexture("base.png", TEXTURE_MESH);
    EXPECT_EQ(base->extras[0], TEXTURE_FindTexture("glow.png", TEXTURE_MESH));
    EXPECT_EQ(base->extras[4], TEXTURE_FindTexture("six.png", TEXTURE_MESH));
}

TEST_F(TextureSystem, PrecacheLoadsTheFolderAndHandsOverTheSpecialTextures)
{
    // Static so the captureless lambda can write it, and reset because a static outlives a single
    // run of the test.
    static TextureRecord* decal;
    decal = nullptr;
    TEXTURE_SetDecalTextureReceiver([](TextureRecord* record) { decal = record; });
    {
    MountedGame game({}, {{"graphics/precache/decals.png", "png"},
                       {"graphics/precache/console_background.png", "png"},
                       {"graphics/notexture.png", "png"},
                       {"graphics/shading.png", "png"}});
    testing::internal::CaptureStdout();
    TEXTURE_PrecacheTextures();
    const std::string out = testing::internal::GetCapturedStdout();
    // All four files count, the two in the precache folder and the two graphics files; the
    // renderer receives notexture, shading and the decal record also handed to the receiver, while
    // nullTexture stays null.
    EXPECT_NE(out.find("4 textures precached in "), std::string::npos) << out;
    EXPECT_EQ(renderer->noTexture, TEXTURE_FindTexture("notexture.png", TEXTURE_GENERAL));
    EXPECT_NE(renderer->noTexture, nullptr);
    EXPECT_EQ(renderer->nullTexture, nullptr);
    EXPECT_EQ(renderer->decalTexture, decal);
    EXPECT_STREQ(decal->name, "decals.png");
    EXPECT_STREQ(renderer->shadingTexture->name, "shading.png");
    }

    // Freeing first keeps the earlier records out of the second count, whose message uses the
    // singular for one texture.
    TEXTURE_FreeAllTextures();
    MountedGame single({}, {{"graphics/notexture.png", "png"}});
    testing::internal::CaptureStdout();
    TEXTURE_PrecacheTextures();
    EXPECT_NE(testing::internal::GetCapturedStdout().find("1 texture precached in "), std::string::npos);
}

} // namespace
