// A game asked to end while it starts (Ctrl+C, SIGTERM) ends after the step
// it is in: the longest steps, the texture precache and the shaders' effects,
// leave the rest of their files once the end is asked for.
#include "core/main_loop.h"
#include "core/shader.h"
#include "core/texture.h"
#include "tests/support/fake_renderer.h"
#include "tests/support/test_game.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class EndRequest : public testing::Test {
protected:
    void SetUp() override { renderer = TEST_InstallFakeRenderer(); }
    void TearDown() override
    {
        MAIN_ForgetEndRequest();
        TEXTURE_FreeAllTextures();
        SHADER_Destruct();
        RENDERER_Destruct();
    }
    CFakeRenderer* renderer = nullptr;
};

// Asked before it begins, the precache loads the folder's first file only
// (the one it was loading when asked), and still hands the renderer its
// special textures, which the shutdown frees.
TEST_F(EndRequest, TexturePrecacheLeavesTheRestOfItsFolder)
{
    MountedGame game({}, {{"graphics/precache/a.png", "png"},
                          {"graphics/precache/b.png", "png"},
                          {"graphics/precache/c.png", "png"},
                          {"graphics/notexture.png", "png"}});
    for (const bool asked : {false, true}) {
        TEXTURE_FreeAllTextures();
        if (asked)
            MAIN_RequestEnd();
        testing::internal::CaptureStdout();
        TEXTURE_PrecacheTextures();
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_NE(out.find(asked ? "2 textures precached" : "4 textures precached"), std::string::npos)
            << "asked " << asked << ": " << out;
        EXPECT_NE(renderer->noTexture, nullptr) << "asked " << asked;
    }
}

// Asked before the shaders are read: every record is kept (the shutdown
// frees them), none has its effect compiled, and the game is not ended by
// the fatal "no shaders" error in place of its quit.
TEST_F(EndRequest, ShadersAreKeptWithoutCompilingTheirEffects)
{
    const std::vector<ZipMember> files = {
        {"shaderdef/h.txt", "{ name = One effect = one.fx } { name = Two effect = two.fx defaultshader }"}};
    MountedGame game(files);
    for (const bool asked : {false, true}) {
        SHADER_Destruct();
        renderer->shaderLoads = 0;
        if (asked)
            MAIN_RequestEnd();
        FatalErrorCatcher catcher;
        EXPECT_NO_THROW(SHADER_Construct()) << "asked " << asked;
        EXPECT_EQ(SHADER_GetNumShaders(), 2) << "asked " << asked;
        EXPECT_EQ(SHADER_GetDefaultShader(), 1) << "asked " << asked;
        EXPECT_EQ(renderer->shaderLoads, asked ? 0 : 2) << "asked " << asked;
    }
}

} // namespace
