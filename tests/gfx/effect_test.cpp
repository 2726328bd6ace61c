// Effects: parsing techniques, passes and states, parameters by name and
// their commit, a pass without vertex shader, includes, error reports with
// the compiler's log, and Begin/End keeping the device's states.
#include "gfx/effect.h"
#include "tests/gfx/gfx_test_support.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>

namespace {

// Two techniques. Tinted sets render and sampler states in its one pass, with names and values in
// mixed case. NoVertexShader has an unnamed pass and a second pass with a float depth bias. The
// glsl block is shared by all shaders and pulls in common.fxh, which must define Tint.
const char* const EFFECT = R"(// A test effect
glsl {
    uniform mat4 matWorldViewProjection;
    uniform vec4 g_v4dTint;
    uniform float g_fFloat1;
#include "common.fxh"
}
sampler2D baseMap = 0;

vertexshader VS_Clip {
    layout(location = GFX_ATTR_POSITION) in vec4 inPosition;
    void main() { gl_Position = matWorldViewProjection * vec4(inPosition.xyz, 1.0); }
}

fragmentshader PS_Tint {
    out vec4 color;
    void main() { color = Tint(g_v4dTint); }
}

fragmentshader PS_VertexColor {
    in vec4 gfx_Color;
    out vec4 color;
    void main() { color = vec4(gfx_Color.rgb * g_fFloat1, gfx_Color.a); }
}

technique Tinted {
    pass P0 {
        VertexShader = VS_Clip;
        FragmentShader = PS_Tint;
        ZWriteEnable = false;
        alphablendenable = TRUE;
        SrcBlend = SrcAlpha;
        DestBlend = InvSrcAlpha;
        ColorWriteEnable = Red | Green | Blue | Alpha;
        AddressU[0] = Clamp;
    }
}

technique NoVertexShader
{
    pass { FragmentShader = PS_VertexColor; }
    pass Second { FragmentShader = PS_VertexColor; DepthBias = -0.5; }
}
)";

// An include handler over an in-memory map. It records every requested name in order, refuses
// system includes and names it lacks, and counts includes opened but not yet closed, so a test can
// check that each Open was closed.
class MapIncludes : public CGfxIncludeHandler {
public:
    std::map<std::string, std::string> files;
    std::vector<std::string> opened;
    int open = 0;
    // The returned data points into the map's string, so the map must not change during a compile.
    bool Open(bool systemInclude, const char* name, const void** data, u32* size) override {
        // Names are recorded before the refusals, so failed names show up too.
        opened.push_back(name);
        auto found = files.find(name);
        if (systemInclude || found == files.end())
            return false;
        *data = found->second.data();
        *size = (u32)found->second.size();
        // Counts only successful opens, which are the ones Close balances.
        open++;
        return true;
    }
    void Close(const void*) override { open--; }
};

// What one compile returned: the result, the effect (null on failure, as the error test expects)
// and the error text.
struct Compiled {
    GfxResult result;
    GfxEffect* effect = nullptr;
    std::string errors;
};

Compiled Compile(const std::string& source, MapIncludes* includes) {
    Compiled c;
    // The buffer starts empty, so a compile that writes no error leaves errors as an empty string.
    char errors[4096] = "";
    c.result = GFX_CreateEffect(source.data(), (u32)source.size(), includes, &c.effect, errors, sizeof errors);
    c.errors = errors;
    return c;
}

// Each test gets a fresh handler whose common.fxh defines Tint as returning its argument, and a
// device with no texture, depth test, blending or culling.
class GfxEffectTest : public ::testing::Test {
protected:
    MapIncludes includes;
    void SetUp() override {
        if (!TEST_EnsureDevice())
            TEST_SKIP_WITHOUT("OpenGL");
        includes.files["common.fxh"] = "vec4 Tint(vec4 c) { return c; }\n";
        GFX_SetTexture(0, nullptr);
        GFX_SetRenderState(GFX_RS_ZENABLE, 0);
        GFX_SetRenderState(GFX_RS_ALPHABLENDENABLE, 0);
        GFX_SetRenderState(GFX_RS_CULLMODE, GFX_CULL_NONE);
    }
};

