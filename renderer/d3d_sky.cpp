// The sky box: a cube of six images round the player, drawn without depth
// under the frame's first opaque faces and again, through the stencil,
// where the frame's sky-portal faces are.
#include "renderer/d3d_map_data.h"

#include "core/error.h"
#include "core/game.h"
#include "core/skybox.h"
#include "core/texture.h"
#include "gfx/buffers.h"
#include "renderer/d3d_reach.h"
#include "renderer/d3d_renderer.h"

// Behind the scene: after the first opaque faces, at the depth of the
// clear, so that only the pixels those faces left get the sky. The faces
// drawn so far are opaque and would have covered it, so the picture is the
// one of the sky drawn first, at a fraction of its fill.
void CD3DRenderer::RenderSkyBox(bool behindScene)
{
    const SkyBox* sky = SKYBOX_GetSkyBox();
    if (!sky || !m_skyBox)
        return;
    GFX_SetStreamSource(0, m_skyBox, 0, sizeof(MapRenderVertex));
    GFX_SetFVF(0x252);
    GfxViewport viewport, farthest;
    GFX_GetViewport(&viewport);
    farthest = viewport;
    farthest.minZ = farthest.maxZ = 1.0f;
    const uint32_t depthTest = GFX_GetRenderState(GFX_RS_ZFUNC);
    if (behindScene) {
        GFX_SetViewport(&farthest);
        GFX_SetRenderState(GFX_RS_ZFUNC, GFX_CMP_LESSEQUAL);
    }
    GFX_SetRenderState(GFX_RS_ZENABLE, behindScene ? 1 : 0);
    GFX_SetRenderState(GFX_RS_ZWRITEENABLE, 0);
    GFX_SetSamplerState(0, GFX_SAMP_ADDRESSU, GFX_ADDRESS_CLAMP);
    GFX_SetSamplerState(0, GFX_SAMP_ADDRESSV, GFX_ADDRESS_CLAMP);

    const RenderView& view = renderer_GetFrameView().view;
    const float angles[3] = {float(GAME_GetTicks()) * sky->rotateSpeed, 0.0f, 0.0f};
    const float scale[3] = {1.0f, 1.0f, 1.0f};
    const float position[3] = {float(view.playerPosition[0]) / 65536.0f,
                               float(int64_t(view.playerPosition[1]) + view.playerViewHeight) / 65536.0f,
                               float(view.playerPosition[2]) / 65536.0f};
    GfxMatrix world;
    SetWorldMatrix(&world, angles, scale, position);
    GFX_SetTransform(GFX_TS_WORLD, &world);
    for (uint32_t side = 0; side < SKYBOX_NUM_FACES; side++) {
        const TextureRecord* texture = sky->textures[side];
        GFX_SetTexture(0, texture ? texture->texture : nullptr);
        if (!GFX_DrawPrimitive(GFX_PT_TRIANGLEFAN, side * 4, 2)) {
            ERROR_FatalError("%s: Failed to draw indexed primitive", "CD3DRenderer::RenderSkyBox");
            return;
        }
        m_counters.primitives += 2;
    }
    if (behindScene) {
        GFX_SetViewport(&viewport);
        GFX_SetRenderState(GFX_RS_ZFUNC, depthTest);
    }
    GFX_SetRenderState(GFX_RS_ZENABLE, 1);
    GFX_SetRenderState(GFX_RS_ZWRITEENABLE, 1);
    GFX_SetSamplerState(0, GFX_SAMP_ADDRESSU, GFX_ADDRESS_WRAP);
    GFX_SetSamplerState(0, GFX_SAMP_ADDRESSV, GFX_ADDRESS_WRAP);
}

void CD3DRenderer::RenderSkyPortals()
{
    FrameLists& lists = renderer_GetFrameLists();
    if (!renderer_GetFrameView().view.hasCamera || lists.skyPortalFaces.empty())
        return;
    GFX_Clear(0, nullptr, GFX_CLEAR_STENCIL, 0, 1.0f, 0);
    GFX_SetStreamSource(0, renderer_GetMapData().vertexBuffer, 0, sizeof(MapRenderVertex));
    GFX_SetIndices(renderer_GetMapData().indexBuffer);
    GFX_SetFVF(0x252);
    GFX_SetTransform(GFX_TS_WORLD, &m_world);
    GFX_SetRenderState(GFX_RS_STENCILENABLE, 1);
    GFX_SetRenderState(GFX_RS_STENCILFUNC, GFX_CMP_ALWAYS);
    GFX_SetRenderState(GFX_RS_STENCILPASS, GFX_STENCILOP_REPLACE);
    // The sky shows only where the portals marked the stencil: within the
    // pixels the portal faces cover.
    GfxViewport viewport;
    GFX_GetViewport(&viewport);
    GfxMatrix toEye;
    GFX_MatrixMultiply(&toEye, &m_world, &renderer_GetFrameView().viewProjection);
    GfxRect window{0, 0, 0, 0};
    for (uint32_t face : lists.skyPortalFaces) {
        RenderFace(face, false);
        RENDERER_FaceWindow(renderer_GetMapData(), face, toEye, viewport, &window);
    }
    GFX_SetRenderState(GFX_RS_STENCILFUNC, GFX_CMP_LESSEQUAL);
    GFX_SetRenderState(GFX_RS_STENCILPASS, GFX_STENCILOP_KEEP);
    if (window.right > window.left) {
        GfxRect savedScissor;
        GFX_GetScissorRect(&savedScissor);
        GFX_SetScissorRect(&window);
        GFX_SetRenderState(GFX_RS_SCISSORTESTENABLE, 1);
        RenderSkyBox();
        GFX_SetRenderState(GFX_RS_SCISSORTESTENABLE, 0);
        GFX_SetScissorRect(&savedScissor);
    }
    GFX_SetRenderState(GFX_RS_STENCILENABLE, 0);
}
