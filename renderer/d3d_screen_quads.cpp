// Every 2D element of the game: a textured, tinted quad (DrawQuad), a text
// in a bitmap font (DrawTextA), and the kerning measured from a font's
// glyph pixels (GetKerningAmount). Both draws take tagged options after
// their fixed arguments, ended by 0.
#include "renderer/d3d_renderer.h"

#include "core/cvars.h"
#include "core/error.h"
#include "core/texture.h"
#include "game/frontend/font.h"
#include "game/play/content_tables.h"
#include "gfx/adapter.h"
#include "gfx/buffers.h"
#include "gfx/effect.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

// A pretransformed screen position, one diffuse colour and one texture coordinate set, in the
// order ScreenVertex is filled: x, y, z, rhw, colour, u, v.
static const uint32_t renderer_SCREEN_FVF = GFX_FVF_XYZRHW | GFX_FVF_DIFFUSE | GFX_FVF_TEX1;

// The options both draws share, and those of one of them.
struct ScreenDrawOptions {
    // Only DrawQuad's size option sets hasSize. DrawTextA still reads a size option's two values,
    // to stay in step with the list, but never uses them.
    bool hasSize = false;
    float width = 0, height = 0;
    float alpha = 1, red = 1, green = 1, blue = 1;
    bool virtual43 = false;
    // Multiplies a quad's size, and a glyph's size, its advance and its outline offset.
    float scale = 1;
    const char* technique = nullptr;
    // Passed to the effect as g_fFloat1 to g_fFloat4, and only when a technique is named.
    float floats[4] = {};
    bool noMipFilter = false;
    // These flags tell a null texture record passed on purpose, which empties the stage for the
    // draw, from no texture option at all.
    bool hasTexture1 = false, hasTexture2 = false;
    const TextureRecord* texture1 = nullptr;
    const TextureRecord* texture2 = nullptr;
    // Triangle-strip vertices drawn into the stencil. A count below three draws no mask.
    const ScreenVertex* mask = nullptr;
    uint32_t maskCount = 0;
    bool mirror = false;
    const Font* font = nullptr;
    bool hasFont = false;
    int32_t kerningMode = 0;
    float outline = 0;

    // Packs the channels as ARGB, 8 bits each, each rounded from the 0..1 range. Alpha 0.5 gives
    // lround(127.5) = 128, or 0x80. A value above 1 wraps through the mask: 1.2 gives 306 & 0xFF =
    // 50.
    uint32_t Color() const
    {
        auto byte = [](float value) { return uint32_t(std::lround(value * 255.0f)) & 0xFF; };
        return (byte(alpha) << 24) | (byte(red) << 16) | (byte(green) << 8) | byte(blue);
    }
};

