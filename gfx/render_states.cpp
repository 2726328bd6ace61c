// Render and sampler states: the Set calls record them, and the draw gives
// OpenGL only the ones that differ from what it was last given.
#include "gfx/gfx_internal.h"

#include <algorithm>
#include <cstring>

// States

void GFX_SetRenderState(GfxRenderState state, u32 value) {
    GfxDevice* d = gfx_device;
    // Setting the value already recorded returns at once. Calls without a device, or with a state
    // past GFX_RS_COUNT, are ignored.
    if (!d || state >= GFX_RS_COUNT || d->rs[state] == value)
        return;
    d->rs[state] = value;
    // Every state from GFX_RS_POINTSPRITEENABLE onward feeds the point uniforms, so changing one
    // marks that uniform group.
    if (state >= GFX_RS_POINTSPRITEENABLE)
        device_touch(GFX_UG_POINT);
}

// Stores the float's bits as the u32 value. The apply step reads such states back through
// device_float.
void GFX_SetRenderStateFloat(GfxRenderState state, float value) { GFX_SetRenderState(state, device_bits(value)); }

u32 GFX_GetRenderState(GfxRenderState state) { return gfx_device && state < GFX_RS_COUNT ? gfx_device->rs[state] : 0; }

void GFX_SetSamplerState(u32 stage, GfxSamplerState state, u32 value) {
    GfxDevice* d = gfx_device;
    if (!d || stage >= GFX_MAX_STAGES || state >= GFX_SAMP_COUNT || d->samp[stage][state] == value)
        return;
    d->samp[stage][state] = value;
    // This only marks the stage. device_apply_textures updates its sampler object before the next
    // draw.
    d->samplerDirty[stage] = true;
}

u32 GFX_GetSamplerState(u32 stage, GfxSamplerState state) {
    return gfx_device && stage < GFX_MAX_STAGES && state < GFX_SAMP_COUNT ? gfx_device->samp[stage][state] : 0;
}

// The output is zero-filled first, so without a device the caller gets all states as 0.
void GFX_GetDeviceStates(GfxDeviceStates* states) {
    if (!states)
        return;
    *states = GfxDeviceStates{};
    if (!gfx_device)
        return;
    std::memcpy(states->rs, gfx_device->rs, sizeof(states->rs));
    std::memcpy(states->samp, gfx_device->samp, sizeof(states->samp));
    std::memcpy(states->tss, gfx_device->tss, sizeof(states->tss));
}

// Goes through the Set calls, so unchanged values are skipped and the same dirty marks and uniform
// touches happen as for single calls. Without a device every call returns at once.
void GFX_SetDeviceStates(const GfxDeviceStates& states) {
    for (u32 i = 0; i < GFX_RS_COUNT; i++)
        GFX_SetRenderState((GfxRenderState)i, states.rs[i]);
    for (u32 stage = 0; stage < GFX_MAX_STAGES; stage++) {
        for (u32 i = 0; i < GFX_SAMP_COUNT; i++)
            GFX_SetSamplerState(stage, (GfxSamplerState)i, states.samp[stage][i]);
        for (u32 i = 0; i < GFX_TSS_COUNT; i++)
            GFX_SetTextureStageState(stage, (GfxTextureStageState)i, states.tss[stage][i]);
    }
}

// Copies the render states, and the sampler states only when asked. Texture stage states are not
// part of the block.
void gfx_SaveStates(GfxStateBlock* block, bool samplers) {
    if (!gfx_device)
        return;
    std::memcpy(block->render, gfx_device->rs, sizeof block->render);
    if (samplers)
        std::memcpy(block->sampler, gfx_device->samp, sizeof block->sampler);
}

// Restores through the Set calls, so only differing values are recorded and marked. The block's
// sampler part holds saved states only if gfx_SaveStates was also called with samplers.
void gfx_RestoreStates(const GfxStateBlock* block, bool samplers) {
    for (u32 i = 0; i < GFX_RS_COUNT; i++)
        GFX_SetRenderState((GfxRenderState)i, block->render[i]);
    if (samplers)
        for (u32 stage = 0; stage < GFX_MAX_STAGES; stage++)
            for (u32 i = 0; i < GFX_SAMP_COUNT; i++)
                GFX_SetSamplerState(stage, (GfxSamplerState)i, block->sampler[stage][i]);
}