struct ClipVertex {
    float x, y, z;
};

// A quad over the left half of the target in clip space.
void DrawLeftHalf() {
    // Clip x from -1 to 0 is the left half; with an identity matrix, that is pixels 0 to 7 of a
    // 16-wide target.
    const ClipVertex quad[4] = {{-1, 1, 0.5f}, {0, 1, 0.5f}, {-1, -1, 0.5f}, {0, -1, 0.5f}};
    GFX_SetFVF(GFX_FVF_XYZ);
    GFX_DrawPrimitiveUP(GFX_PT_TRIANGLESTRIP, 2, quad, sizeof(ClipVertex));
}

TEST_F(GfxEffectTest, TechniquesPassesAndParametersByName) {
    Compiled c = Compile(EFFECT, &includes);
    ASSERT_EQ(c.result, GFX_OK) << c.errors;
    // The handler's open count is back at zero, so every Open had a Close.
    EXPECT_EQ(includes.open, 0) << "every include closed";
    ASSERT_EQ(GFX_GetTechniqueCount(c.effect), 2u);
    EXPECT_STREQ(GFX_GetTechniqueName(c.effect, 1), "NoVertexShader");
    EXPECT_TRUE(GFX_EffectSetTechnique(c.effect, "NoVertexShader"));
    // An unknown technique name is refused, and the selection stays as it was.
    EXPECT_FALSE(GFX_EffectSetTechnique(c.effect, "Face_GradientFog_Sideways"));
    EXPECT_STREQ(GFX_EffectGetTechnique(c.effect), "NoVertexShader") << "an unknown name keeps the selection";
    u32 passes = 0;
    ASSERT_TRUE(GFX_EffectBegin(c.effect, &passes, 0));
    EXPECT_EQ(passes, 2u);
    GFX_EffectEnd(c.effect);

    EXPECT_TRUE(GFX_EffectHasParameter(c.effect, "matWorldViewProjection"));
    EXPECT_TRUE(GFX_EffectHasParameter(c.effect, "g_v4dTint"));
    // A sampler declaration binds a stage and is not a settable parameter.
    EXPECT_FALSE(GFX_EffectHasParameter(c.effect, "baseMap")) << "samplers are stages, not parameters";
    const GfxVector4 v = {1, 2, 3, 4};
    EXPECT_FALSE(GFX_EffectSetVector(c.effect, "g_v4dUnknown", &v));
    GfxMatrix m;
    GFX_MatrixIdentity(&m);
    // Setting a parameter through the wrong type is refused.
    EXPECT_FALSE(GFX_EffectSetMatrix(c.effect, "g_v4dTint", &m)) << "a vector is no matrix";
    EXPECT_TRUE(GFX_EffectSetFloat(c.effect, "g_fFloat1", 0.25f));
    float value = 0;
    GFX_EffectGetFloatArray(c.effect, "g_fFloat1", &value, 1);
    EXPECT_EQ(value, 0.25f);
    GFX_Release(c.effect);
}

