// Drivers that hand a deleted OpenGL name out again at once (most desktop
// drivers; Mesa when told to): objects made after others were released
// must draw as themselves, not as nothing because the device took the new
// name for one it had bound already.
#include "tests/gfx/gfx_test_support.h"
#include "tests/support/test_support.h"

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <cstring>

namespace {

GfxTexture* OneTexel(u32 argb) {
    GfxTexture* texture = GFX_CreateTexture(1, 1, 1, 0, GFX_FMT_A8R8G8B8, GFX_POOL_MANAGED);
    GfxLockedRect locked;
    GFX_LockRect(texture, 0, &locked, nullptr, 0);
    std::memcpy(locked.bits, &argb, 4);
    GFX_UnlockRect(texture, 0);
    return texture;
}

// A vertex buffer holding one screen quad over the pixels [x, x + 1) of
// row 0, in the colour.
GfxVertexBuffer* QuadBuffer(float x, u32 color) {
    const ScreenVertex quad[4] = {{x - 0.5f, -0.5f, 0, 1, color, 0, 0},
                                  {x + 0.5f, -0.5f, 0, 1, color, 1, 0},
                                  {x - 0.5f, 0.5f, 0, 1, color, 0, 1},
                                  {x + 0.5f, 0.5f, 0, 1, color, 1, 1}};
    GfxVertexBuffer* buffer = GFX_CreateVertexBuffer(sizeof quad, 0, 0, GFX_POOL_MANAGED);
    std::memcpy(GFX_LockVertexBuffer(buffer, 0, 0, 0), quad, sizeof quad);
    GFX_UnlockVertexBuffer(buffer);
    return buffer;
}

GfxIndexBuffer* QuadIndices() {
    GfxIndexBuffer* buffer = GFX_CreateIndexBuffer(4 * 2, 0, GFX_INDEX16, GFX_POOL_MANAGED);
    const u16 indices[4] = {0, 1, 2, 3};
    std::memcpy(GFX_LockIndexBuffer(buffer, 0, 0, 0), indices, sizeof indices);
    GFX_UnlockIndexBuffer(buffer);
    return buffer;
}

class GfxNameReuse : public ::testing::Test {
protected:
    void SetUp() override {
        // The test device has Mesa reuse names (TEST_EnsureDevice).
        if (!TEST_EnsureDevice())
            TEST_SKIP_WITHOUT("OpenGL");
        GLuint first = 0, second = 0;
        glGenTextures(1, &first);
        glDeleteTextures(1, &first);
        glGenTextures(1, &second);
        glDeleteTextures(1, &second);
        ASSERT_EQ(first, second) << "the driver does not hand deleted names out again";
    }
};

TEST_F(GfxNameReuse, TexturesAndBuffersMadeAfterReleasedOnesDrawAsThemselves) {
    TestTarget target(4, 1);
    GFX_Clear(0, nullptr, GFX_CLEAR_TARGET, BLACK, 1.0f, 0);
    GFX_SetRenderState(GFX_RS_CULLMODE, GFX_CULL_NONE);
    GFX_SetTextureStageState(0, GFX_TSS_COLOROP, GFX_TOP_MODULATE);
    GFX_SetTextureStageState(0, GFX_TSS_COLORARG1, GFX_TA_TEXTURE);
    GFX_SetTextureStageState(0, GFX_TSS_COLORARG2, GFX_TA_DIFFUSE);

    // Textures: the device lets go of the first when the second is set,
    // and the second is made in OpenGL at the draw, under the same name.
    GfxTexture* texture = OneTexel(RED);
    GFX_SetTexture(0, texture);
    GFX_Release(texture);
    TEST_DrawScreenQuad(0, 0, 1, 1, WHITE);
    GLint textureName = 0;
    glActiveTexture(GL_TEXTURE0);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &textureName);
    texture = OneTexel(GREEN);
    GFX_SetTexture(0, texture);
    GFX_Release(texture);
    TEST_DrawScreenQuad(1, 0, 2, 1, WHITE);
    const bool textureNameReused = glIsTexture((GLuint)textureName);
    GFX_SetTexture(0, nullptr);

    // Vertex and index buffers, the same way.
    GFX_SetFVF(GFX_FVF_XYZRHW | GFX_FVF_DIFFUSE | GFX_FVF_TEX1);
    GLint bufferNames[2] = {};
    for (const auto& [x, color] : {std::pair{2.0f, BLUE}, std::pair{3.0f, WHITE}}) {
        GfxVertexBuffer* vertices = QuadBuffer(x, color);
        GfxIndexBuffer* indices = QuadIndices();
        GFX_SetStreamSource(0, vertices, 0, sizeof(ScreenVertex));
        GFX_SetIndices(indices);
        GFX_Release(vertices);
        GFX_Release(indices);
        EXPECT_TRUE(GFX_DrawIndexedPrimitive(GFX_PT_TRIANGLESTRIP, 0, 0, 4, 0, 2));
        if (!bufferNames[0]) {
            glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &bufferNames[0]);
            glGetIntegerv(GL_ELEMENT_ARRAY_BUFFER_BINDING, &bufferNames[1]);
        }
    }
    const bool bufferNamesReused = glIsBuffer((GLuint)bufferNames[0]) && glIsBuffer((GLuint)bufferNames[1]);
    GFX_SetStreamSource(0, nullptr, 0, 0);
    GFX_SetIndices(nullptr);

    const std::vector<u32> pixels = TEST_ReadPixels(target.surface);
    EXPECT_EQ(pixels, (std::vector<u32>{RED, GREEN, BLUE, WHITE}));
    // Mesa hands out the lowest free name: names freed by tests run before
    // in this process may come first, and then nothing was reused here.
    if (!textureNameReused || !bufferNamesReused)
        GTEST_SKIP() << "the new objects got other names";
}

} // namespace
