// GLSL programs: the prelude and epilogue the layer wraps around every
// shader, the fixed-function shaders, compiling and linking.
#include "gfx/gfx_internal.h"

#include <cstdio>

// Builds the layer's GLSL shaders. Each source is put together from the common prelude, a stage
// prelude, the caller's chunks and a stage epilogue, then compiled. gfx_LinkProgram links a pair
// of shaders, caches the uniform locations and assigns the sampler units. The fixed-function
// shaders are compiled on first request and cached per device generation.
// gfx_CompileFixedFragmentVariant turns the stage settings into constants in place of uniforms.
// This text comes first in every source because #version must precede everything else, and its
// defines give the attribute locations the fixed vertex shader binds.
static const char* const PRELUDE_COMMON = R"(#version 330 core
#define GFX_ATTR_POSITION 0
#define GFX_ATTR_BLENDWEIGHT 1
#define GFX_ATTR_BLENDINDICES 2
#define GFX_ATTR_NORMAL 3
#define GFX_ATTR_COLOR0 4
#define GFX_ATTR_COLOR1 5
#define GFX_ATTR_TEXCOORD0 6
#define GFX_ATTR_TEXCOORD1 7
#define GFX_ATTR_TEXCOORD2 8
#define GFX_ATTR_TEXCOORD3 9
#define GFX_ATTR_TEXCOORD4 10
#define GFX_ATTR_TEXCOORD5 11
#define GFX_ATTR_TEXCOORD6 12
#define GFX_ATTR_TEXCOORD7 13
#define GFX_ATTR_TANGENT 14
#define GFX_ATTR_BINORMAL 15
)";

// The vertex shader's own main() runs under another name; the layer's main
// then maps Direct3D clip space to OpenGL's: y flips for off-screen targets
// (gfx_ClipFix.x), z moves from [0, 1] to [-1, 1] without clip control
// (gfx_ClipFix.y).
static const char* const PRELUDE_VERTEX = R"(uniform vec2 gfx_ClipFix;
#define main gfx_user_main
)";

static const char* const EPILOGUE_VERTEX = R"(
#undef main
void main() {
    gfx_user_main();
    gl_Position.y *= gfx_ClipFix.x;
    if (gfx_ClipFix.y != 0.0)
        gl_Position.z = 2.0 * gl_Position.z - gl_Position.w;
}
)";

// The fragment shader's gl_FragCoord is the layer's copy, whose y counts
// from the target's top on every target: OpenGL's rows run bottom up on the
// back buffer and top down on the flipped off-screen targets
// (gfx_FragCoordMap: y scale and offset).
static const char* const PRELUDE_FRAGMENT = R"(uniform vec2 gfx_FragCoordMap;
vec4 gfx_FragCoord;
#define gl_FragCoord gfx_FragCoord
#define main gfx_user_main
)";

// The copy is filled in before the user's code reads it, as y * gfx_FragCoordMap.x +
// gfx_FragCoordMap.y. A map of (-1, 600) turns the bottom row's centre 0.5 into 599.5, and (1, 0)
// leaves y unchanged. gl_FragCoord is undefined first, so this line reads the real built-in.
static const char* const EPILOGUE_FRAGMENT = R"(
#undef main
#undef gl_FragCoord
void main() {
    gfx_FragCoord = vec4(gl_FragCoord.x, gl_FragCoord.y * gfx_FragCoordMap.x + gfx_FragCoordMap.y, gl_FragCoord.zw);
    gfx_user_main();
}
)";

