// Effects: the passes of the parsed text (effect_parser.cpp) as linked GLSL
// programs, the parameters that the programs' uniforms make, and their use.
#include "gfx/gfx_internal.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string_view>
#include <unordered_map>

// One value per uniform name, shared by every pass program that declares it. floats or ints,
// depending on isInt, holds components × elements values. version rises on each set so bindings
// know when to upload again.
struct GfxEffectParam {
    std::string name;
    GLenum type = 0;
    u32 components = 0; // floats or ints per element
    u32 elements = 1;   // array size
    bool isInt = false;
    std::vector<float> floats;
    std::vector<i32> ints;
    // Starts at 1 while bindings start at 0, so each binding uploads at its first use.
    u32 version = 1;
};

// Connects one parameter to its uniform location in one program, with the parameter version last
// uploaded there.
struct GfxParamBinding {
    u32 param;
    GLint location;
    u32 version;
};

struct GfxPassProgram {
    GfxProgram program;
    std::vector<GfxParamBinding> bindings;
};

struct GfxEffect : GfxResource {
    GfxEffect() : GfxResource(GFX_RESOURCE_EFFECT) {}
    // Programs are deleted through gfx_DeleteGLObject with the generation recorded at creation.
    ~GfxEffect() override {
        for (auto& program : programs)
            gfx_DeleteGLObject(GFX_GL_PROGRAM, program->program.id, generation);
    }
    std::vector<GfxEffectTechnique> techniques;
    // Owns the pass programs; passes in techniques point into these.
    std::vector<std::unique_ptr<GfxPassProgram>> programs;
    std::vector<GfxEffectParam> params;
    // Keys are views into the names in params. GFX_CreateEffect fills the map only after params
    // stop growing.
    std::unordered_map<std::string_view, u32> paramIndex;
    u32 generation = 0;
    // Index into techniques; 0 at creation, and changed only to a matching index by
    // GFX_EffectSetTechnique.
    i32 technique = 0;
    i32 activePass = -1;
    bool begun = false;
    u32 beginFlags = 0;
    // States saved by GFX_EffectBegin and restored by GFX_EffectEnd, unless the flags say
    // otherwise.
    GfxStateBlock saved;
};

GFX_DEFINE_REFCOUNT(GfxEffect)

// Programs and parameters

static u32 effect_components(GLenum type, bool* isInt) {
    *isInt = false;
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

static void effect_collect_uniforms(GfxEffect* effect, GfxPassProgram* pass, const std::vector<GfxEffectSampler>& samplers) {
    const GLuint id = pass->program.id;
    // The program must be in use for glUniform1i to set its sampler uniforms.
    gfx_UseProgram(id);
    // Each named sampler gets its texture stage once here, at link time.
    for (const GfxEffectSampler& sampler : samplers) {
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
        // Uniforms starting with gfx_ are skipped, so they never become effect parameters.
        if (std::strncmp(name, "gfx_", 4) == 0)
            continue;
        bool isInt = false;
        const u32 components = effect_components(type, &isInt);
        if (!components)
            continue; // samplers and types parameters do not take
        // Arrays come back as "name[0]"; cutting at the bracket gives the base name. For example,
        // "bones[0]" with size 32 becomes "bones" with 32 elements.
        if (char* bracket = std::strchr(name, '['))
            *bracket = 0;
        const GLint location = glGetUniformLocation(id, name);
        // Struct members, named with a dot, are skipped, as are names without a location.
        if (location < 0 || std::strchr(name, '.'))
            continue;
        u32 index = 0;
        // A linear search by name, because paramIndex is built only after all programs are linked.
        while (index < effect->params.size() && effect->params[index].name != name)
            index++;
        if (index == effect->params.size()) {
            GfxEffectParam param;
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
            GfxEffectParam& param = effect->params[index];
            param.elements = (u32)size;
            param.floats.resize(param.isInt ? 0 : components * param.elements, 0.0f);
            param.ints.resize(param.isInt ? components * param.elements : 0, 0);
        }
        // Version 0 is below any parameter version, so the first effect_upload always sends the
        // value.
        pass->bindings.push_back({index, location, 0});
    }
}

static void effect_upload(GfxEffect* effect, GfxPassProgram* pass) {
    for (GfxParamBinding& binding : pass->bindings) {
        const GfxEffectParam& param = effect->params[binding.param];
        // Unchanged since this program last uploaded it, so the upload is skipped.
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
            // Covers 4 components; effect_components gives at most 4 for int types.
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
        // Covers 16 components, the only float count above 4, which is sent as an untransposed
        // mat4.
        default: glUniformMatrix4fv(binding.location, n, GL_FALSE, v); break;
        }
    }
}

