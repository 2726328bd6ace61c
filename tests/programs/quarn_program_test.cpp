#include "tests/support/heard_clicks.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <poll.h>
#include <spawn.h>
#include <sstream>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace fs = std::filesystem;

namespace {

// Every start-up progress line, in order, exactly as the game prints them.
const char* const kProgressLines[] = {
    "Initializing files...",
    "Initializing configuration file...",
    "Initializing console varibles...",
    "Loading Workshop mods...",
    "Initializing parser...",
    "Initializing color codes...",
    "Initializing bindings...",
    "Initializing player profile...",
    "Initializing controls...",
    "Initializing console command system...",
    "Initializing timer module...",
    "Initializing AI script commands...",
    "Initializing AI scripts...",
    "Initializing weapon script commands...",
    "Initializing weapon scripts...",
    "Initializing game script comands...",
    "Initializing game scripts...",
    "Initializing face action script commands...",
    "Initializing face action scripts...",
    "Initializing map script commands...",
    "Initializing screen effects...",
    "Initializing object types...",
    "Initializing player system...",
    "Initializing sine table...",
    "Initializing skill settings...",
    "Initializing episodes...",
    "Initializing surfaces...",
    "Initializing replay module...",
    "Initializing game system...",
    "Initializing speaker module...",
    "Initializing cutscene system...",
    "Initializing storyboard system...",
    "Initializing sound...",
    "Initializing main windows...",
    "Initializing renderer...",
    "Initializing texture system...",
    "Initializing mesh system...",
    "Initializing shaders...",
    "Initializing map...",
    "Initializing octree system...",
    "Initializing quadtree system...",
    "Initializing lightmap module...",
    "Initializing fonts...",
    "Initializing kill chains...",
    "Initializing kill combos...",
    "Initializing chain finishers...",
    "Initializing switches...",
    "Initializing extra textures...",
    "Initializing crosshairs...",
    "Initializing skyboxes...",
    "Initializing console system...",
    "Initializing Workshop...",
    "Initializing menu system...",
    "Initializing HUD system...",
    "Initializing loading system...",
    "Initializing intermission system...",
    "Initializing game over system...",
    "Initializing profiler system...",
    "Initializing credits sequence...",
    "Initializing quit screen...",
    "Initializing title sequence...",
    "Initializing input...",
    "Initializing leaderboards...",
    "Initializing achievements...",
};

struct GameRun {
    int exitCode = -1;
    std::string out, err;
    // From the stop action to the end of the program; -1 when never stopped.
    double secondsAfterStop = -1;
};

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// Starts the game headless with its user folder in a temporary folder.
// stopWhen, when given, is asked after each piece of standard output; once
// it answers true the game is stopped: by default the whole process group is
// sent SIGTERM (as closing the window or pressing Ctrl+C would end it). A
// game that ends before it is stopped fails the test.
class Game {
public:
    Game() : m_program(QUARN_PROGRAM) {}

    // Added to the program's environment, in place of a variable of the same
    // name.
    std::vector<std::string> extraEnvironment;
    // Stops the game (given its process id) in place of SIGTERM.
    std::function<void(pid_t game)> stop;

    fs::path UserFolder() const { return m_home.Path() / "Quarn"; }
    fs::path ConfigFile() const
    {
        for (const auto& entry : fs::directory_iterator(UserFolder()))
            if (entry.path().extension() == ".ini")
                return entry.path();
        return {};
    }

