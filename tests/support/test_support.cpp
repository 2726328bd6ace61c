/*
 * Helpers the test programs share: temporary folders, fatal errors turned into exceptions,
 * byte-exact builders for files the game reads (zip archives, prefabs, wave files, font entries),
 * and readers of what the code under test produced. TEST_StartFileSystem combines several of them.
 * It gives a TempFolder's game/data a placeholder TEST_MakeZip archive for each archive the test
 * has not written, then starts the arguments and the file system on it. The little-endian writers
 * underlie every builder.
 */
#include "tests/support/test_support.h"

#include "core/args.h"
#include "core/byte_order.h"
#include "core/console.h"
#include "core/error.h"
#include "core/file.h"
#include "gfx/image_io.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <zlib.h>

namespace fs = std::filesystem;

// Installed while a FatalErrorCatcher lives: throwing unwinds out of the error path, so a test
// catches the fatal error instead of the program ending.
static void test_ThrowFatal(const char* text)
{
    throw FatalErrorThrown(text);
}

FatalErrorCatcher::FatalErrorCatcher()
{
    ERROR_SetPresenter(test_ThrowFatal);
}

FatalErrorCatcher::~FatalErrorCatcher()
{
    // Puts back null, whatever presenter was set before this catcher was made.
    ERROR_SetPresenter(nullptr);
}

TempFolder::TempFolder()
{
    // The process-wide counter keeps two folders of one process apart even if the random value
    // repeats; the random value keeps apart the folders of programs run at the same time.
    static std::atomic<int> counter;
    std::random_device random;
    m_path = fs::temp_directory_path() /
             ("quarn-test-" + std::to_string(random()) + "-" + std::to_string(counter++));
    fs::create_directories(m_path);
}

TempFolder::~TempFolder()
{
    // The error_code overload keeps a failed removal from throwing out of a destructor.
    std::error_code error;
    fs::remove_all(m_path, error);
}

