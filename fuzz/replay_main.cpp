// Replays a fuzz target's corpus without a fuzzing engine, so every build
// checks the saved inputs: each argument is a file or a folder of files. A
// replay that ends before its last input (code under test that ends the
// process) fails, naming the input (test_exit.h).
#include "tests/support/test_exit.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

static std::string replay_input;

static std::string replay_Input()
{
    return replay_input;
}

static void replay_File(const std::filesystem::path& path, int& count)
{
    replay_input = path.string();
    std::ifstream in(path, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    ++count;
}

int main(int argc, char** argv)
{
    TESTEXIT_Guard(argv[0], replay_Input);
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
    return TESTEXIT_Finished(missing || count == 0 ? 1 : 0);
}
