/*
 * Reads effect source files whole into malloc'ed buffers and compiles them through the graphics
 * layer. EFFECTFILE_Compile reads the main file and passes a CEffectIncludeHandler, so each
 * include is read the same way and freed again by its Close. It frees its own buffer once
 * GFX_CreateEffect returns.
 */
#include "core/effect_file.h"

#include "core/error.h"
#include "core/file.h"

#include <cstdlib>
#include <cstring>

uint8_t* EFFECTFILE_TakeData(CMemoryFile& file, uint32_t* size, const char* function)
{
    *size = file.GetSize() > 0 ? uint32_t(file.GetSize()) : 0;
    // One byte is allocated for an empty file, so a null result can only mean that the allocation
    // failed.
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

uint8_t* EFFECTFILE_ReadFile(const char* name, uint32_t* size, const char* function)
{
    CMemoryFile file = FILE_GetFileData(name, nullptr);
    return EFFECTFILE_TakeData(file, size, function);
}

bool CEffectIncludeHandler::Open(bool systemInclude, const char* name, const void** data, u32* size)
{
    if (systemInclude || !FILE_FileExists(name, nullptr))
        return false;
    *data = EFFECTFILE_ReadFile(name, size, "CD3DIncludeHandler::Open");
    return *data != nullptr;
}

void CEffectIncludeHandler::Close(const void* data)
{
    free(const_cast<void*>(data));
}

bool EFFECTFILE_Compile(const char* name, const char* shownName, const char* function, GfxEffect** effect)
{
    uint32_t size = 0;
    uint8_t* buffer = EFFECTFILE_ReadFile(name, &size, function);
    if (!buffer)
        return false;
    CEffectIncludeHandler includes;
    // The compiler's error text goes into one static buffer, cleared before each compile and
    // shared by every call, so compiles must not overlap.
    static char errors[8192];
    errors[0] = 0;
    const GfxResult result =
        GFX_CreateEffect(reinterpret_cast<const char*>(buffer), size, &includes, effect, errors, sizeof(errors));
    free(buffer);
    if (result != GFX_OK) {
        *effect = nullptr;
        ERROR_FatalError("%s: Shader %s failed to compile with the following error(s): \n\n%s", function, shownName,
                         errors);
        return false;
    }
    return true;
}
