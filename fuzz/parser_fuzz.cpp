// Fuzz target: arbitrary text through both tokenizer entry points.
#include "core/parser.h"
#include "fuzz/fuzz_support.h"

#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A fatal error is raised as FuzzFatal, which both try blocks below catch.
    FUZZ_InstallFatalHandler();
    try {
        CMemoryFile stream;
        stream.Write(data, int32_t(size));
        PARSER_OpenFile("fuzz.def", stream);
        // No token may be longer than 254 characters.
        while (PARSER_NextToken())
            if (strlen(PARSER_GetToken()) > 254)
                __builtin_trap();
        PARSER_CloseFile();
    } catch (const FuzzFatal&) {
        // The file is closed on this path too, so the next run opens a new one.
        PARSER_CloseFile();
    }
    const std::string text(reinterpret_cast<const char*>(data), size);
    try {
        const char* cursor = text.c_str();
        // The loop stops at a length of zero or less; the string's terminator ends the scan.
        for (int32_t n; (n = PARSER_GetTokenLength(&cursor)) > 0;)
            cursor += n;
    } catch (const FuzzFatal&) {
    }
    return 0;
}
