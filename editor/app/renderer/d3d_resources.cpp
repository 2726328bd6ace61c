// Textures from the catalogue's picture files, the effects of the shader
// definitions, and the lightmap written as a picture.
#include "core/error.h"
#include "core/file.h"
#include "core/shader.h"
#include "editor/app/renderer/d3d_renderer.h"
#include "editor/model/editor_services.h"
#include "editor/model/lightmap_image.h"
#include "editor/model/texture_catalogue.h"
#include "platform/gfx/effect.h"
#include "platform/gfx/image_io.h"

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

// A whole file of the file system in a malloc'ed buffer.
static uint8_t* renderer_ReadWholeFile(const char* name, uint32_t* size, const char* function)
{
    CMemoryFile file = FILE_GetFileData(name, nullptr);
    *size = uint32_t(std::max(file.GetSize(), 0));
    uint8_t* buffer = static_cast<uint8_t*>(malloc(*size ? *size : 1));
    if (!buffer) {
        file.Close();
        ERROR_FatalError("%s: Failed to allocate %d bytes!", function, int(*size));
        return nullptr;
    }
    if (*size)
        memcpy(buffer, file.GetData(), *size);
    file.Close();
    return buffer;
}

// Includes by the name the effect writes, through the file system.
class CD3DIncludeHandler : public CGfxIncludeHandler {
public:
    bool Open(bool systemInclude, const char* name, const void** data, u32* size) override
    {
        if (systemInclude || !FILE_FileExists(name, nullptr))
            return false;
        *data = renderer_ReadWholeFile(name, size, "CD3DIncludeHandler::Open");
        return *data != nullptr;
    }
    void Close(const void* data) override { free(const_cast<void*>(data)); }
};

void CD3DRenderer::LoadShader(ShaderRecord* shader)
{
    if (!shader)
        return;
    GFX_SafeRelease(shader->effect);
    if (!shader->effectFile[0])
        return;
    static const char* const function = "CD3DRenderer::LoadShader";
    uint32_t size = 0;
    uint8_t* buffer = renderer_ReadWholeFile(shader->effectFile, &size, function);
    if (!buffer)
        return;
    CD3DIncludeHandler includes;
    static char errors[8192];
    errors[0] = 0;
    const GfxResult result = GFX_CreateEffect(reinterpret_cast<const char*>(buffer), size, &includes, &shader->effect,
                                              errors, sizeof(errors));
    free(buffer);
    if (result != GFX_OK) {
        shader->effect = nullptr;
        ERROR_FatalError("%s: Shader %s failed to compile with the following error(s): \n\n%s", function,
                         shader->effectFile, errors);
    }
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