    GameRun Start(std::vector<std::string> args, const std::function<bool(const std::string& out)>& stopWhen = {})
    {
        std::vector<std::string> environment;
        for (char** variable = environ; *variable; ++variable) {
            const std::string entry = *variable;
            if (entry.rfind("DISPLAY=", 0) != 0 && entry.rfind("WAYLAND_DISPLAY=", 0) != 0 &&
                entry.rfind("APPDATA=", 0) != 0 && entry.rfind("SDL_", 0) != 0)
                environment.push_back(entry);
        }
        environment.push_back("APPDATA=" + m_home.Path().string());
        environment.push_back("SDL_VIDEODRIVER=offscreen");
        environment.push_back("SDL_AUDIODRIVER=dummy");
        for (const std::string& extra : extraEnvironment) {
            const std::string name = extra.substr(0, extra.find('=') + 1);
            std::erase_if(environment, [&](const std::string& entry) { return entry.rfind(name, 0) == 0; });
            environment.push_back(extra);
        }

        args.insert(args.begin(), m_program.string());
        std::vector<char*> argv, envp;
        for (std::string& arg : args)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        for (std::string& entry : environment)
            envp.push_back(entry.data());
        envp.push_back(nullptr);

        int out[2], err[2];
        EXPECT_EQ(pipe(out), 0);
        EXPECT_EQ(pipe(err), 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_adddup2(&actions, err[1], 2);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        posix_spawn_file_actions_addclose(&actions, err[0]);
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
        posix_spawnattr_setpgroup(&attributes, 0);
        pid_t child = -1;
        const int spawned = posix_spawn(&child, argv[0], &actions, &attributes, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
        close(out[1]);
        close(err[1]);
        GameRun run;
        if (spawned != 0) {
            ADD_FAILURE() << "cannot start " << argv[0];
            return run;
        }

        // Read both pipes until every writer has closed them (the program
        // and any instance it started again). The deadline only ends a game
        // that hangs: a restart starts the game twice, which takes most of a
        // minute on a busy two-core machine.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(240);
        bool stopped = false;
        std::chrono::steady_clock::time_point stoppedAt;
        pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
        std::string* targets[2] = {&run.out, &run.err};
        int open = 2;
        while (open > 0) {
            if (std::chrono::steady_clock::now() > deadline) {
                ADD_FAILURE() << "the game did not end";
                kill(-child, SIGKILL);
                break;
            }
            if (poll(fds, 2, 100) < 0 && errno != EINTR)
                break;
            for (int i = 0; i < 2; ++i) {
                if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP)))
                    continue;
                char buffer[4096];
                const ssize_t n = read(fds[i].fd, buffer, sizeof(buffer));
                if (n <= 0) {
                    close(fds[i].fd);
                    fds[i].fd = -1;
                    --open;
                } else {
                    targets[i]->append(buffer, size_t(n));
                }
            }
            if (stopWhen && !stopped && stopWhen(run.out)) {
                stopped = true;
                stoppedAt = std::chrono::steady_clock::now();
                if (stop)
                    stop(child);
                else
                    kill(-child, SIGTERM);
            }
        }
        int status = 0;
        waitpid(child, &status, 0);
        run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        // A game the test means to stop must still be running when it is
        // stopped: one that ended of itself (its quit run by mistake) would
        // pass for one that ended on the stop, with the same status.
        if (stopWhen && !stopped)
            ADD_FAILURE() << "the game ended with status " << run.exitCode << " before the test stopped it\n"
                          << run.out;
        if (stopped)
            run.secondsAfterStop = std::chrono::duration<double>(std::chrono::steady_clock::now() - stoppedAt).count();
        return run;
    }

private:
    TempFolder m_home;
    fs::path m_program;
};

// The progress lines found in the output, in order.
std::vector<std::string> ProgressLines(const std::string& out)
{
    std::vector<std::string> found;
    for (const std::string& line : Lines(out))
        if (line.rfind("Initializing ", 0) == 0 || line == "Loading Workshop mods...")
            found.push_back(line);
    return found;
}