// Returns a suffix for compile and link errors that maps source numbers to file names, such as
// "(source numbers: 0 effect 1 …)". A single file gives an empty string.
static std::string effect_file_legend(const GfxEffectSource& source) {
    if (source.files.size() < 2)
        return std::string();
    std::string legend = "\n(source numbers:";
    for (size_t i = 0; i < source.files.size(); i++)
        legend += " " + std::to_string(i) + " " + source.files[i];
    return legend + ")";
}

static bool effect_build(GfxEffect* effect, GfxEffectParser& p) {
    // Compiled shaders are cached by name and stage, so passes sharing a shader compile it once.
    // All of them are deleted once building ends.
    std::unordered_map<std::string, GLuint> compiled[2];
    std::unordered_map<std::string, GfxPassProgram*> linked;
    auto compile = [&](GfxShaderStage stage, const std::string& name, GLuint* shader, const std::string& where) {
        // An empty name selects the fixed-function shader, which is not cached here, so the
        // cleanup below never deletes it.
        if (name.empty()) {
            *shader = stage == GFX_SHADER_VERTEX ? gfx_FixedVertexShader() : gfx_FixedFragmentShader();
            return *shader != 0;
        }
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
        // The shared chunks come before the shader's own chunks in every compile.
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
    for (GfxEffectTechnique& technique : p.techniques) {
        for (size_t i = 0; ok && i < technique.passes.size(); i++) {
            GfxEffectPass& pass = technique.passes[i];
            const std::string where = "technique " + technique.name + ", pass " +
                                      (pass.name.empty() ? std::to_string(i) : pass.name);
            // Passes naming the same vertex and fragment shaders share one linked program and one
            // set of bindings.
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
            auto program = std::make_unique<GfxPassProgram>();
            std::string log;
            if (!gfx_LinkProgram(vs, fs, &program->program, &log)) {
                p.error = where + ": shaders do not link:\n" + log + effect_file_legend(p.source);
                ok = false;
                break;
            }
            // Uniforms are collected right after linking, when the program can be queried.
            effect_collect_uniforms(effect, program.get(), p.samplers);
            pass.program = program.get();
            linked[key] = program.get();
            effect->programs.push_back(std::move(program));
        }
        if (!ok)
            break;
    }
    // Runs whether or not building succeeded; the linked programs still hold their shaders.
    for (auto& table : compiled)
        for (auto& entry : table)
            glDeleteShader(entry.second);
    return ok;
}

GfxResult GFX_CreateEffect(const char* source, u32 length, CGfxIncludeHandler* includes, GfxEffect** effect,
                           char* errors, u32 errorCapacity) {
    // Copies the message into errors, cut to errorCapacity, and returns GFX_ERR_INVALID_DATA.
    auto fail = [&](const std::string& message) {
        if (errors && errorCapacity)
            std::snprintf(errors, errorCapacity, "%s", message.c_str());
        return GFX_ERR_INVALID_DATA;
    };
    if (!effect)
        return GFX_ERR_INVALID_CALL;
    *effect = nullptr;
    // Only the main thread may create effects. Other threads get INVALID_CALL if a device exists,
    // and NO_DEVICE otherwise.
    if (!GFX_IsMainThread())
        return GFX_HasDevice() ? GFX_ERR_INVALID_CALL : GFX_ERR_NO_DEVICE;
    if (!source)
        return fail("effect: no text");
    GfxEffectParser p;
    // The top-level text is source file 0, the first entry of the legend.
    p.source.files.push_back("effect");
    if (!effect_expand(p, source, length, 0, includes, 0))
        return fail(p.error);
    effect_join(p.source);
    if (!effect_parse(p))
        return fail(p.error);
    if (p.techniques.empty())
        return fail("effect: no technique");
    GfxEffect* result = new GfxEffect;
    // Recorded so the destructor deletes the programs against the generation they were made in.
    result->generation = gfx_DeviceGeneration();
    if (!effect_build(result, p)) {
        // Releasing the half-built effect lets its destructor delete any programs already linked.
        GFX_Release(result);
        return fail(p.error);
    }
    result->techniques = std::move(p.techniques);
    // Built only now, because the keys are views into names that must no longer move.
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
    return effect ? effect->techniques[(size_t)effect->technique].name.c_str() : nullptr;
}

static GfxEffectParam* effect_param(const GfxEffect* effect, const char* name) {
    if (!effect || !name)
        return nullptr;
    auto found = effect->paramIndex.find(std::string_view(name));
    // Getters and setters share this lookup, hence the const_cast.
    return found == effect->paramIndex.end() ? nullptr : const_cast<GfxEffectParam*>(&effect->params[found->second]);
}

bool GFX_EffectHasParameter(const GfxEffect* effect, const char* name) { return effect_param(effect, name); }

// Copies count values into the parameter from its start (as floats or ints).
static bool effect_set(GfxEffect* effect, const char* name, const float* values, u32 count, bool matrix) {
    GfxEffectParam* param = effect_param(effect, name);
    // Matrix setters match only mat4 parameters, and the others only non-mat4 ones;
    // GFX_EffectSetFloat on a mat4 fails.
    if (!param || (matrix != (param->components == 16)))
        return false;
    if (param->isInt) {
        // Extra values are dropped, and fewer values overwrite only the start. Int parameters get
        // each float truncated toward zero.
        count = std::min<u32>(count, (u32)param->ints.size());
        for (u32 i = 0; i < count; i++)
            param->ints[i] = (i32)values[i];
    } else {
        count = std::min<u32>(count, (u32)param->floats.size());
        std::memcpy(param->floats.data(), values, count * sizeof(float));
    }
    // The version rises even when nothing was copied, so the next upload resends the whole value.
    param->version++;
    return true;
}

bool GFX_EffectSetMatrix(GfxEffect* effect, const char* name, const GfxMatrix* matrix) {
    return matrix && effect_set(effect, name, &matrix->m[0][0], 16, true);
}

bool GFX_EffectSetMatrixArray(GfxEffect* effect, const char* name, const GfxMatrix* matrices, u32 count) {
    // Three matrices pass 48 floats.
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
    const float f = (float)value;
    return effect_set(effect, name, &f, 1, false);
}

bool GFX_EffectSetBool(GfxEffect* effect, const char* name, bool value) {
    return GFX_EffectSetInt(effect, name, value ? 1 : 0);
}

bool GFX_EffectGetFloatArray(const GfxEffect* effect, const char* name, float* values, u32 count) {
    const GfxEffectParam* param = effect_param(effect, name);
    if (!param || !values)
        return false;
    const u32 total = (u32)(param->isInt ? param->ints.size() : param->floats.size());
    // Slots past the parameter's size are filled with 0, so the whole buffer is always written.
    for (u32 i = 0; i < count; i++)
        values[i] = i >= total ? 0.0f : param->isInt ? (float)param->ints[i] : param->floats[i];
    return true;
}

bool GFX_EffectBegin(GfxEffect* effect, u32* passes, u32 flags) {
    // Begin cannot nest and needs a device.
    if (!effect || effect->begun || !GFX_HasDevice())
        return false;
    effect->begun = true;
    effect->beginFlags = flags;
    effect->activePass = -1;
    // States are saved unless DONOTSAVESTATE is set; sampler states too, unless
    // DONOTSAVESAMPLERSTATE is set.
    if (!(flags & GFX_FX_DONOTSAVESTATE))
        gfx_SaveStates(&effect->saved, !(flags & GFX_FX_DONOTSAVESAMPLERSTATE));
    if (passes)
        *passes = (u32)effect->techniques[(size_t)effect->technique].passes.size();
    return true;
}

bool GFX_EffectBeginPass(GfxEffect* effect, u32 index) {
    if (!effect || !effect->begun)
        return false;
    const GfxEffectTechnique& technique = effect->techniques[(size_t)effect->technique];
    if (index >= technique.passes.size())
        return false;
    const GfxEffectPass& pass = technique.passes[index];
    // The pass's render and sampler states go through the public setters before its program is
    // made current.
    for (const auto& state : pass.renderStates)
        GFX_SetRenderState((GfxRenderState)state.first, state.second);
    for (const auto& state : pass.samplerStates)
        GFX_SetSamplerState(state.stage, (GfxSamplerState)state.state, state.value);
    effect->activePass = (i32)index;
    // Draws now use this program instead of the fixed one until GFX_EffectEnd clears it.
    gfx_SetPassProgram(&pass.program->program);
    gfx_UseProgram(pass.program->program.id);
    effect_upload(effect, pass.program);
    return true;
}

// Sends values set during an active pass; only parameters whose version changed are uploaded.
bool GFX_EffectCommitChanges(GfxEffect* effect) {
    if (!effect || !effect->begun || effect->activePass < 0)
        return false;
    GfxPassProgram* program =
        effect->techniques[(size_t)effect->technique].passes[(size_t)effect->activePass].program;
    gfx_UseProgram(program->program.id);
    effect_upload(effect, program);
    return true;
}

bool GFX_EffectEndPass(GfxEffect* effect) {
    // Only clears the active index; the pass program stays in force until GFX_EffectEnd.
    if (!effect || effect->activePass < 0)
        return false;
    effect->activePass = -1;
    return true;
}

bool GFX_EffectEnd(GfxEffect* effect) {
    if (!effect || !effect->begun)
        return false;
    effect->begun = false;
    effect->activePass = -1;
    // Draws go back to the fixed program, then states are restored with the flags given to Begin.
    gfx_SetPassProgram(nullptr);
    if (!(effect->beginFlags & GFX_FX_DONOTSAVESTATE))
        gfx_RestoreStates(&effect->saved, !(effect->beginFlags & GFX_FX_DONOTSAVESAMPLERSTATE));
    return true;
}

void GFX_EffectOnLostDevice(GfxEffect* effect) { (void)effect; }
void GFX_EffectOnResetDevice(GfxEffect* effect) { (void)effect; }