// Reads the options; an option of the other draw, or an unknown one, is
// fatal with the draw's name.
static void renderer_ReadOptionList(va_list options, ScreenDrawOptions& out, bool text)
{
    // Names the draw in the fatal message for an option it does not take.
    const char* function = text ? "CD3DRenderer::DrawTextA" : "CD3DRenderer::DrawQuad";
    for (;;) {
        // Float arguments reach a variadic call promoted to double, so every float option is read
        // back as a double.
        const int kind = va_arg(options, int);
        switch (kind) {
        case RENDER_END:
            return;
        case RENDER_NOTHING:
            break;
        case RENDER_SIZE:
            out.width = float(va_arg(options, double));
            out.height = float(va_arg(options, double));
            out.hasSize = !text;
            break;
        case RENDER_ALPHA:
            out.alpha = float(va_arg(options, double));
            break;
        case RENDER_COLOR:
            out.red = float(va_arg(options, double));
            out.green = float(va_arg(options, double));
            out.blue = float(va_arg(options, double));
            break;
        case RENDER_4_3:
            out.virtual43 = true;
            break;
        case RENDER_SCALE:
            out.scale = float(va_arg(options, double));
            break;
        case RENDER_ALPHABLEND:
            // Changes the device's blend state at once, while the list is read. Neither draw puts
            // it back.
            GFX_SetRenderState(GFX_RS_ALPHABLENDENABLE, va_arg(options, int) ? 1 : 0);
            break;
        case RENDER_TECHNIQUE:
            out.technique = va_arg(options, const char*);
            break;
        case RENDER_FLOAT1:
        case RENDER_FLOAT2:
        case RENDER_FLOAT3:
        case RENDER_FLOAT4:
            // kind - RENDER_FLOAT1 picks the slot, so the four float kinds must be consecutive
            // values.
            out.floats[kind - RENDER_FLOAT1] = float(va_arg(options, double));
            break;
        case RENDER_NOMIPFILTER:
            out.noMipFilter = true;
            break;
        case RENDER_FONT:
            // Font, kerning mode and outline are text-only options; in DrawQuad they are unknown.
            if (!text)
                goto unknown;
            out.font = va_arg(options, const Font*);
            out.hasFont = true;
            break;
        case RENDER_KERNINGMODE:
            if (!text)
                goto unknown;
            out.kerningMode = va_arg(options, int);
            break;
        case RENDER_OUTLINE:
            if (!text)
                goto unknown;
            out.outline = float(va_arg(options, double));
            break;
        case RENDER_TEXTURE1:
        case RENDER_TEXTURE2:
        case RENDER_MASK:
        case RENDER_MASKCOUNT:
        case RENDER_MIRROR:
            if (text)
                goto unknown;
            // Options that only DrawQuad takes; in DrawTextA they are unknown.
            if (kind == RENDER_TEXTURE1)
                out.texture1 = va_arg(options, const TextureRecord*), out.hasTexture1 = true;
            else if (kind == RENDER_TEXTURE2)
                out.texture2 = va_arg(options, const TextureRecord*), out.hasTexture2 = true;
            else if (kind == RENDER_MASK)
                out.mask = va_arg(options, const ScreenVertex*);
            else if (kind == RENDER_MASKCOUNT)
                out.maskCount = uint32_t(va_arg(options, int));
            else
                out.mirror = true;
            break;
        default:
        // Reading stops here: any arguments after the unknown kind are left unread.
        unknown:
            ERROR_FatalError("%s: Unknown argument, %d!", function, kind);
            return;
        }
    }
}

// A position on the virtual 1024 x 768 screen to the largest 4:3 area of
// the current mode, centred horizontally.
static void renderer_Map43(float& x, float& y, uint32_t modeWidth, uint32_t modeHeight)
{
    // For a 1280 x 720 mode: width43 = 960 and offset = 160. Virtual x = 1024 maps to 1120, and y
    // = 768 maps to 720.
    const float width43 = std::round(float(modeHeight) * 4.0f / 3.0f);
    const float offset = (float(modeWidth) - width43) / 2.0f;
    x = x * width43 / 1024.0f + offset;
    y = y * float(modeHeight) / 768.0f;
}

static GfxTexture* renderer_DeviceTexture(const TextureRecord* record)
{
    // A null record yields a null texture, which empties the stage it is bound to.
    return record ? record->texture : nullptr;
}

// Draws the vertices once, or once per pass of the technique.
static void renderer_DrawThroughEffect(GfxEffect* effect, const ScreenDrawOptions& options, GfxPrimitiveType type,
                                       uint32_t primitives, const ScreenVertex* vertices)
{
    GFX_SetFVF(renderer_SCREEN_FVF);
    // Without an effect or a technique the draw is a plain fixed-function draw, and the float
    // options go unused.
    if (!effect || !options.technique) {
        GFX_DrawPrimitiveUP(type, primitives, vertices, sizeof(ScreenVertex));
        return;
    }
    static const char* const names[4] = {"g_fFloat1", "g_fFloat2", "g_fFloat3", "g_fFloat4"};
    for (int i = 0; i < 4; i++)
        GFX_EffectSetFloat(effect, names[i], options.floats[i]);
    GFX_EffectCommitChanges(effect);
    GFX_EffectSetTechnique(effect, options.technique);
    uint32_t passes = 0;
    // The effect does not save or restore sampler states. Filter changes made around the draw stay
    // for the caller to undo, as DrawQuad does for the min filter.
    GFX_EffectBegin(effect, &passes, GFX_FX_DONOTSAVESAMPLERSTATE);
    for (uint32_t pass = 0; pass < passes; pass++) {
        GFX_EffectBeginPass(effect, pass);
        // The screen vertex format is set again inside each pass, so that the pass draws with it
        // whatever beginning the pass changed.
        GFX_SetFVF(renderer_SCREEN_FVF);
        GFX_DrawPrimitiveUP(type, primitives, vertices, sizeof(ScreenVertex));
        GFX_EffectEndPass(effect);
    }
    GFX_EffectEnd(effect);
}

