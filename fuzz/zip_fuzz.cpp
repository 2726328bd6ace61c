// Fuzz target: an arbitrary file read as a mod archive, then every member
// read out of it.
#include "core/file.h"
#include "core/zip.h"
#include "fuzz/fuzz_support.h"

#include <cstdio>
#include <cstdlib>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FUZZ_InstallFatalHandler();
    // An in-memory file holding the input, opened again by its /proc/self/fd path so the archive
    // reader opens it as it would a file on disk. A failed create or a short write skips the
    // input.
    const int fd = memfd_create("zip", 0);
    if (fd < 0 || write(fd, data, size) != ssize_t(size)) {
        if (fd >= 0)
            close(fd);
        return 0;
    }
    char path[64];
    snprintf(path, sizeof(path), "/proc/self/fd/%d", fd);
    {
        // Kept in an inner scope so the source is destroyed before the descriptor is closed below.
        FileSource source;
        snprintf(source.path, sizeof(source.path), "%s", "fuzz.qpk");
        snprintf(source.name, sizeof(source.name), "%s", "fuzz.qpk");
        if (source.file.Open(path, "rb")) {
            try {
                file_LoadZipFile(source);
                for (const FileEntry& entry : source.entries) {
                    // The packed buffer takes the entry's compressed size and the output its
                    // stated size; both come from the archive's own records.
                    std::vector<uint8_t> packed(entry.compressedSize), out(entry.size);
                    if (source.file.ReadAt(entry.dataOffset, packed.data(), int32_t(packed.size())) != int32_t(packed.size()))
                        abort(); // the reader promised the data lies inside the file
                    // Only deflated entries are decompressed; the others are checked by the read
                    // alone.
                    if (entry.flags & FILEENTRY_DEFLATED) {
                        try {
                            ZIP_DecompressBuffer(out.data(), packed.data(), entry.size, entry.compressedSize);
                        } catch (const FuzzFatal&) {
                        }
                    }
                }
            } catch (const FuzzFatal&) {
            }
        }
    }
    close(fd);
    return 0;
}
