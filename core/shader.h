// Shader definitions ("shaderdef" files): each names an effect file that the
// renderer compiles when the record is read. The renderer draws with the
// effect of the record loaded last.
#pragma once

#include <cstdint>

struct GfxEffect;

struct ShaderRecord {
    char name[64];
    char effectFile[260];
    GfxEffect* effect; // compiled by RENDERER_LoadShader; null for an empty path
};

constexpr int32_t SHADER_NO_DEFAULT = 2147483647;

// Reads every file under "shaderdef"; fatal when none defines a shader. Once
// the game is asked to end (MAIN_RequestEnd), the records read after are
// kept without compiling their effects.
void SHADER_Construct();
// Releases every effect and empties the list (shutdown).
void SHADER_Destruct();
// The effects' lost-device and reset handlers, in list order.
void SHADER_OnLostDevice();
void SHADER_OnResetDevice();
int32_t SHADER_GetNumShaders();
ShaderRecord* SHADER_GetShader(int32_t index);
// The record that said "defaultshader"; SHADER_NO_DEFAULT when none did.
int32_t SHADER_GetDefaultShader();
// Reads the shader records of the open tokenizer file (shaderdef).
void shader_ParseShader(const char* fileName);