static void renderer_ReadOptions(va_list list, ScreenDrawOptions& out, bool text)
{
    // The list is read through a copy, which is ended here, leaving the caller's list unconsumed.
    va_list copy;
    va_copy(copy, list);
    renderer_ReadOptionList(copy, out, text);
    va_end(copy);
}

// Stage 0 modulates the texture with the vertex colour for a 2D draw (the
// mip filter off when asked), and selects the texture again afterwards,
// the second argument back at the current colour.
static void renderer_BeginScreenStage(const ScreenDrawOptions& options)
{
    // With the mip filter turned off, EndScreenStage sets it back to linear only when
    // vid_mipmapping is on; otherwise it stays off.
    if (options.noMipFilter)
        GFX_SetSamplerState(0, GFX_SAMP_MIPFILTER, GFX_FILTER_NONE);
    GFX_SetTextureStageState(0, GFX_TSS_COLOROP, GFX_TOP_MODULATE);
    GFX_SetTextureStageState(0, GFX_TSS_COLORARG1, GFX_TA_TEXTURE);
    GFX_SetTextureStageState(0, GFX_TSS_COLORARG2, GFX_TA_DIFFUSE);
}

static void renderer_EndScreenStage(const ScreenDrawOptions& options)
{
    GFX_SetTextureStageState(0, GFX_TSS_COLOROP, GFX_TOP_SELECTARG1);
    GFX_SetTextureStageState(0, GFX_TSS_COLORARG1, GFX_TA_TEXTURE);
    GFX_SetTextureStageState(0, GFX_TSS_COLORARG2, GFX_TA_CURRENT);
    if (options.noMipFilter && vid_mipmapping.GetValue())
        GFX_SetSamplerState(0, GFX_SAMP_MIPFILTER, GFX_FILTER_LINEAR);
}

// The filtering of a picture drawn on a quad of this size. A picture
// shrunk by the same factor both ways (to within a pixel) has a nearly
// round footprint on every pixel: on a software rasteriser plain filtering
// draws it without the many texture reads spent on every anisotropic pixel
// (half of a menu's frame). A graphics card filters it as the settings ask.
static uint32_t renderer_PictureFiltering(const TextureRecord* picture, float width, float height)
{
    // DrawQuad puts the returned filter back as the min filter after the draw, which undoes the
    // linear override set below.
    GfxTexture* texture = renderer_DeviceTexture(picture);
    const uint32_t filter = renderer_TexelFiltering(texture, uint32_t(width), uint32_t(height), false);
    if (filter != GFX_FILTER_ANISOTROPIC || !picture || !picture->imageWidth || !picture->imageHeight ||
        !GFX_IsSoftwareRasteriser())
        return filter;
    const float imageWidth = float(picture->imageWidth), imageHeight = float(picture->imageHeight);
    // The quad's aspect must match the image's within a pixel in both directions. A 256 x 128
    // image drawn at 512 x 256 passes (both differences are 0), so it gets linear filtering; drawn
    // at 512 x 200 it fails (512 - 400 = 112) and keeps anisotropic.
    if (std::fabs(width - height * imageWidth / imageHeight) <= 1.0f &&
        std::fabs(height - width * imageHeight / imageWidth) <= 1.0f)
        GFX_SetSamplerState(0, GFX_SAMP_MINFILTER, GFX_FILTER_LINEAR);
    return filter;
}

