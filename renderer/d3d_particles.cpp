// A particle as a camera-facing quad: the shared particle core builds its
// corners in view space, so the game draws a particle as the particle tool
// previews it.
#include "particle/particle_core.h"
#include "core/texture.h"
#include "game/play/particles.h"
#include "gfx/buffers.h"
#include "gfx/device.h"
#include "renderer/d3d_renderer.h"

// Draws one particle as a two-triangle strip whose corners come from PARTICLE_BuildQuad using the
// current view matrix. The view transform is identity while drawing because those corners already
// include the view. Depth writes are off so overlapping particles do not hide one another.
void CD3DRenderer::RenderParticle(CParticleObject* particle)
{
    if (!particle)
        return;
    GfxMatrix view, identity;
    GFX_GetTransform(GFX_TS_VIEW, &view);
    GFX_MatrixIdentity(&identity);
    GFX_SetRenderState(GFX_RS_ZWRITEENABLE, 0);
    GFX_SetTextureStageState(0, GFX_TSS_COLOROP, GFX_TOP_MODULATE);
    GFX_SetTextureStageState(0, GFX_TSS_COLORARG1, GFX_TA_TEXTURE);
    GFX_SetTextureStageState(0, GFX_TSS_COLORARG2, GFX_TA_DIFFUSE);
    GFX_SetTransform(GFX_TS_VIEW, &identity);

    ParticleVertex quad[4];
    PARTICLE_BuildQuad(particle->state, view.m, quad);
    GFX_SetRenderState(GFX_RS_SRCBLEND, GFX_BLEND_SRCALPHA);
    // Additive particles add their colour; the others blend over what is behind by alpha.
    GFX_SetRenderState(GFX_RS_DESTBLEND, (particle->state.flags & PARTICLE_FLAG_ADDITIVE) ? GFX_BLEND_ONE
                                                                                          : GFX_BLEND_INVSRCALPHA);
    GFX_SetTexture(0, particle->texture ? particle->texture->texture : nullptr);
    GFX_SetFVF(GFX_FVF_XYZ | GFX_FVF_DIFFUSE | GFX_FVF_TEX1);
    GFX_DrawPrimitiveUP(GFX_PT_TRIANGLESTRIP, 2, quad, sizeof(ParticleVertex));

    // Restores depth writes, destination blend and the view matrix; the colour stage is set to
    // select the texture, not back to its state before the call.
    GFX_SetRenderState(GFX_RS_ZWRITEENABLE, 1);
    GFX_SetTextureStageState(0, GFX_TSS_COLOROP, GFX_TOP_SELECTARG1);
    GFX_SetTextureStageState(0, GFX_TSS_COLORARG2, GFX_TA_CURRENT);
    GFX_SetRenderState(GFX_RS_DESTBLEND, GFX_BLEND_INVSRCALPHA);
    GFX_SetTransform(GFX_TS_VIEW, &view);
}
