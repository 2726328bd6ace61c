// Shader effects: every shader definition's effect file is compiled here,
// with includes read through the package file system. The renderer draws
// with the effect loaded last.
#include "platform/renderer/d3d_renderer.h"

#include "core/error.h"
#include "core/file.h"
#include "core/shader.h"
#include "platform/gfx/effect.h"

#include <cstdlib>
#include <cstring>

// A whole file of the package file system in a malloc'ed buffer of exactly
// its size; fatal when it is missing or cannot be allocated.
static uint8_t* renderer_ReadWholeFile(const char* name, uint32_t* size, const char* function)
{
    CMemoryFile file = FILE_GetFileData(name, nullptr);
    *size = uint32_t(file.GetSize());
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

// Includes by the name written in the effect, from the package file system;
// system includes (<name>) fail.
class CD3DIncludeHandler : public CGfxIncludeHandler {
public:
    bool Open(bool systemInclude, const char* name, const void** data, u32* size) override
    {
        if (systemInclude)
            return false;
        *data = renderer_ReadWholeFile(name, size, "CD3DIncludeHandler::Open");
        return *data != nullptr;
    }
    void Close(const void* data) override { free(const_cast<void*>(data)); }
};

void CD3DRenderer::LoadShader(ShaderRecord* shader)
{
    if (!shader->effectFile[0]) {
        shader->effect = nullptr;
        return;
    }
    uint32_t size = 0;
    uint8_t* buffer = renderer_ReadWholeFile(shader->effectFile, &size, "CD3DRenderer::LoadShader");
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
        ERROR_FatalError("%s: Shader %s failed to compile with the following error(s): \n\n%s",
                         "CD3DRenderer::LoadShader", shader->name, errors);
        return;
    }
    // The renderer keeps a reference of its own: the shader list may be
    // cleared by a later definition file.
    GFX_AddRef(shader->effect);
    GFX_SafeRelease(m_effect);
    m_effect = shader->effect;
    SetViewportConstants();
}