void CD3DRenderer::DrawQuad(const TextureRecord* texture, float x, float y, va_list list)
{
    ScreenDrawOptions options;
    renderer_ReadOptions(list, options, false);
    // Without a size option, the quad takes the image's size; with no texture it has zero size.
    if (!options.hasSize) {
        options.width = texture ? float(texture->imageWidth) : 0.0f;
        options.height = texture ? float(texture->imageHeight) : 0.0f;
    }
    renderer_BeginScreenStage(options);

    float left = x, top = y;
    // Scale applies in virtual coordinates, before the 4:3 mapping.
    float right = x + options.width * options.scale, bottom = y + options.height * options.scale;
    if (options.virtual43) {
        renderer_Map43(left, top, Width(), Height());
        renderer_Map43(right, bottom, Width(), Height());
    }
    // Pretransformed vertices are moved up and left by half a pixel, so that texel centres land on
    // pixel centres under Direct3D 9's rasterisation rules.
    left -= 0.5f, top -= 0.5f, right -= 0.5f, bottom -= 0.5f;

    float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
    // The image may sit in a larger, padded texture, so u1 and v1 stop at the image's edge. A
    // 200-wide image in a 256-wide texture gives u1 = 0.78125 - 0.0025. If the record or any of
    // its sizes is missing, every corner samples (0, 0).
    if (texture && texture->imageWidth && texture->imageHeight && texture->textureWidth && texture->textureHeight) {
        const float iw = float(texture->imageWidth), ih = float(texture->imageHeight);
        u0 = 0.5f / iw;
        u1 = iw / float(texture->textureWidth) - 0.5f / iw;
        v0 = 0.5f / ih;
        v1 = ih / float(texture->textureHeight) - 0.5f / ih;
    }
    // Swapping left and right flips the winding, so culling is switched to clockwise to keep the
    // quad visible; it is set back to counter-clockwise after the draw.
    if (options.mirror) {
        std::swap(left, right);
        GFX_SetRenderState(GFX_RS_CULLMODE, GFX_CULL_CW);
    }
    const uint32_t color = options.Color();
    // Strip order: right-bottom, left-bottom, right-top, left-top.
    const ScreenVertex quad[4] = {{right, bottom, 0, 1, color, u1, v1},
                                  {left, bottom, 0, 1, color, u0, v1},
                                  {right, top, 0, 1, color, u1, v0},
                                  {left, top, 0, 1, color, u0, v0}};

    // Stages 1 and 2 get an extra reference on their current textures, so these survive being
    // replaced and can be put back; the references are dropped at the end.
    GfxTexture* previous1 = GFX_GetTexture(1);
    GfxTexture* previous2 = GFX_GetTexture(2);
    if (previous1)
        GFX_AddRef(previous1);
    if (previous2)
        GFX_AddRef(previous2);
    if (options.hasTexture1)
        GFX_SetTexture(1, renderer_DeviceTexture(options.texture1));
    if (options.hasTexture2)
        GFX_SetTexture(2, renderer_DeviceTexture(options.texture2));

    // The stencil is cleared to 0. The mask strip is written into it alone (no colour, no
    // texture), replacing the cleared values with the reference. The quad is then tested LESSEQUAL
    // against what the mask left, without changing the stencil.
    if (options.mask) {
        GFX_Clear(0, nullptr, GFX_CLEAR_STENCIL, 0, 1.0f, 0);
        GFX_SetRenderState(GFX_RS_STENCILENABLE, 1);
        GFX_SetRenderState(GFX_RS_STENCILFUNC, GFX_CMP_ALWAYS);
        GFX_SetRenderState(GFX_RS_STENCILPASS, GFX_STENCILOP_REPLACE);
        GFX_SetRenderState(GFX_RS_COLORWRITEENABLE, 0);
        GFX_SetTexture(0, nullptr);
        GFX_SetFVF(renderer_SCREEN_FVF);
        if (options.maskCount > 2)
            GFX_DrawPrimitiveUP(GFX_PT_TRIANGLESTRIP, options.maskCount - 2, options.mask, sizeof(ScreenVertex));
        GFX_SetRenderState(GFX_RS_STENCILFUNC, GFX_CMP_LESSEQUAL);
        GFX_SetRenderState(GFX_RS_STENCILPASS, GFX_STENCILOP_KEEP);
        GFX_SetRenderState(GFX_RS_COLORWRITEENABLE, GFX_COLORWRITE_ALL);
    }
    GFX_SetTexture(0, renderer_DeviceTexture(texture));
    // Filtering is chosen from the quad's on-screen size after the 4:3 mapping. fabs keeps a
    // mirrored width positive.
    const uint32_t filter = renderer_PictureFiltering(texture, std::fabs(right - left), std::fabs(bottom - top));
    renderer_DrawThroughEffect(m_effect, options, GFX_PT_TRIANGLESTRIP, 2, quad);
    GFX_SetSamplerState(0, GFX_SAMP_MINFILTER, filter);
    if (options.mask)
        GFX_SetRenderState(GFX_RS_STENCILENABLE, 0);
    if (options.mirror)
        GFX_SetRenderState(GFX_RS_CULLMODE, GFX_CULL_CCW);

    renderer_EndScreenStage(options);
    // A stage that this draw set gets its previous texture back; a stage it did not set is left
    // empty. Releasing the saved references afterwards balances the AddRef calls above.
    GFX_SetTexture(1, options.hasTexture1 ? previous1 : nullptr);
    GFX_SetTexture(2, options.hasTexture2 ? previous2 : nullptr);
    GFX_SafeRelease(previous1);
    GFX_SafeRelease(previous2);
}

