// The editor's loops over the shader definitions (core/shader.h): the
// renderer compiles every record's effect when it starts and releases them
// when it stops; the scene draws with the record marked "defaultshader".
#pragma once

struct ShaderRecord;

namespace editor {

// Hands every shader record, in list order, to RENDERER_LoadShader.
void SHADER_CreateEffects();
// Releases every record's effect and clears it.
void SHADER_ReleaseEffects();
// The record marked "defaultshader", or null when none is.
ShaderRecord* SHADER_GetCurrentShader();

} // namespace editor
