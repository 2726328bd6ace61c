// The compressed .x formats: after the 16-byte header, the size of the whole
// uncompressed file (header included) and then blocks of at most 32 KiB of
// output, each a u16 output size, a u16 size of what follows, "CK" and a raw
// deflate stream that uses the block before it as its dictionary.
#include "gfx/xfile_internal.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

// Each block holds at most this many output bytes, and this is also the most output carried from
// one block into the next as its dictionary.
static constexpr size_t MSZIP_BLOCK = 32768;

// The declared size is checked first, then each block is inflated in turn onto the end of one
// growing output; the first bad block sets the error text and returns false, as does a total that
// differs from the declared size. Example: declared 50016 gives expected 50000, which is two
// blocks of 32768 and 17232 bytes.
bool xfile_Inflate(const u8* data, size_t size, std::vector<u8>* out, std::string* error) {
    out->clear();
    if (size < 4) {
        *error = "compressed file ends before its size";
        return false;
    }
    u32 declared;
    std::memcpy(&declared, data, 4);
    // The declared size counts the 16 header bytes, so the subtraction is only reached when it is
    // at least the header size, and the cap bounds the memory the output may take.
    if (declared < XFILE_HEADER_SIZE || declared - XFILE_HEADER_SIZE > XFILE_MAX_INFLATED) {
        *error = "compressed file states an impossible size";
        return false;
    }
    const size_t expected = declared - XFILE_HEADER_SIZE;
    z_stream stream{};
    // Negative window bits make zlib read raw deflate with no zlib header or checksum, because
    // each block carries only "CK" before its data.
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) {
        *error = "out of memory";
        return false;
    }
    size_t pos = 4;
    bool ok = true;
    while (ok && pos < size) {
        if (size - pos < 6) {
            *error = "compressed block header cut short";
            ok = false;
            break;
        }
        u16 blockSize, packedSize;
        std::memcpy(&blockSize, data + pos, 2);
        std::memcpy(&packedSize, data + pos + 2, 2);
        pos += 4;
        // packedSize covers "CK" plus the deflate data, so it must be at least 2 and fit in the
        // bytes left; byte offsets in error texts add the header so they count from the start of
        // the file.
        if (packedSize < 2 || packedSize > size - pos || data[pos] != 'C' || data[pos + 1] != 'K') {
            *error = "bad compressed block at byte " + std::to_string(pos + XFILE_HEADER_SIZE);
            ok = false;
            break;
        }
        if (blockSize > MSZIP_BLOCK || out->size() + blockSize > expected) {
            *error = "compressed block larger than the file it belongs to";
            ok = false;
            break;
        }
        const size_t before = out->size();
        out->resize(before + blockSize);
        // Each block is its own deflate stream: the reset clears the previous stream's state, and
        // up to 32 KiB of output already written becomes the dictionary instead.
        inflateReset(&stream);
        if (before > 0) {
            const size_t dictionary = std::min(before, MSZIP_BLOCK);
            inflateSetDictionary(&stream, out->data() + before - dictionary, (uInt)dictionary);
        }
        stream.next_in = const_cast<u8*>(data + pos + 2);
        stream.avail_in = packedSize - 2u;
        stream.next_out = out->data() + before;
        stream.avail_out = blockSize;
        const int result = inflate(&stream, Z_FINISH);
        // Z_BUF_ERROR is let through; what decides is avail_out reaching zero, meaning the block
        // filled exactly the output size it stated.
        if ((result != Z_STREAM_END && result != Z_OK && result != Z_BUF_ERROR) || stream.avail_out != 0) {
            *error = "compressed block does not inflate to its size at byte " + std::to_string(pos + XFILE_HEADER_SIZE);
            ok = false;
            break;
        }
        pos += packedSize;
    }
    inflateEnd(&stream);
    // A body with no blocks reaches this point with an empty output and passes only when the
    // header states a size of exactly 16.
    if (ok && out->size() != expected) {
        *error = "compressed data holds " + std::to_string(out->size()) + " bytes, its header says " +
                 std::to_string(expected);
        ok = false;
    }
    return ok;
}

// Writes the form xfile_Inflate reads: the declared size, then one block per 32 KiB of body, each
// using the 32 KiB before it as its dictionary; the 16-byte header itself is not written here.
void xfile_Deflate(const u8* body, size_t size, std::string* out) {
    const u32 declared = (u32)(size + XFILE_HEADER_SIZE);
    out->append((const char*)&declared, 4);
    z_stream stream{};
    deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    // Sized from deflateBound for a full block plus slack, so that a single deflate call with
    // Z_FINISH can complete each block.
    std::vector<u8> packed(deflateBound(&stream, MSZIP_BLOCK) + 16);
    for (size_t pos = 0; pos < size; pos += MSZIP_BLOCK) {
        const size_t blockSize = std::min(MSZIP_BLOCK, size - pos);
        deflateReset(&stream);
        if (pos > 0)
            deflateSetDictionary(&stream, body + pos - MSZIP_BLOCK, (uInt)MSZIP_BLOCK);
        stream.next_in = const_cast<u8*>(body + pos);
        stream.avail_in = (uInt)blockSize;
        stream.next_out = packed.data();
        stream.avail_out = (uInt)packed.size();
        deflate(&stream, Z_FINISH);
        // total_out counts this block only, since deflateReset sets it back to zero; the 2 added
        // covers "CK".
        const u16 sizes[2] = {(u16)blockSize, (u16)(stream.total_out + 2)};
        out->append((const char*)sizes, 4);
        out->append("CK", 2);
        out->append((const char*)packed.data(), stream.total_out);
    }
    deflateEnd(&stream);
}
