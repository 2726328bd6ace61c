// Coronas: glow sprites at corona objects. Each frame the coronas of the
// visible leaves ask an occlusion query of a small cube round them after
// the opaque scene; the answer, waited for within the frame's limit of
// polls, sets the corona's visible flag, and every corona with any alpha is
// drawn as a screen-facing point sprite over everything, as large as a
// one-unit square at its place.
#include "renderer/d3d_lights.h"

#include "core/texture.h"
#include "game/play/corona_object.h"
#include "gfx/buffers.h"
#include "renderer/d3d_map_data.h"
#include "renderer/d3d_renderer.h"

#include <cstring>
#include <iterator>

bool CD3DRenderer::CreateCoronaQuery(CMapObject* object)
{
    if (CCoronaObject* corona = dynamic_cast<CCoronaObject*>(object)) {
        GFX_SafeRelease(corona->query);
        corona->query = GFX_CreateQuery(GFX_QUERY_OCCLUSION);
    }
    return true;
}

void CD3DRenderer::RenderCoronaObject(CMapObject* corona)
{
    renderer_GetFrameLists().coronas.push_back(corona);
}

// The cube of one unit each way round a point: six fans of two triangles,
// each side clockwise seen from outside, with its normal.
static void renderer_CoronaCube(float x, float y, float z, MapRenderVertex vertices[24])
{
    static const float corners[24][3] = {
        {-1, -1, -1}, {-1, -1, 1}, {-1, 1, 1},  {-1, 1, -1}, {-1, -1, 1}, {1, -1, 1}, {1, 1, 1},  {-1, 1, 1},
        {1, -1, 1},   {1, -1, -1}, {1, 1, -1},  {1, 1, 1},   {1, -1, -1}, {-1, -1, -1}, {-1, 1, -1}, {1, 1, -1},
        {-1, 1, -1},  {-1, 1, 1},  {1, 1, 1},   {1, 1, -1},  {-1, -1, -1}, {1, -1, -1}, {1, -1, 1}, {-1, -1, 1}};
    static const float normals[6][3] = {{-1, 0, 0}, {0, 0, 1}, {1, 0, 0}, {0, 0, -1}, {0, 1, 0}, {0, -1, 0}};
    for (int i = 0; i < 24; i++) {
        const float* n = normals[i / 4];
        vertices[i] = MapRenderVertex{x + corners[i][0], y + corners[i][1], z + corners[i][2], n[0], n[1], n[2],
                                      0xFFFFFFFFu, 0, 0, 0, 0};
    }
}

void CD3DRenderer::RenderCoronaQueries()
{
    const FrameLists& lists = renderer_GetFrameLists();
    GFX_SetRenderState(GFX_RS_COLORWRITEENABLE, 0);
    GFX_SetRenderState(GFX_RS_ZWRITEENABLE, 0);
    GFX_SetTransform(GFX_TS_WORLD, &m_world);
    GFX_SetFVF(0x252);
    for (CMapObject* object : lists.coronas) {
        CCoronaObject* corona = dynamic_cast<CCoronaObject*>(object);
        if (!corona || !corona->query)
            continue;
        MapRenderVertex cube[24];
        renderer_CoronaCube(float(corona->position.x) / 65536.0f, float(corona->position.y) / 65536.0f,
                            float(corona->position.z) / 65536.0f, cube);
        GFX_IssueQuery(corona->query, GFX_ISSUE_BEGIN);
        for (int side = 0; side < 6; side++)
            GFX_DrawPrimitiveUP(GFX_PT_TRIANGLEFAN, 2, &cube[side * 4], sizeof(MapRenderVertex));
        GFX_IssueQuery(corona->query, GFX_ISSUE_END);
        m_counters.queriesIssued++;
    }
    GFX_SetRenderState(GFX_RS_COLORWRITEENABLE, GFX_COLORWRITE_ALL);
    GFX_SetRenderState(GFX_RS_ZWRITEENABLE, 1);
}

// A point of the corona draw: position, colour, and texture coordinates
// that point sprites replace.
struct CoronaVertex {
    float x, y, z;
    uint32_t colour;
    float u, v;
};
static_assert(sizeof(CoronaVertex) == 24, "the corona's point vertex is 24 bytes");

