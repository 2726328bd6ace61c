// Texture stages and transforms, the layer's own uniforms that carry them to
// the programs, and the fixed-function program per stage combination.
#include "gfx/gfx_internal.h"

#include <algorithm>
#include <memory>
#include <string>

void GFX_SetTextureStageState(u32 stage, GfxTextureStageState state, u32 value) {
    GfxDevice* d = gfx_device;
    // A value equal to the stored one, an out-of-range stage or state, or no device does nothing.
    if (!d || stage >= GFX_MAX_STAGES || state >= GFX_TSS_COUNT || d->tss[stage][state] == value)
        return;
    d->tss[stage][state] = value;
    // Only stages 0 and 1 feed the fixed-function program and the stage uniforms, so only their
    // changes bump that group's stamp.
    if (stage < 2)
        device_touch(GFX_UG_STAGES);
}

u32 GFX_GetTextureStageState(u32 stage, GfxTextureStageState state) {
    // Returns 0 with no device or an out-of-range stage or state.
    return gfx_device && stage < GFX_MAX_STAGES && state < GFX_TSS_COUNT ? gfx_device->tss[stage][state] : 0;
}

static int device_stage_kind(const GfxTexture* texture) {
    // 0 is no texture, 1 a 2D texture and 2 a cube; these are compared to decide whether the
    // program must change.
    return texture == nullptr ? 0 : texture->type == GFX_TEXTURE_CUBE ? 2 : 1;
}

void GFX_SetTexture(u32 stage, GfxTexture* texture) {
    GfxDevice* d = gfx_device;
    if (!d || stage >= GFX_MAX_STAGES || d->textures[stage] == texture)
        return;
    // The fixed-function program depends on whether stages 0 and 1 hold a
    // texture, and whether it is a cube.
    if (stage < 2 && device_stage_kind(d->textures[stage]) != device_stage_kind(texture))
        device_touch(GFX_UG_STAGES);
    // The device holds one reference per stage, taken on the new texture before the old one's is
    // dropped.
    GFX_AddRef(texture);
    GFX_Release(d->textures[stage]);
    d->textures[stage] = texture;
}

GfxTexture* GFX_GetTexture(u32 stage) {
    return gfx_device && stage < GFX_MAX_STAGES ? gfx_device->textures[stage] : nullptr;
}

void GFX_SetTransform(GfxTransformState state, const GfxMatrix* matrix) {
    // Every accepted set bumps the transform stamp, even for an unchanged matrix.
    if (!gfx_device || state >= GFX_TS_COUNT || !matrix)
        return;
    gfx_device->transforms[state] = *matrix;
    device_touch(GFX_UG_TRANSFORM);
}

void GFX_GetTransform(GfxTransformState state, GfxMatrix* matrix) {
    // Gives identity with no device or an out-of-range state.
    if (gfx_device && state < GFX_TS_COUNT)
        *matrix = gfx_device->transforms[state];
    else
        GFX_MatrixIdentity(matrix);
}

// Materials are accepted and ignored.
void GFX_SetMaterial(const GfxMaterial* material) { (void)material; }

