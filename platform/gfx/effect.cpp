// Effects: the text format of effect.h, its passes as linked GLSL programs,
// and the parameters that the programs' uniforms make.
#include "platform/gfx/gfx_internal.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>
#include <unordered_map>

namespace {

// One named uniform value shared by every program of the effect that declares a uniform of that
// name and type. Only one of floats and ints holds data, chosen by isInt and sized components
// times elements. version rises on every set, so each program's binding can tell whether it must
// upload again.
struct Param {
    std::string name;
    GLenum type = 0;
    u32 components = 0; // floats or ints per element
    u32 elements = 1;   // array size
    bool isInt = false;
    std::vector<float> floats;
    std::vector<i32> ints;
    // Starts at 1 while new bindings start at 0, so the first upload of each binding always sends
    // the value, even if nothing was ever set.
    u32 version = 1;
};

// Ties a parameter, by index into GfxEffect::params, to its location in one program, together with
// the parameter version that program last received.
struct ParamBinding {
    u32 param;
    GLint location;
    u32 version;
};

// A linked program and the parameters it reads. Passes that name the same vertex and fragment
// shaders share one.
struct PassProgram {
    GfxProgram program;
    std::vector<ParamBinding> bindings;
};

// One parsed pass: shader names as written (empty means the fixed shaders), render and sampler
// states in source order, and a pointer to a program owned by GfxEffect::programs, set when the
// effect is built.
struct Pass {
    std::string name, vertexShader, fragmentShader;
    // Pairs of render state id and value, the value packed as effect_value makes it.
    std::vector<std::pair<u32, u32>> renderStates;
    struct SamplerSetting {
        u32 stage, state, value;
    };
    std::vector<SamplerSetting> samplerStates;
    PassProgram* program = nullptr;
};

struct Technique {
    std::string name;
    std::vector<Pass> passes;
};

// A sampler declared at top level. Its uniform is set to this texture stage once in each program
// after linking.
struct Sampler {
    std::string name;
    u32 stage;
};

} // namespace

// The built effect. It owns the linked programs, holds the parameters they all share, and keeps
// the Begin and BeginPass state between calls.
struct GfxEffect : GfxResource {
    GfxEffect() : GfxResource(GFX_RESOURCE_EFFECT) {}
    // Each program is handed to gfx_DeleteGLObject with the device generation recorded when the
    // effect was created.
    ~GfxEffect() override {
        for (auto& program : programs)
            gfx_DeleteGLObject(GFX_GL_PROGRAM, program->program.id, generation);
    }
    std::vector<Technique> techniques;
    std::vector<std::unique_ptr<PassProgram>> programs;
    std::vector<Param> params;
    // Keys view the names held in params, so the map is filled only once params has stopped
    // growing. Adding a parameter afterwards could leave the keys pointing at moved strings.
    std::unordered_map<std::string_view, u32> paramIndex;
    u32 generation = 0;
    // Index into techniques. Creation requires at least one technique, so 0 is always valid.
    i32 technique = 0;
    // -1 while no pass is active.
    i32 activePass = -1;
    bool begun = false;
    // Kept so that End restores exactly what Begin saved.
    u32 beginFlags = 0;
    GfxStateBlock saved;
};

GFX_DEFINE_REFCOUNT(GfxEffect)

// Source text with includes expanded, line by line with where each line
// came from.
namespace {

// One line of expanded text. file is an index into Source::files, and line is 1-based within that
// file.
struct SourceLine {
    std::string text;
    int file, line;
};

struct Source {
    std::vector<SourceLine> lines;
    std::vector<std::string> files; // file 0 is the effect itself
    std::string text;               // all lines joined
    // Parallel to lines, so a binary search here turns a text offset into a line.
    std::vector<size_t> starts;     // offset of each line in text
};

// The parse state. pos is the cursor into source.text, and error keeps the first message only.
struct Parser {
    Source source;
    size_t pos = 0;
    std::string error;
    // Top-level glsl blocks and sampler uniform declarations, prepended to every shader at build
    // time.
    std::vector<GfxSourceChunk> shared;
    // Shader bodies by name, each cut into chunks that carry their file and line.
    std::unordered_map<std::string, std::vector<GfxSourceChunk>> vertexShaders, fragmentShaders;
    std::vector<Sampler> samplers;
    std::vector<Technique> techniques;
};

} // namespace

static void effect_error(Parser& p, size_t at, const char* format, ...) __attribute__((format(printf, 3, 4)));