TEST(QuarnProgram, StartsInOrderAndQuitsFromTheCommandLine)
{
    Game game;
    const GameRun run = game.Start({"-nosound", "+vid_displayfps", "true", "+gm_developer", "true", "+quit"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    const std::vector<std::string> lines = Lines(run.out);
    ASSERT_GE(lines.size(), 5u);
    EXPECT_EQ(lines[0], std::string("Arg 0: ") + QUARN_PROGRAM);
    EXPECT_EQ(lines[1], "Arg 1: -nosound");
    const auto working = std::find_if(lines.begin(), lines.end(),
                                      [](const std::string& line) { return line.rfind("Working directory: ", 0) == 0; });
    ASSERT_NE(working, lines.end());
    EXPECT_EQ(*(working - 1), "Initializing files...");
    EXPECT_EQ(ProgressLines(run.out), std::vector<std::string>(std::begin(kProgressLines), std::end(kProgressLines)));
    EXPECT_NE(run.out.find("sine table constructed in 0."), std::string::npos);

    // The "+" runs took effect before the first tick; the saved variables
    // were written at shutdown, the others left out.
    const fs::path config = game.ConfigFile();
    ASSERT_FALSE(config.empty());
    EXPECT_EQ(config.filename().string().rfind("Quarn-", 0), 0u);
    const std::string text = TEST_ReadFile(config);
    // The bindings went in first, when they were set at start-up.
    EXPECT_EQ(text.rfind("// Quarn configuration file\r\n// Please don't touch :)\r\n\r\n[Bindings]\r\n", 0), 0u);
    EXPECT_NE(text.find("\r\n\r\n[ConsoleVariables]\r\n"), std::string::npos);
    EXPECT_NE(text.find("\r\nvid_displayfps=true\r\n"), std::string::npos);
    EXPECT_NE(text.find("\r\nhud_crosshair=Cross 1\r\n"), std::string::npos);
    EXPECT_EQ(text.find("gm_developer"), std::string::npos);
    EXPECT_EQ(text.find("cht_"), std::string::npos);

    // The next start reads them back (and writes them again).
    const GameRun again = game.Start({"+quit"});
    EXPECT_EQ(again.exitCode, 0);
    EXPECT_NE(TEST_ReadFile(game.ConfigFile()).find("\r\nvid_displayfps=true\r\n"), std::string::npos);
}

TEST(QuarnProgram, BindingsAreWrittenAndAChangedOneSurvivesARestart)
{
    Game game;
    // The quotes inside the argument make "bind" see two arguments.
    const GameRun run = game.Start({"-nosound", "+bind", "w\" \"+jump", "+bind", "f\" \"", "+quit"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    std::string text = TEST_ReadFile(game.ConfigFile());
    EXPECT_NE(text.find("\r\n[Bindings]\r\n"), std::string::npos);
    for (const char* line : {"\r\nw=+jump\r\n", "\r\na=+left\r\n", "\r\nmouse1=+fire\r\n",
                             "\r\nmousewheelup=weapon_next\r\n", "\r\n1=weapon_change hyperblade\r\n",
                             "\r\ngamepad_right_trigger=+fire\r\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line;
    // An emptied binding leaves the file.
    EXPECT_EQ(text.find("\r\nf="), std::string::npos);

    // Started again, the game reads them back rather than the defaults, and
    // writes them again.
    const GameRun again = game.Start({"-nosound", "+quit"});
    EXPECT_EQ(again.exitCode, 0) << again.err;
    text = TEST_ReadFile(game.ConfigFile());
    EXPECT_NE(text.find("\r\nw=+jump\r\n"), std::string::npos);
    EXPECT_EQ(text.find("\r\nf="), std::string::npos);
    EXPECT_NE(text.find("\r\nd=+right\r\n"), std::string::npos);
}

TEST(QuarnProgram, RunsUntilEndedAndWritesTheConfiguration)
{
    Game game;
    const GameRun run = game.Start({"-nosound"}, [](const std::string& out) {
        return out.find("Initializing achievements...\n") != std::string::npos;
    });
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_FALSE(game.ConfigFile().empty());
}

// The first progress lines, up to and with the one given.
std::vector<std::string> ProgressLinesUpTo(const char* last)
{
    std::vector<std::string> lines;
    for (const char* line : kProgressLines) {
        lines.push_back(line);
        if (line == std::string_view(last))
            break;
    }
    return lines;
}

// Ctrl+C while the game reads its configuration file ends it there, with
// exit code 0, and before any setting was read from the file: the file is
// not written over. The file is a named pipe, so that the start-up waits on
// it until the test has sent the signal.
TEST(QuarnProgram, SignalWhileTheConfigurationIsReadEndsTheGameThereAndKeepsTheFile)
{
    Game game;
    ASSERT_EQ(game.Start({"-nosound", "+quit"}).exitCode, 0);
    const fs::path config = game.ConfigFile();
    ASSERT_FALSE(config.empty());
    fs::remove(config);
    ASSERT_EQ(mkfifo(config.c_str(), 0600), 0);
    game.stop = [&config](pid_t pid) {
        kill(pid, SIGTERM);
        // The game's open of the pipe waits for a writer: the test opens
        // it once the game waits there and closes it again, so the game
        // reads an empty file.
        int fd = -1;
        for (int waited = 0; fd < 0 && waited < 60000; ++waited) {
            fd = open(config.c_str(), O_WRONLY | O_NONBLOCK);
            if (fd < 0)
                usleep(1000);
        }
        if (fd >= 0)
            close(fd);
    };
    const GameRun run = game.Start({"-nosound"}, [](const std::string& out) {
        return out.find("Config file name: ") != std::string::npos;
    });
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(ProgressLines(run.out), ProgressLinesUpTo("Initializing configuration file...")) << run.out;
    EXPECT_TRUE(fs::is_fifo(config)) << "the configuration file was written";
}

TEST(QuarnProgram, FatalErrorExitsWithCodeOneAndLeavesTheConfiguration)
{
    Game game;
    const GameRun first = game.Start({"+vid_fov", "70", "+quit"});
    ASSERT_EQ(first.exitCode, 0);
    const fs::path config = game.ConfigFile();
    const std::string saved = TEST_ReadFile(config);
    // A package whose member states about 4 GiB for 11 bytes of data: fatal
    // when it is mounted, before anything of that size is allocated.
    const std::string package = (TEST_SourceFolder() / "fuzz/corpus/zip/stated-size-4gib.qpk").string();
    const GameRun run = game.Start({package, "+vid_fov", "80", "+quit"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "file_LoadZipFile: " + package + " is corrupt!\n");
    // The configuration file is not written after a fatal error.
    EXPECT_EQ(TEST_ReadFile(config), saved);
}

TEST(QuarnProgram, ASettingTheFileCannotHoldNeverStopsTheNextStart)
{
    Game game;
    const GameRun first = game.Start({"-nosound", "+vid_screenshotdirectory", "shots/*b", "+bind", "x\" \"a//b", "+quit"});
    EXPECT_EQ(first.exitCode, 0) << first.err;
    const std::string text = TEST_ReadFile(game.ConfigFile());
    EXPECT_NE(text.find("\r\nvid_screenshotdirectory=\r\n"), std::string::npos) << text; // the old value stayed
    EXPECT_EQ(text.find("a//b"), std::string::npos) << text;
    const GameRun second = game.Start({"-nosound", "+quit"});
    EXPECT_EQ(second.exitCode, 0) << second.err;
}

// A field of view beyond what the Video menu offers, from the command line
// or in a file edited by hand, is kept as the menu's nearest; a word is not
// kept at all. What the file keeps starts the game with its world drawn.
TEST(QuarnProgram, TheFieldOfViewKeptIsOneTheVideoMenuOffers)
{
    Game game;
    const auto kept = [&] {
        const std::string text = TEST_ReadFile(game.ConfigFile());
        const size_t at = text.find("\r\nvid_fov=");
        if (at == std::string::npos)
            return std::string("(none)");
        return text.substr(at + 10, text.find('\r', at + 2) - at - 10);
    };
    const struct {
        const char* given;
        const char* kept;
    } cases[] = {{"0", "60"}, {"abc", "60"}, {"9999", "120"}, {"75", "75"}};
    for (const auto& c : cases) {
        const GameRun run = game.Start({"-nosound", "+vid_fov", c.given, "+quit"});
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(kept(), c.kept) << "+vid_fov " << c.given;
    }
    // Edited by hand.
    std::string text = TEST_ReadFile(game.ConfigFile());
    text.replace(text.find("vid_fov=75"), 10, "vid_fov=-5");
    std::ofstream(game.ConfigFile(), std::ios::binary | std::ios::trunc) << text;
    const GameRun run = game.Start({"-nosound", "+quit"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(kept(), "60") << "vid_fov=-5 in the file";
}

TEST(QuarnProgram, AConfigurationThatDoesNotReadIsMovedAsideAndTheGameStarts)
{
    Game game;
    const GameRun first = game.Start({"+quit"});
    ASSERT_EQ(first.exitCode, 0);
    const fs::path config = game.ConfigFile();
    const std::string broken = "[ConsoleVariables\r\nvid_fov=70\r\n";
    {
        std::ofstream file(config, std::ios::binary | std::ios::trunc);
        file << broken;
    }
    const GameRun run = game.Start({"+quit"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("configfile_BuildConfigFile: Section \"ConsoleVariables\" missing end ]!\n"), std::string::npos);
    EXPECT_NE(run.out.find("moved to " + config.string() + ".bad;"), std::string::npos) << run.out;
    EXPECT_EQ(TEST_ReadFile(config.string() + ".bad"), broken);
    // The game started with the defaults and wrote a good file.
    EXPECT_NE(TEST_ReadFile(config).find("\r\nvid_fov=90\r\n"), std::string::npos);
}

TEST(QuarnProgram, AFileNamedAfterTheFirstSwitchIsReportedAsNotLoaded)
{
    Game game;
    TempFolder folder;
    const std::string package = folder.Write("mod.qpk", TEST_MakeZip({{"readme.txt", "mod"}})).string();
    const GameRun skipped = game.Start({"-nosound", package, "+quit"});
    EXPECT_EQ(skipped.exitCode, 0) << skipped.err;
    const std::string line = "file_AddFilesByExtension: " + package +
                             " was not loaded: name files before the first \"-\" or \"+\" argument!\n";
    EXPECT_NE(skipped.out.find(line), std::string::npos) << skipped.out;
    EXPECT_EQ(skipped.out.find("Loading " + package), std::string::npos);

    const GameRun loaded = game.Start({package, "-nosound", "+quit"});
    EXPECT_EQ(loaded.exitCode, 0) << loaded.err;
    EXPECT_EQ(loaded.out.find("was not loaded"), std::string::npos) << loaded.out;
}

TEST(QuarnProgram, StartsWithSoundWhereThereIsADeviceAndSilentlyWhereNot)
{
    // OpenAL Soft's "null" back end is an output device that plays nowhere;
    // a back end list that names nothing leaves the machine without one.
    const struct {
        const char* drivers;
        bool device;
    } cases[] = {{"ALSOFT_DRIVERS=null", true}, {"ALSOFT_DRIVERS=no-such-driver", false}};
    for (const auto& c : cases) {
        Game game;
        game.extraEnvironment = {c.drivers};
        const GameRun run = game.Start({"+quit"});
        EXPECT_EQ(run.exitCode, 0) << c.drivers << run.err;
        const bool silent = run.out.find("No audio device: the game runs without sound.\n") != std::string::npos;
        EXPECT_EQ(silent, !c.device) << c.drivers;
        EXPECT_NE(run.out.find("Initializing sound...\n"), std::string::npos);
    }
}

TEST(QuarnProgram, RestartStartsTheProgramAgain)
{
    Game game;
    const GameRun run = game.Start({"-nosound", "+restart"}, [](const std::string& out) {
        // The second instance has started up.
        const size_t first = out.find("Initializing achievements...\n");
        return first != std::string::npos && out.find("Initializing achievements...\n", first + 1) != std::string::npos;
    });
    EXPECT_EQ(run.exitCode, 0) << run.err;
    const std::vector<std::string> lines = Lines(run.out);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Initializing files..."), 2);
    // The new instance starts without the old one's arguments.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Arg 1: -nosound"), 1);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Arg 2: +restart"), 1);
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& line) { return line.rfind("Arg 0: ", 0) == 0; }),
              2);
}

// The screenshot of the command line is the first frame the game draws,
// with the frame-rate readout in the default font at the bottom left.
TEST(QuarnProgram, ScreenshotFromTheCommandLineShowsTheFrameRateReadout)
{
    Game game;
    static std::string shot;
    shot = (game.UserFolder() / "screenshots" / "Quarn_screenshot_0000.png").string();
    const GameRun run = game.Start({"-nosound", "+vid_displayfps", "1", "+vid_screenshot"},
                                   [](const std::string&) { return fs::exists(shot) && fs::file_size(shot) > 0; });
    EXPECT_EQ(run.exitCode, 0) << run.err;
    uint32_t width, height;
    const std::vector<uint32_t> pixels = TEST_DecodeImage(TEST_ReadFile(shot), width, height);
    ASSERT_FALSE(pixels.empty());
    int bright = 0;
    for (uint32_t y = height - 24; y < height; y++)
        for (uint32_t x = 0; x < 200; x++)
            bright += (pixels[size_t(y) * width + x] & 0xFF) > 200;
    EXPECT_GT(bright, 50);
    // The rest is dark: the main menu opens under a fade in from black.
    const uint32_t middle = pixels[size_t(height / 2) * width + 300];
    EXPECT_LT(std::max({(middle >> 16) & 0xFF, (middle >> 8) & 0xFF, middle & 0xFF}), 0x20u) << std::hex << middle;
}

// Screenshots are numbered from vid_screenshotnum, which moves on past the
// number taken and is kept in the configuration file: a shot asked for on
// the command line with "+quit" after it, a name already taken skipped by
// the next run, which starts from the kept number.
TEST(QuarnProgram, ScreenshotsAreNumberedFromTheKeptNumber)
{
    Game game;
    const fs::path folder = game.UserFolder() / "screenshots";
    auto kept = [&] {
        const std::string text = TEST_ReadFile(game.ConfigFile());
        const size_t at = text.find("\r\nvid_screenshotnum=");
        return at == std::string::npos ? std::string("(none)")
                                       : text.substr(at + 20, text.find('\r', at + 2) - at - 20);
    };
    GameRun run =
        game.Start({"-nosound", "+vid_displayfps", "1", "+vid_screenshotnum", "42", "+vid_screenshot", "+quit"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_FALSE(fs::exists(folder / "Quarn_screenshot_0000.png"));
    EXPECT_EQ(kept(), "43");
    // The frame that "+quit" left no time for was drawn for the shot: the
    // frame-rate readout at the bottom left.
    uint32_t width, height;
    const std::vector<uint32_t> pixels =
        TEST_DecodeImage(TEST_ReadFile(folder / "Quarn_screenshot_0042.png"), width, height);
    ASSERT_FALSE(pixels.empty()) << "no Quarn_screenshot_0042.png" << run.out;
    int bright = 0;
    for (uint32_t y = height - 24; y < height; y++)
        for (uint32_t x = 0; x < 200; x++)
            bright += (pixels[size_t(y) * width + x] & 0xFF) > 200;
    EXPECT_GT(bright, 50);

    // 43 is taken already: the next run, from the kept 43, writes 44.
    std::ofstream(folder / "Quarn_screenshot_0043.png") << "a shot of its own";
    static fs::path next;
    next = folder / "Quarn_screenshot_0044.png";
    run = game.Start({"-nosound", "+vid_screenshot"},
                     [](const std::string&) { return fs::exists(next) && fs::file_size(next) > 0; });
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(TEST_ReadFile(folder / "Quarn_screenshot_0043.png"), "a shot of its own");
    EXPECT_TRUE(fs::exists(next));
    EXPECT_EQ(kept(), "45");
}

// An X server of its own (Xvfb on a free display number) for the tests
// that play on a display and then take it away.
class XServer {
public:
    XServer()
    {
        int ready[2];
        if (pipe(ready) != 0)
            return;
        const std::string fd = std::to_string(ready[1]);
        const char* argv[] = {"Xvfb",   "-displayfd", fd.c_str(),   "-nolisten", "tcp",
                              "-screen", "0",          "800x600x24", nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addclose(&actions, ready[0]);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        if (posix_spawnp(&m_pid, argv[0], &actions, nullptr, const_cast<char**>(argv), environ) != 0)
            m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(ready[1]);
        // The server writes its display number once it accepts connections.
        std::string number;
        char c;
        pollfd fd0 = {ready[0], POLLIN, 0};
        while (m_pid > 0 && poll(&fd0, 1, 10000) > 0 && read(ready[0], &c, 1) == 1 && c != '\n')
            number += c;
        close(ready[0]);
        if (!number.empty())
            m_display = ":" + number;
    }
    ~XServer()
    {
        if (m_pid <= 0)
            return;
        kill(m_pid, SIGCONT);
        kill(m_pid, SIGTERM);
        waitpid(m_pid, nullptr, 0);
    }
    // Empty when no server started.
    const std::string& Display() const { return m_display; }
    pid_t Pid() const { return m_pid; }

private:
    pid_t m_pid = -1;
    std::string m_display;
};

// Whether a signal sent to a process still waits to be delivered to it.
bool SignalPending(pid_t pid, int number)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    const unsigned long long bit = 1ull << (number - 1);
    for (std::string line; std::getline(status, line);)
        if ((line.rfind("SigPnd:", 0) == 0 || line.rfind("ShdPnd:", 0) == 0) &&
            (std::stoull(line.substr(7), nullptr, 16) & bit))
            return true;
    return false;
}

// Starts the game on its own X server and, once it is starting up (its
// first progress line) or running (its first frame is drawn and saved),
// stops it with the action given.
GameRun PlayOnXServer(Game& game, const XServer& server, bool running, std::function<void(pid_t game)> stop)
{
    game.extraEnvironment = {"SDL_VIDEODRIVER=x11", "DISPLAY=" + server.Display()};
    game.stop = std::move(stop);
    const fs::path shot = game.UserFolder() / "screenshots" / "Quarn_screenshot_0000.png";
    return game.Start({"-nosound", "+vid_screenshot"}, [&](const std::string& out) {
        if (!running)
            return out.find("Initializing files...\n") != std::string::npos;
        return fs::exists(shot) && fs::file_size(shot) > 0;
    });
}

// The X server goes away (ended, as at a logout) under a running game: the
// game ends at once with exit code 1, saying why, and its shutdown keeps the
// settings without waiting on the display (a shutdown that waited would be
// cut short by SIGALRM, exit code 142).
TEST(QuarnProgram, LostDisplayEndsTheGame)
{
    XServer server;
    if (server.Display().empty())
        TEST_SKIP_WITHOUT("Xvfb (scripts/install-deps.sh installs it)");
    Game game;
    const GameRun run = PlayOnXServer(game, server, true, [&](pid_t) { kill(server.Pid(), SIGTERM); });
    EXPECT_EQ(run.exitCode, 1) << run.err;
    EXPECT_GE(run.secondsAfterStop, 0.0);
    EXPECT_LT(run.secondsAfterStop, 10.0);
    const std::string message = "The connection to display \"" + server.Display() + "\" was lost!\n";
    EXPECT_NE(run.err.find("display_ConnectionLost: " + message), std::string::npos) << run.err;
    EXPECT_FALSE(game.ConfigFile().empty());
}

// A display that stops answering (its server is frozen) holds the game up
// in its start-up, in a frame, or in the shutdown that a first SIGTERM
// began. The first signal only asks the game to end; the next one ends it
// at once.
TEST(QuarnProgram, SecondSignalEndsAGameHeldUpByItsDisplay)
{
    for (const bool running : {false, true}) {
        XServer server;
        if (server.Display().empty())
            TEST_SKIP_WITHOUT("Xvfb (scripts/install-deps.sh installs it)");
        Game game;
        const GameRun run = PlayOnXServer(game, server, running, [&](pid_t pid) {
            kill(server.Pid(), SIGSTOP);
            kill(pid, SIGTERM);
            // The second only once the first has reached the game: two
            // waiting at once would be one.
            for (int waited = 0; waited < 60000 && SignalPending(pid, SIGTERM); ++waited)
                usleep(1000);
            kill(pid, SIGTERM);
        });
        EXPECT_EQ(run.exitCode, 128 + SIGTERM) << "running " << running << "\n" << run.err;
        EXPECT_GE(run.secondsAfterStop, 0.0) << "running " << running;
        EXPECT_LT(run.secondsAfterStop, 10.0) << "running " << running;
    }
}

// Ctrl+C while the Play map question of a map file waits for its answer
// ends the game there, with exit code 0: the rest of the start-up does not
// run. The settings were read by then: the configuration file is written as
// on a quit, the player's settings kept.
TEST(QuarnProgram, SignalWhileThePlayMapQuestionWaitsEndsTheGameThereAndWritesTheSettings)
{
    XServer server;
    if (server.Display().empty())
        TEST_SKIP_WITHOUT("Xvfb (scripts/install-deps.sh installs it)");
    Game game;
    game.extraEnvironment = {"SDL_VIDEODRIVER=x11", "DISPLAY=" + server.Display()};
    ASSERT_EQ(game.Start({"-nosound", "+quit"}).exitCode, 0);
    const fs::path config = game.ConfigFile();
    // As a person might have edited it: no header, LF line ends.
    std::ofstream(config, std::ios::binary | std::ios::trunc)
        << "[ConsoleVariables]\nvid_fov=70\n[Bindings]\nw=+jump\n";
    TempFolder folder;
    const std::string map =
        folder.Write("notes.map", "not a map: the question comes before the map is read\n").string();
    // The question opens right after the storyboard step; its window
    // waits for an answer that never comes.
    const GameRun run = game.Start({map, "-nosound"}, [](const std::string& out) {
        return out.find("Initializing storyboard system...\n") != std::string::npos;
    });
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(ProgressLines(run.out), ProgressLinesUpTo("Initializing storyboard system...")) << run.out;
    const std::string text = TEST_ReadFile(config);
    EXPECT_EQ(text.rfind("// Quarn configuration file\r\n", 0), 0u) << text;
    for (const char* line : {"\r\nvid_fov=70\r\n", "\r\nw=+jump\r\n", "\r\ngm_mapautoplay=2\r\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line << " not in\n" << text;
}

// A wave file as OpenAL Soft's wave writer leaves it: 16-bit or float
// samples, plain or in the extensible format, stereo. The samples as
// floats at full scale 1, interleaved, and the rate; empty when the file is
// no such wave. Only the file's first bytes are read, as far as they go (a
// writer that never closed the file leaves it cut short as well).
std::vector<float> ReadStereoWave(const fs::path& path, size_t bytes, int& rate)
{
    const std::string file = TEST_ReadFile(path).substr(0, bytes);
    auto u16 = [&](size_t at) { return uint32_t(uint8_t(file[at])) | uint32_t(uint8_t(file[at + 1])) << 8; };
    auto u32 = [&](size_t at) { return u16(at) | u16(at + 2) << 16; };
    std::vector<float> samples;
    if (file.size() < 12 || file.compare(0, 4, "RIFF") != 0 || file.compare(8, 4, "WAVE") != 0)
        return samples;
    uint32_t format = 0, channels = 0, bits = 0;
    for (size_t at = 12; at + 8 <= file.size();) {
        const std::string id = file.substr(at, 4);
        const size_t size = u32(at + 4);
        if (id == "fmt " && at + 24 <= file.size()) {
            format = u16(at + 8);
            channels = u16(at + 10);
            rate = int(u32(at + 12));
            bits = u16(at + 22);
            if (format == 0xFFFE && at + 34 <= file.size())
                format = u16(at + 32); // the extensible format's sub-format
        }
        if (id == "data") {
            const size_t end = size && at + 8 + size <= file.size() ? at + 8 + size : file.size();
            if (channels != 2 || !((format == 1 && bits == 16) || (format == 3 && bits == 32)))
                return samples;
            for (size_t sample = at + 8; sample + bits / 8 <= end; sample += bits / 8) {
                if (bits == 16) {
                    samples.push_back(float(int16_t(u16(sample))) / 32768.0f);
                } else {
                    const uint32_t word = u32(sample);
                    float value;
                    memcpy(&value, &word, sizeof(value));
                    samples.push_back(value);
                }
            }
            samples.resize(samples.size() / 2 * 2);
            return samples;
        }
        at += 8 + size + (size & 1);
    }
    return samples;
}

// The stretches of the mix where it pauses: every sample 0 for 50 ms or
// more, after it first sounded and before its end. As frames, [begin, end).
std::vector<std::pair<size_t, size_t>> Pauses(const std::vector<float>& stereo, int rate)
{
    std::vector<std::pair<size_t, size_t>> pauses;
    const size_t frames = stereo.size() / 2, least = size_t(rate) / 20;
    bool sounded = false;
    size_t quietFrom = 0;
    for (size_t frame = 0; frame < frames; ++frame) {
        if (stereo[frame * 2] == 0.0f && stereo[frame * 2 + 1] == 0.0f)
            continue;
        if (sounded && frame - quietFrom >= least)
            pauses.push_back({quietFrom, frame});
        sounded = true;
        quietFrom = frame + 1;
    }
    return pauses;
}

// E1L1 started from the command line on a display, heard through OpenAL
// Soft's wave writer: the mix as a speaker gets it, in real time, kept as
// build/tests/quarn-map-start.wav. The window takes the keyboard focus a
// moment after the loading music has begun, and the music holds while the
// window lacks it: the mix pauses. It fades out into the pause and in from
// it: around each edge of a pause no sample jumps far beyond what the sound
// around it does (a click). The map is heard when the game is ended.
TEST(QuarnProgram, MapStartPausesAndResumesWithoutAClick)
{
    XServer server;
    if (server.Display().empty())
        TEST_SKIP_WITHOUT("Xvfb (scripts/install-deps.sh installs it)");
    Game game;
    TempFolder folder;
    const fs::path wave = fs::path(QUARN_BUILD_DIR) / "tests" / "quarn-map-start.wav";
    fs::remove(wave);
    const fs::path settings =
        folder.Write("alsoft.conf", "[general]\ndrivers = wave\n[wave]\nfile = " + wave.string() + "\n");
    game.extraEnvironment = {"SDL_VIDEODRIVER=x11", "DISPLAY=" + server.Display(), "ALSOFT_CONF=" + settings.string()};
    // Ended once the mix holds four seconds past the map's load, at the
    // writer's rate (a second's bytes, from its header); what was written
    // until then is listened to, not the game's shutdown.
    size_t loaded = 0, ended = 0;
    const GameRun run = game.Start({"+map", "E1L1"}, [&](const std::string& out) {
        if (out.find("  Precaching meshes...\n") == std::string::npos || !fs::exists(wave))
            return false;
        const std::string header = TEST_ReadFile(wave).substr(0, 64);
        if (header.size() < 32)
            return false;
        const size_t second = size_t(uint8_t(header[28])) | size_t(uint8_t(header[29])) << 8 |
                              size_t(uint8_t(header[30])) << 16 | size_t(uint8_t(header[31])) << 24;
        if (!loaded)
            loaded = fs::file_size(wave);
        ended = fs::file_size(wave);
        return ended >= loaded + 4 * second;
    });
    EXPECT_EQ(run.exitCode, 0) << run.err;
    int rate = 0;
    const std::vector<float> heard = ReadStereoWave(wave, ended, rate);
    ASSERT_GT(rate, 0) << "the wave writer wrote no stereo wave at " << wave;
    ASSERT_GT(heard.size(), size_t(rate) * 2 * 4) << wave;

    const std::vector<HeardClick> clicks = TEST_FindClicks(heard, rate);
    const size_t near = size_t(rate) / 100; // 10 ms
    for (const auto& [begin, end] : Pauses(heard, rate)) {
        printf("The mix pauses from %.3f s to %.3f s (%s)\n", double(begin) / rate, double(end) / rate,
               wave.c_str());
        for (const size_t edge : {begin, end})
            for (const HeardClick& click : clicks)
                if (click.frame + near >= edge && click.frame <= edge + near)
                    ADD_FAILURE() << TEST_DescribeClick(click, rate) << ", as the mix "
                                  << (edge == begin ? "pauses" : "resumes") << " (" << wave.string() << ")";
    }
    // The last second before the end: the map's music and sounds.
    double squares = 0;
    for (size_t i = heard.size() - size_t(rate) * 2; i < heard.size(); ++i)
        squares += double(heard[i]) * heard[i];
    EXPECT_GT(std::sqrt(squares / (double(rate) * 2)), 0.001) << "the map is not heard at the end";
}

} // namespace

// The loading lines of a map, in order, from its name to the mesh precache.
std::vector<std::string> MapLoadingLines(const std::string& out)
{
    std::vector<std::string> found;
    bool inMap = false;
    for (const std::string& line : Lines(out)) {
        if (line == "E1L1.map" || line == "E1L2.map")
            inMap = true;
        if (inMap && (line.rfind("  ", 0) == 0 || line == "E1L1.map" || line == "E1L2.map" ||
                      line == "================"))
            found.push_back(line);
        if (line == "  Precaching meshes...")
            inMap = false;
    }
    return found;
}

TEST(QuarnProgram, MapFromTheCommandLineLoadsAndKeepsRunning)
{
    Game game;
    const GameRun run = game.Start({"-nosound", "+map", "E1L1"}, [](const std::string& out) {
        return out.find("  Precaching meshes...\n") != std::string::npos;
    });
    EXPECT_EQ(run.exitCode, 0) << run.err;
    const std::vector<std::string> lines = MapLoadingLines(run.out);
    ASSERT_GE(lines.size(), 30u) << run.out;
    EXPECT_EQ(lines[0], "E1L1.map");
    EXPECT_EQ(lines[1], "================");
    EXPECT_EQ(lines[2], "  Loading map music...");
    EXPECT_EQ(lines.back(), "  Precaching meshes...");
    for (const char* line : {"  Num faces: 103", "  Thing type: PlayerStart", "  Thing type: LightObject",
                             "  Thing type: SampleCrate", "  Thing type: Grunt", "  Parsing script data...", "  Spawning player...",
                             "  Building/loading octree...", "  Building quadtree...", "  Loading lightmap...",
                             "  Running \"open\" scripts..."})
        EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << line;
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& line) { return line.rfind("  Thing type: ", 0) == 0; }),
              26);
}

TEST(QuarnProgram, QuittingDuringALoadWaitsForTheLoadingThread)
{
    Game game;
    // A time attack loads E1L2 at once (the "map" command shows its
    // storyboard first).
    const GameRun run = game.Start({"-nosound", "+timeattack", "E1L2", "+quit"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("  Num faces: "), std::string::npos);
    EXPECT_NE(run.out.find("  Precaching meshes...\n"), std::string::npos);
}
