/*
 * Loops over the shader records in index order to create each effect, release each effect, and
 * return the default record, or null when SHADER_GetDefaultShader reports SHADER_NO_DEFAULT.
 */
#include "editor/renderer/editor_shaders.h"

#include "core/shader.h"
#include "editor/renderer/renderer.h"
#include "gfx/effect.h"

namespace editor {

void SHADER_CreateEffects()
{
    for (int32_t i = 0; i < SHADER_GetNumShaders(); ++i)
        RENDERER_LoadShader(SHADER_GetShader(i));
}

void SHADER_ReleaseEffects()
{
    for (int32_t i = 0; i < SHADER_GetNumShaders(); ++i)
        GFX_SafeRelease(SHADER_GetShader(i)->effect);
}

ShaderRecord* SHADER_GetCurrentShader()
{
    const int32_t index = SHADER_GetDefaultShader();
    return index == SHADER_NO_DEFAULT ? nullptr : SHADER_GetShader(index);
}

} // namespace editor