// State application

#define APPLY(field, value, call)                                                                                     \
    do {                                                                                                               \
        if (a.field != (value)) {                                                                                      \
            a.field = (value);                                                                                         \
            call;                                                                                                      \
            d.stats.stateChanges++;                                                                                    \
        }                                                                                                              \
    } while (0)

// 0, 8 and any value past the table give GL_ALWAYS. For example, 4 gives GL_LEQUAL.
static GLenum device_compare(u32 value) {
    static const GLenum table[] = {GL_ALWAYS, GL_NEVER, GL_LESS, GL_EQUAL, GL_LEQUAL,
                                   GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
    return value < 9 ? table[value] : GL_ALWAYS;
}

// 0 and out-of-range values give GL_ONE. For example, 5 gives GL_SRC_ALPHA and 6 gives
// GL_ONE_MINUS_SRC_ALPHA.
static GLenum device_blend(u32 value) {
    static const GLenum table[] = {GL_ONE, GL_ZERO, GL_ONE, GL_SRC_COLOR, GL_ONE_MINUS_SRC_COLOR,
                                   GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_DST_ALPHA, GL_ONE_MINUS_DST_ALPHA,
                                   GL_DST_COLOR, GL_ONE_MINUS_DST_COLOR};
    return value < 11 ? table[value] : GL_ONE;
}

// 0 and out-of-range values give GL_FUNC_ADD.
static GLenum device_blend_op(u32 value) {
    static const GLenum table[] = {GL_FUNC_ADD, GL_FUNC_ADD, GL_FUNC_SUBTRACT, GL_FUNC_REVERSE_SUBTRACT, GL_MIN,
                                   GL_MAX};
    return value < 6 ? table[value] : GL_FUNC_ADD;
}

// 0 and out-of-range values give GL_KEEP.
static GLenum device_stencil_op(u32 value) {
    static const GLenum table[] = {GL_KEEP, GL_KEEP, GL_ZERO, GL_REPLACE, GL_INCR,
                                   GL_DECR, GL_INVERT, GL_INCR_WRAP, GL_DECR_WRAP};
    return value < 9 ? table[value] : GL_KEEP;
}

static void device_enable(GLenum cap, u32 on) {
    if (on)
        glEnable(cap);
    else
        glDisable(cap);
}

// glViewport and glDepthRange are issued only when the box or range differs from d.applied. The
// box depends on the flip and target height that device_bind_target sets, so the target must be
// bound first.
void device_apply_viewport(GfxDevice& d) {
    GfxApplied& a = d.applied;
    i32 box[4];
    device_gl_box(d, (i32)d.viewport.x, (i32)d.viewport.y, (i32)d.viewport.width, (i32)d.viewport.height, box);
    if (std::memcmp(a.viewportBox, box, sizeof box) != 0) {
        std::memcpy(a.viewportBox, box, sizeof box);
        glViewport(box[0], box[1], box[2], box[3]);
        d.stats.stateChanges++;
    }
    if (a.depthRange[0] != d.viewport.minZ || a.depthRange[1] != d.viewport.maxZ) {
        a.depthRange[0] = d.viewport.minZ;
        a.depthRange[1] = d.viewport.maxZ;
        glDepthRange(d.viewport.minZ, d.viewport.maxZ);
        d.stats.stateChanges++;
    }
}

// Each APPLY compares the wanted value with the one last given to OpenGL in d.applied, and calls
// only on a difference. So d.applied must mirror OpenGL's real state: code that changes that state
// directly has to update it too, as GFX_Clear does. Depth and stencil use hasDepth and hasStencil,
// so the target must be bound before this runs.
void device_apply_states(GfxDevice& d) {
    GfxApplied& a = d.applied;
    const u32* rs = d.rs;
    // Depth test and depth write stay off when the bound target has no usable depth buffer,
    // whatever the render states ask.
    APPLY(depthTest, (u32)(rs[GFX_RS_ZENABLE] && d.hasDepth), device_enable(GL_DEPTH_TEST, a.depthTest));
    APPLY(depthWrite, (u32)(rs[GFX_RS_ZWRITEENABLE] && d.hasDepth), glDepthMask(a.depthWrite ? GL_TRUE : GL_FALSE));
    APPLY(depthFunc, rs[GFX_RS_ZFUNC], glDepthFunc(device_compare(a.depthFunc)));
    APPLY(blend, (u32)(rs[GFX_RS_ALPHABLENDENABLE] != 0), device_enable(GL_BLEND, a.blend));
    // Both factors go out in one glBlendFunc, so they are compared as a pair.
    if (a.srcBlend != rs[GFX_RS_SRCBLEND] || a.destBlend != rs[GFX_RS_DESTBLEND]) {
        a.srcBlend = rs[GFX_RS_SRCBLEND];
        a.destBlend = rs[GFX_RS_DESTBLEND];
        glBlendFunc(device_blend(a.srcBlend), device_blend(a.destBlend));
        d.stats.stateChanges++;
    }
    APPLY(blendOp, rs[GFX_RS_BLENDOP], glBlendEquation(device_blend_op(a.blendOp)));
    // Front faces are those clockwise on the picture, with culling off too
    // (gl_FrontFacing); the off-screen flip mirrors the winding OpenGL sees.
    APPLY(frontFace, (u32)(d.flip ? GL_CCW : GL_CW), glFrontFace(a.frontFace));
    const u32 cullMode = rs[GFX_RS_CULLMODE];
    // Culling is on only for GFX_CULL_CW and GFX_CULL_CCW. Since clockwise faces are front here,
    // clockwise culling maps to GL_FRONT.
    APPLY(cull, (u32)(cullMode == GFX_CULL_CW || cullMode == GFX_CULL_CCW), device_enable(GL_CULL_FACE, a.cull));
    // While culling is off, the cull face is not compared. a.cullFace keeps the value last issued,
    // so the face catches up once culling is back on.
    if (a.cull)
        APPLY(cullFace, (u32)(cullMode == GFX_CULL_CW ? GL_FRONT : GL_BACK), glCullFace(a.cullFace));
    APPLY(stencil, (u32)(rs[GFX_RS_STENCILENABLE] && d.hasStencil), device_enable(GL_STENCIL_TEST, a.stencil));
    // While the stencil test is off, its function, operations and write mask are neither compared
    // nor issued. They are brought up to date when it comes back on.
    if (a.stencil) {
        if (a.stencilFunc != rs[GFX_RS_STENCILFUNC] || a.stencilRef != rs[GFX_RS_STENCILREF] ||
            a.stencilMask != rs[GFX_RS_STENCILMASK]) {
            a.stencilFunc = rs[GFX_RS_STENCILFUNC];
            a.stencilRef = rs[GFX_RS_STENCILREF];
            a.stencilMask = rs[GFX_RS_STENCILMASK];
            glStencilFunc(device_compare(a.stencilFunc), (GLint)a.stencilRef, a.stencilMask);
            d.stats.stateChanges++;
        }
        if (a.stencilFail != rs[GFX_RS_STENCILFAIL] || a.stencilZFail != rs[GFX_RS_STENCILZFAIL] ||
            a.stencilPass != rs[GFX_RS_STENCILPASS]) {
            a.stencilFail = rs[GFX_RS_STENCILFAIL];
            a.stencilZFail = rs[GFX_RS_STENCILZFAIL];
            a.stencilPass = rs[GFX_RS_STENCILPASS];
            glStencilOp(device_stencil_op(a.stencilFail), device_stencil_op(a.stencilZFail),
                        device_stencil_op(a.stencilPass));
            d.stats.stateChanges++;
        }
        APPLY(stencilWriteMask, rs[GFX_RS_STENCILWRITEMASK], glStencilMask(a.stencilWriteMask));
    }
    // Only the four channel bits count, so other bits in the state never cause a call.
    const u32 mask = rs[GFX_RS_COLORWRITEENABLE] & GFX_COLORWRITE_ALL;
    APPLY(colorMask, mask,
          glColorMask((mask & GFX_COLORWRITE_RED) != 0, (mask & GFX_COLORWRITE_GREEN) != 0,
                      (mask & GFX_COLORWRITE_BLUE) != 0, (mask & GFX_COLORWRITE_ALPHA) != 0));
    APPLY(scissor, (u32)(rs[GFX_RS_SCISSORTESTENABLE] != 0), device_enable(GL_SCISSOR_TEST, a.scissor));
    if (a.scissor) {
        i32 box[4];
        device_gl_box(d, d.scissor.left, d.scissor.top, d.scissor.right - d.scissor.left,
                      d.scissor.bottom - d.scissor.top, box);
        if (std::memcmp(a.scissorBox, box, sizeof box) != 0) {
            std::memcpy(a.scissorBox, box, sizeof box);
            glScissor(box[0], box[1], box[2], box[3]);
            d.stats.stateChanges++;
        }
    }
    // The bias is in depth units; OpenGL's offset counts steps of the
    // depth buffer, 2^-16 or 2^-24 by its format.
    const float bias = device_float(rs[GFX_RS_DEPTHBIAS]) * (float)(1u << d.depthBits);
    const float slope = device_float(rs[GFX_RS_SLOPESCALEDEPTHBIAS]);
    // Polygon offset is on when either term is nonzero. A bias of 0.0001 on a 24-bit buffer gives
    // 0.0001 * 16777216, about 1678 units.
    APPLY(offset, (u32)(bias != 0.0f || slope != 0.0f), device_enable(GL_POLYGON_OFFSET_FILL, a.offset));
    if (a.offset && (a.offsetFactor != slope || a.offsetUnits != bias)) {
        a.offsetFactor = slope;
        a.offsetUnits = bias;
        glPolygonOffset(slope, bias);
        d.stats.stateChanges++;
    }
    APPLY(multisample, (u32)(rs[GFX_RS_MULTISAMPLEANTIALIAS] != 0), device_enable(GL_MULTISAMPLE, a.multisample));
    // gl_PointCoord's v runs from the picture's top on both kinds of target. Off-screen targets
    // are drawn flipped, so there the picture's top is OpenGL's lower edge.
    APPLY(spriteOrigin, (u32)(d.flip ? GL_LOWER_LEFT : GL_UPPER_LEFT),
          glPointParameteri(GL_POINT_SPRITE_COORD_ORIGIN, (GLint)a.spriteOrigin));
    device_apply_viewport(d);
}

static GLint device_wrap(u32 value) {
    switch (value) {
    case GFX_ADDRESS_MIRROR:
        return GL_MIRRORED_REPEAT;
    case GFX_ADDRESS_CLAMP:
        return GL_CLAMP_TO_EDGE;
    case GFX_ADDRESS_BORDER:
        return GL_CLAMP_TO_BORDER;
    default:
        return GL_REPEAT;
    }
}

// Clears the dirty mark and then updates the stage's sampler object. Only parameters that differ
// from samplerApplied are issued, and each one counts as a state change.
static void device_apply_sampler(GfxDevice& d, u32 stage) {
    d.samplerDirty[stage] = false;
    const u32* s = d.samp[stage];
    GfxSamplerApplied& a = d.samplerApplied[stage];
    const GLuint sampler = d.samplers[stage];
    const bool minLinear = s[GFX_SAMP_MINFILTER] >= GFX_FILTER_LINEAR;
    GLint minFilter;
    // Any min filter at or above GFX_FILTER_LINEAR counts as linear. The mip filter picks the
    // mipmap half of the GL filter: linear min with point mip gives GL_LINEAR_MIPMAP_NEAREST. Any
    // other mip value uses the base level only.
    switch (s[GFX_SAMP_MIPFILTER]) {
    case GFX_FILTER_POINT:
        minFilter = minLinear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
        break;
    case GFX_FILTER_LINEAR:
    case GFX_FILTER_ANISOTROPIC:
        minFilter = minLinear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
        break;
    default:
        minFilter = minLinear ? GL_LINEAR : GL_NEAREST;
        break;
    }
    const GLint magFilter = s[GFX_SAMP_MAGFILTER] >= GFX_FILTER_LINEAR ? GL_LINEAR : GL_NEAREST;
    if (a.minFilter != minFilter) {
        a.minFilter = minFilter;
        glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, minFilter);
        d.stats.stateChanges++;
    }
    if (a.magFilter != magFilter) {
        a.magFilter = magFilter;
        glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, magFilter);
        d.stats.stateChanges++;
    }
    static const GLenum wrapNames[3] = {GL_TEXTURE_WRAP_S, GL_TEXTURE_WRAP_T, GL_TEXTURE_WRAP_R};
    // U, V and W are read as three consecutive states from GFX_SAMP_ADDRESSU and go to S, T and R.
    // Unknown modes become GL_REPEAT.
    for (int i = 0; i < 3; i++) {
        const GLint wrap = device_wrap(s[GFX_SAMP_ADDRESSU + i]);
        if (a.wrap[i] != wrap) {
            a.wrap[i] = wrap;
            glSamplerParameteri(sampler, wrapNames[i], wrap);
            d.stats.stateChanges++;
        }
    }
    float anisotropy = 1.0f;
    // Anisotropy applies only to an anisotropic min filter, clamped to 1..maxAnisotropy. Asking
    // for 16 on an 8x device gives 8, and asking for 0 gives 1.
    if (s[GFX_SAMP_MINFILTER] == GFX_FILTER_ANISOTROPIC)
        anisotropy = (float)std::clamp(s[GFX_SAMP_MAXANISOTROPY], 1u, d.caps.maxAnisotropy);
    // On a device whose maximum is 1, the parameter is never issued and a.anisotropy keeps its old
    // value.
    if (a.anisotropy != anisotropy && d.caps.maxAnisotropy > 1) {
        a.anisotropy = anisotropy;
        glSamplerParameterf(sampler, GL_TEXTURE_MAX_ANISOTROPY_EXT, anisotropy);
        d.stats.stateChanges++;
    }
}

