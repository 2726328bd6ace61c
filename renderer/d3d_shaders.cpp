// Shader effects: every shader definition's effect file is compiled here,
// with includes read through the package file system. The renderer draws
// with the effect loaded last.
#include "renderer/d3d_renderer.h"

#include "core/effect_file.h"
#include "core/shader.h"
#include "gfx/effect.h"

void CD3DRenderer::LoadShader(ShaderRecord* shader)
{
    if (!shader->effectFile[0]) {
        shader->effect = nullptr;
        return;
    }
    if (!EFFECTFILE_Compile(shader->effectFile, shader->name, "CD3DRenderer::LoadShader", &shader->effect))
        return;
    // The renderer keeps a reference of its own: the shader list may be
    // cleared by a later definition file.
    GFX_AddRef(shader->effect);
    GFX_SafeRelease(m_effect);
    m_effect = shader->effect;
    SetViewportConstants();
}
