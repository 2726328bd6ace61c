// Fuzz target: arbitrary bytes as a .x file through the reader; a file it
// reads must write back (binary) and read again as the same document.
#include "gfx/xfile_writer.h"
#include "tests/gfx/mesh_test_support.h"

#include <cstdint>
#include <cstdio>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    XFileDocument document;
    char error[256];
    if (!GFX_ReadXFile(data, size, &document, error, sizeof(error)))
        return 0;
    document.format = XFILE_BINARY;
    std::string bytes;
    GFX_WriteXFile(document, &bytes);
    XFileDocument again;
    if (!GFX_ReadXFile(bytes.data(), bytes.size(), &again, error, sizeof(error))) {
        fprintf(stderr, "written document refused: %s\n", error);
        __builtin_trap();
    }
    const std::string differences = TEST_CompareDocuments(document, again);
    if (!differences.empty()) {
        fprintf(stderr, "written document differs:\n%s", differences.c_str());
        __builtin_trap();
    }
    return 0;
}
