// Textures from the catalogue's picture files, the effects of the shader
// definitions, and the lightmap written as a picture.
#include "core/effect_file.h"
#include "core/error.h"
#include "core/file.h"
#include "core/shader.h"
#include "editor/renderer/d3d_renderer.h"
#include "editor/model/editor_services.h"
#include "editor/model/lightmap_image.h"
#include "editor/model/texture_catalogue.h"
#include "gfx/effect.h"
#include "gfx/image_io.h"

#include <cstdlib>
#include <cstring>

namespace editor {

static const char* const renderer_LOADTEXTURE = "CD3DRenderer::LoadTexture";

// The file formats with alpha that textures are not made of: the same rule
// as the game's.
static bool renderer_IsUnsupportedAlphaFormat(GfxFormat format)
{
    return format == GFX_FMT_A1R5G5B5 || format == GFX_FMT_A4R4G4B4 || format == GFX_FMT_A8L8;
}

// A picture the renderer cannot use (a broken file of an added archive) is
// an entry of the error list naming it; the entry keeps no texture, so its
// faces show the no-texture texture and the map stays open.
bool CD3DRenderer::LoadTexture(TextureEntry* entry, const uint8_t* bytes, uint32_t count)
{
    if (!m_device)
        return false;
    GfxTexture* texture = nullptr;
    GfxImageInfo info{};
    const GfxResult result = GFX_CreateTextureFromFileInMemoryEx(bytes, count, GFX_DEFAULT_SIZE, GFX_DEFAULT_SIZE,
                                                                 GFX_DEFAULT_LEVELS, GFX_IMAGEFILTER_NONE, &texture,
                                                                 &info);
    if (result != GFX_OK) {
        if (result == GFX_ERR_INVALID_DATA)
            ERROR_NonFatalError("%s: Failed to load texture, %s! Invalid data.", renderer_LOADTEXTURE, entry->name);
        else
            ERROR_NonFatalError("%s: Failed to load texture, %s!", renderer_LOADTEXTURE, entry->name);
        return true;
    }
    GfxSurfaceDesc desc{};
    if (!GFX_GetLevelDesc(texture, 0, &desc)) {
        GFX_Release(texture);
        ERROR_NonFatalError("%s: Failed to get surface description for texture: %s!", renderer_LOADTEXTURE,
                            entry->name);
        return true;
    }
    if (renderer_IsUnsupportedAlphaFormat(info.fileFormat)) {
        GFX_Release(texture);
        ERROR_NonFatalError("%s: Texture format currently unsupported in texture: %s!\n", renderer_LOADTEXTURE,
                            entry->name);
        return true;
    }
    entry->imageHeight = info.height;
    entry->imageWidth = info.width;
    entry->textureHeight = desc.height;
    entry->textureWidth = desc.width;
    // Only the picture counts: the padding of a larger texture is no
    // transparency of the image.
    entry->hasAlpha =
        desc.format == GFX_FMT_A8R8G8B8 && GFX_TextureHasTranslucentTexel(texture, info.width, info.height);
    entry->rendererTexture = texture;
    return true;
}

// ---------------------------------------------------------------------------
// Effects.

void CD3DRenderer::LoadShader(ShaderRecord* shader)
{
    if (!shader)
        return;
    GFX_SafeRelease(shader->effect);
    if (!shader->effectFile[0])
        return;
    EFFECTFILE_Compile(shader->effectFile, shader->effectFile, "CD3DRenderer::LoadShader", &shader->effect);
}

// ---------------------------------------------------------------------------
// The lightmap as a picture file.

void CD3DRenderer::SaveLightMap(const char* path)
{
    static const char* const function = "CD3DRenderer::SaveLightMap";
    const size_t size = LIGHTMAP_GetSize();
    GfxTexture* texture = nullptr;
    if (!size || size > UINT32_MAX ||
        GFX_CreateTextureFromFileInMemoryEx(LIGHTMAP_GetData(), uint32_t(size), GFX_DEFAULT_SIZE, GFX_DEFAULT_SIZE, 1,
                                            GFX_IMAGEFILTER_NONE, &texture, nullptr) != GFX_OK) {
        ERROR_NonFatalError("%s: Failed to create the lightmap texture!", function);
        return;
    }
    if (!GFX_SaveTextureToFile(path, GFX_IFF_PNG, texture))
        ERROR_NonFatalError("%s: Failed to save the lightmap to %s!", function, path);
    GFX_Release(texture);
}

} // namespace editor