TEST_F(GfxEffectTest, ParametersReachThePassAtBeginPassAndCommit) {
    Compiled c = Compile(EFFECT, &includes);
    ASSERT_EQ(c.result, GFX_OK) << c.errors;
    TestTarget target(16, 16);
    GFX_Clear(0, nullptr, GFX_CLEAR_TARGET, 0xFF000000, 1.0f, 0);
    GfxMatrix identity;
    GFX_MatrixIdentity(&identity);
    const GfxVector4 green = {0, 1, 0, 1}, red = {1, 0, 0, 1};
    GFX_EffectSetTechnique(c.effect, "Tinted");
    GFX_EffectSetMatrix(c.effect, "matWorldViewProjection", &identity);
    GFX_EffectSetVector(c.effect, "g_v4dTint", &green);
    u32 passes = 0;
    GFX_EffectBegin(c.effect, &passes, GFX_FX_DONOTSAVESAMPLERSTATE);
    GFX_EffectBeginPass(c.effect, 0);
    // Set after BeginPass, so this first draw still uses green.
    GFX_EffectSetVector(c.effect, "g_v4dTint", &red); // not committed yet
    DrawLeftHalf();
    std::vector<u32> pixels = TEST_ReadPixels(target.surface);
    // The left half is green and the right half is still black.
    EXPECT_EQ(TEST_Pixel(pixels, 16, 2, 2), 0xFF00FF00u);
    EXPECT_EQ(TEST_Pixel(pixels, 16, 12, 2), 0xFF000000u);
    // Committed, and the matrix moves the quad right by a quarter of the
    // target: the translation row, read as row vectors.
    GfxMatrix move;
    // The quad moves from clip x -1..0 to -0.5..0.5, which is pixels 4 to 11 of 16. It is drawn
    // red because the tint is committed as well.
    GFX_MatrixTranslation(&move, 0.5f, 0, 0);
    GFX_EffectSetMatrix(c.effect, "matWorldViewProjection", &move);
    GFX_EffectCommitChanges(c.effect);
    DrawLeftHalf();
    GFX_EffectEndPass(c.effect);
    GFX_EffectEnd(c.effect);
    pixels = TEST_ReadPixels(target.surface);
    // Pixel 2 keeps the first draw's green, pixels 5 and 11 lie in the moved red quad, and pixel
    // 12 is outside both.
    EXPECT_EQ(TEST_Pixel(pixels, 16, 2, 2), 0xFF00FF00u);
    EXPECT_EQ(TEST_Pixel(pixels, 16, 5, 2), 0xFFFF0000u);
    EXPECT_EQ(TEST_Pixel(pixels, 16, 11, 2), 0xFFFF0000u);
    EXPECT_EQ(TEST_Pixel(pixels, 16, 12, 2), 0xFF000000u);
    GFX_Release(c.effect);
}

TEST_F(GfxEffectTest, APassWithoutVertexShaderTakesTheFixedFunctionVertices) {
    Compiled c = Compile(EFFECT, &includes);
    ASSERT_EQ(c.result, GFX_OK) << c.errors;
    TestTarget target(16, 16);
    GFX_Clear(0, nullptr, GFX_CLEAR_TARGET, 0xFF000000, 1.0f, 0);
    GFX_EffectSetTechnique(c.effect, "NoVertexShader");
    // The fragment shader scales the vertex colour's rgb by this value and keeps alpha.
    GFX_EffectSetFloat(c.effect, "g_fFloat1", 0.5f);
    u32 passes = 0;
    GFX_EffectBegin(c.effect, &passes, 0);
    GFX_EffectBeginPass(c.effect, 0);
    // Drawn through the fixed-function vertex path, which feeds the vertex colour to gfx_Color.
    TEST_DrawScreenQuad(4, 4, 8, 8, 0xFFFF8040);
    GFX_EffectEndPass(c.effect);
    GFX_EffectEnd(c.effect);
    const std::vector<u32> pixels = TEST_ReadPixels(target.surface);
    // 0xFF8040 halved per channel gives 0x804020, and alpha 0xFF is kept.
    EXPECT_EQ(TEST_Pixel(pixels, 16, 4, 4), 0xFF804020u);
    // Pixel (8, 8) lies outside the quad that runs from 4 to 8.
    EXPECT_EQ(TEST_Pixel(pixels, 16, 8, 8), 0xFF000000u);
    GFX_Release(c.effect);
}