fs::path TempFolder::Write(const std::string& name, const std::string& bytes) const
{
    const fs::path path = m_path / name;
    // Makes the folders the name needs, so a name such as game/data/x.zip works.
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

std::string TEST_ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

fs::path TEST_SharedDataFolder()
{
    // QUARN_TESTDATA, when set, names the folder outright (a runner's own
    // copy, or none).
    if (const char* env = getenv("QUARN_TESTDATA"))
        return fs::is_directory(env) ? fs::path(env) : fs::path();
    std::vector<fs::path> candidates;
    candidates.push_back(fs::path(QUARN_SOURCE_DIR) / "../shared/testdata");
    // Checkouts made elsewhere on the development machine (CI's clean clone).
    candidates.emplace_back("/work/shared/testdata");
    for (const fs::path& candidate : candidates)
        if (fs::is_directory(candidate))
            return candidate;
    return {};
}

bool TEST_UnderCI()
{
    const char* ci = getenv("CI");
    return ci && ci[0] && strcmp(ci, "false") != 0 && strcmp(ci, "0") != 0;
}

std::string TEST_MissingText(const std::string& what)
{
    std::string text = "needs " + what + ", which this machine lacks";
    if (TEST_UnderCI())
        text += " (under CI, CI=true, a test that cannot run fails rather than skips)";
    return text;
}

fs::path TEST_SourceFolder()
{
    return fs::path(QUARN_SOURCE_DIR);
}

std::vector<std::string> TEST_SampleObjectDefinitions()
{
    std::vector<std::string> files;
    for (const fs::directory_entry& entry : fs::directory_iterator(TEST_SourceFolder() / "data/scriptdefs/objectdef"))
        files.push_back(entry.path().string());
    // The directory's order is unspecified; sorting the paths, all in one folder, gives file name
    // order.
    std::sort(files.begin(), files.end());
    return files;
}

static void test_Put16(std::string& out, uint32_t v)
{
    // Low byte first: 0x1234 is written as 0x34, then 0x12.
    out += char(v & 0xff);
    out += char((v >> 8) & 0xff);
}

static void test_Put32(std::string& out, uint32_t v)
{
    test_Put16(out, v & 0xffff);
    test_Put16(out, v >> 16);
}

std::string TEST_MakeZip(const std::vector<ZipMember>& members)
{
    std::string out, directory;
    for (const ZipMember& member : members) {
        std::string data = member.bytes;
        if (member.deflate) {
            z_stream stream{};
            // Negative window bits give raw deflate data with no zlib header, as a zip member
            // holds; deflateBound sizes the buffer so that one Z_FINISH call packs it all.
            deflateInit2(&stream, 9, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
            std::string packed(deflateBound(&stream, uLong(data.size())), '\0');
            stream.next_in = reinterpret_cast<Bytef*>(data.data());
            stream.avail_in = uInt(data.size());
            stream.next_out = reinterpret_cast<Bytef*>(packed.data());
            stream.avail_out = uInt(packed.size());
            deflate(&stream, Z_FINISH);
            packed.resize(stream.total_out);
            deflateEnd(&stream);
            data = packed;
        }
        // The checksum is of the unpacked bytes, which readers check after inflating; the headers
        // give both the packed and the unpacked size.
        const uint32_t crc = uint32_t(crc32(0, reinterpret_cast<const Bytef*>(member.bytes.data()), uInt(member.bytes.size())));
        const uint32_t offset = uint32_t(out.size());
        const uint16_t method = member.deflate ? 8 : 0;
        test_Put32(out, 0x04034b50);
        test_Put16(out, 20), test_Put16(out, 0), test_Put16(out, method), test_Put32(out, 0);
        test_Put32(out, crc), test_Put32(out, uint32_t(data.size())), test_Put32(out, uint32_t(member.bytes.size()));
        test_Put16(out, uint16_t(member.name.size())), test_Put16(out, 0);
        out += member.name;
        out += data;

        // The member's central directory entry, carrying its local header's offset, is appended
        // after all the members.
        test_Put32(directory, 0x02014b50);
        test_Put16(directory, 20), test_Put16(directory, 20), test_Put16(directory, 0), test_Put16(directory, method);
        test_Put32(directory, 0), test_Put32(directory, crc);
        test_Put32(directory, uint32_t(data.size())), test_Put32(directory, uint32_t(member.bytes.size()));
        test_Put16(directory, uint16_t(member.name.size())), test_Put16(directory, 0), test_Put16(directory, 0);
        test_Put16(directory, 0), test_Put16(directory, 0), test_Put32(directory, 0), test_Put32(directory, offset);
        directory += member.name;
    }
    // End record: the member count twice, the directory's size and offset, and no comment. With no
    // members the archive is this record alone.
    const uint32_t directoryOffset = uint32_t(out.size());
    out += directory;
    test_Put32(out, 0x06054b50);
    test_Put16(out, 0), test_Put16(out, 0);
    test_Put16(out, uint16_t(members.size())), test_Put16(out, uint16_t(members.size()));
    test_Put32(out, uint32_t(directory.size())), test_Put32(out, directoryOffset);
    test_Put16(out, 0);
    return out;
}

void TEST_StartFileSystem(const TempFolder& root, const std::vector<std::string>& arguments)
{
    // Only archives not already there get a placeholder, so a test may write its own under root
    // first; each placeholder holds about.txt, whose text is the archive's name.
    for (const char* archive : {"data_scriptdefs.zip", "data_graphics.zip", "data_audio.zip", "data_maps.zip",
                                "data_meshes.zip", "data_maptextures.zip", "data_meshtextures.zip"})
        if (!fs::exists(root.Path() / "game/data" / archive))
            root.Write(std::string("game/data/") + archive, TEST_MakeZip({{"about.txt", archive}}));
    std::vector<std::string> args{(root.Path() / "game/Quarn").string()};
    args.insert(args.end(), arguments.begin(), arguments.end());
    std::vector<const char*> argv;
    for (const std::string& arg : args)
        argv.push_back(arg.c_str());
    // Captured and dropped: the progress lines the start prints.
    testing::internal::CaptureStdout();
    ARGS_Construct(int(argv.size()), argv.data());
    FILE_Construct();
    testing::internal::GetCapturedStdout();
}

std::string TEST_ParamName(const std::string& text, size_t index)
{
    std::string name;
    for (const char c : text) {
        // Checked before adding, so the text part holds at most 48 characters, plus a closing
        // underscore.
        if (name.size() >= 48)
            break;
        const bool word = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        // Each run of other characters becomes one underscore, and a leading run becomes none:
        // "Hello, world!" with index 3 gives "Hello_world_3".
        if (word)
            name += c;
        else if (!name.empty() && name.back() != '_')
            name += '_';
    }
    if (!name.empty() && name.back() != '_')
        name += '_';
    return name + std::to_string(index);
}

std::string TEST_Quoted(const std::string& text, size_t limit)
{
    std::string quoted = "\"";
    // limit counts bytes of the text, so an escaped byte still counts once.
    for (size_t i = 0; i < text.size() && i < limit; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '\n')
            quoted += "\\n";
        else if (c == '\r')
            quoted += "\\r";
        else if (c == '\t')
            quoted += "\\t";
        else if (c == '"' || c == '\\')
            quoted += std::string("\\") + char(c);
        else if (c < 0x20 || c >= 0x7F)
            quoted += "\\x" + std::string(1, "0123456789abcdef"[c >> 4]) + "0123456789abcdef"[c & 15];
        else
            quoted += char(c);
    }
    quoted += '"';
    if (text.size() > limit)
        quoted += "...";
    return quoted;
}

std::string TEST_FontEntry(const char* name)
{
    std::ostringstream out;
    out << "{ name = \"" << name << "\" texture = \"font.png\" height = 24 spacewidth = 5 basekerning = 0\n";
    // Glyphs 33 to 126 sit side by side, 10 apart: '!' at 0, '"' at 10, '~' at 930.
    for (int c = 33; c < 127; c++)
        out << "  " << c << " = { " << (c - 33) * 10 << ", 0, 10, 12, false }\n";
    out << "}\n";
    return out.str();
}

std::string TEST_ConsoleLine(int age)
{
    char line[CONSOLE_LINE_SIZE];
    return CONSOLE_GetLogLine(age, line) ? line : "";
}

std::vector<uint32_t> TEST_DecodeImage(const std::string& file, uint32_t& width, uint32_t& height)
{
    GfxTexture* texture = nullptr;
    GfxImageInfo info{};
    // Zeroed first, so a file that cannot be read reports 0 x 0 along with the empty result.
    width = height = 0;
    if (GFX_CreateTextureFromFileInMemoryEx(file.data(), uint32_t(file.size()), GFX_DEFAULT_SIZE, GFX_DEFAULT_SIZE, 1,
                                            GFX_IMAGEFILTER_NONE, &texture, &info) != GFX_OK)
        return {};
    std::vector<uint32_t> pixels(size_t(info.width) * info.height);
    GfxLockedRect locked;
    if (GFX_LockRect(texture, 0, &locked, nullptr, GFX_LOCK_READONLY)) {
        // pitch is bytes per row and may exceed width times four, so rows are stepped by pitch / 4
        // words; if the lock fails, the pixels stay zero.
        for (uint32_t y = 0; y < info.height; y++)
            for (uint32_t x = 0; x < info.width; x++)
                pixels[size_t(y) * info.width + x] =
                    static_cast<const uint32_t*>(locked.bits)[size_t(y) * size_t(locked.pitch / 4) + x];
        GFX_UnlockRect(texture, 0);
    }
    GFX_Release(texture);
    width = info.width, height = info.height;
    return pixels;
}

void TEST_PutU32(std::string& bytes, uint32_t value)
{
    uint8_t word[4];
    BYTEORDER_WriteU32(word, value);
    bytes.append(reinterpret_cast<const char*>(word), 4);
}

static void test_PutU16(std::string& bytes, uint16_t value)
{
    bytes += char(value & 0xFF);
    bytes += char(value >> 8);
}

static void test_PutF32(std::string& bytes, float value)
{
    uint32_t bits;
    // memcpy moves the float's bits into the word without breaking aliasing rules.
    memcpy(&bits, &value, 4);
    TEST_PutU32(bytes, bits);
}

std::string TEST_MakePrefab(const std::vector<std::vector<int16_t>>& corners,
                            const std::vector<std::vector<uint32_t>>& faces, const char* texture)
{
    const auto text = [](std::string& bytes, const char* value) {
        char field[32] = {};
        // A 32-byte text field, zero padded; strncpy stops one byte short, so a longer value is
        // cut to 31 bytes and the last byte stays zero.
        strncpy(field, value, sizeof(field) - 1);
        bytes.append(field, sizeof(field));
    };
    std::string bytes = "PPFB";
    TEST_PutU32(bytes, 2);
    TEST_PutU32(bytes, uint32_t(corners.size()));
    TEST_PutU32(bytes, uint32_t(faces.size()));
    for (const std::vector<int16_t>& corner : corners) {
        // Each coordinate, as many as the corner's vector holds, is written as its 16
        // two's-complement bits.
        for (int16_t coordinate : corner)
            test_PutU16(bytes, uint16_t(coordinate));
        test_PutF32(bytes, 1.0f);
        test_PutF32(bytes, 1.0f);
    }
    for (const std::vector<uint32_t>& face : faces) {
        // Corner numbers are written as given, not checked against the number of corners.
        TEST_PutU32(bytes, uint32_t(face.size()));
        for (uint32_t number : face)
            TEST_PutU32(bytes, number);
        TEST_PutU32(bytes, 0); // flags
        text(bytes, texture);
        for (float value : {0.0f, 1.0f, 1.0f, 0.0f, 0.0f}) // rotation, scale, offsets
            test_PutF32(bytes, value);
        bytes.append(3, '\0'); // flips, texture plane
        bytes.push_back('\xff'); // light
        TEST_PutU32(bytes, 0xFFFFFFFF); // ambient colour
        TEST_PutU32(bytes, 0); // friction
        TEST_PutU32(bytes, 0); // surface value
        text(bytes, "");        // face action
        TEST_PutU32(bytes, 0);  // activation
        bytes.append(3, '\0'); // activated by, tag
        for (int i = 0; i < 5; ++i)
            text(bytes, "");
        TEST_PutU32(bytes, 0); // shader effects
        TEST_PutU32(bytes, 0); // fog colour
        test_PutF32(bytes, 0.0f);
        test_PutF32(bytes, 0.0f);
    }
    return bytes;
}

std::string TEST_MakeWave(uint16_t channels, uint32_t rate, uint16_t bits, const std::string& samples, uint16_t tag)
{
    std::string out = "RIFF";
    // The RIFF size counts what follows its own field: "WAVE" 4, the fmt chunk's header 8 and body
    // 16, the data header 8, and the samples.
    TEST_PutU32(out, uint32_t(4 + 8 + 16 + 8 + samples.size()));
    out += "WAVEfmt ";
    TEST_PutU32(out, 16);
    test_PutU16(out, tag);
    test_PutU16(out, channels);
    TEST_PutU32(out, rate);
    // Byte rate, then block align: 2 channels at 22050 Hz and 16 bits give 88200 bytes a second
    // and 4 bytes a frame.
    TEST_PutU32(out, rate * channels * bits / 8);
    test_PutU16(out, uint16_t(channels * bits / 8));
    test_PutU16(out, bits);
    out += "data";
    TEST_PutU32(out, uint32_t(samples.size()));
    return out + samples;
}
