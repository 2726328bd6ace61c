/*
 * Mounts a zip archive by reading its central directory into FileEntry records, and inflates
 * single members. file_LoadZipFile checks the first local header, finds the
 * end-of-central-directory record, refuses archives that span disks, reads the whole directory,
 * and walks its records. It skips members that are unsupported, encrypted, folder-escaping,
 * directories or empty, and checks each local header and the stated sizes before it fills
 * source.entries. Any structural inconsistency is fatal. ZIP_DecompressBuffer inflates a deflated
 * member into a buffer of exactly its stated size and treats both a shorter and a longer stream as
 * corrupt.
 */
#include "core/zip.h"

#include "core/byte_order.h"
#include "core/error.h"
#include "core/file.h"
#include "core/text.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>
#include <zlib.h>

// Signatures are compared as little-endian 32-bit values read from the first four bytes of a
// record.
static constexpr uint32_t zip_LOCAL_SIGNATURE = 0x04034b50;
static constexpr uint32_t zip_CENTRAL_SIGNATURE = 0x02014b50;
// These are the fixed parts of each record, before its variable-length name, extra field and
// comment.
static constexpr int zip_END_RECORD_SIZE = 22;
static constexpr int zip_CENTRAL_HEADER_SIZE = 46;
static constexpr int zip_LOCAL_HEADER_SIZE = 30;
// The 1024-byte step plus the 4 bytes of a signature: consecutive windows overlap by 4 bytes, so a
// signature that straddles a step boundary still lies whole inside one window.
static constexpr int zip_SEARCH_WINDOW = 1028;
// The most that deflate makes of one byte: a 258-byte match coded in two
// bits.
static constexpr uint64_t zip_DEFLATE_MAX_RATIO = 1032;

// Searches the last 64 KiB for the end-of-central-directory signature, in
// overlapping 1028-byte windows from the end backwards; the hit nearest the
// end of a window wins. Answers its offset, or 0 when none is found.
static uint32_t zip_FindEndOfCentralDirectory(const CDiskFile& file)
{
    const int64_t fileSize = file.GetSize();
    const int64_t limit = std::min<int64_t>(fileSize, 65535);
    // Files shorter than five bytes answer 0 at once.
    if (limit < 5)
        return 0;
    uint8_t window[zip_SEARCH_WINDOW];
    // With a 10000-byte file, the first window is bytes 9996 to 9999, and the second starts at
    // 8972 and reads 1028 bytes, reaching back to 9999. distance is clamped to limit, and the
    // window at limit is the last one read.
    for (int64_t distance = 4;; distance += 1024) {
        distance = std::min(distance, limit);
        const int64_t position = fileSize - distance;
        const int32_t count = int32_t(std::min<int64_t>(zip_SEARCH_WINDOW, fileSize - position));
        if (file.ReadAt(position, window, count) != count)
            return 0;
        for (int32_t i = count - 4; i >= 0; --i) {
            if (window[i] == 'P' && window[i + 1] == 'K' && window[i + 2] == 5 && window[i + 3] == 6) {
                // A hit at offset 0 cannot be told apart from the answer for none found, so that
                // window is given up.
                if (position + i != 0)
                    return uint32_t(position + i);
                break;
            }
        }
        if (distance == limit)
            return 0;
    }
}

// A member name that could reach outside its folder if it were ever used
// as a path is not mounted.
static bool zip_IsUnsafeMemberName(const char* name)
{
    // Rejects an absolute name and a name with a drive letter, such as "c:".
    if (name[0] == '/' || (name[0] && name[1] == ':'))
        return true;
    // Each '/'-separated part is checked, and a part that is exactly ".." rejects the name.
    for (const char* part = name; part;) {
        const char* end = strchr(part, '/');
        const size_t length = end ? size_t(end - part) : strlen(part);
        if (length == 2 && part[0] == '.' && part[1] == '.')
            return true;
        part = end ? end + 1 : nullptr;
    }
    return false;
}