TEST_F(GfxEffectTest, BeginSavesAndEndRestoresTheDeviceStates) {
    Compiled c = Compile(EFFECT, &includes);
    ASSERT_EQ(c.result, GFX_OK) << c.errors;
    // Flag 0 saves everything, DONOTSAVESAMPLERSTATE saves render states only, and DONOTSAVESTATE
    // saves nothing.
    for (u32 flags : {0u, (u32)GFX_FX_DONOTSAVESAMPLERSTATE, (u32)GFX_FX_DONOTSAVESTATE}) {
        SCOPED_TRACE(flags);
        // The device values are the opposite of the pass's and are set anew each round, because a
        // round without saving leaves the pass's values behind.
        GFX_SetRenderState(GFX_RS_ZWRITEENABLE, 1);
        GFX_SetRenderState(GFX_RS_ALPHABLENDENABLE, 0);
        GFX_SetSamplerState(0, GFX_SAMP_ADDRESSU, GFX_ADDRESS_WRAP);
        GFX_EffectSetTechnique(c.effect, "Tinted");
        u32 passes = 0;
        GFX_EffectBegin(c.effect, &passes, flags);
        GFX_EffectBeginPass(c.effect, 0);
        // The pass's states are in effect between BeginPass and EndPass.
        EXPECT_EQ(GFX_GetRenderState(GFX_RS_ZWRITEENABLE), 0u);
        EXPECT_EQ(GFX_GetRenderState(GFX_RS_ALPHABLENDENABLE), 1u);
        EXPECT_EQ(GFX_GetRenderState(GFX_RS_SRCBLEND), (u32)GFX_BLEND_SRCALPHA);
        EXPECT_EQ(GFX_GetSamplerState(0, GFX_SAMP_ADDRESSU), (u32)GFX_ADDRESS_CLAMP);
        GFX_EffectEndPass(c.effect);
        GFX_EffectEnd(c.effect);
        // Render states are restored for flags 0 and DONOTSAVESAMPLERSTATE.
        const bool saved = flags != GFX_FX_DONOTSAVESTATE;
        EXPECT_EQ(GFX_GetRenderState(GFX_RS_ZWRITEENABLE), saved ? 1u : 0u);
        EXPECT_EQ(GFX_GetRenderState(GFX_RS_ALPHABLENDENABLE), saved ? 0u : 1u);
        // The sampler state comes back only when no flag was given.
        EXPECT_EQ(GFX_GetSamplerState(0, GFX_SAMP_ADDRESSU),
                  (u32)(flags == 0 ? GFX_ADDRESS_WRAP : GFX_ADDRESS_CLAMP));
    }
    // The depth bias of a pass is a float.
    GFX_EffectSetTechnique(c.effect, "NoVertexShader");
    u32 passes = 0;
    GFX_EffectBegin(c.effect, &passes, 0);
    GFX_EffectBeginPass(c.effect, 1);
    // The render state holds the float's bits, and memcpy reads them back as a float.
    const u32 bits = GFX_GetRenderState(GFX_RS_DEPTHBIAS);
    float bias;
    std::memcpy(&bias, &bits, 4);
    EXPECT_EQ(bias, -0.5f);
    GFX_EffectEndPass(c.effect);
    GFX_EffectEnd(c.effect);
    // The rounds without sampler saving left AddressU clamped, so wrap is put back.
    GFX_SetSamplerState(0, GFX_SAMP_ADDRESSU, GFX_ADDRESS_WRAP);
    GFX_Release(c.effect);
}

int LineOf(const std::string& text, const std::string& needle) {
    const size_t at = text.find(needle);
    return 1 + (int)std::count(text.begin(), text.begin() + (long)at, '\n');
}

TEST_F(GfxEffectTest, GlslErrorsComeWithTheCompilersLogAndTheirLine) {
    std::string source = EFFECT;
    // 24 is the length of the replaced statement, so only that statement changes.
    source.replace(source.find("color = Tint(g_v4dTint);"), 24, "color = undefinedThing;");
    Compiled c = Compile(source, &includes);
    ASSERT_EQ(c.result, GFX_ERR_INVALID_DATA);
    EXPECT_EQ(c.effect, nullptr);
    EXPECT_NE(c.errors.find("technique Tinted, pass P0: fragment shader PS_Tint does not compile"), std::string::npos)
        << c.errors;
    EXPECT_NE(c.errors.find("undefinedThing"), std::string::npos) << c.errors;
    // The compiler's log reports source 0 at the line the statement has in the effect text, so the
    // effect's line numbers carry into the shader.
    const std::string where = "0:" + std::to_string(LineOf(source, "undefinedThing")) + "(";
    EXPECT_NE(c.errors.find(where), std::string::npos) << "expected " << where << " in " << c.errors;

    // In an included file: its own source number and line, with a legend.
    includes.files["common.fxh"] = "vec4 Tint(vec4 c) {\n    return brokenCall(c);\n}\n";
    c = Compile(EFFECT, &includes);
    ASSERT_EQ(c.result, GFX_ERR_INVALID_DATA);
    // Source 1 is the include and 2 is its line; the legend maps number 1 to the include's name.
    EXPECT_NE(c.errors.find("1:2("), std::string::npos) << c.errors;
    EXPECT_NE(c.errors.find("1 common.fxh"), std::string::npos) << c.errors;
}

