// Textures from image files, the sampler settings of the video options, and
// the special textures the engine hands over at start-up.
#include "renderer/d3d_renderer.h"

#include "core/console.h"
#include "core/cvars.h"
#include "core/error.h"
#include "core/texture.h"
#include "gfx/image_io.h"

// This name starts every error message LoadTexture reports.
static const char* const renderer_LOADTEXTURE = "CD3DRenderer::LoadTexture";

// File formats with an alpha channel that the texture path does not take.
static bool renderer_IsUnsupportedAlphaFormat(GfxFormat format)
{
    // The format tested is the file's own, from the image info, not the created surface's.
    return format == GFX_FMT_A1R5G5B5 || format == GFX_FMT_A4R4G4B4 || format == GFX_FMT_A8L8;
}

bool CD3DRenderer::LoadTexture(TextureRecord* record, const void* data, uint32_t length)
{
    // False is returned only before initialization; every later path returns true.
    if (!m_initialized)
        return false;
    GfxTexture* texture = nullptr;
    GfxImageInfo info{};
    // Default size and levels, with no image filter. info receives the file's own size and format.
    const GfxResult result = GFX_CreateTextureFromFileInMemoryEx(data, length, GFX_DEFAULT_SIZE, GFX_DEFAULT_SIZE,
                                                                 GFX_DEFAULT_LEVELS, GFX_IMAGEFILTER_NONE, &texture,
                                                                 &info);
    if (result != GFX_OK) {
        if (result == GFX_ERR_INVALID_DATA)
            ERROR_FatalError("%s: Failed to load texture, %s! Invalid data.", renderer_LOADTEXTURE, record->name);
        else
            ERROR_FatalError("%s: Failed to load texture, %s!", renderer_LOADTEXTURE, record->name);
        return true;
    }
    GfxSurfaceDesc desc{};
    // After creation, each failure path releases the texture before reporting.
    if (!GFX_GetLevelDesc(texture, 0, &desc)) {
        GFX_Release(texture);
        ERROR_FatalError("%s: Failed to get surface description for texture: %s!", renderer_LOADTEXTURE, record->name);
        return true;
    }
    if (renderer_IsUnsupportedAlphaFormat(info.fileFormat)) {
        GFX_Release(texture);
        ERROR_FatalError("%s: Texture format currently unsupported in texture: %s!", renderer_LOADTEXTURE,
                         record->name);
        return true;
    }
    // The image size comes from the file and the texture size from level 0. The two are kept apart
    // because they can differ.
    record->imageHeight = info.height;
    record->imageWidth = info.width;
    record->textureHeight = desc.height;
    record->textureWidth = desc.width;
    // Only the picture counts: the padding of a larger texture is not the
    // image's transparency.
    record->hasAlpha = desc.format == GFX_FMT_A8R8G8B8 && GFX_TextureHasTranslucentTexel(texture, info.width, info.height);
    record->texture = texture;
    return true;
}

void CD3DRenderer::SetNoTexture(const TextureRecord* record)
{
    // A null record clears the texture, as in the three setters below.
    m_noTexture = record ? record->texture : nullptr;
}

void CD3DRenderer::SetNullTexture(const TextureRecord* record)
{
    m_nullTexture = record ? record->texture : nullptr;
}

void CD3DRenderer::SetShadingTexture(const TextureRecord* record)
{
    m_shadingTexture = record ? record->texture : nullptr;
}

void CD3DRenderer::SetDecalTexture(const TextureRecord* record)
{
    m_decalTexture = record ? record->texture : nullptr;
}

void CD3DRenderer::SetTextureFiltering()
{
    const int32_t anisotropy = vid_anisotropicfiltering.GetValue();
    // Values below 1 select point filtering. Otherwise the maximum anisotropy is 1 << (value - 1),
    // so 3 gives 4 and 5 gives 16.
    if (anisotropy < 1) {
        GFX_SetSamplerState(0, GFX_SAMP_MAGFILTER, GFX_FILTER_POINT);
        GFX_SetSamplerState(0, GFX_SAMP_MINFILTER, GFX_FILTER_POINT);
    } else {
        GFX_SetSamplerState(0, GFX_SAMP_MAGFILTER, GFX_FILTER_LINEAR);
        GFX_SetSamplerState(0, GFX_SAMP_MINFILTER, GFX_FILTER_ANISOTROPIC);
        GFX_SetSamplerState(0, GFX_SAMP_MAXANISOTROPY, anisotropy > 31 ? 0x80000000u : 1u << (anisotropy - 1));
    }
    // Mipmaps blend linearly only while vid_mipmapping is set.
    GFX_SetSamplerState(0, GFX_SAMP_MIPFILTER, vid_mipmapping.GetValue() ? GFX_FILTER_LINEAR : GFX_FILTER_NONE);
    // What every drawing step starts from and leaves.
    GFX_GetDeviceStates(&m_defaultStates);
}

int32_t CD3DRenderer::GetMaxAnisotropy(uint32_t adapter)
{
    if (adapter != 0)
        return -1;
    // Only adapter 0 is answered, and only after initialization; any other case gives -1.
    return m_initialized ? int32_t(GFX_GetCaps().maxAnisotropy) : -1;
}

void CD3DRenderer::CheckAnisotropy()
{
    const int32_t value = vid_anisotropicfiltering.GetValue();
    // The cvar is rewritten and a console line printed only when the fitted value differs.
    const int32_t fitted = RENDERER_FitAnisotropy(value, GetMaxAnisotropy(0));
    if (fitted == value)
        return;
    vid_anisotropicfiltering.SetValue(fitted);
    CONSOLE_Printf(3, "Adjusting vid_anisotropicfiltering.");
}
