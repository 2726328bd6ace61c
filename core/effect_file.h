// The effect files the game's and the editor's renderers compile, and the
// files those effects include, read whole from the package file system.
#pragma once

#include "core/memory_file.h"
#include "gfx/effect.h"

#include <cstdint>

// A malloc'ed copy of the file's data (at least one byte, for an empty
// file), its length in *size; a negative size counts as empty. The file is
// closed. Fatal, naming the function, when the copy cannot be allocated.
uint8_t* EFFECTFILE_TakeData(CMemoryFile& file, uint32_t* size, const char* function);
// The named file as EFFECTFILE_TakeData gives it; fatal when it is missing.
uint8_t* EFFECTFILE_ReadFile(const char* name, uint32_t* size, const char* function);

// The named effect file compiled with its includes into *effect (main
// thread). When it does not compile, *effect is null and the error fatal,
// naming the function and the shown name, with the compiler's text. False
// when there is no effect.
bool EFFECTFILE_Compile(const char* name, const char* shownName, const char* function, GfxEffect** effect);

// Includes by the name the effect writes. A system include (<name>) or a
// file that is not there fails the compile, which names it.
class CEffectIncludeHandler : public CGfxIncludeHandler {
public:
    bool Open(bool systemInclude, const char* name, const void** data, u32* size) override;
    void Close(const void* data) override;
};
