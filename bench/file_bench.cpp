// Reads every member of a deflated archive through the package file system
// and, beside it, inflates the same members straight from memory with zlib,
// so the file system's own overhead shows as the ratio of the two.
#include "core/args.h"
#include "core/file.h"
#include "tests/support/test_support.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <zlib.h>

namespace {

// Two hundred members, each a little over 48 KiB of text.
constexpr int kMembers = 200;

struct Archive {
    TempFolder root;
    std::vector<ZipMember> members;
    std::vector<std::string> packed; // raw deflate streams of the members

    Archive()
    {
        for (int i = 0; i < kMembers; ++i) {
            std::string text;
            // Lines are appended until the text reaches 48 * 1024 bytes, so every member is highly
            // repetitive and compresses well.
            for (int line = 0; text.size() < 48 * 1024; ++line)
                text += "definition " + std::to_string(i) + " line " + std::to_string(line) + " { key = value }\n";
            members.push_back({"defs/file" + std::to_string(i) + ".txt", text, true});
        }
        const std::string zip = TEST_MakeZip(members);
        // The same archive is written under all seven package names in game/data.
        for (const char* name : {"data_scriptdefs.zip", "data_graphics.zip", "data_audio.zip", "data_maps.zip",
                                 "data_meshes.zip", "data_maptextures.zip", "data_meshtextures.zip"})
            root.Write(std::string("game/data/") + name, zip);
        for (const ZipMember& member : members) {
            z_stream stream{};
            // Level 9, window bits -15 for a raw deflate stream with no zlib header or trailer,
            // memory level 8; sizing the output by deflateBound lets a single Z_FINISH call finish
            // the stream.
            deflateInit2(&stream, 9, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
            std::string out(deflateBound(&stream, uLong(member.bytes.size())), '\0');
            stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(member.bytes.data()));
            stream.avail_in = uInt(member.bytes.size());
            stream.next_out = reinterpret_cast<Bytef*>(out.data());
            stream.avail_out = uInt(out.size());
            deflate(&stream, Z_FINISH);
            out.resize(stream.total_out);
            deflateEnd(&stream);
            packed.push_back(out);
        }
        // APPDATA and the program path both point inside the temporary folder before
        // FILE_Construct, so the file system finds its game folder and packages there.
        setenv("APPDATA", (root.Path() / "appdata").c_str(), 1);
        const std::string program = (root.Path() / "game/Quarn").string();
        const char* argv[] = {program.c_str()};
        ARGS_Construct(1, argv);
        FILE_Construct();
    }
};

Archive& TheArchive()
{
    // Built once and shared, so both benchmarks work on the same members and the archive's setup
    // stays out of their timings.
    static Archive archive;
    return archive;
}

void BM_FileSystemRead(benchmark::State& state)
{
    Archive& archive = TheArchive();
    int64_t bytes = 0;
    for (auto _ : state) {
        for (int i = 0; i < kMembers; ++i) {
            // Each member is asked for by name under the defs folder, so every read goes through
            // the package lookup as well as the inflate.
            CMemoryFile file = FILE_GetFileData(("file" + std::to_string(i) + ".txt").c_str(), "defs");
            bytes += file.GetSize();
            file.Close();
        }
    }
    // The total bytes read over all iterations, reported as throughput for comparing with the raw
    // inflate.
    state.SetBytesProcessed(bytes);
    (void)archive;
}

void BM_RawInflate(benchmark::State& state)
{
    Archive& archive = TheArchive();
    int64_t bytes = 0;
    std::vector<uint8_t> out;
    for (auto _ : state) {
        for (int i = 0; i < kMembers; ++i) {
            const std::string& in = archive.packed[size_t(i)];
            // The output is sized to the member's known length, so one inflate call fills it from
            // the raw stream made at setup.
            out.resize(archive.members[size_t(i)].bytes.size());
            z_stream stream{};
            inflateInit2(&stream, -15);
            stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
            stream.avail_in = uInt(in.size());
            stream.next_out = out.data();
            stream.avail_out = uInt(out.size());
            inflate(&stream, Z_SYNC_FLUSH);
            inflateEnd(&stream);
            bytes += int64_t(out.size());
        }
    }
    state.SetBytesProcessed(bytes);
}

} // namespace

BENCHMARK(BM_FileSystemRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawInflate)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