void CD3DRenderer::RenderCoronas()
{
    const FrameLists& lists = renderer_GetFrameLists();
    const FrameView& frame = renderer_GetFrameView();
    GfxViewport viewport;
    GFX_GetViewport(&viewport);
    std::vector<const CCoronaObject*> drawn;
    drawn.reserve(lists.coronas.size());
    for (CMapObject* object : lists.coronas) {
        CCoronaObject* corona = dynamic_cast<CCoronaObject*>(object);
        if (!corona)
            continue;
        const GfxVector3 position{float(corona->position.x) / 65536.0f, float(corona->position.y) / 65536.0f,
                                  float(corona->position.z) / 65536.0f};
        GfxVector3 screen;
        GFX_Vec3Project(&screen, &position, &viewport, &m_projection, &frame.viewMatrix, nullptr);
        if (screen.x < 0.0f || screen.x > float(viewport.width) || screen.y < 0.0f ||
            screen.y > float(viewport.height)) {
            corona->visible = 0;
        } else if (corona->query) {
            uint32_t pixels = 0;
            // Past the frame's limit the corona keeps its flag and waits.
            if (!AwaitQuery(corona->query, &pixels))
                continue;
            corona->visible = pixels != 0;
        }
        if (corona->colour >> 24)
            drawn.push_back(corona);
    }
    if (drawn.empty())
        return;

    // What the sprites change of the point states and of stage 0 is put
    // back as it was: every later draw, the 2D ones too, relies on it.
    const GfxRenderState pointStates[] = {GFX_RS_POINTSCALE_A, GFX_RS_POINTSCALE_B, GFX_RS_POINTSCALE_C,
                                          GFX_RS_POINTSIZE, GFX_RS_POINTSIZE_MIN};
    uint32_t savedPoints[std::size(pointStates)];
    for (size_t i = 0; i < std::size(pointStates); i++)
        savedPoints[i] = GFX_GetRenderState(pointStates[i]);
    const uint32_t colourOp = GFX_GetTextureStageState(0, GFX_TSS_COLOROP);
    const uint32_t alphaOp = GFX_GetTextureStageState(0, GFX_TSS_ALPHAOP);
    GFX_SetRenderState(GFX_RS_ZWRITEENABLE, 0);
    GFX_SetRenderState(GFX_RS_ZENABLE, 0);
    GFX_SetRenderState(GFX_RS_POINTSPRITEENABLE, 1);
    GFX_SetRenderState(GFX_RS_POINTSCALEENABLE, 1);
    GFX_SetRenderStateFloat(GFX_RS_POINTSCALE_A, 0.0f);
    GFX_SetRenderStateFloat(GFX_RS_POINTSCALE_B, 0.0f);
    GFX_SetRenderStateFloat(GFX_RS_POINTSCALE_C, 1.0f);
    GFX_SetRenderStateFloat(GFX_RS_POINTSIZE, 1.0f);
    GFX_SetRenderStateFloat(GFX_RS_POINTSIZE_MIN, 0.0f);
    // Texture x colour, the alpha as well: the fade shows.
    GFX_SetTextureStageState(0, GFX_TSS_COLOROP, GFX_TOP_MODULATE);
    GFX_SetTextureStageState(0, GFX_TSS_ALPHAOP, GFX_TOP_MODULATE);
    GFX_SetTransform(GFX_TS_WORLD, &m_world);
    GFX_SetFVF(GFX_FVF_XYZ | GFX_FVF_DIFFUSE | GFX_FVF_TEX1);
    for (const CCoronaObject* corona : drawn) {
        GFX_SetTexture(0, corona->texture ? corona->texture->texture : nullptr);
        const CoronaVertex point{float(corona->position.x) / 65536.0f, float(corona->position.y) / 65536.0f,
                                 float(corona->position.z) / 65536.0f, corona->colour, 0, 0};
        GFX_DrawPrimitiveUP(GFX_PT_POINTLIST, 1, &point, sizeof(point));
    }
    GFX_SetTextureStageState(0, GFX_TSS_COLOROP, colourOp);
    GFX_SetTextureStageState(0, GFX_TSS_ALPHAOP, alphaOp);
    for (size_t i = 0; i < std::size(pointStates); i++)
        GFX_SetRenderState(pointStates[i], savedPoints[i]);
    GFX_SetRenderState(GFX_RS_POINTSPRITEENABLE, 0);
    GFX_SetRenderState(GFX_RS_POINTSCALEENABLE, 0);
    GFX_SetRenderState(GFX_RS_ZWRITEENABLE, 1);
    GFX_SetRenderState(GFX_RS_ZENABLE, 1);
}