// For each stage, this updates a dirty sampler and gets the texture's OpenGL name. It calls
// gfx_EnsureTexture when that name is missing, stale or marked dirty. The unit is rebound only
// when the name or target changed.
void device_apply_textures(GfxDevice& d) {
    for (u32 stage = 0; stage < GFX_MAX_STAGES; stage++) {
        if (d.samplerDirty[stage])
            device_apply_sampler(d, stage);
        GfxTexture* texture = d.textures[stage];
        GLuint name = 0;
        GLenum target = d.boundTargets[stage];
        if (texture) {
            const bool current = texture->gl && texture->generation == gfx_DeviceGeneration() &&
                                 !texture->dirty.load(std::memory_order_acquire);
            name = current ? texture->gl : gfx_EnsureTexture(texture);
            target = texture->type == GFX_TEXTURE_CUBE ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D;
        }
        // Nothing is done when the same name is already bound. An empty unit matches whatever
        // target it last had.
        if (d.boundTextures[stage] == name && (name == 0 || d.boundTargets[stage] == target))
            continue;
        glActiveTexture(GL_TEXTURE0 + stage);
        // Each target keeps its own binding per unit, so switching a unit between 2D and cube
        // first unbinds the old target.
        if (d.boundTextures[stage] && d.boundTargets[stage] != target)
            glBindTexture(d.boundTargets[stage], 0);
        // An empty stage over an empty unit binds nothing. A target of 0, meaning never bound, is
        // treated as GL_TEXTURE_2D.
        if (name || d.boundTextures[stage])
            glBindTexture(target ? target : GL_TEXTURE_2D, name);
        d.boundTextures[stage] = name;
        d.boundTargets[stage] = target ? target : GL_TEXTURE_2D;
        d.stats.textureBinds++;
    }
}
