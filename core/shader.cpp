/*
 * Loads shader records from every "shaderdef" file and keeps them in one list that is indexed by
 * the order they were read. The definition reader pairs the word "clearshaders" with releasing the
 * whole list. It also supplies a handler that resets the working record, the property handler that
 * fills it, and a handler that compiles the record's effect and appends a copy. The device-loss
 * and reset calls pass through to each effect that was compiled.
 */
#include "core/shader.h"

#include "core/definition_file.h"
#include "core/error.h"
#include "core/main_loop.h"
#include "core/renderer.h"
#include "core/text.h"
#include "gfx/effect.h"

#include <vector>

static std::vector<ShaderRecord> shader_shaders;
static int32_t shader_defaultShader = SHADER_NO_DEFAULT;
// The working record, reset before each definition and copied into the list when the definition
// ends.
static ShaderRecord shader_record;

static const char* const shader_FUNCTION = "shader_ParseShader";

// Frees each effect before the records are dropped; used by "clearshaders" and at shutdown.
static void shader_ReleaseAll()
{
    for (ShaderRecord& shader : shader_shaders)
        GFX_SafeRelease(shader.effect);
    shader_shaders.clear();
}

static void shader_Property(const char* key, const char* fileName)
{
    if (TEXT_EqualNoCase(key, "defaultshader")) {
        // The size of the list is the index the record being read will take once it is appended.
        // With two records stored, the default becomes 2. No "=" value is read for this key.
        shader_defaultShader = int32_t(shader_shaders.size());
        return;
    }
    char value[PARSER_TOKEN_SIZE];
    if (!DEFINITION_ReadValue(value, "%s: Missing \"=\" in shader definition for property \"%s\" in file \"%s\"!\n",
                              shader_FUNCTION, key, fileName))
        return;
    if (TEXT_EqualNoCase(key, "name"))
        TEXT_Copy(shader_record.name, value);
    else if (TEXT_EqualNoCase(key, "effect"))
        TEXT_Copy(shader_record.effectFile, value);
    else
        ERROR_FatalError("%s: Unknown property \"%s\" in shader definition in file \"%s\"!\n", shader_FUNCTION, key,
                         fileName);
}

void shader_ParseShader(const char* fileName)
{
    static const DefinitionRecordReader reader = {
        "clearshaders",
        shader_ReleaseAll,
        [] { shader_record = ShaderRecord{}; },
        shader_Property,
        [] {
            // Compiling the effects is one of the longest start-up steps: a
            // game asked to end keeps the rest without their effects, and
            // ends after this step.
            if (!MAIN_IsEndRequested())
                RENDERER_LoadShader(&shader_record);
            // The record is appended even when it was not compiled, so indices still follow file
            // order; its effect stays null from the reset.
            shader_shaders.push_back(shader_record);
        },
    };
    DEFINITION_ParseRecords(reader, fileName);
}

void SHADER_Construct()
{
    // Reset first, so a default left from an earlier construct does not outlive it.
    shader_defaultShader = SHADER_NO_DEFAULT;
    DEFINITION_ReadFolder("shaderdef", shader_ParseShader);
    if (shader_shaders.empty())
        ERROR_FatalError("%s: No shaders (expected at least one)!", "SHADER_Construct");
}

void SHADER_Destruct()
{
    shader_ReleaseAll();
}

// Records whose effect was never compiled are skipped.
void SHADER_OnLostDevice()
{
    for (ShaderRecord& shader : shader_shaders)
        if (shader.effect)
            GFX_EffectOnLostDevice(shader.effect);
}

void SHADER_OnResetDevice()
{
    for (ShaderRecord& shader : shader_shaders)
        if (shader.effect)
            GFX_EffectOnResetDevice(shader.effect);
}

int32_t SHADER_GetNumShaders()
{
    return int32_t(shader_shaders.size());
}

ShaderRecord* SHADER_GetShader(int32_t index)
{
    // Out of range gives null. The pointer points into the vector, so appending more records can
    // move it.
    return index >= 0 && size_t(index) < shader_shaders.size() ? &shader_shaders[size_t(index)] : nullptr;
}

int32_t SHADER_GetDefaultShader()
{
    return shader_defaultShader;
}