// Uniforms of the layer's own that the program uses and has not seen yet.
void device_apply_uniforms(GfxDevice& d, GfxProgram* p) {
    const GLint* loc = p->loc;
    // Each group is sent to a program only when the program's seen stamp differs from the
    // device's. A group skipped because the program lacks its location stays unseen.
    if (p->seen[GFX_UG_CLIP] != d.stamp[GFX_UG_CLIP]) {
        p->seen[GFX_UG_CLIP] = d.stamp[GFX_UG_CLIP];
        // x flips clip space when rendering flipped. y is 0 with clip control and 1 without, for
        // the depth-range fix.
        glUniform2f(loc[GFX_U_CLIPFIX], d.flip ? -1.0f : 1.0f, d.caps.clipControl ? 0.0f : 1.0f);
        if (d.flip)
            glUniform2f(loc[GFX_U_FRAGCOORD], 1.0f, 0.0f);
        else
            glUniform2f(loc[GFX_U_FRAGCOORD], -1.0f, (float)d.targetHeight);
    }
    if (p->seen[GFX_UG_TRANSFORM] != d.stamp[GFX_UG_TRANSFORM] &&
        (loc[GFX_U_WORLDVIEWPROJ] >= 0 || loc[GFX_U_WORLDVIEW] >= 0)) {
        p->seen[GFX_UG_TRANSFORM] = d.stamp[GFX_UG_TRANSFORM];
        GfxMatrix worldView, worldViewProj;
        // Both products are only computed when the program uses either matrix.
        GFX_MatrixMultiply(&worldView, &d.transforms[GFX_TS_WORLD], &d.transforms[GFX_TS_VIEW]);
        GFX_MatrixMultiply(&worldViewProj, &worldView, &d.transforms[GFX_TS_PROJECTION]);
        glUniformMatrix4fv(loc[GFX_U_WORLDVIEWPROJ], 1, GL_FALSE, &worldViewProj.m[0][0]);
        glUniformMatrix4fv(loc[GFX_U_WORLDVIEW], 1, GL_FALSE, &worldView.m[0][0]);
    }
    if (p->seen[GFX_UG_SCREEN] != d.stamp[GFX_UG_SCREEN] && loc[GFX_U_SCREENMAP] >= 0) {
        p->seen[GFX_UG_SCREEN] = d.stamp[GFX_UG_SCREEN];
        // Pixel centres on integers: x + 0.5 is the OpenGL window position.
        const float w = (float)std::max(d.viewport.width, 1u), h = (float)std::max(d.viewport.height, 1u);
        // For viewport 0, 0, 800 x 600 this gives scale 0.0025 and -0.00333 and offset -0.99875
        // and 0.99833, so pixel 0 lands on window position 0.5. The max with 1 avoids dividing by
        // zero.
        glUniform4f(loc[GFX_U_SCREENMAP], 2.0f / w, -2.0f / h, (0.5f - (float)d.viewport.x) * 2.0f / w - 1.0f,
                    1.0f - (0.5f - (float)d.viewport.y) * 2.0f / h);
        glUniform1i(loc[GFX_U_PRETRANSFORMED], d.pretransformed ? 1 : 0);
    }
    if (p->seen[GFX_UG_POINT] != d.stamp[GFX_UG_POINT] && loc[GFX_U_POINTSIZE] >= 0) {
        p->seen[GFX_UG_POINT] = d.stamp[GFX_UG_POINT];
        const u32* rs = d.rs;
        // Sends size, minimum, maximum and the scale-enable flag, then the three scale terms with
        // the viewport height.
        glUniform4f(loc[GFX_U_POINTSIZE], device_float(rs[GFX_RS_POINTSIZE]), device_float(rs[GFX_RS_POINTSIZE_MIN]),
                    device_float(rs[GFX_RS_POINTSIZE_MAX]), rs[GFX_RS_POINTSCALEENABLE] ? 1.0f : 0.0f);
        glUniform4f(loc[GFX_U_POINTSCALE], device_float(rs[GFX_RS_POINTSCALE_A]),
                    device_float(rs[GFX_RS_POINTSCALE_B]), device_float(rs[GFX_RS_POINTSCALE_C]),
                    (float)d.viewport.height);
        glUniform1i(loc[GFX_U_POINTSPRITE], rs[GFX_RS_POINTSPRITEENABLE] ? 1 : 0);
    }
    if (p->seen[GFX_UG_STAGES] != d.stamp[GFX_UG_STAGES] && loc[GFX_U_STAGE0] >= 0) {
        p->seen[GFX_UG_STAGES] = d.stamp[GFX_UG_STAGES];
        const u32(*t)[GFX_TSS_COUNT] = d.tss;
        glUniform4i(loc[GFX_U_STAGE0], (GLint)t[0][GFX_TSS_COLOROP], (GLint)t[0][GFX_TSS_COLORARG1],
                    (GLint)t[0][GFX_TSS_COLORARG2], 0);
        glUniform4i(loc[GFX_U_STAGE0ALPHA], (GLint)t[0][GFX_TSS_ALPHAOP], (GLint)t[0][GFX_TSS_ALPHAARG1],
                    (GLint)t[0][GFX_TSS_ALPHAARG2], 0);
        glUniform4i(loc[GFX_U_STAGE1], (GLint)t[1][GFX_TSS_COLOROP], (GLint)t[1][GFX_TSS_COLORARG1],
                    (GLint)t[1][GFX_TSS_COLORARG2], 0);
        glUniform4i(loc[GFX_U_STAGE1ALPHA], (GLint)t[1][GFX_TSS_ALPHAOP], (GLint)t[1][GFX_TSS_ALPHAARG1],
                    (GLint)t[1][GFX_TSS_ALPHAARG2], 0);
        // Stage texture flags and texture-coordinate indices travel with the ops in one uniform.
        glUniform4i(loc[GFX_U_STAGETEX], d.textures[0] != nullptr, d.textures[1] != nullptr,
                    (GLint)t[0][GFX_TSS_TEXCOORDINDEX], (GLint)t[1][GFX_TSS_TEXCOORDINDEX]);
    }
}