// A pretransformed position is in pixels, and its .w is the reciprocal of the clip w (0 is read as
// 1). gfx_ScreenMap maps xy to normalised units, and multiplying by the clip w lets OpenGL's
// divide give them back unchanged. Otherwise, with point scaling on, the size becomes height *
// size / sqrt(A + B*d + C*d*d), where d is the view-space distance. For A = B = 0, C = 1, d = 10,
// a height of 600 and a size of 0.1, that is 600 * 0.1 * 0.1 = 6. The result is then clamped to
// the minimum and maximum.
static const char* const FIXED_VERTEX = R"(
layout(location = GFX_ATTR_POSITION) in vec4 gfx_inPosition;
layout(location = GFX_ATTR_COLOR0) in vec4 gfx_inColor;
layout(location = GFX_ATTR_TEXCOORD0) in vec3 gfx_inTexCoord0;
layout(location = GFX_ATTR_TEXCOORD1) in vec3 gfx_inTexCoord1;
uniform mat4 gfx_WorldViewProj;
uniform mat4 gfx_WorldView;
uniform int gfx_Pretransformed;
uniform vec4 gfx_ScreenMap;  // pixels to normalised: xy scale, zw offset
uniform vec4 gfx_PointSize;  // size, minimum, maximum, scaling on
uniform vec4 gfx_PointScale; // A, B, C, viewport height
out vec4 gfx_Color;
out vec2 gfx_TexCoord0;
out vec2 gfx_TexCoord1;
out vec3 gfx_CubeCoord0; // the sets whole, for cube textures
out vec3 gfx_CubeCoord1;
void main() {
    gfx_Color = gfx_inColor;
    gfx_TexCoord0 = gfx_inTexCoord0.xy;
    gfx_TexCoord1 = gfx_inTexCoord1.xy;
    gfx_CubeCoord0 = gfx_inTexCoord0;
    gfx_CubeCoord1 = gfx_inTexCoord1;
    float size = gfx_PointSize.x;
    if (gfx_Pretransformed != 0) {
        float w = gfx_inPosition.w != 0.0 ? 1.0 / gfx_inPosition.w : 1.0;
        vec2 ndc = gfx_inPosition.xy * gfx_ScreenMap.xy + gfx_ScreenMap.zw;
        gl_Position = vec4(ndc * w, gfx_inPosition.z * w, w);
    } else {
        vec4 p = vec4(gfx_inPosition.xyz, 1.0);
        gl_Position = gfx_WorldViewProj * p;
        if (gfx_PointSize.w != 0.0) {
            float d = length((gfx_WorldView * p).xyz);
            float k = gfx_PointScale.x + gfx_PointScale.y * d + gfx_PointScale.z * d * d;
            size = gfx_PointScale.w * size * inversesqrt(max(k, 1e-20));
        }
    }
    gl_PointSize = clamp(size, gfx_PointSize.y, gfx_PointSize.z);
}
)";

// Operations and arguments by the numbers of device.h. The stage settings
// are uniforms in the general shader and constants in the variants the
// device builds per combination, where the compiler folds the branches away.
static const char* const FIXED_FRAGMENT_UNIFORMS = R"(
uniform ivec4 gfx_Stage0;      // colour operation, argument 1, argument 2
uniform ivec4 gfx_Stage0Alpha; // alpha operation, argument 1, argument 2
uniform ivec4 gfx_Stage1;
uniform ivec4 gfx_Stage1Alpha;
uniform ivec4 gfx_StageTex;    // stage 0 and 1 textured, their coordinate sets
uniform int gfx_PointSprite;
#define GFX_CUBE0 0
#define GFX_CUBE1 0
)";

// A stage whose texture is a cube (GFX_CUBE0, GFX_CUBE1: only in the
// variants) samples it with the whole coordinate set as the direction.
static const char* const FIXED_FRAGMENT = R"(
in vec4 gfx_Color;
in vec2 gfx_TexCoord0;
in vec2 gfx_TexCoord1;
out vec4 gfx_FragColor;

vec2 gfx_coords(int set) {
    if (gfx_PointSprite != 0) return gl_PointCoord;
    return set == 1 ? gfx_TexCoord1 : gfx_TexCoord0;
}

#if GFX_CUBE0 || GFX_CUBE1
in vec3 gfx_CubeCoord0;
in vec3 gfx_CubeCoord1;
vec3 gfx_cube_coords(int set) { return set == 1 ? gfx_CubeCoord1 : gfx_CubeCoord0; }
#endif
#if GFX_CUBE0
uniform samplerCube gfx_Sampler0;
vec4 gfx_sample0(int set) { return texture(gfx_Sampler0, gfx_cube_coords(set)); }
#else
uniform sampler2D gfx_Sampler0;
vec4 gfx_sample0(int set) { return texture(gfx_Sampler0, gfx_coords(set)); }
#endif
#if GFX_CUBE1
uniform samplerCube gfx_Sampler1;
vec4 gfx_sample1(int set) { return texture(gfx_Sampler1, gfx_cube_coords(set)); }
#else
uniform sampler2D gfx_Sampler1;
vec4 gfx_sample1(int set) { return texture(gfx_Sampler1, gfx_coords(set)); }
#endif

vec4 gfx_arg(int a, vec4 current, vec4 tex) {
    return a == 2 ? tex : (a == 1 ? current : gfx_Color);
}

vec4 gfx_op(int op, vec4 a, vec4 b) {
    if (op == 2) return a;
    if (op == 3) return b;
    if (op == 4) return a * b;
    if (op == 5) return min(a * b * 2.0, 1.0);
    if (op == 6) return min(a * b * 4.0, 1.0);
    if (op == 7) return min(a + b, 1.0);
    return a;
}

