// Replays a fuzz target's corpus without a fuzzing engine, so every build
// checks the saved inputs: each argument is a file or a folder of files.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

static void replay_File(const std::filesystem::path& path, int& count)
{
    std::ifstream in(path, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    ++count;
}

int main(int argc, char** argv)
{
    // A corpus folder that is missing or empty replays nothing, and a run
    // that replays nothing must not pass: a moved folder or a checkout
    // without the shared test data would otherwise turn the check green.
    int count = 0, missing = 0;
    for (int i = 1; i < argc; ++i) {
        const std::filesystem::path path(argv[i]);
        const int before = count;
        if (std::filesystem::is_directory(path)) {
            for (const auto& item : std::filesystem::recursive_directory_iterator(path))
                if (item.is_regular_file())
                    replay_File(item.path(), count);
        } else if (std::filesystem::is_regular_file(path)) {
            replay_File(path, count);
        }
        if (count == before) {
            fprintf(stderr, "%s: no inputs in \"%s\" (missing or empty)\n", argv[0], argv[i]);
            ++missing;
        }
    }
    printf("replayed %d inputs\n", count);
    return missing || count == 0 ? 1 : 0;
}
