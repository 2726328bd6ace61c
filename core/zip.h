// Zip archives: the central directory of an archive becomes the entries of
// its file source; deflated members are inflated with zlib. Only
// single-volume archives with stored or deflated, unencrypted members are
// read. Archives are untrusted (mods, Workshop items): every record is
// checked against the bounds of the file before it is used.
#pragma once

#include <cstdint>

struct FileSource;

// Replaces the source's entries with the archive's members. The source's
// file must be open. Structural faults are fatal with the corrupt message.
void file_LoadZipFile(FileSource& source);

// Inflates a raw deflate stream of compressedSize bytes into exactly size
// bytes; anything else is fatal. Returns the result of inflateEnd.
int ZIP_DecompressBuffer(uint8_t* destination, const uint8_t* source, uint32_t size, uint32_t compressedSize);