vec4 gfx_stage(ivec4 c, ivec4 al, vec4 current, vec4 tex) {
    vec4 result;
    result.rgb = gfx_op(c.x, gfx_arg(c.y, current, tex), gfx_arg(c.z, current, tex)).rgb;
    result.a = al.x <= 1 ? current.a : gfx_op(al.x, gfx_arg(al.y, current, tex), gfx_arg(al.z, current, tex)).a;
    return result;
}

void main() {
    vec4 current = gfx_Color;
    if (gfx_Stage0.x > 1) {
        vec4 tex = gfx_StageTex.x != 0 ? gfx_sample0(gfx_StageTex.z) : vec4(1.0);
        current = gfx_stage(gfx_Stage0, gfx_Stage0Alpha, current, tex);
        if (gfx_Stage1.x > 1) {
            vec4 tex1 = gfx_StageTex.y != 0 ? gfx_sample1(gfx_StageTex.w) : vec4(1.0);
            current = gfx_stage(gfx_Stage1, gfx_Stage1Alpha, current, tex1);
        }
    }
    gfx_FragColor = current;
}
)";

// gfx_LinkProgram looks up entry i into GfxProgram::loc[i], so this order has to follow the GFX_U_
// numbering. A name the program lacks or never uses gets location -1.
static const char* const UNIFORM_NAMES[GFX_U_COUNT] = {
    "gfx_ClipFix",   "gfx_FragCoordMap", "gfx_WorldViewProj", "gfx_WorldView", "gfx_Pretransformed", "gfx_ScreenMap",
    "gfx_PointSize", "gfx_PointScale",    "gfx_PointSprite", "gfx_Stage0",       "gfx_Stage0Alpha",
    "gfx_Stage1",    "gfx_Stage1Alpha",   "gfx_StageTex",
};

static GLuint s_fixedVertex, s_fixedFragment;
// This is the device generation the cached names belong to. On a mismatch, program_fixed forgets
// both names without deleting them and compiles again. A name of 0 means not built yet, or a
// failed compile that the next request retries.
static u32 s_fixedGeneration;

// Returns the shader, or 0 on failure, with the info log in *log when one is given. Each chunk
// gets a #line directive with its own line and file numbers, so compiler messages point into the
// chunk. Each chunk also ends in a newline, so the next directive starts a fresh line.
GLuint gfx_CompileShader(GfxShaderStage stage, const std::vector<GfxSourceChunk>& chunks, std::string* log) {
    std::string source = PRELUDE_COMMON;
    source += stage == GFX_SHADER_VERTEX ? PRELUDE_VERTEX : PRELUDE_FRAGMENT;
    char line[64];
    for (const GfxSourceChunk& chunk : chunks) {
        std::snprintf(line, sizeof line, "#line %d %d\n", chunk.line, chunk.file);
        source += line;
        source += chunk.text;
        source += '\n';
    }
    source += stage == GFX_SHADER_VERTEX ? EPILOGUE_VERTEX : EPILOGUE_FRAGMENT;
    const GLuint shader = glCreateShader(stage == GFX_SHADER_VERTEX ? GL_VERTEX_SHADER : GL_FRAGMENT_SHADER);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok)
        return shader;
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    // A reported length of 0 still gets a one-byte buffer. The resize cuts the text at its first
    // NUL, so *log carries no terminator.
    std::string text_log(length > 0 ? (size_t)length : 1, '\0');
    glGetShaderInfoLog(shader, (GLsizei)text_log.size(), nullptr, text_log.data());
    text_log.resize(text_log.find('\0') == std::string::npos ? text_log.size() : text_log.find('\0'));
    if (log)
        *log = text_log;
    glDeleteShader(shader);
    return 0;
}

// On success this fills *program. On failure it deletes the new program and stores the log up to
// its first NUL. The shaders are detached right after linking, because the linked program keeps
// its code; the shader objects stay the caller's to reuse or delete.
bool gfx_LinkProgram(GLuint vertexShader, GLuint fragmentShader, GfxProgram* program, std::string* log) {
    const GLuint id = glCreateProgram();
    glAttachShader(id, vertexShader);
    glAttachShader(id, fragmentShader);
    glLinkProgram(id);
    glDetachShader(id, vertexShader);
    glDetachShader(id, fragmentShader);
    GLint ok = 0;
    glGetProgramiv(id, GL_LINK_STATUS, &ok);
    if (!ok) {
        GLint length = 0;
        glGetProgramiv(id, GL_INFO_LOG_LENGTH, &length);
        std::string text(length > 0 ? (size_t)length : 1, '\0');
        glGetProgramInfoLog(id, (GLsizei)text.size(), nullptr, text.data());
        if (log)
            *log = text.c_str();
        glDeleteProgram(id);
        return false;
    }
    program->id = id;
    for (u32 i = 0; i < GFX_U_COUNT; i++)
        program->loc[i] = glGetUniformLocation(id, UNIFORM_NAMES[i]);
    for (u32 i = 0; i < GFX_UG_COUNT; i++)
        program->seen[i] = 0;
    // glUniform acts on the program in use, so the program is made current before gfx_Sampler0 and
    // gfx_Sampler1 are given units 0 and 1. A sampler with location -1 is skipped.
    gfx_UseProgram(id);
    const GLint sampler0 = glGetUniformLocation(id, "gfx_Sampler0");
    const GLint sampler1 = glGetUniformLocation(id, "gfx_Sampler1");
    if (sampler0 >= 0)
        glUniform1i(sampler0, 0);
    if (sampler1 >= 0)
        glUniform1i(sampler1, 1);
    return true;
}