void file_LoadZipFile(FileSource& source)
{
    static const char* const name = "file_LoadZipFile";
    const CDiskFile& file = source.file;
    const int64_t fileSize = file.GetSize();

    uint8_t header[12];
    // The archive must begin with a local file header; data placed before it makes the file
    // invalid.
    if (file.ReadAt(0, header, sizeof(header)) != sizeof(header) || BYTEORDER_ReadU32(header) != zip_LOCAL_SIGNATURE) {
        ERROR_FatalError("%s: %s is not a valid zip file!", name, source.path);
        return;
    }

    const uint32_t endOffset = zip_FindEndOfCentralDirectory(file);
    uint8_t end[zip_END_RECORD_SIZE];
    if (endOffset == 0 || file.ReadAt(endOffset, end, sizeof(end)) != sizeof(end)) {
        ERROR_FatalError("%s: %s is corrupt!", name, source.path);
        return;
    }
    const uint16_t thisDisk = BYTEORDER_ReadU16(end + 4), directoryDisk = BYTEORDER_ReadU16(end + 6);
    const uint16_t recordsOnDisk = BYTEORDER_ReadU16(end + 8), recordsTotal = BYTEORDER_ReadU16(end + 10);
    // Only a single-disk archive, where both disk numbers are 0 and the two record counts agree,
    // is accepted.
    if (recordsOnDisk != recordsTotal || directoryDisk != 0 || thisDisk != 0) {
        ERROR_FatalError("%s: Error in %s: Zips spanning multiple files are not supported!", name, source.path);
        return;
    }
    const uint32_t directorySize = BYTEORDER_ReadU32(end + 12), directoryOffset = BYTEORDER_ReadU32(end + 16);
    // The sum is taken in 64 bits: offset 0xFFFFFFF0 plus size 0x20 would wrap in 32 bits and pass
    // the check.
    if (uint64_t(directoryOffset) + directorySize > endOffset) {
        ERROR_FatalError("%s: %s is corrupt!", name, source.path);
        return;
    }

    // The previous entries are dropped, and entries are added as each record passes its checks.
    source.entries.clear();
    std::vector<uint8_t> directory(directorySize);
    if (file.ReadAt(directoryOffset, directory.data(), int32_t(directorySize)) != int32_t(directorySize)) {
        ERROR_FatalError("%s: %s is corrupt!", name, source.path);
        return;
    }

    size_t at = 0;
    // Records are walked one after another; each must fit in the directory that was read, and no
    // size is trusted before that check.
    for (uint32_t record = 0; record < recordsOnDisk; ++record) {
        const uint8_t* h = directory.data() + at;
        if (at + zip_CENTRAL_HEADER_SIZE > directorySize || BYTEORDER_ReadU32(h) != zip_CENTRAL_SIGNATURE) {
            ERROR_FatalError("%s: %s is corrupt!", name, source.path);
            return;
        }
        const uint16_t flags = BYTEORDER_ReadU16(h + 8), method = BYTEORDER_ReadU16(h + 10);
        const uint32_t compressedSize = BYTEORDER_ReadU32(h + 20), size = BYTEORDER_ReadU32(h + 24);
        const uint16_t nameLength = BYTEORDER_ReadU16(h + 28);
        // For example, a 10-byte name with no extra field and no comment gives 46 + 10 = 56 bytes
        // to the next record.
        const size_t recordSize = size_t(zip_CENTRAL_HEADER_SIZE) + nameLength + BYTEORDER_ReadU16(h + 30) + BYTEORDER_ReadU16(h + 32);
        const uint32_t localOffset = BYTEORDER_ReadU32(h + 42);
        if (at + recordSize > directorySize) {
            ERROR_FatalError("%s: %s is corrupt!", name, source.path);
            return;
        }
        at += recordSize;

        char memberName[256];
        // The name is not terminated in the archive; it is cut to 255 bytes at a whole UTF-8
        // character.
        TEXT_CopyBytes(memberName, sizeof(memberName), reinterpret_cast<const char*>(h + zip_CENTRAL_HEADER_SIZE),
                       nameLength);

        // Only method 0 (stored) and method 8 (deflate) are read; any other member is reported and
        // skipped without stopping the mount.
        if (method != 0 && method != 8) {
            printf("file_LoadZipFile: %s: '%s' uses an unsupported compression algorithm.\n", source.name, memberName);
            continue;
        }
        // Bit 0 of the general-purpose flags marks encryption.
        if (flags & 0x1) {
            printf("file_LoadZipFile: %s: '%s' is encrypted and will be ignored.\n", source.name, memberName);
            continue;
        }
        // Names are lower-cased before they are checked and split, so every entry is stored in
        // lower case.
        TEXT_ToLowerInPlace(memberName);
        if (zip_IsUnsafeMemberName(memberName)) {
            printf("file_LoadZipFile: %s: '%s' leaves its folder and will be ignored.\n", source.name, memberName);
            continue;
        }

        FileEntry entry{};
        const char* slash = strrchr(memberName, '/');
        if (slash) {
            memcpy(entry.folder, memberName, size_t(slash - memberName));
            TEXT_Copy(entry.name, slash + 1);
        } else {
            TEXT_Copy(entry.name, memberName);
        }
        // A member whose name ends in '/' has an empty name part and is skipped here, like empty
        // files.
        if (size == 0 || compressedSize == 0 || !entry.name[0])
            continue; // directories and empty files

        uint8_t local[zip_LOCAL_HEADER_SIZE];
        // The local header is read because its name and extra-field lengths may differ from the
        // central record's, and the data starts after them.
        if (file.ReadAt(localOffset, local, sizeof(local)) != sizeof(local) || BYTEORDER_ReadU32(local) != zip_LOCAL_SIGNATURE) {
            ERROR_FatalError("%s: %s is corrupt!", name, source.path);
            return;
        }
        // For example, local offset 100 with a 10-byte name and no extra field gives data at 100 +
        // 30 + 10 = 140.
        const uint64_t dataOffset = uint64_t(localOffset) + zip_LOCAL_HEADER_SIZE + BYTEORDER_ReadU16(local + 26) + BYTEORDER_ReadU16(local + 28);
        const bool deflated = method != 0;
        // A member's stated size is allocated whole when it is read: sizes
        // that its data cannot hold (stored sizes that differ, more than
        // deflate's 1032 : 1 at best) are refused before that.
        if (dataOffset + compressedSize > uint64_t(fileSize) || (!deflated && compressedSize != size) ||
            (deflated && uint64_t(size) > uint64_t(compressedSize) * zip_DEFLATE_MAX_RATIO)) {
            ERROR_FatalError("%s: %s is corrupt!", name, source.path);
            return;
        }
        entry.flags = deflated ? FILEENTRY_DEFLATED : 0;
        // The data range was checked against the file size above before it is stored in 32 bits.
        entry.dataOffset = uint32_t(dataOffset);
        entry.size = size;
        entry.compressedSize = compressedSize;
        source.entries.push_back(entry);
    }
}

