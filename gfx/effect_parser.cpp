// Effect text: includes expanded line by line, then the techniques with
// their passes and states, the GLSL blocks and the samplers read from it.
#include "gfx/gfx_internal.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>

static void effect_error(GfxEffectParser& p, size_t at, const char* format, ...) __attribute__((format(printf, 3, 4)));

static void effect_error(GfxEffectParser& p, size_t at, const char* format, ...) {
    // Only the first error is kept, so the callers' later failures on the way out cannot replace
    // the message that names the real cause.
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
    if (line < p.source.lines.size()) {
        const GfxEffectSourceLine& l = p.source.lines[line];
        std::snprintf(where, sizeof where, "%s(%d)", p.source.files[l.file].c_str(), l.line);
    }
    p.error = std::string(where) + ": " + message;
}

// The name of an #include line ("name" or <name>), or false when the line
// is no include.
static bool effect_include_name(const std::string& line, std::string* name, bool* system) {
    // Leading blanks are allowed, but "#include" must follow them directly. For example, `
    // #include <common.fxh>` gives "common.fxh" with system true. A name without quotes or angle
    // brackets returns false, so the line stays ordinary text and the parser meets it later.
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

// Splits the text into lines. Each line is stored with its file index and its 1-based number, and
// every include line is replaced by the lines of the included file, recursively. Because the loop
// runs while start <= length, an empty text still gives one empty line. For example, "a\n" gives
// "a" (1) and "" (2), and "a\nb" gives "a" (1) and "b" (2).
bool effect_expand(GfxEffectParser& p, const char* text, size_t length, int file, CGfxIncludeHandler* includes,
                   int depth) {
    int lineNumber = 1;
    size_t start = 0;
    while (start <= length) {
        size_t end = start;
        while (end < length && text[end] != '\n')
            end++;
        std::string line(text + start, end - start);
        // CRLF files lose the carriage return, so the joined text and the GLSL see only '\n'.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        std::string name;
        bool system = false;
        if (effect_include_name(line, &name, &system)) {
            const void* data = nullptr;
            u32 size = 0;
            // Writes p.error directly because starts is not built yet, so effect_error could not
            // find the line. The message names the including file and the line of the #include.
            auto fail = [&](const char* why) {
                p.error = p.source.files[file] + "(" + std::to_string(lineNumber) + "): cannot include \"" + name +
                          "\": " + why;
                return false;
            };
            // Sixteen levels at most; this also stops a file that includes itself.
            if (depth >= 16)
                return fail("includes nest too deeply");
            if (!includes || !includes->Open(system, name.c_str(), &data, &size))
                return fail(system ? "system includes are not read" : "the file could not be read");
            // Each include gets a new entry in files, even a name seen before. Its index is the
            // last one, and the included lines refer to it.
            p.source.files.push_back(name);
            const bool ok = effect_expand(p, (const char*)data, size, (int)p.source.files.size() - 1, includes,
                                          depth + 1);
            // Close runs before the nested result is checked, so the data is handed back on
            // failure too. The lines were already copied into strings, so nothing refers to data
            // afterwards.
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

// Concatenates the lines, each ending in '\n', and records where each begins. starts[i] is the
// offset of lines[i] and grows with i, which the upper_bound lookups in effect_error and
// effect_raw_block depend on. It appends, so it runs once per source.
void effect_join(GfxEffectSource& source) {
    for (const GfxEffectSourceLine& line : source.lines) {
        source.starts.push_back(source.text.size());
        source.text += line.text;
        source.text += '\n';
    }
}

static void effect_skip_space(GfxEffectParser& p) {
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

// Reads letters, digits and '_' only. When the next character is none of these, it returns an
// empty string and leaves pos on that character; callers treat the empty string as an error.
static std::string effect_word(GfxEffectParser& p) {
    effect_skip_space(p);
    const std::string& t = p.source.text;
    const size_t start = p.pos;
    while (p.pos < t.size() && (isalnum((unsigned char)t[p.pos]) || t[p.pos] == '_'))
        p.pos++;
    return t.substr(start, p.pos - start);
}

// On mismatch the error is recorded at the current position, after skipped blanks and comments.
static bool effect_expect(GfxEffectParser& p, char c) {
    effect_skip_space(p);
    if (p.pos < p.source.text.size() && p.source.text[p.pos] == c) {
        p.pos++;
        return true;
    }
    effect_error(p, p.pos, "'%c' expected", c);
    return false;
}

// Consumes nothing of c, but does move pos over blanks and comments.
static bool effect_peek(GfxEffectParser& p, char c) {
    effect_skip_space(p);
    return p.pos < p.source.text.size() && p.source.text[p.pos] == c;
}

// The GLSL between the braces, cut where its lines come from another place.
static bool effect_raw_block(GfxEffectParser& p, std::vector<GfxSourceChunk>* chunks) {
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
    // end is the offset of the closing brace, since the loop stepped one past it.
    const size_t end = p.pos - 1;
    // Index of the line holding the first character after '{'. begin is at least 1, so the index
    // is never below 0.
    size_t line = (size_t)(std::upper_bound(p.source.starts.begin(), p.source.starts.end(), begin) -
                           p.source.starts.begin()) - 1;
    size_t at = begin;
    while (at < end) {
        const GfxEffectSourceLine& first = p.source.lines[line];
        GfxSourceChunk chunk;
        chunk.file = first.file;
        chunk.line = first.line;
        // Extend over lines that follow on in the same file.
        size_t last = line;
        // Only lines that begin before the closing brace join the run.
        while (last + 1 < p.source.lines.size() && p.source.starts[last + 1] < end &&
               p.source.lines[last + 1].file == first.file && p.source.lines[last + 1].line == p.source.lines[last].line + 1)
            last++;
        // The chunk stops at the start of the line after the run, or at the brace if that comes
        // first or no line follows.
        const size_t stop = last + 1 < p.source.starts.size() ? std::min(p.source.starts[last + 1], end) : end;
        chunk.text = t.substr(at, stop - at);
        chunks->push_back(std::move(chunk));
        at = stop;
        line = last + 1;
    }
    return true;
}

// State names and values

enum ValueKind { VK_BOOL, VK_INT, VK_FLOAT, VK_COMPARE, VK_BLEND, VK_BLENDOP, VK_CULL, VK_STENCILOP, VK_COLORWRITE,
                 VK_ADDRESS, VK_FILTER };

// Ties a name in the effect text to the device's state index and to the kind of value it takes.
// GFX_DescribeStateDifference also reads the table in reverse.
struct StateName {
    const char* name;
    u32 state;
    ValueKind kind;
};

// Render states settable from effect text. A state not listed here cannot be set by name and is
// printed as "?" in difference messages.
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

// Used when the state name has a [stage] suffix.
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

// The same word can belong to several kinds, such as "Zero" for blend and stencil op, or "None"
// for cull and filter. The state's kind selects which one applies.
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

// strcasecmp is the POSIX case-insensitive compare, so "zwriteenable" matches ZWriteEnable.
static bool effect_equal_no_case(const std::string& a, const char* b) {
    return strcasecmp(a.c_str(), b) == 0;
}

// One value word (or number, or Red | Green ...) as the state's kind wants.
static bool effect_value(const std::string& text, ValueKind kind, u32* value) {
    // A float must be the whole text. It is stored bit for bit in the u32, and effect_value_text
    // reads it back the same way.
    if (kind == VK_FLOAT) {
        char* end = nullptr;
        const float f = std::strtof(text.c_str(), &end);
        if (end == text.c_str() || *end)
            return false;
        std::memcpy(value, &f, 4);
        return true;
    }
    // Splits the text at each '|' and ORs the parts. Each part is a number or a name of the given
    // kind, with numbers tried first. Only colour-write masks accept more than one part, so "Red |
    // Blue" gives GFX_COLORWRITE_RED | GFX_COLORWRITE_BLUE. An empty part, as in "Red |" or an
    // empty text, fails.
    u32 result = 0;
    size_t start = 0;
    while (start <= text.size()) {
        size_t bar = text.find('|', start);
        if (bar == std::string::npos)
            bar = text.size();
        std::string word = text.substr(start, bar - start);
        word.erase(0, word.find_first_not_of(" \t"));
        // For an all-blank word, find_last_not_of returns npos, npos + 1 is 0, and the word is
        // cleared.
        word.erase(word.find_last_not_of(" \t") + 1);
        char* end = nullptr;
        // Base 0 also accepts 0x hex and leading-zero octal. The result is cut to 32 bits below.
        const unsigned long number = std::strtoul(word.c_str(), &end, 0);
        bool found = !word.empty() && *end == 0;
        u32 part = (u32)number;
        for (const ValueName& v : VALUE_NAMES)
            if (!found && v.kind == kind && effect_equal_no_case(word, v.name)) {
                part = v.value;
                found = true;
            }
        if (!found || (bar < text.size() && kind != VK_COLORWRITE))
            return false;
        result |= part;
        start = bar + 1;
    }
    *value = result;
    return true;
}

// Reads an optional pass name, then `Name[stage] = value;` assignments up to '}'. Shader names are
// stored as written and are not looked up here. With a bracketed stage the name is searched among
// sampler states, otherwise among render states.
static bool effect_pass(GfxEffectParser& p, GfxEffectTechnique& technique) {
    GfxEffectPass pass;
    if (!effect_peek(p, '{'))
        pass.name = effect_word(p);
    if (!effect_expect(p, '{'))
        return false;
    // At the end of the text, the peek fails and effect_word returns empty, so an unclosed pass
    // reports "a state name expected" instead of looping.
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
            // Only digits are skipped after atoi, so a sign leaves the position on '-' and the ']'
            // check fails.
            stage = std::atoi(p.source.text.c_str() + p.pos);
            while (p.pos < p.source.text.size() && isdigit((unsigned char)p.source.text[p.pos]))
                p.pos++;
            if (!effect_expect(p, ']'))
                return false;
        }
        if (!effect_expect(p, '='))
            return false;
        effect_skip_space(p);
        // The value is everything up to the next ';', trimmed at the end; skip_space above already
        // trimmed its start.
        const size_t semicolon = p.source.text.find(';', p.pos);
        if (semicolon == std::string::npos) {
            effect_error(p, at, "';' expected");
            return false;
        }
        std::string text = p.source.text.substr(p.pos, semicolon - p.pos);
        text.erase(text.find_last_not_of(" \t\r\n") + 1);
        p.pos = semicolon + 1;
        if (effect_equal_no_case(name, "VertexShader")) {
            pass.vertexShader = text;
            continue;
        }
        if (effect_equal_no_case(name, "FragmentShader") || effect_equal_no_case(name, "PixelShader")) {
            pass.fragmentShader = text;
            continue;
        }
        const StateName* table = stage >= 0 ? SAMPLER_STATES : RENDER_STATES;
        const size_t count = stage >= 0 ? std::size(SAMPLER_STATES) : std::size(RENDER_STATES);
        const StateName* state = nullptr;
        for (size_t i = 0; i < count; i++)
            if (effect_equal_no_case(name, table[i].name))
                state = &table[i];
        // A stage at or beyond GFX_MAX_STAGES is reported as an unknown sampler state.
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
    p.pos++;
    technique.passes.push_back(std::move(pass));
    return true;
}

// Reads top-level declarations until the text ends. The keywords here are case-sensitive, unlike
// state names. glsl blocks and sampler declarations are appended to p.shared in the order they
// appear.
bool effect_parse(GfxEffectParser& p) {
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
            // Vertex and fragment shaders have separate tables, so one name may serve one of each.
            // table[name] creates the entry that the block is read into.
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
            // Base-10 only. strtol allows leading blanks and a sign, and a negative stage is
            // rejected just below.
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
            GfxEffectTechnique technique;
            technique.name = effect_word(p);
            if (technique.name.empty()) {
                effect_error(p, at, "a technique name expected");
                return false;
            }
            if (!effect_expect(p, '{'))
                return false;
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
            // When no word could be read, the message shows the single character found instead.
            // The end check above ensures one exists.
            effect_error(p, at, "unexpected '%s'", word.empty() ? std::string(1, p.source.text[p.pos]).c_str()
                                                                 : word.c_str());
            return false;
        }
    }
}

// Names of states for messages about them

static const char* const STAGE_STATE_NAMES[GFX_TSS_COUNT] = {"ColorOp",   "ColorArg1", "ColorArg2",    "AlphaOp",
                                                             "AlphaArg1", "AlphaArg2", "TexCoordIndex"};
// Indexed by the operation's value. Index 0 has no name and prints as "0".
static const char* const STAGE_OP_NAMES[] = {"0", "Disable", "SelectArg1", "SelectArg2", "Modulate",
                                             "Modulate2x", "Modulate4x", "Add"};
static const char* const STAGE_ARG_NAMES[] = {"Diffuse", "Current", "Texture"};

// Formats a state value for a message. A float kind is read back from its bits and printed with
// %g. Otherwise the first name of the state's kind with exactly that value is used, so ZFunc
// GFX_CMP_LESS prints "Less" and a bool 1 prints "true". Colour-write masks, unknown states and
// unnamed values print in decimal.
static void effect_value_text(const StateName* state, u32 value, char* text, size_t capacity) {
    if (state && state->kind == VK_FLOAT) {
        float f;
        std::memcpy(&f, &value, 4);
        snprintf(text, capacity, "%g", double(f));
        return;
    }
    for (const ValueName& name : VALUE_NAMES)
        if (state && state->kind != VK_COLORWRITE && name.kind == state->kind && name.value == value) {
            snprintf(text, capacity, "%s", name.name);
            return;
        }
    snprintf(text, capacity, "%u", value);
}

// Reverse lookup by device state index; null when the table has no entry.
static const StateName* effect_state_name(const StateName* table, size_t count, u32 state) {
    for (size_t i = 0; i < count; i++)
        if (table[i].state == state)
            return &table[i];
    return nullptr;
}

// Compares two state snapshots and describes only the first difference, checking render states,
// then texture stage states, then sampler states. For example, ZWriteEnable found 0 where 1 was
// expected gives "render state ZWriteEnable is false, not true". It returns false, leaving text
// untouched, when all states match.
bool GFX_DescribeStateDifference(const GfxDeviceStates& found, const GfxDeviceStates& expected, char* text,
                                 size_t capacity) {
    // Value texts are cut to 31 characters by snprintf.
    char is[32], was[32];
    for (u32 i = 0; i < GFX_RS_COUNT; i++) {
        if (found.rs[i] == expected.rs[i])
            continue;
        const StateName* state = effect_state_name(RENDER_STATES, std::size(RENDER_STATES), i);
        effect_value_text(state, found.rs[i], is, sizeof is);
        effect_value_text(state, expected.rs[i], was, sizeof was);
        snprintf(text, capacity, "render state %s is %s, not %s", state ? state->name : "?", is, was);
        return true;
    }
    for (u32 stage = 0; stage < GFX_MAX_STAGES; stage++)
        for (u32 i = 0; i < GFX_TSS_COUNT; i++) {
            const u32 a = found.tss[stage][i], b = expected.tss[stage][i];
            if (a == b)
                continue;
            // ColorOp and AlphaOp values use the operation names, the argument states use the
            // argument names, and TexCoordIndex or any value past a table prints as a number. For
            // example, ColorOp 4 gives "Modulate" and ColorArg1 2 gives "Texture".
            auto name = [i](u32 value, char* out, size_t size) {
                if ((i == GFX_TSS_COLOROP || i == GFX_TSS_ALPHAOP) && value < std::size(STAGE_OP_NAMES))
                    snprintf(out, size, "%s", STAGE_OP_NAMES[value]);
                else if (i != GFX_TSS_TEXCOORDINDEX && i != GFX_TSS_COLOROP && i != GFX_TSS_ALPHAOP &&
                         value < std::size(STAGE_ARG_NAMES))
                    snprintf(out, size, "%s", STAGE_ARG_NAMES[value]);
                else
                    snprintf(out, size, "%u", value);
            };
            name(a, is, sizeof is);
            name(b, was, sizeof was);
            snprintf(text, capacity, "stage %u %s is %s, not %s", stage, STAGE_STATE_NAMES[i], is, was);
            return true;
        }
    for (u32 stage = 0; stage < GFX_MAX_STAGES; stage++)
        for (u32 i = 0; i < GFX_SAMP_COUNT; i++) {
            if (found.samp[stage][i] == expected.samp[stage][i])
                continue;
            const StateName* state = effect_state_name(SAMPLER_STATES, std::size(SAMPLER_STATES), i);
            effect_value_text(state, found.samp[stage][i], is, sizeof is);
            effect_value_text(state, expected.samp[stage][i], was, sizeof was);
            snprintf(text, capacity, "sampler %u %s is %s, not %s", stage, state ? state->name : "?", is, was);
            return true;
        }
    return false;
}