static bool renderer_IsDigit(uint8_t c)
{
    return c >= '0' && c <= '9';
}

// The character after position i, past any colour mark pairs.
static uint8_t renderer_NextCharacter(const uint8_t* text, size_t i)
{
    size_t next = i + 1;
    // Skips each colour mark together with the code that follows it. In "A", mark, code, "B", the
    // character after A is B. A mark at the string's end is returned itself.
    while (text[next] == uint8_t(FONT_COLOR_MARK) && text[next + 1])
        next += 2;
    return text[next];
}

void CD3DRenderer::DrawTextA(const char* text, float x, float y, va_list list)
{
    ScreenDrawOptions options;
    renderer_ReadOptions(list, options, true);
    // Font 0 is used when no font option is given. A missing font, sheet, device texture or text
    // draws nothing.
    const Font* font = options.hasFont ? options.font : FONT_GetFont(0);
    if (!font || !font->texture || !font->texture->texture || !text)
        return;
    const TextureRecord* sheet = font->texture;
    const float textureWidth = float(sheet->textureWidth), textureHeight = float(sheet->textureHeight);
    if (textureWidth <= 0 || textureHeight <= 0)
        return;

    // Every glyph of the string in one batch: two triangles per glyph, with
    // the colour that is in force at it. An outline puts eight dark copies
    // of every glyph, moved by its width to each side and corner, before
    // all the glyphs, so no glyph's rim covers its neighbour.
    static thread_local std::vector<ScreenVertex> vertices, rims;
    vertices.clear();
    rims.clear();
    // A negative outline counts as none. The outline is scaled like the glyphs.
    const float rim = std::max(options.outline, 0.0f) * options.scale;
    const uint32_t callColor = options.Color();
    // Colour codes replace only red, green and blue, so the call's alpha stays in force through
    // every colour change.
    const uint32_t callAlpha = callColor & 0xFF000000u;
    uint32_t color = callColor;
    const float scale = options.scale;
    const float lineHeight = float(font->lineHeight);
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(text);
    float pen = x;
    for (size_t i = 0; bytes[i]; i++) {
        const uint8_t c = bytes[i];
        // Bytes of 128 and above are skipped without moving the pen.
        if (c >= 128)
            continue;
        if (c == ' ') {
            pen += font->spaceWidth * scale;
            continue;
        }
        // A mark followed by '-' goes back to the call's colour. A code for which
        // COLORCODE_GetColor returns zero is not consumed, so the mark itself falls through and is
        // drawn as a glyph if the font defines it.
        if (c == uint8_t(FONT_COLOR_MARK) && bytes[i + 1]) {
            if (bytes[i + 1] == '-') {
                color = callColor;
                i++;
                continue;
            }
            if (const uint32_t code = COLORCODE_GetColor(char(bytes[i + 1]))) {
                color = callAlpha | (code & 0x00FFFFFFu);
                i++;
                continue;
            }
        }
        if (!font->defined[c])
            continue;
        const float width = FONT_GetCharWidth(font, c);
        float left = pen, right = pen + width * scale;
        // Glyphs share a bottom edge on the line. With lineHeight 16, a glyph 12 high and scale 2,
        // top = y + 8 and bottom = y + 32.
        float top = y + (lineHeight - FONT_GetCharHeight(font, c)) * scale, bottom = y + lineHeight * scale;
        if (options.virtual43) {
            renderer_Map43(left, top, Width(), Height());
            renderer_Map43(right, bottom, Width(), Height());
        }
        const float gx = float(font->glyphX[c]), gy = float(font->glyphY[c]);
        const float gw = float(font->glyphWidth[c]), gh = float(font->glyphHeight[c]);
        // Left and top are inset by half a texel, while right and bottom are pulled in by one
        // texel. For gx = 10 and gw = 8 on a 256-wide sheet, u runs from 10.5/256 to 17/256.
        const float u0 = (gx + 0.5f) / textureWidth, u1 = (gx + gw - 1.0f) / textureWidth;
        const float v0 = (gy + 0.5f) / textureHeight, v1 = (gy + gh - 1.0f) / textureHeight;
        const ScreenVertex rb{right, bottom, 0, 1, color, u1, v1}, lb{left, bottom, 0, 1, color, u0, v1};
        const ScreenVertex rt{right, top, 0, 1, color, u1, v0}, lt{left, top, 0, 1, color, u0, v0};
        vertices.insert(vertices.end(), {rb, lb, rt, rt, lb, lt});
        if (rim > 0.0f)
            for (int dy = -1; dy <= 1; dy++)
                for (int dx = -1; dx <= 1; dx++) {
                    if (dx == 0 && dy == 0)
                        continue;
                    const float ox = float(dx) * rim, oy = float(dy) * rim;
                    // Rim copies keep the glyph's alpha but have zero red, green and blue.
                    const uint32_t dark = color & 0xFF000000u;
                    const ScreenVertex a{right + ox, bottom + oy, 0, 1, dark, u1, v1};
                    const ScreenVertex b{left + ox, bottom + oy, 0, 1, dark, u0, v1};
                    const ScreenVertex c{right + ox, top + oy, 0, 1, dark, u1, v0};
                    const ScreenVertex d{left + ox, top + oy, 0, 1, dark, u0, v0};
                    rims.insert(rims.end(), {a, b, c, c, b, d});
                }

        // Kerning is measured against the next visible character. Mode 0 always kerns; mode 1
        // never does; mode 2 skips kerning beside a digit, so numbers keep fixed widths. Any other
        // mode advances by zero, which stacks every glyph on the first.
        const uint8_t next = renderer_NextCharacter(bytes, i);
        float advance = 0.0f;
        switch (options.kerningMode) {
        case 0:
            advance = width - FONT_GetKerningAmount(font, c, next);
            break;
        case 1:
            advance = width;
            break;
        case 2:
            advance = renderer_IsDigit(c) || renderer_IsDigit(next) ? width : width - FONT_GetKerningAmount(font, c, next);
            break;
        default:
            break;
        }
        pen += advance * scale;
    }
    if (vertices.empty())
        return;
    // Glyphs are appended after the rims, so they draw over every outline. The swap leaves the
    // combined batch in vertices; both vectors are cleared and reused on the next call.
    if (!rims.empty()) {
        rims.insert(rims.end(), vertices.begin(), vertices.end());
        vertices.swap(rims);
    }

    renderer_BeginScreenStage(options);
    // Clamping keeps the inset coordinates at a glyph's edge from wrapping to the sheet's opposite
    // side. Addressing is set to wrap afterwards, whatever it was before.
    GFX_SetSamplerState(0, GFX_SAMP_ADDRESSU, GFX_ADDRESS_CLAMP);
    GFX_SetSamplerState(0, GFX_SAMP_ADDRESSV, GFX_ADDRESS_CLAMP);
    GFX_SetTexture(0, sheet->texture);
    renderer_DrawThroughEffect(m_effect, options, GFX_PT_TRIANGLELIST, uint32_t(vertices.size() / 3), vertices.data());
    renderer_EndScreenStage(options);
    GFX_SetSamplerState(0, GFX_SAMP_ADDRESSU, GFX_ADDRESS_WRAP);
    GFX_SetSamplerState(0, GFX_SAMP_ADDRESSV, GFX_ADDRESS_WRAP);
}