TEST_F(GfxEffectTest, IncludesAreReadThroughTheHandlerByTheirWrittenName) {
    includes.files["sub/extra.fxh"] = "fragmentshader PS_Extra { out vec4 c; void main() { c = vec4(1.0); } }\n";
    std::string source = std::string(EFFECT) + "#include \"sub/extra.fxh\"\n"
                                               "technique Extra { pass { FragmentShader = PS_Extra; } }\n";
    Compiled c = Compile(source, &includes);
    ASSERT_EQ(c.result, GFX_OK) << c.errors;
    // common.fxh comes first, from the glsl block, then the top-level include under its exact
    // written name, directory included.
    EXPECT_EQ(includes.opened, (std::vector<std::string>{"common.fxh", "sub/extra.fxh"}));
    EXPECT_TRUE(GFX_EffectSetTechnique(c.effect, "Extra"));
    GFX_Release(c.effect);

    struct Case {
        const char* line;
        const char* message;
    } failures[] = {
        {"#include <system.fxh>", ": cannot include \"system.fxh\": system includes are not read"},
        {"#include \"missing.fxh\"", ": cannot include \"missing.fxh\": the file could not be read"},
    };
    // Each failure is reported as effect(line) at the #include's line, followed by the reason.
    for (const Case& f : failures) {
        source = std::string(EFFECT) + f.line + "\n";
        c = Compile(source, &includes);
        EXPECT_EQ(c.result, GFX_ERR_INVALID_DATA);
        EXPECT_EQ(c.errors, "effect(" + std::to_string(LineOf(source, f.line)) + ")" + f.message);
    }
    // With no handler, any include fails.
    c = Compile(std::string(EFFECT) + "#include \"common.fxh\"\n", nullptr);
    EXPECT_EQ(c.result, GFX_ERR_INVALID_DATA) << "no handler, no include";
}

// Each malformed source must fail with exactly its message: effect(line) for a place in the text,
// effect alone when no line applies, and the technique and pass for a shader that cannot be found.
TEST_F(GfxEffectTest, MalformedEffectsNameTheirPlace) {
    struct Case {
        const char* source;
        const char* message;
    } cases[] = {
        {"technique T { pass { ZWriteEnable = maybe; } }", "effect(1): 'maybe' is no value for ZWriteEnable"},
        {"technique T {\n pass { FogEnable = true; } }", "effect(2): unknown render state 'FogEnable'"},
        {"technique T { pass { Whatever[9] = Clamp; } }", "effect(1): unknown sampler state 'Whatever'"},
        {"technique T { pass { VertexShader = VS_Nowhere; } }", "technique T, pass 0: no vertex shader named VS_Nowhere"},
        {"fragmentshader PS { void main() {}", "effect(1): '}' expected before the end of the file"},
        {"glsl { }", "effect: no technique"},
        {"sampler2D s = 12;", "effect(1): sampler 's' needs a stage from 0 to 7"},
        {"\n\nbanana", "effect(3): unexpected 'banana'"},
        {"technique T { fun { } }", "effect(1): 'pass' expected in technique T"},
    };
    for (const Case& c : cases) {
        Compiled compiled = Compile(c.source, &includes);
        EXPECT_EQ(compiled.result, GFX_ERR_INVALID_DATA) << c.source;
        EXPECT_EQ(compiled.errors, c.message) << c.source;
    }
}

} // namespace
