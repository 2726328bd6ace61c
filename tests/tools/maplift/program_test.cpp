// The maplift program itself, started on fixture files: its output lines,
// the files it writes and the ones it must not write.
#include "tests/support/test_support.h"
#include "tests/tools/maplift/old_map_writer.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <future>
#include <memory>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// Declared here so that posix_spawn below can pass the test process's own environment to the
// child.
extern char** environ;

namespace fs = std::filesystem;

namespace {

// The result of one maplift run. Both fields keep their defaults when the pipe or the spawn fails,
// and exitCode stays -1 as well when the child ends by a signal.
struct ProgramRun {
    int exitCode = -1;
    // Standard output split at newlines, with the newline characters removed; standard error is
    // not collected.
    std::vector<std::string> lines;
};

// Starts maplift in folder with the arguments and collects its standard
// output until it ends.
ProgramRun StartMaplift(const fs::path& folder, std::vector<std::string> args)
{
    // The program path is inserted as argv[0] before any pointers are taken. Inserting into args
    // afterwards could move the strings that the argv pointers point into.
    args.insert(args.begin(), MAPLIFT_PROGRAM);
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    // posix_spawn needs argv to end in a null pointer.
    argv.push_back(nullptr);

    ProgramRun run;
    int out[2];
    if (pipe(out) != 0) {
        ADD_FAILURE() << "pipe";
        return run;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child starts in folder, so the relative names in args, and the outputs written beside
    // them, resolve inside the test's temporary folder.
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    // The pipe's write end becomes the child's descriptor 1; the parent reads the other end below.
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    // The child drops its copy of the read end, so it holds only the write end.
    posix_spawn_file_actions_addclose(&actions, out[0]);
    pid_t child = -1;
    const int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
    // The file actions are needed only during posix_spawn, and they are released whether it
    // succeeded or not.
    posix_spawn_file_actions_destroy(&actions);
    // The parent must close its own write end before reading. While any write end stays open, the
    // read loop below would never see end of file.
    close(out[1]);
    if (spawned != 0) {
        close(out[0]);
        ADD_FAILURE() << "cannot start " << argv[0];
        return run;
    }
    std::string text;
    char buffer[4096];
    // Reads until end of file (0) or a real error; a read interrupted by a signal is retried.
    for (;;) {
        const ssize_t n = read(out[0], buffer, sizeof(buffer));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        text.append(buffer, size_t(n));
    }
    close(out[0]);
    int status = 0;
    // The child is reaped only after its output is drained. Waiting first could block forever once
    // the child fills the pipe and stalls on a write. waitpid is retried when a signal interrupts
    // it.
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // Only a normal exit gives a status. A child killed by a signal counts as -1, which no case
    // expects.
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    // Splits text at each newline. "a\n\nb\n" gives "a", "", "b", with no empty line after the
    // last newline. Text without a final newline keeps its last piece: find returns npos, and
    // substr then takes the rest.
    for (size_t start = 0; start < text.size();) {
        const size_t end = text.find('\n', start);
        run.lines.push_back(text.substr(start, end - start));
        start = end == std::string::npos ? text.size() : end + 1;
    }
    return run;
}

// What a converted fixture must be, byte for byte: its expected image laid
// out by the current format's writer.
std::string ExpectedFile(const OldMap& map)
{
    std::vector<uint8_t> bytes;
    char message[MAPFILE_MESSAGE_SIZE];
    // EXPECT rather than ASSERT, so a failed encode still returns whatever bytes were written, and
    // the caller's byte comparison then fails too. message holds the writer's reason.
    EXPECT_TRUE(MAPFILE_Encode(OLDMAP_Expected(map), bytes, "test", message)) << message;
    return std::string(bytes.begin(), bytes.end());
}

// With no file names, maplift prints its usage text and exits with 0.
TEST(MapliftProgram, WithoutArgumentsPrintsItsUsage)
{
    TempFolder folder;
    const ProgramRun run = StartMaplift(folder.Path(), {});
    EXPECT_EQ(run.exitCode, 0);
    const std::vector<std::string> usage = {"maplift",
                                            "==========",
                                            "",
                                            "This tool converts Quarn Engine maps to the latest format.",
                                            "",
                                            "usage: maplift <name of file to convert>"};
    EXPECT_EQ(run.lines, usage);
    // The folder is still empty: the usage run writes no output file.
    EXPECT_TRUE(fs::is_empty(folder.Path()));
}

// One run over a fixture of every older version and the files that are not
// converted: a current map, an unknown version, text, a picture, a damaged map, a
// map whose output cannot be written and one whose output name is too long.
TEST(MapliftProgram, ConvertsEveryVersionAndReportsTheRest)
{
    TempFolder folder;
    std::vector<std::string> args;
    std::vector<std::string> expectedLines;
    // Versions 0 through 24 each get a sample fixture. Each prints two lines in argument order, so
    // 25 fixtures give 50 lines.
    for (int version = 0; version <= 24; ++version) {
        const std::string name = "v" + std::to_string(version) + ".map";
        folder.Write(name, OLDMAP_Write(OLDMAP_Sample(version)));
        args.push_back(name);
        expectedLines.push_back("Converting map \"" + name + "\"...");
        expectedLines.push_back("Saved map as \"" + name + "-CONVERTED\".");
    }
    // An 8-byte header with version byte 0x19, followed by 200 zero bytes. It is reported as up to
    // date, and no output is written for it.
    folder.Write("current.map", std::string("MMAP\x19\0\0\0", 8) + std::string(200, '\0'));
    // A header alone with version byte 0x1A, which the program reports below as the unknown
    // version 26.
    folder.Write("future.map", std::string("MMAP\x1A\0\0\0", 8));
    folder.Write("garbage.map", "Not a map, just some text.\n");
    std::string cut = OLDMAP_Write(OLDMAP_Sample(17));
    // Half of a valid version-17 fixture: a map cut short, reported as damaged.
    cut.resize(cut.size() / 2);
    folder.Write("cut.map", cut);
    folder.Write("blocked.map", OLDMAP_Write(OLDMAP_Sample(4)));
    // A directory already stands at the output name, so the save fails after the map has been
    // read.
    fs::create_directory(folder.Path() / "blocked.map-CONVERTED");
    // 246 letters plus ".map" make a 250-character name. With "-CONVERTED" (10 characters) the
    // output name is 260 characters, and the save reports it as too long.
    const std::string longName = std::string(246, 'n') + ".map";
    folder.Write(longName, OLDMAP_Write(OLDMAP_Sample(9)));
    folder.Write("picture.png", TEST_ReadFile(TEST_SourceFolder() / "data/maptextures/textures/fog.png"));
    // The order here fixes the order of the nine report lines checked below.
    for (const char* name : {"current.map", "future.map", "garbage.map", "picture.png", "cut.map", "blocked.map"})
        args.push_back(name);
    args.push_back(longName);

    const ProgramRun run = StartMaplift(folder.Path(), args);
    // The exit status is 1 because some named files were not converted, yet the run went on past
    // each of them.
    EXPECT_EQ(run.exitCode, 1);
    // 50 conversion lines plus 9 for the rest. ASSERT, so the indexing into rest below stays
    // inside the vector.
    ASSERT_EQ(run.lines.size(), expectedLines.size() + 9);
    for (size_t i = 0; i < expectedLines.size(); ++i)
        EXPECT_EQ(run.lines[i], expectedLines[i]);
    // rest[0] is the first line after the conversions.
    const std::string* rest = &run.lines[expectedLines.size()];
    EXPECT_EQ(rest[0], "Map \"current.map\" is up-to-date.");
    // The unknown-version message names the version read, not the file.
    EXPECT_EQ(rest[1], "MAP_LoadMap: Unknown map version, 26!");
    EXPECT_EQ(rest[2], "MAP_LoadMap: \"garbage.map\" is not a map file and was not converted!");
    EXPECT_EQ(rest[3], "MAP_LoadMap: \"picture.png\" is not a map file and was not converted!");
    // rfind(prefix, 0) == 0 tests that the line starts with the prefix; the reason after the
    // parenthesis is not checked.
    EXPECT_EQ(rest[4].rfind("MAP_LoadMap: Map \"cut.map\" is damaged (", 0), 0u) << rest[4];
    // The blocked and long-name maps are read without fault, so "Converting" is printed before
    // their saves fail: two lines each.
    EXPECT_EQ(rest[5], "Converting map \"blocked.map\"...");
    EXPECT_EQ(rest[6].rfind("MAP_SaveMap: Couldn't save map blocked.map-CONVERTED: ", 0), 0u) << rest[6];
    EXPECT_EQ(rest[7], "Converting map \"" + longName + "\"...");
    EXPECT_EQ(rest[8], "MAP_SaveMap: Couldn't save map " + longName + "-CONVERTED: the path is too long!");

    for (int version = 0; version <= 24; ++version) {
        const fs::path output = folder.Path() / ("v" + std::to_string(version) + ".map-CONVERTED");
        // Each output must equal, byte for byte, the expected image laid out by the current
        // writer.
        EXPECT_TRUE(TEST_ReadFile(output) == ExpectedFile(OLDMAP_Sample(version))) << output;
    }
    // blocked.map is left out here, since a directory stands at its output name on purpose.
    for (const char* name : {"current.map", "future.map", "garbage.map", "picture.png", "cut.map"})
        EXPECT_FALSE(fs::exists(folder.Path() / (std::string(name) + "-CONVERTED"))) << name;
    // The failed save left the directory in place.
    EXPECT_TRUE(fs::is_directory(folder.Path() / "blocked.map-CONVERTED"));
    // It also left no temporary file beside the directory.
    EXPECT_FALSE(fs::exists(folder.Path() / "blocked.map-CONVERTED.tmp"));
}

// A file that cannot be opened ends the run: the files after it are not
// looked at.
TEST(MapliftProgram, StopsAtAFileItCannotOpen)
{
    // third.map would convert if it were reached; its missing output shows that the run ended at
    // missing.map.
    TempFolder folder;
    folder.Write("first.map", OLDMAP_Write(OLDMAP_Sample(1)));
    folder.Write("third.map", OLDMAP_Write(OLDMAP_Sample(2)));
    const ProgramRun run = StartMaplift(folder.Path(), {"first.map", "missing.map", "third.map"});
    EXPECT_EQ(run.exitCode, 1);
    // The whole output, exactly: there is no line for third.map.
    const std::vector<std::string> lines = {"Converting map \"first.map\"...", "Saved map as \"first.map-CONVERTED\".",
                                            "Couldn't open file, missing.map!"};
    EXPECT_EQ(run.lines, lines);
    // The file before the unreadable one is still converted and written in full.
    EXPECT_TRUE(TEST_ReadFile(folder.Path() / "first.map-CONVERTED") == ExpectedFile(OLDMAP_Sample(1)));
    EXPECT_FALSE(fs::exists(folder.Path() / "third.map-CONVERTED"));
}

// The exit status says whether the run did what it was asked: 0 when every
// file named was converted or up to date, 1 when any was not. The runs go
// side by side, each in a folder of its own, as each ends with its pause.
TEST(MapliftProgram, ExitStatusSaysWhetherEveryFileWasConverted)
{
    // May be empty; the check below handles that case.
    const fs::path testdata = TEST_SharedDataFolder();
    // foreign.zip holds the shared broken archive when the data folder has it, or else a short
    // string that starts with the zip signature. Either way, maplift must not take it for a map.
    const std::string foreign = !testdata.empty() && fs::exists(testdata / "zip/broken.zip")
                                    ? TEST_ReadFile(testdata / "zip/broken.zip")
                                    : std::string("PK\3\4 not much of an archive");
    // Each case's description, the file names passed, and the expected exit status.
    const struct {
        const char* what;
        std::vector<std::string> args;
        int exitCode;
    } cases[] = {
        {"one older map", {"v3.map"}, 0},
        {"older maps and a current one", {"v0.map", "current.map", "v24.map"}, 0},
        {"a current map alone", {"current.map"}, 0},
        {"a file that is not there", {"missing.map"}, 1},
        {"a damaged map", {"cut.map"}, 1},
        {"an unknown version", {"future.map"}, 1},
        {"a text file", {"notes.map"}, 1},
        {"another program's file", {"foreign.zip"}, 1},
        {"a map whose output cannot be written", {"blocked.map"}, 1},
        {"a damaged map before good ones", {"cut.map", "v3.map", "current.map"}, 1},
        {"good maps before an unknown version", {"v3.map", "current.map", "future.map"}, 1},
    };
    // Every folder stays alive until all runs are collected below, since each run works inside its
    // own folder.
    std::vector<std::unique_ptr<TempFolder>> folders;
    std::vector<std::future<ProgramRun>> runs;
    // Each case gets a complete set of fixtures of its own, so no run sees another run's outputs.
    for (const auto& c : cases) {
        folders.push_back(std::make_unique<TempFolder>());
        const TempFolder& folder = *folders.back();
        for (int version : {0, 3, 24})
            folder.Write("v" + std::to_string(version) + ".map", OLDMAP_Write(OLDMAP_Sample(version)));
        folder.Write("current.map", std::string("MMAP\x19\0\0\0", 8) + std::string(200, '\0'));
        folder.Write("future.map", std::string("MMAP\x1A\0\0\0", 8));
        folder.Write("notes.map", "Not a map, just some text.\n");
        folder.Write("foreign.zip", foreign);
        std::string cut = OLDMAP_Write(OLDMAP_Sample(17));
        cut.resize(cut.size() / 2);
        folder.Write("cut.map", cut);
        folder.Write("blocked.map", OLDMAP_Write(OLDMAP_Sample(4)));
        fs::create_directory(folder.Path() / "blocked.map-CONVERTED");
        // Each run starts on its own thread; folder.Path() and c.args are copied into the call.
        runs.push_back(std::async(std::launch::async, StartMaplift, folder.Path(), c.args));
    }
    // Results are taken in case order, so runs[i] belongs to cases[i].
    for (size_t i = 0; i < runs.size(); ++i) {
        const ProgramRun run = runs[i].get();
        std::string out;
        for (const std::string& line : run.lines)
            out += line + "\n";
        // A wrong status reports the case together with the program's full output.
        EXPECT_EQ(run.exitCode, cases[i].exitCode) << cases[i].what << ":\n" << out;
    }
}

} // namespace
