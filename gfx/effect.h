// Effects: text files of techniques, each a list of passes, each pass with
// its render states and a GLSL vertex and fragment shader. Parameters are
// the GLSL uniforms, set by name on the effect and handed to the pass's
// program when a pass begins and at every CommitChanges.
//
// The file format (comments // and /* */ outside GLSL blocks as well):
//
//   #include "common.fxh"          textual include, read through the caller's
//                                  handler; <name> is a system include
//   glsl { ... }                   GLSL put before every shader of the file
//                                  (uniforms, functions)
//   sampler2D baseMap = 0;         a sampler uniform bound to a texture stage
//   samplerCube fogBack = 2;       (the device's stage, see device.h)
//   vertexshader Name { ... }      GLSL with a main(); writes gl_Position
//   fragmentshader Name { ... }    GLSL with a main(); one vec4 output
//   technique Name {
//       pass Name {                pass names are optional
//           VertexShader = Name;   optional: without it the layer's
//           FragmentShader = Name; fixed-function stage stands in
//           ZWriteEnable = false;  render states by their device names
//           SrcBlend = SrcAlpha;   without the GFX_RS_ prefix, any case;
//           AddressU[0] = Clamp;   sampler states with the stage in brackets
//       }
//   }
//
// The layer prepends "#version 330 core" and a prelude: the GFX_ATTR_*
// attribute locations of buffers.h, and for a vertex shader its own main()
// that runs yours and then maps gl_Position to OpenGL's conventions (see
// types.h), so shaders keep Direct3D's clip space. A fragment shader's
// gl_FragCoord is the layer's copy, counted from the target's top-left
// corner on every target (types.h); do not redeclare it. Matrices arrive as the
// matrix.h helpers build them: write `M * v` for the row-vector product.
// The fixed-function stage standing in for a missing shader talks through
// these varyings: `vec4 gfx_Color; vec2 gfx_TexCoord0; vec2 gfx_TexCoord1;`
// (a fragment shader of a pass without vertex shader declares them as
// inputs; a vertex shader of a pass without fragment shader writes them).
// The fixed-function fragment stage of a pass samples stages 0 and 1 as 2D
// textures (cube textures there need a fragment shader of the pass).
//
// Begin saves the device's render states (and sampler states unless
// GFX_FX_DONOTSAVESAMPLERSTATE; nothing with GFX_FX_DONOTSAVESTATE); End
// restores them. Effects are created on the main thread.
#pragma once

#include "gfx/matrix.h"
#include "gfx/types.h"

struct GfxEffect;

// Reads included files for the effect compiler; the renderer reads them
// through the package file system.
class CGfxIncludeHandler {
public:
    virtual ~CGfxIncludeHandler() = default;
    // Gives the whole file; false when it cannot (the compile then fails with
    // a message naming the file). systemInclude for <name>.
    virtual bool Open(bool systemInclude, const char* name, const void** data, u32* size) = 0;
    virtual void Close(const void* data) = 0;
};

enum GfxEffectFlags : u32 {
    GFX_FX_DONOTSAVESTATE = 0x1,
    GFX_FX_DONOTSAVESHADERSTATE = 0x2,
    GFX_FX_DONOTSAVESAMPLERSTATE = 0x4,
};

// Parses the text and compiles and links every pass. On failure returns
// GFX_ERR_INVALID_DATA with the reason in errors: the parser's message with
// the file and line, or the GLSL compiler's or linker's log with the
// technique, pass and shader it came from. includes may be null (then any
// #include fails).
GfxResult GFX_CreateEffect(const char* source, u32 length, CGfxIncludeHandler* includes, GfxEffect** effect,
                           char* errors, u32 errorCapacity);
// GFX_Release frees it (types.h).

u32 GFX_GetTechniqueCount(const GfxEffect* effect);
const char* GFX_GetTechniqueName(const GfxEffect* effect, u32 index);
// Selects the technique; false (selection unchanged) when the effect has
// none of that name.
bool GFX_EffectSetTechnique(GfxEffect* effect, const char* name);
const char* GFX_EffectGetTechnique(const GfxEffect* effect);

// Parameters by name: false when no shader of the effect uses a uniform of
// that name (or the kind differs). Values are kept and reach the programs
// at BeginPass and CommitChanges.
bool GFX_EffectHasParameter(const GfxEffect* effect, const char* name);
bool GFX_EffectSetMatrix(GfxEffect* effect, const char* name, const GfxMatrix* matrix);
bool GFX_EffectSetMatrixArray(GfxEffect* effect, const char* name, const GfxMatrix* matrices, u32 count);
bool GFX_EffectSetVector(GfxEffect* effect, const char* name, const GfxVector4* vector);
// Sets the first count floats of a float, vec2, vec3 or vec4 parameter.
bool GFX_EffectSetFloatArray(GfxEffect* effect, const char* name, const float* values, u32 count);
bool GFX_EffectSetFloat(GfxEffect* effect, const char* name, float value);
bool GFX_EffectSetInt(GfxEffect* effect, const char* name, i32 value);
bool GFX_EffectSetBool(GfxEffect* effect, const char* name, bool value);
bool GFX_EffectGetFloatArray(const GfxEffect* effect, const char* name, float* values, u32 count);

// passes receives the current technique's pass count.
bool GFX_EffectBegin(GfxEffect* effect, u32* passes, u32 flags);
bool GFX_EffectBeginPass(GfxEffect* effect, u32 pass);
// Hands changed parameters to the pass in progress.
bool GFX_EffectCommitChanges(GfxEffect* effect);
bool GFX_EffectEndPass(GfxEffect* effect);
bool GFX_EffectEnd(GfxEffect* effect);
// Kept for the renderer's reset path: OpenGL loses nothing.
void GFX_EffectOnLostDevice(GfxEffect* effect);
void GFX_EffectOnResetDevice(GfxEffect* effect);