int ZIP_DecompressBuffer(uint8_t* destination, const uint8_t* source, uint32_t size, uint32_t compressedSize)
{
    static const char* const name = "ZIP_DecompressBuffer";
    z_stream stream{};
    stream.next_in = const_cast<Bytef*>(source);
    stream.avail_in = compressedSize;
    // A window of -15 selects raw deflate data without a zlib header or trailer, which is how zip
    // members store it.
    if (inflateInit2(&stream, -15) != Z_OK) {
        ERROR_FatalError("%s: Couldn't decompress file!\n", name);
        return Z_STREAM_ERROR;
    }
    stream.next_out = destination;
    stream.avail_out = size;
    // The whole input and the whole output buffer are supplied, so one call should reach the end
    // of the stream.
    int result = inflate(&stream, Z_SYNC_FLUSH);
    const char* fault = nullptr;
    if (result != Z_OK && result != Z_STREAM_END) {
        fault = "%s: Corrupt zlib stream!";
    } else if (stream.avail_out != 0) {
        fault = "%s: Ran out of data in zlib stream!";
    } else if (result != Z_STREAM_END) {
        // The stated size is filled; a stream that still yields data is
        // larger than its directory says.
        uint8_t extra;
        stream.next_out = &extra;
        stream.avail_out = 1;
        result = inflate(&stream, Z_SYNC_FLUSH);
        // Z_BUF_ERROR with the spare byte still free means that no more output came, which is
        // accepted; any byte written means that the member is larger than stated.
        if (stream.avail_out == 0 || (result != Z_OK && result != Z_STREAM_END && result != Z_BUF_ERROR))
            fault = "%s: Corrupt zlib stream!";
    }
    // inflateEnd runs on every path after a successful init, so zlib's state is freed before any
    // fatal error is reported; the caller gets its result, not inflate's.
    const int endResult = inflateEnd(&stream);
    if (fault)
        ERROR_FatalError(fault, name);
    return endResult;
}