// Transparent columns at one end of a glyph row (the whole width when the
// row is empty). Columns outside the texture count as transparent and are
// not read.
static uint32_t renderer_RowGap(const uint8_t* row, uint64_t x, uint32_t width, uint32_t textureWidth, bool fromRight)
{
    // Pixels are 4 bytes, with byte 3 read as alpha. For x = 10, width 6 and textureWidth 14,
    // scanning from the right starts at column 13. If column 12 is the first opaque one found, the
    // result is 16 - 13 = 3, counting columns 13, 14 and 15.
    const uint64_t end = x + width;
    const uint64_t clipStart = std::min<uint64_t>(x, textureWidth), clipEnd = std::min<uint64_t>(end, textureWidth);
    if (fromRight) {
        for (uint64_t column = clipEnd; column > clipStart; column--)
            if (row[(column - 1) * 4 + 3] != 0)
                return uint32_t(end - column);
    } else {
        for (uint64_t column = clipStart; column < clipEnd; column++)
            if (row[column * 4 + 3] != 0)
                return uint32_t(column - x);
    }
    return width;
}

int32_t CD3DRenderer::GetKerningAmount(const Font* font, uint8_t first, uint8_t second)
{
    // Only glyphs of equal height that are both flagged for kerning are kerned; any other pair
    // gets 0.
    if (font->glyphHeight[first] != font->glyphHeight[second] || !font->kernFlag[first] || !font->kernFlag[second])
        return 0;
    const TextureRecord* sheet = font->texture;
    if (!sheet || !sheet->texture)
        return 0;
    GfxLockedRect locked{};
    GfxSurfaceDesc desc{};
    // Failing to read the sheet's description or to lock it is fatal.
    if (!GFX_GetLevelDesc(sheet->texture, 0, &desc) ||
        !GFX_LockRect(sheet->texture, 0, &locked, nullptr, GFX_LOCK_READONLY)) {
        ERROR_FatalError("%s: Failed to lock rect to gather alpha information for texture: %s!",
                         "CD3DRenderer::GetKerningAmount", sheet->name);
        return 0;
    }
    const uint32_t widthA = font->glyphWidth[first], widthB = font->glyphWidth[second];
    // m starts at the sum of both widths, which is the gap of two fully empty rows. It stays there
    // if every row is skipped.
    int64_t m = int64_t(widthA) + int64_t(widthB);
    const uint8_t* bits = static_cast<const uint8_t*>(locked.bits);
    for (uint32_t r = 0; r < font->lineHeight; r++) {
        // Glyph rectangles come from mod files: rows outside the texture
        // are not read.
        const uint64_t rowA = uint64_t(font->glyphY[first]) + r, rowB = uint64_t(font->glyphY[second]) + r;
        if (rowA >= desc.height || rowB >= desc.height)
            continue;
        const uint32_t gapA = renderer_RowGap(bits + rowA * uint64_t(locked.pitch), font->glyphX[first], widthA,
                                              desc.width, true);
        const uint32_t gapB = renderer_RowGap(bits + rowB * uint64_t(locked.pitch), font->glyphX[second], widthB,
                                              desc.width, false);
        // The pair can move together until their closest rows touch. If one row has a right gap of
        // 2 in the first glyph and a left gap of 1 in the second, and every other row's sum is
        // larger, m = 3. With baseKerning 1 the result is 2, which DrawTextA subtracts from the
        // advance.
        m = std::min(m, int64_t(gapA) + int64_t(gapB));
    }
    GFX_UnlockRect(sheet->texture, 0);
    // The 64-bit result is clamped into int32_t range.
    return int32_t(std::clamp<int64_t>(m - font->baseKerning, INT32_MIN, INT32_MAX));
}
