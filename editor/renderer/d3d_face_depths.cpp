// The flat view's depth pre-pass: the nearest depth of every opaque face is
// laid down without colour before the textured pass, so that the textured
// (anisotropically filtered, blended) pass shades each pixel for the face
// that ends up there instead of once for every face drawn over another.
//
// With the depth test less-or-equal, the textured pass then draws at each
// pixel just the faces at the nearest depth, the last of them winning, as it
// did without the pre-pass. That equals the picture drawn without it only
// while each of those faces covers what lies behind it completely: a face
// whose texture could give an alpha under one blends with whatever was drawn
// before it, and that depends on the order the faces come in. So the
// pre-pass runs only when every texture the opaque faces show is opaque in
// every texel of every level.
#include "editor/renderer/d3d_renderer.h"
#include "editor/model/editor_services.h"
#include "editor/model/map.h"
#include "gfx/device.h"
#include "gfx/effect.h"
#include "gfx/texture.h"

namespace editor {

// A texture without an alpha channel samples an alpha of exactly one.
static bool renderer_IsOpaqueTexture(GfxTexture* texture)
{
    GfxSurfaceDesc desc{};
    return texture && GFX_GetLevelDesc(texture, 0, &desc) && desc.format == GFX_FMT_X8R8G8B8;
}

bool CD3DRenderer::FlatFacesCoverWhatIsBehind()
{
    const bool backFaces = SETTINGS_GetDisplayBackFaces();
    if (backFaces && !renderer_IsOpaqueTexture(m_backTexture))
        return false;
    GfxTexture* last = nullptr;
    for (uint32_t slot : m_opaqueFaces) {
        const EditorFace* face = MAP_GetFace(slot);
        const FaceDrawInfo* info = GetFaceInfo(slot);
        if (!face || !info || info->count < 3)
            continue;
        GfxTexture* texture = FaceTexture(slot, *face);
        if (texture != last && !renderer_IsOpaqueTexture(texture))
            return false;
        last = texture;
    }
    return true;
}

void CD3DRenderer::RenderOpaqueFaceDepths()
{
    const bool backFaces = SETTINGS_GetDisplayBackFaces();
    GFX_SetRenderState(GFX_RS_COLORWRITEENABLE, 0);
    u32 passes = 0;
    GFX_EffectSetTechnique(m_effect, "Main_Face_Ambient");
    GFX_EffectBegin(m_effect, &passes, GFX_FX_DONOTSAVESAMPLERSTATE);
    for (u32 pass = 0; pass < passes; ++pass) {
        GFX_EffectBeginPass(m_effect, pass);
        for (uint32_t slot : m_opaqueFaces) {
            const FaceDrawInfo* info = GetFaceInfo(slot);
            if (!info || info->count < 3 || !MAP_GetFace(slot))
                continue;
            DrawFaceFan(info->first, info->count, "CD3DRenderer::RenderOpaqueFaceDepths");
            if (backFaces && info->hasBack)
                DrawFaceFan(info->backFirst, info->count, "CD3DRenderer::RenderOpaqueFaceDepths");
        }
        GFX_EffectEndPass(m_effect);
    }
    GFX_EffectEnd(m_effect);
    GFX_SetRenderState(GFX_RS_COLORWRITEENABLE, GFX_COLORWRITE_ALL);
}

} // namespace editor