void gfx_UseProgram(GLuint id) {
    // glUseProgram is skipped when the program is already bound; binds are counted.
    if (gfx_device && gfx_device->boundProgram != id) {
        gfx_device->boundProgram = id;
        glUseProgram(id);
        gfx_device->stats.programBinds++;
    }
}

void gfx_SetPassProgram(GfxProgram* program) {
    if (gfx_device)
        gfx_device->passProgram = program;
}

// A pass program set by an effect marks the device as inside a pass.
bool gfx_InsideEffectPass() { return gfx_device && gfx_device->passProgram; }

// The fixed-function program for the current stage settings.
GfxProgram* device_fixed_program(GfxDevice& d) {
    // The cached program is reused while the stage and point stamps are unchanged. SetTexture
    // bumps the stage stamp when a stage's kind changes, so texture presence is covered too.
    if (d.fixedCurrent && d.fixedStamps[0] == d.stamp[GFX_UG_STAGES] && d.fixedStamps[1] == d.stamp[GFX_UG_POINT])
        return d.fixedCurrent;
    d.fixedStamps[0] = d.stamp[GFX_UG_STAGES];
    d.fixedStamps[1] = d.stamp[GFX_UG_POINT];
    i32 stages[2][6] = {};
    for (u32 stage = 0; stage < 2; stage++) {
        const u32* t = d.tss[stage];
        // Values at or below disable turn a stage off, and stage 1 is off whenever stage 0 is. A
        // disabled stage keeps zeros, so all disabled settings share one key.
        if (t[GFX_TSS_COLOROP] <= GFX_TOP_DISABLE || (stage == 1 && stages[0][0] <= (i32)GFX_TOP_DISABLE)) {
            stages[stage][0] = GFX_TOP_DISABLE;
            continue;
        }
        const u32 values[6] = {t[GFX_TSS_COLOROP], t[GFX_TSS_COLORARG1], t[GFX_TSS_COLORARG2],
                               t[GFX_TSS_ALPHAOP], t[GFX_TSS_ALPHAARG1], t[GFX_TSS_ALPHAARG2]};
        for (int i = 0; i < 6; i++)
            stages[stage][i] = (i32)std::min(values[i], 15u);
    }
    const i32 textures[6] = {d.textures[0] != nullptr,
                             d.textures[1] != nullptr,
                             d.tss[0][GFX_TSS_TEXCOORDINDEX] == 1,
                             d.tss[1][GFX_TSS_TEXCOORDINDEX] == 1,
                             device_stage_kind(d.textures[0]) == 2,
                             device_stage_kind(d.textures[1]) == 2};
    const bool sprite = d.rs[GFX_RS_POINTSPRITEENABLE] != 0;
    // The key is 1 sprite bit, then 12 four-bit stage values, then 6 texture bits: 55 bits in all.
    u64 key = sprite;
    for (int stage = 0; stage < 2; stage++)
        for (int i = 0; i < 6; i++)
            key = key << 4 | (u64)stages[stage][i];
    for (int i = 0; i < 6; i++)
        key = key << 1 | (u64)textures[i];
    std::unique_ptr<GfxProgram>& variant = d.fixedVariants[key];
    if (!variant) {
        variant = std::make_unique<GfxProgram>();
        const GLuint fragment = gfx_CompileFixedFragmentVariant(stages[0], stages[1], textures, sprite);
        std::string log;
        if (!fragment || !gfx_LinkProgram(gfx_FixedVertexShader(), fragment, variant.get(), &log))
            variant->id = 0; // the general program serves
        if (fragment)
            glDeleteShader(fragment);
    }
    d.fixedCurrent = variant->id ? variant.get() : &d.fixedProgram;
    return d.fixedCurrent;
}