// A single s_fixedGeneration covers both stages, so a generation change clears both caches even
// when only one stage is requested. A failed compile writes its log to stderr and leaves the cache
// at 0.
static GLuint program_fixed(GfxShaderStage stage, GLuint* cache) {
    if (s_fixedGeneration != gfx_DeviceGeneration()) {
        s_fixedVertex = s_fixedFragment = 0;
        s_fixedGeneration = gfx_DeviceGeneration();
    }
    if (!*cache) {
        std::string log;
        if (stage == GFX_SHADER_VERTEX)
            *cache = gfx_CompileShader(stage, {{FIXED_VERTEX, 0, 1}}, &log);
        else
            *cache = gfx_CompileShader(stage, {{FIXED_FRAGMENT_UNIFORMS, 0, 1}, {FIXED_FRAGMENT, 0, 1}}, &log);
        if (!*cache)
            std::fprintf(stderr, "gfx_FixedShader: %s\n", log.c_str());
    }
    return *cache;
}

// The settings become constants with the same names as the general shader's uniforms, so
// FIXED_FRAGMENT compiles unchanged and untaken branches fold away. stage0 and stage1 each hold
// the colour operation and its two arguments, then the alpha operation and its two arguments.
// textures holds both textured flags, then both coordinate sets, then the GFX_CUBE0 and GFX_CUBE1
// values. In the shader, a colour operation of 1 or less stops the chain, and stage 1 runs only
// after stage 0. An alpha operation of 1 or less keeps the incoming alpha.
GLuint gfx_CompileFixedFragmentVariant(const i32 stage0[6], const i32 stage1[6], const i32 textures[6],
                                       bool pointSprite) {
    char constants[640];
    std::snprintf(constants, sizeof constants,
                  "const ivec4 gfx_Stage0 = ivec4(%d, %d, %d, 0);\n"
                  "const ivec4 gfx_Stage0Alpha = ivec4(%d, %d, %d, 0);\n"
                  "const ivec4 gfx_Stage1 = ivec4(%d, %d, %d, 0);\n"
                  "const ivec4 gfx_Stage1Alpha = ivec4(%d, %d, %d, 0);\n"
                  "const ivec4 gfx_StageTex = ivec4(%d, %d, %d, %d);\n"
                  "const int gfx_PointSprite = %d;\n"
                  "#define GFX_CUBE0 %d\n"
                  "#define GFX_CUBE1 %d\n",
                  stage0[0], stage0[1], stage0[2], stage0[3], stage0[4], stage0[5], stage1[0], stage1[1], stage1[2],
                  stage1[3], stage1[4], stage1[5], textures[0], textures[1], textures[2], textures[3],
                  pointSprite ? 1 : 0, textures[4], textures[5]);
    std::string log;
    const GLuint shader = gfx_CompileShader(GFX_SHADER_FRAGMENT, {{constants, 0, 1}, {FIXED_FRAGMENT, 0, 1}}, &log);
    if (!shader)
        std::fprintf(stderr, "gfx_CompileFixedFragmentVariant: %s\n", log.c_str());
    return shader;
}

GLuint gfx_FixedVertexShader() { return program_fixed(GFX_SHADER_VERTEX, &s_fixedVertex); }

GLuint gfx_FixedFragmentShader() { return program_fixed(GFX_SHADER_FRAGMENT, &s_fixedFragment); }

// The cached shaders are deleted only when they belong to the current device generation; older
// names are just forgotten. Both names are 0 afterwards, so the next request compiles again.
void gfx_ReleaseFixedShaders() {
    if (s_fixedGeneration == gfx_DeviceGeneration()) {
        if (s_fixedVertex)
            glDeleteShader(s_fixedVertex);
        if (s_fixedFragment)
            glDeleteShader(s_fixedFragment);
    }
    s_fixedVertex = s_fixedFragment = 0;
}