// Only the first error is kept, so failures reported while unwinding do not hide the cause. The
// offset maps to a line by searching starts: with starts {0, 10, 25} and at 12, upper_bound gives
// index 2 and the line is 1. The result reads "file(line): message", with the message cut at 511
// characters.
static void effect_error(Parser& p, size_t at, const char* format, ...) {
    if (!p.error.empty())
        return;
    size_t line = 0;
    if (!p.source.starts.empty()) {
        line = (size_t)(std::upper_bound(p.source.starts.begin(), p.source.starts.end(), at) -
                        p.source.starts.begin());
        line = line ? line - 1 : 0;
    }
    char message[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(message, sizeof message, format, args);
    va_end(args);
    char where[300] = "effect";
    // Before effect_join fills starts, or past the last line, the place stays "effect".
    if (line < p.source.lines.size()) {
        const SourceLine& l = p.source.lines[line];
        std::snprintf(where, sizeof where, "%s(%d)", p.source.files[l.file].c_str(), l.line);
    }
    p.error = std::string(where) + ": " + message;
}

// The name of an #include line ("name" or <name>), or false when the line
// is no include.
static bool effect_include_name(const std::string& line, std::string* name, bool* system) {
    // Spaces and tabs are allowed before the directive and between it and the name; anything after
    // the closing quote or bracket is ignored. For `  #include "common.glsl"` the name is
    // common.glsl and system is false.
    size_t i = line.find_first_not_of(" \t");
    if (i == std::string::npos || line.compare(i, 8, "#include") != 0)
        return false;
    i = line.find_first_not_of(" \t", i + 8);
    if (i == std::string::npos)
        return false;
    const char close = line[i] == '"' ? '"' : (line[i] == '<' ? '>' : 0);
    if (!close)
        return false;
    const size_t end = line.find(close, i + 1);
    if (end == std::string::npos)
        return false;
    *name = line.substr(i + 1, end - i - 1);
    *system = close == '>';
    return true;
}

// Splits the text on '\n', drops a trailing '\r', and appends each line with its file index and
// 1-based number. An include line is replaced by the included text, read through the handler and
// expanded the same way. Include lines still count toward line numbers, so the lines after them
// keep their numbers within their own file.
static bool effect_expand(Parser& p, const char* text, size_t length, int file, CGfxIncludeHandler* includes,
                          int depth) {
    int lineNumber = 1;
    size_t start = 0;
    // The loop also runs when start equals length, so empty text yields one empty line, and text
    // ending in '\n' yields an empty last line.
    while (start <= length) {
        size_t end = start;
        while (end < length && text[end] != '\n')
            end++;
        std::string line(text + start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        std::string name;
        bool system = false;
        if (effect_include_name(line, &name, &system)) {
            const void* data = nullptr;
            u32 size = 0;
            // Writes the error directly, in the "file(line)" form of the including file, because
            // starts is not built yet.
            auto fail = [&](const char* why) {
                p.error = p.source.files[file] + "(" + std::to_string(lineNumber) + "): cannot include \"" + name +
                          "\": " + why;
                return false;
            };
            // The effect itself is depth 0, so at most 16 levels of nested includes are read.
            if (depth >= 16)
                return fail("includes nest too deeply");
            // Without a handler every include fails. The message depends only on whether the
            // include used angle brackets.
            if (!includes || !includes->Open(system, name.c_str(), &data, &size))
                return fail(system ? "system includes are not read" : "the file could not be read");
            // Each include gets a new file index, even a file included twice. The index is pushed
            // before recursing so that the nested lines carry it.
            p.source.files.push_back(name);
            const bool ok = effect_expand(p, (const char*)data, size, (int)p.source.files.size() - 1, includes,
                                          depth + 1);
            // Close is called whether or not the nested expansion worked.
            includes->Close(data);
            if (!ok)
                return false;
        } else {
            p.source.lines.push_back({line, file, lineNumber});
        }
        if (end >= length)
            break;
        start = end + 1;
        lineNumber++;
    }
    return true;
}

// Appends every line with a '\n' and records where each one starts: lines "a" and "bc" give text
// "a\nbc\n" and starts {0, 2}.
static void effect_join(Source& source) {
    for (const SourceLine& line : source.lines) {
        source.starts.push_back(source.text.size());
        source.text += line.text;
        source.text += '\n';
    }
}

// Skips whitespace and both comment forms. An unclosed block comment runs to the end of the text.
static void effect_skip_space(Parser& p) {
    const std::string& t = p.source.text;
    while (p.pos < t.size()) {
        if (isspace((unsigned char)t[p.pos])) {
            p.pos++;
        } else if (t.compare(p.pos, 2, "//") == 0) {
            while (p.pos < t.size() && t[p.pos] != '\n')
                p.pos++;
        } else if (t.compare(p.pos, 2, "/*") == 0) {
            const size_t end = t.find("*/", p.pos + 2);
            p.pos = end == std::string::npos ? t.size() : end + 2;
        } else {
            break;
        }
    }
}

// Returns an empty string without moving when the next character is not a letter, digit or
// underscore. Callers treat the empty result as an error.
static std::string effect_word(Parser& p) {
    effect_skip_space(p);
    const std::string& t = p.source.text;
    const size_t start = p.pos;
    while (p.pos < t.size() && (isalnum((unsigned char)t[p.pos]) || t[p.pos] == '_'))
        p.pos++;
    return t.substr(start, p.pos - start);
}

// On a mismatch the error points at the character found, after any skipped space.
static bool effect_expect(Parser& p, char c) {
    effect_skip_space(p);
    if (p.pos < p.source.text.size() && p.source.text[p.pos] == c) {
        p.pos++;
        return true;
    }
    effect_error(p, p.pos, "'%c' expected", c);
    return false;
}

// Unlike effect_expect, it consumes nothing and records no error.
static bool effect_peek(Parser& p, char c) {
    effect_skip_space(p);
    return p.pos < p.source.text.size() && p.source.text[p.pos] == c;
}

// The GLSL between the braces, cut where its lines come from another place.
static bool effect_raw_block(Parser& p, std::vector<GfxSourceChunk>* chunks) {
    if (!effect_expect(p, '{'))
        return false;
    const std::string& t = p.source.text;
    const size_t begin = p.pos;
    int depth = 1;
    while (p.pos < t.size() && depth > 0) {
        if (t.compare(p.pos, 2, "//") == 0) {
            while (p.pos < t.size() && t[p.pos] != '\n')
                p.pos++;
            continue;
        }
        if (t.compare(p.pos, 2, "/*") == 0) {
            const size_t end = t.find("*/", p.pos + 2);
            p.pos = end == std::string::npos ? t.size() : end + 2;
            continue;
        }
        if (t[p.pos] == '{')
            depth++;
        else if (t[p.pos] == '}')
            depth--;
        p.pos++;
    }
    if (depth > 0) {
        effect_error(p, begin, "'}' expected before the end of the file");
        return false;
    }
    // p.pos is one past the closing brace, so end is the brace's own offset, and the brace is left
    // out.
    const size_t end = p.pos - 1;
    // The line holding the character after '{'. The first chunk starts mid-line and carries that
    // line's number.
    size_t line = (size_t)(std::upper_bound(p.source.starts.begin(), p.source.starts.end(), begin) -
                           p.source.starts.begin()) - 1;
    size_t at = begin;
    while (at < end) {
        const SourceLine& first = p.source.lines[line];
        GfxSourceChunk chunk;
        chunk.file = first.file;
        chunk.line = first.line;
        // Extend over lines that follow on in the same file.
        size_t last = line;
        while (last + 1 < p.source.lines.size() && p.source.starts[last + 1] < end &&
               p.source.lines[last + 1].file == first.file && p.source.lines[last + 1].line == p.source.lines[last].line + 1)
            last++;
        // A chunk stops at the start of the line after the run, or at the closing brace if that
        // comes first.
        const size_t stop = last + 1 < p.source.starts.size() ? std::min(p.source.starts[last + 1], end) : end;
        chunk.text = t.substr(at, stop - at);
        chunks->push_back(std::move(chunk));
        at = stop;
        // The next chunk begins at the line where the run broke: either another file starts there
        // or the numbering jumps.
        line = last + 1;
    }
    return true;
}

// State names and values

enum ValueKind { VK_BOOL, VK_INT, VK_FLOAT, VK_COMPARE, VK_BLEND, VK_BLENDOP, VK_CULL, VK_STENCILOP, VK_COLORWRITE,
                 VK_ADDRESS, VK_FILTER };

// Maps a state's name in a pass to its id and the kind of value it accepts.
struct StateName {
    const char* name;
    u32 state;
    ValueKind kind;
};

// Names for states written without a [stage] index.
static const StateName RENDER_STATES[] = {
    {"ZEnable", GFX_RS_ZENABLE, VK_BOOL},
    {"ZWriteEnable", GFX_RS_ZWRITEENABLE, VK_BOOL},
    {"ZFunc", GFX_RS_ZFUNC, VK_COMPARE},
    {"AlphaBlendEnable", GFX_RS_ALPHABLENDENABLE, VK_BOOL},
    {"SrcBlend", GFX_RS_SRCBLEND, VK_BLEND},
    {"DestBlend", GFX_RS_DESTBLEND, VK_BLEND},
    {"BlendOp", GFX_RS_BLENDOP, VK_BLENDOP},
    {"CullMode", GFX_RS_CULLMODE, VK_CULL},
    {"StencilEnable", GFX_RS_STENCILENABLE, VK_BOOL},
    {"StencilFunc", GFX_RS_STENCILFUNC, VK_COMPARE},
    {"StencilRef", GFX_RS_STENCILREF, VK_INT},
    {"StencilMask", GFX_RS_STENCILMASK, VK_INT},
    {"StencilWriteMask", GFX_RS_STENCILWRITEMASK, VK_INT},
    {"StencilFail", GFX_RS_STENCILFAIL, VK_STENCILOP},
    {"StencilZFail", GFX_RS_STENCILZFAIL, VK_STENCILOP},
    {"StencilPass", GFX_RS_STENCILPASS, VK_STENCILOP},
    {"ColorWriteEnable", GFX_RS_COLORWRITEENABLE, VK_COLORWRITE},
    {"ScissorTestEnable", GFX_RS_SCISSORTESTENABLE, VK_BOOL},
    {"DepthBias", GFX_RS_DEPTHBIAS, VK_FLOAT},
    {"SlopeScaleDepthBias", GFX_RS_SLOPESCALEDEPTHBIAS, VK_FLOAT},
    {"MultiSampleAntialias", GFX_RS_MULTISAMPLEANTIALIAS, VK_BOOL},
    {"Lighting", GFX_RS_LIGHTING, VK_BOOL},
    {"PointSpriteEnable", GFX_RS_POINTSPRITEENABLE, VK_BOOL},
    {"PointScaleEnable", GFX_RS_POINTSCALEENABLE, VK_BOOL},
    {"PointSize", GFX_RS_POINTSIZE, VK_FLOAT},
    {"PointSize_Min", GFX_RS_POINTSIZE_MIN, VK_FLOAT},
    {"PointSize_Max", GFX_RS_POINTSIZE_MAX, VK_FLOAT},
    {"PointScale_A", GFX_RS_POINTSCALE_A, VK_FLOAT},
    {"PointScale_B", GFX_RS_POINTSCALE_B, VK_FLOAT},
    {"PointScale_C", GFX_RS_POINTSCALE_C, VK_FLOAT},
};

// Names for states written with a [stage] index.
static const StateName SAMPLER_STATES[] = {
    {"AddressU", GFX_SAMP_ADDRESSU, VK_ADDRESS},   {"AddressV", GFX_SAMP_ADDRESSV, VK_ADDRESS},
    {"AddressW", GFX_SAMP_ADDRESSW, VK_ADDRESS},   {"MagFilter", GFX_SAMP_MAGFILTER, VK_FILTER},
    {"MinFilter", GFX_SAMP_MINFILTER, VK_FILTER},  {"MipFilter", GFX_SAMP_MIPFILTER, VK_FILTER},
    {"MaxAnisotropy", GFX_SAMP_MAXANISOTROPY, VK_INT},
};

struct ValueName {
    ValueKind kind;
    const char* name;
    u32 value;
};

// Value names are scoped by kind, since "Zero" and "None" each appear under two kinds with
// different values.
static const ValueName VALUE_NAMES[] = {
    {VK_BOOL, "true", 1}, {VK_BOOL, "false", 0},
    {VK_COMPARE, "Never", GFX_CMP_NEVER}, {VK_COMPARE, "Less", GFX_CMP_LESS}, {VK_COMPARE, "Equal", GFX_CMP_EQUAL},
    {VK_COMPARE, "LessEqual", GFX_CMP_LESSEQUAL}, {VK_COMPARE, "Greater", GFX_CMP_GREATER},
    {VK_COMPARE, "NotEqual", GFX_CMP_NOTEQUAL}, {VK_COMPARE, "GreaterEqual", GFX_CMP_GREATEREQUAL},
    {VK_COMPARE, "Always", GFX_CMP_ALWAYS},
    {VK_BLEND, "Zero", GFX_BLEND_ZERO}, {VK_BLEND, "One", GFX_BLEND_ONE}, {VK_BLEND, "SrcColor", GFX_BLEND_SRCCOLOR},
    {VK_BLEND, "InvSrcColor", GFX_BLEND_INVSRCCOLOR}, {VK_BLEND, "SrcAlpha", GFX_BLEND_SRCALPHA},
    {VK_BLEND, "InvSrcAlpha", GFX_BLEND_INVSRCALPHA}, {VK_BLEND, "DestAlpha", GFX_BLEND_DESTALPHA},
    {VK_BLEND, "InvDestAlpha", GFX_BLEND_INVDESTALPHA}, {VK_BLEND, "DestColor", GFX_BLEND_DESTCOLOR},
    {VK_BLEND, "InvDestColor", GFX_BLEND_INVDESTCOLOR},
    {VK_BLENDOP, "Add", GFX_BLENDOP_ADD}, {VK_BLENDOP, "Subtract", GFX_BLENDOP_SUBTRACT},
    {VK_BLENDOP, "RevSubtract", GFX_BLENDOP_REVSUBTRACT}, {VK_BLENDOP, "Min", GFX_BLENDOP_MIN},
    {VK_BLENDOP, "Max", GFX_BLENDOP_MAX},
    {VK_CULL, "None", GFX_CULL_NONE}, {VK_CULL, "CW", GFX_CULL_CW}, {VK_CULL, "CCW", GFX_CULL_CCW},
    {VK_STENCILOP, "Keep", GFX_STENCILOP_KEEP}, {VK_STENCILOP, "Zero", GFX_STENCILOP_ZERO},
    {VK_STENCILOP, "Replace", GFX_STENCILOP_REPLACE}, {VK_STENCILOP, "IncrSat", GFX_STENCILOP_INCRSAT},
    {VK_STENCILOP, "DecrSat", GFX_STENCILOP_DECRSAT}, {VK_STENCILOP, "Invert", GFX_STENCILOP_INVERT},
    {VK_STENCILOP, "Incr", GFX_STENCILOP_INCR}, {VK_STENCILOP, "Decr", GFX_STENCILOP_DECR},
    {VK_COLORWRITE, "Red", GFX_COLORWRITE_RED}, {VK_COLORWRITE, "Green", GFX_COLORWRITE_GREEN},
    {VK_COLORWRITE, "Blue", GFX_COLORWRITE_BLUE}, {VK_COLORWRITE, "Alpha", GFX_COLORWRITE_ALPHA},
    {VK_ADDRESS, "Wrap", GFX_ADDRESS_WRAP}, {VK_ADDRESS, "Mirror", GFX_ADDRESS_MIRROR},
    {VK_ADDRESS, "Clamp", GFX_ADDRESS_CLAMP}, {VK_ADDRESS, "Border", GFX_ADDRESS_BORDER},
    {VK_FILTER, "None", GFX_FILTER_NONE}, {VK_FILTER, "Point", GFX_FILTER_POINT},
    {VK_FILTER, "Linear", GFX_FILTER_LINEAR}, {VK_FILTER, "Anisotropic", GFX_FILTER_ANISOTROPIC},
};

// Case-insensitive through strcasecmp, so state and value names match in any case.
static bool effect_equal_no_case(const std::string& a, const char* b) {
    return strcasecmp(a.c_str(), b) == 0;
}

// One value word (or number, or Red | Green ...) as the state's kind wants.
static bool effect_value(const std::string& text, ValueKind kind, u32* value) {
    if (kind == VK_FLOAT) {
        char* end = nullptr;
        const float f = std::strtof(text.c_str(), &end);
        if (end == text.c_str() || *end)
            return false;
        std::memcpy(value, &f, 4);
        return true;
    }
    u32 result = 0;
    size_t start = 0;
    // After the last part, start becomes size + 1 and the loop ends. A trailing '|' leaves an
    // empty last part, which fails.
    while (start <= text.size()) {
        size_t bar = text.find('|', start);
        if (bar == std::string::npos)
            bar = text.size();
        std::string word = text.substr(start, bar - start);
        word.erase(0, word.find_first_not_of(" \t"));
        word.erase(word.find_last_not_of(" \t") + 1);
        char* end = nullptr;
        const unsigned long number = std::strtoul(word.c_str(), &end, 0);
        // The number is tried first and must use the whole word, so a bool state accepts "1" as
        // well as "true".
        bool found = !word.empty() && *end == 0;
        u32 part = (u32)number;
        for (const ValueName& v : VALUE_NAMES)
            if (!found && v.kind == kind && effect_equal_no_case(word, v.name)) {
                part = v.value;
                found = true;
            }
        // bar before the end means another part follows.
        if (!found || (bar < text.size() && kind != VK_COLORWRITE))
            return false;
        result |= part;
        start = bar + 1;
    }
    *value = result;
    return true;
}

// Parses an optional pass name, then statements of the form Name = value; or Name[stage] = value;.
// The value is all the text up to the next ';', trimmed at the end. Shader names are stored as
// written and checked only when the effect is built. States are stored in order, so a state set
// twice is applied twice and the later value stays.
static bool effect_pass(Parser& p, Technique& technique) {
    Pass pass;
    if (!effect_peek(p, '{'))
        pass.name = effect_word(p);
    if (!effect_expect(p, '{'))
        return false;
    // At the end of the text the peek fails, and the empty word read below reports the missing
    // '}'.
    while (!effect_peek(p, '}')) {
        const size_t at = p.pos;
        const std::string name = effect_word(p);
        if (name.empty()) {
            effect_error(p, at, "a state name expected");
            return false;
        }
        int stage = -1;
        if (effect_peek(p, '[')) {
            p.pos++;
            effect_skip_space(p);
            // Reads the digits after '['. A sign is not skipped, so "[-1]" fails at the ']' check.
            stage = std::atoi(p.source.text.c_str() + p.pos);
            while (p.pos < p.source.text.size() && isdigit((unsigned char)p.source.text[p.pos]))
                p.pos++;
            if (!effect_expect(p, ']'))
                return false;
        }
        if (!effect_expect(p, '='))
            return false;
        effect_skip_space(p);
        // The value may span lines; the first ';' after it ends the statement.
        const size_t semicolon = p.source.text.find(';', p.pos);
        if (semicolon == std::string::npos) {
            effect_error(p, at, "';' expected");
            return false;
        }
        std::string text = p.source.text.substr(p.pos, semicolon - p.pos);
        text.erase(text.find_last_not_of(" \t\r\n") + 1);
        p.pos = semicolon + 1;
        // Shader names and state names match in any case. A second VertexShader statement replaces
        // the first.
        if (effect_equal_no_case(name, "VertexShader")) {
            pass.vertexShader = text;
            continue;
        }
        if (effect_equal_no_case(name, "FragmentShader") || effect_equal_no_case(name, "PixelShader")) {
            pass.fragmentShader = text;
            continue;
        }
        // The [stage] form selects the sampler table. A stage at or past GFX_MAX_STAGES is
        // reported as an unknown sampler state.
        const StateName* table = stage >= 0 ? SAMPLER_STATES : RENDER_STATES;
        const size_t count = stage >= 0 ? std::size(SAMPLER_STATES) : std::size(RENDER_STATES);
        const StateName* state = nullptr;
        for (size_t i = 0; i < count; i++)
            if (effect_equal_no_case(name, table[i].name))
                state = &table[i];
        if (!state || stage >= (int)GFX_MAX_STAGES) {
            effect_error(p, at, "unknown %s state '%s'", stage >= 0 ? "sampler" : "render", name.c_str());
            return false;
        }
        u32 value = 0;
        if (!effect_value(text, state->kind, &value)) {
            effect_error(p, at, "'%s' is no value for %s", text.c_str(), state->name);
            return false;
        }
        if (stage >= 0)
            pass.samplerStates.push_back({(u32)stage, state->state, value});
        else
            pass.renderStates.push_back({state->state, value});
    }
    // Consumes the closing '}' that effect_peek found.
    p.pos++;
    technique.passes.push_back(std::move(pass));
    return true;
}

// Reads top-level items until the text ends: glsl blocks, named vertex and fragment shader blocks,
// sampler declarations and techniques. These keywords match case-sensitively, unlike the state
// names inside a pass. It stops at the first error, which is left in p.error.
static bool effect_parse(Parser& p) {
    for (;;) {
        effect_skip_space(p);
        if (p.pos >= p.source.text.size())
            return true;
        const size_t at = p.pos;
        const std::string word = effect_word(p);
        if (word == "glsl") {
            if (!effect_raw_block(p, &p.shared))
                return false;
        } else if (word == "vertexshader" || word == "fragmentshader") {
            const std::string name = effect_word(p);
            if (name.empty()) {
                effect_error(p, at, "a shader name expected");
                return false;
            }
            // Defining the same name twice in one stage is an error, but a vertex shader and a
            // fragment shader may share a name.
            auto& table = word == "vertexshader" ? p.vertexShaders : p.fragmentShaders;
            if (table.count(name)) {
                effect_error(p, at, "shader '%s' is defined twice", name.c_str());
                return false;
            }
            if (!effect_raw_block(p, &table[name]))
                return false;
        } else if (word == "sampler2D" || word == "samplerCube") {
            const std::string name = effect_word(p);
            if (name.empty() || !effect_expect(p, '='))
                return false;
            effect_skip_space(p);
            char* end = nullptr;
            // The stage is a decimal number from 0 to GFX_MAX_STAGES - 1.
            const long stage = std::strtol(p.source.text.c_str() + p.pos, &end, 10);
            if (end == p.source.text.c_str() + p.pos || stage < 0 || stage >= (long)GFX_MAX_STAGES) {
                effect_error(p, at, "sampler '%s' needs a stage from 0 to %u", name.c_str(), GFX_MAX_STAGES - 1);
                return false;
            }
            p.pos = (size_t)(end - p.source.text.c_str());
            if (!effect_expect(p, ';'))
                return false;
            p.samplers.push_back({name, (u32)stage});
            p.shared.push_back({"uniform " + word + " " + name + ";", 0, 1});
        } else if (word == "technique") {
            Technique technique;
            technique.name = effect_word(p);
            if (technique.name.empty()) {
                effect_error(p, at, "a technique name expected");
                return false;
            }
            if (!effect_expect(p, '{'))
                return false;
            // Passes follow until '}'. A technique with no passes is accepted.
            for (;;) {
                const size_t passAt = p.pos;
                if (effect_peek(p, '}')) {
                    p.pos++;
                    break;
                }
                if (effect_word(p) != "pass") {
                    effect_error(p, passAt, "'pass' expected in technique %s", technique.name.c_str());
                    return false;
                }
                if (!effect_pass(p, technique))
                    return false;
            }
            p.techniques.push_back(std::move(technique));
        } else {
            // When no word could be read, the message shows the single character that stopped it.
            // The skip at the top of the loop guarantees that such a character exists.
            effect_error(p, at, "unexpected '%s'", word.empty() ? std::string(1, p.source.text[p.pos]).c_str()
                                                                 : word.c_str());
            return false;
        }
    }
}

// Programs and parameters

static u32 effect_components(GLenum type, bool* isInt) {
    *isInt = false;
    // Maps a uniform type to the floats or ints per element. A mat4 is 16 and bools are stored as
    // ints. 0 marks types no parameter takes, such as samplers or matrix sizes other than 4x4.
    switch (type) {
    case GL_FLOAT:
        return 1;
    case GL_FLOAT_VEC2:
        return 2;
    case GL_FLOAT_VEC3:
        return 3;
    case GL_FLOAT_VEC4:
        return 4;
    case GL_FLOAT_MAT4:
        return 16;
    case GL_INT:
    case GL_BOOL:
        *isInt = true;
        return 1;
    case GL_INT_VEC2:
    case GL_BOOL_VEC2:
        *isInt = true;
        return 2;
    case GL_INT_VEC3:
    case GL_BOOL_VEC3:
        *isInt = true;
        return 3;
    case GL_INT_VEC4:
    case GL_BOOL_VEC4:
        *isInt = true;
        return 4;
    default:
        return 0;
    }
}

// Puts the program in use, points each declared sampler's uniform at its stage, then walks the
// active uniforms. Each one is bound to a parameter of the effect, which is created when first
// seen. Parameters are shared by name across programs. A later program declaring the same name
// with another type gets no binding. A longer array grows the parameter: vec4 tint[2] followed by
// vec4 tint[4] leaves tint with 4 elements and 16 floats.
static void effect_collect_uniforms(GfxEffect* effect, PassProgram* pass, const std::vector<Sampler>& samplers) {
    const GLuint id = pass->program.id;
    // glUniform calls act on the program in use, so it is bound first.
    gfx_UseProgram(id);
    for (const Sampler& sampler : samplers) {
        const GLint location = glGetUniformLocation(id, sampler.name.c_str());
        if (location >= 0)
            glUniform1i(location, (GLint)sampler.stage);
    }
    GLint count = 0;
    glGetProgramiv(id, GL_ACTIVE_UNIFORMS, &count);
    for (GLint i = 0; i < count; i++) {
        char name[256];
        GLint size = 0;
        GLenum type = 0;
        glGetActiveUniform(id, (GLuint)i, sizeof name, nullptr, &size, &type, name);
        // Uniforms with this prefix never become parameters.
        if (std::strncmp(name, "gfx_", 4) == 0)
            continue;
        bool isInt = false;
        const u32 components = effect_components(type, &isInt);
        if (!components)
            continue; // samplers and types parameters do not take
        // Arrays are reported as "name[0]". Parameters use the bare name, whose location is that
        // of element 0.
        if (char* bracket = std::strchr(name, '['))
            *bracket = 0;
        const GLint location = glGetUniformLocation(id, name);
        if (location < 0 || std::strchr(name, '.'))
            continue;
        // A linear search, because paramIndex is built only after every program is linked.
        u32 index = 0;
        while (index < effect->params.size() && effect->params[index].name != name)
            index++;
        if (index == effect->params.size()) {
            Param param;
            param.name = name;
            param.type = type;
            param.components = components;
            param.elements = (u32)std::max(size, 1);
            param.isInt = isInt;
            if (isInt)
                param.ints.assign(components * param.elements, 0);
            else
                param.floats.assign(components * param.elements, 0.0f);
            effect->params.push_back(std::move(param));
        } else if (effect->params[index].type != type) {
            continue; // one name, two types: the first program's wins
        } else if ((u32)size > effect->params[index].elements) {
            Param& param = effect->params[index];
            param.elements = (u32)size;
            // Resizing keeps the values already held. The vector the parameter does not use stays
            // empty.
            param.floats.resize(param.isInt ? 0 : components * param.elements, 0.0f);
            param.ints.resize(param.isInt ? components * param.elements : 0, 0);
        }
        // Version 0 is below every parameter version, so the first upload sends the value.
        pass->bindings.push_back({index, location, 0});
    }
}

// Sends each bound parameter whose version differs from the one this program last got, then
// records the new version. After SetFloat raises a version from 1 to 2, the next pass of each
// program using that parameter uploads it once; later passes with no new sets upload nothing. The
// call is chosen by component count, and 16 components go as a mat4 without transpose. The program
// must already be in use.
static void effect_upload(GfxEffect* effect, PassProgram* pass) {
    for (ParamBinding& binding : pass->bindings) {
        const Param& param = effect->params[binding.param];
        if (binding.version == param.version)
            continue;
        binding.version = param.version;
        const GLsizei n = (GLsizei)param.elements;
        if (param.isInt) {
            const GLint* v = param.ints.data();
            switch (param.components) {
            case 1: glUniform1iv(binding.location, n, v); break;
            case 2: glUniform2iv(binding.location, n, v); break;
            case 3: glUniform3iv(binding.location, n, v); break;
            default: glUniform4iv(binding.location, n, v); break;
            }
            continue;
        }
        const GLfloat* v = param.floats.data();
        switch (param.components) {
        case 1: glUniform1fv(binding.location, n, v); break;
        case 2: glUniform2fv(binding.location, n, v); break;
        case 3: glUniform3fv(binding.location, n, v); break;
        case 4: glUniform4fv(binding.location, n, v); break;
        default: glUniformMatrix4fv(binding.location, n, GL_FALSE, v); break;
        }
    }
}

// Lists each file index with its name, for appending to compile and link logs. With no includes it
// adds nothing.
static std::string effect_file_legend(const Source& source) {
    if (source.files.size() < 2)
        return std::string();
    std::string legend = "\n(source numbers:";
    for (size_t i = 0; i < source.files.size(); i++)
        legend += " " + std::to_string(i) + " " + source.files[i];
    return legend + ")";
}

// Compiles and links one program for each distinct pair of shader names used by the passes,
// collects its uniforms and points the passes at it. Each shader's source is the shared chunks
// followed by its own block; a shader no pass names is never compiled. Compiled shaders are
// deleted at the end whether or not the build worked. Programs already linked stay in
// effect->programs, where the destructor deletes them.
static bool effect_build(GfxEffect* effect, Parser& p) {
    std::unordered_map<std::string, GLuint> compiled[2];
    std::unordered_map<std::string, PassProgram*> linked;
    auto compile = [&](GfxShaderStage stage, const std::string& name, GLuint* shader, const std::string& where) {
        // An empty name means the fixed shader of that stage. It is not cached here, so it is not
        // deleted below.
        if (name.empty()) {
            *shader = stage == GFX_SHADER_VERTEX ? gfx_FixedVertexShader() : gfx_FixedFragmentShader();
            return *shader != 0;
        }
        // Each named shader is compiled once per stage and reused by every program that names it.
        auto found = compiled[stage].find(name);
        if (found != compiled[stage].end()) {
            *shader = found->second;
            return true;
        }
        auto& table = stage == GFX_SHADER_VERTEX ? p.vertexShaders : p.fragmentShaders;
        auto source = table.find(name);
        const char* kind = stage == GFX_SHADER_VERTEX ? "vertex" : "fragment";
        if (source == table.end()) {
            p.error = where + ": no " + kind + " shader named " + name;
            return false;
        }
        std::vector<GfxSourceChunk> chunks = p.shared;
        chunks.insert(chunks.end(), source->second.begin(), source->second.end());
        std::string log;
        *shader = gfx_CompileShader(stage, chunks, &log);
        if (!*shader) {
            p.error = where + ": " + kind + " shader " + name + " does not compile:\n" + log +
                      effect_file_legend(p.source);
            return false;
        }
        compiled[stage][name] = *shader;
        return true;
    };
    bool ok = true;
    // The first failure stops both loops and leaves its message in p.error.
    for (Technique& technique : p.techniques) {
        for (size_t i = 0; ok && i < technique.passes.size(); i++) {
            Pass& pass = technique.passes[i];
            const std::string where = "technique " + technique.name + ", pass " +
                                      (pass.name.empty() ? std::to_string(i) : pass.name);
            // The newline keeps name pairs such as "ab","c" and "a","bc" apart.
            const std::string key = pass.vertexShader + "\n" + pass.fragmentShader;
            auto found = linked.find(key);
            if (found != linked.end()) {
                pass.program = found->second;
                continue;
            }
            GLuint vs = 0, fs = 0;
            ok = compile(GFX_SHADER_VERTEX, pass.vertexShader, &vs, where) &&
                 compile(GFX_SHADER_FRAGMENT, pass.fragmentShader, &fs, where);
            if (!ok)
                break;
            auto program = std::make_unique<PassProgram>();
            std::string log;
            if (!gfx_LinkProgram(vs, fs, &program->program, &log)) {
                p.error = where + ": shaders do not link:\n" + log + effect_file_legend(p.source);
                ok = false;
                break;
            }
            // Uniforms are collected once per program, so the passes that share a program also
            // share its bindings.
            effect_collect_uniforms(effect, program.get(), p.samplers);
            pass.program = program.get();
            linked[key] = program.get();
            effect->programs.push_back(std::move(program));
        }
        if (!ok)
            break;
    }
    for (auto& table : compiled)
        for (auto& entry : table)
            glDeleteShader(entry.second);
    return ok;
}

// Expands includes, parses, requires at least one technique, then builds the programs and hands
// back the effect. Failures in the text return GFX_ERR_INVALID_DATA and copy the message into
// errors, cut to errorCapacity including the terminator. length counts the bytes of source, which
// need not end in a null.
GfxResult GFX_CreateEffect(const char* source, u32 length, CGfxIncludeHandler* includes, GfxEffect** effect,
                           char* errors, u32 errorCapacity) {
    auto fail = [&](const std::string& message) {
        if (errors && errorCapacity)
            std::snprintf(errors, errorCapacity, "%s", message.c_str());
        return GFX_ERR_INVALID_DATA;
    };
    if (!effect)
        return GFX_ERR_INVALID_CALL;
    *effect = nullptr;
    // Off the main thread, the result tells whether a device exists.
    if (!GFX_IsMainThread())
        return GFX_HasDevice() ? GFX_ERR_INVALID_CALL : GFX_ERR_NO_DEVICE;
    if (!source)
        return fail("effect: no text");
    Parser p;
    p.source.files.push_back("effect");
    if (!effect_expand(p, source, length, 0, includes, 0))
        return fail(p.error);
    effect_join(p.source);
    if (!effect_parse(p))
        return fail(p.error);
    if (p.techniques.empty())
        return fail("effect: no technique");
    GfxEffect* result = new GfxEffect;
    // Recorded before the build, so the release of a failed build uses it too.
    result->generation = gfx_DeviceGeneration();
    if (!effect_build(result, p)) {
        GFX_Release(result);
        return fail(p.error);
    }
    // Moving the techniques keeps Pass::program valid, because the programs live behind unique_ptr
    // in the effect.
    result->techniques = std::move(p.techniques);
    // Built only now, because the keys view names stored in params.
    for (u32 i = 0; i < result->params.size(); i++)
        result->paramIndex[result->params[i].name] = i;
    *effect = result;
    return GFX_OK;
}

// Use

u32 GFX_GetTechniqueCount(const GfxEffect* effect) { return effect ? (u32)effect->techniques.size() : 0; }

const char* GFX_GetTechniqueName(const GfxEffect* effect, u32 index) {
    return effect && index < effect->techniques.size() ? effect->techniques[index].name.c_str() : nullptr;
}

// Matches exactly and case-sensitively. An unknown name leaves the current technique unchanged.
bool GFX_EffectSetTechnique(GfxEffect* effect, const char* name) {
    if (!effect || !name)
        return false;
    for (size_t i = 0; i < effect->techniques.size(); i++)
        if (effect->techniques[i].name == name) {
            effect->technique = (i32)i;
            return true;
        }
    return false;
}

const char* GFX_EffectGetTechnique(const GfxEffect* effect) {
    // The index is never out of range: it starts at 0, only valid indices are stored, and every
    // effect has a technique.
    return effect ? effect->techniques[(size_t)effect->technique].name.c_str() : nullptr;
}

// Returns a writable parameter from a const effect, so setters and getters share one lookup.
static Param* effect_param(const GfxEffect* effect, const char* name) {
    if (!effect || !name)
        return nullptr;
    auto found = effect->paramIndex.find(std::string_view(name));
    return found == effect->paramIndex.end() ? nullptr : const_cast<Param*>(&effect->params[found->second]);
}

bool GFX_EffectHasParameter(const GfxEffect* effect, const char* name) { return effect_param(effect, name); }

// Copies count values into the parameter from its start (as floats or ints).
static bool effect_set(GfxEffect* effect, const char* name, const float* values, u32 count, bool matrix) {
    // A matrix set needs a 16-component parameter and any other set needs a non-matrix one, so
    // SetVector on a mat4 fails. Values are copied from the first element and cut to the
    // parameter's size: SetVector on a vec3 keeps x, y and z and drops w. Supplying fewer values
    // leaves the rest unchanged. Int parameters take each value cast to i32, which drops any
    // fraction.
    Param* param = effect_param(effect, name);
    if (!param || (matrix != (param->components == 16)))
        return false;
    if (param->isInt) {
        count = std::min<u32>(count, (u32)param->ints.size());
        for (u32 i = 0; i < count; i++)
            param->ints[i] = (i32)values[i];
    } else {
        count = std::min<u32>(count, (u32)param->floats.size());
        std::memcpy(param->floats.data(), values, count * sizeof(float));
    }
    // Raised even when the values did not change, so the next upload always sends them.
    param->version++;
    return true;
}

bool GFX_EffectSetMatrix(GfxEffect* effect, const char* name, const GfxMatrix* matrix) {
    // The 16 floats are taken in memory order and uploaded without transpose, so that order fills
    // the GL matrix column by column.
    return matrix && effect_set(effect, name, &matrix->m[0][0], 16, true);
}

bool GFX_EffectSetMatrixArray(GfxEffect* effect, const char* name, const GfxMatrix* matrices, u32 count) {
    // count matrices give count * 16 floats, cut to the parameter's length.
    return matrices && effect_set(effect, name, &matrices[0].m[0][0], count * 16, true);
}

bool GFX_EffectSetVector(GfxEffect* effect, const char* name, const GfxVector4* vector) {
    return vector && effect_set(effect, name, &vector->x, 4, false);
}

bool GFX_EffectSetFloatArray(GfxEffect* effect, const char* name, const float* values, u32 count) {
    return values && effect_set(effect, name, values, count, false);
}

bool GFX_EffectSetFloat(GfxEffect* effect, const char* name, float value) {
    return effect_set(effect, name, &value, 1, false);
}

bool GFX_EffectSetInt(GfxEffect* effect, const char* name, i32 value) {
    // Goes through float so that one path serves both float and int parameters; an int parameter
    // casts it back.
    const float f = (float)value;
    return effect_set(effect, name, &f, 1, false);
}

bool GFX_EffectSetBool(GfxEffect* effect, const char* name, bool value) {
    // Stored as 1 or 0, whatever the parameter's type.
    return GFX_EffectSetInt(effect, name, value ? 1 : 0);
}

bool GFX_EffectGetFloatArray(const GfxEffect* effect, const char* name, float* values, u32 count) {
    // Fills all count values. Positions past the parameter's storage read 0, and int values are
    // converted to float.
    const Param* param = effect_param(effect, name);
    if (!param || !values)
        return false;
    const u32 total = (u32)(param->isInt ? param->ints.size() : param->floats.size());
    for (u32 i = 0; i < count; i++)
        values[i] = i >= total ? 0.0f : param->isInt ? (float)param->ints[i] : param->floats[i];
    return true;
}

// A second Begin before End fails. Unless GFX_FX_DONOTSAVESTATE is set, the current states are
// saved for End, sampler states included unless GFX_FX_DONOTSAVESAMPLERSTATE is set. passes
// receives the pass count of the current technique.
bool GFX_EffectBegin(GfxEffect* effect, u32* passes, u32 flags) {
    if (!effect || effect->begun || !GFX_HasDevice())
        return false;
    effect->begun = true;
    effect->beginFlags = flags;
    effect->activePass = -1;
    if (!(flags & GFX_FX_DONOTSAVESTATE))
        gfx_SaveStates(&effect->saved, !(flags & GFX_FX_DONOTSAVESAMPLERSTATE));
    if (passes)
        *passes = (u32)effect->techniques[(size_t)effect->technique].passes.size();
    return true;
}

bool GFX_EffectBeginPass(GfxEffect* effect, u32 index) {
    if (!effect || !effect->begun)
        return false;
    const Technique& technique = effect->techniques[(size_t)effect->technique];
    if (index >= technique.passes.size())
        return false;
    const Pass& pass = technique.passes[index];
    // Render states, then sampler states, each in the order written in the pass, all set before
    // the program is bound.
    for (const auto& state : pass.renderStates)
        GFX_SetRenderState((GfxRenderState)state.first, state.second);
    for (const auto& state : pass.samplerStates)
        GFX_SetSamplerState(state.stage, (GfxSamplerState)state.state, state.value);
    effect->activePass = (i32)index;
    gfx_SetPassProgram(&pass.program->program);
    // Binding comes before the upload, because effect_upload sets uniforms on the program in use.
    gfx_UseProgram(pass.program->program.id);
    effect_upload(effect, pass.program);
    return true;
}

bool GFX_EffectCommitChanges(GfxEffect* effect) {
    if (!effect || !effect->begun || effect->activePass < 0)
        return false;
    PassProgram* program =
        effect->techniques[(size_t)effect->technique].passes[(size_t)effect->activePass].program;
    // Parameters set during a pass reach GL here. The program is bound again first, because
    // effect_upload writes to whichever program is in use.
    gfx_UseProgram(program->program.id);
    effect_upload(effect, program);
    return true;
}

// Only marks that no pass is active. The pass's states stay set until End restores the saved ones,
// or stay for good when Begin was told not to save them.
bool GFX_EffectEndPass(GfxEffect* effect) {
    if (!effect || effect->activePass < 0)
        return false;
    effect->activePass = -1;
    return true;
}

// Clears the pass program and restores states using the same flags that were given to Begin.
bool GFX_EffectEnd(GfxEffect* effect) {
    if (!effect || !effect->begun)
        return false;
    effect->begun = false;
    effect->activePass = -1;
    gfx_SetPassProgram(nullptr);
    if (!(effect->beginFlags & GFX_FX_DONOTSAVESTATE))
        gfx_RestoreStates(&effect->saved, !(effect->beginFlags & GFX_FX_DONOTSAVESAMPLERSTATE));
    return true;
}

// Both device notifications do nothing for effects.
void GFX_EffectOnLostDevice(GfxEffect* effect) { (void)effect; }
void GFX_EffectOnResetDevice(GfxEffect* effect) { (void)effect; }
