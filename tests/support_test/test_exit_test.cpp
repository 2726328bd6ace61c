// A test program that ends before its tests have finished fails, saying
// which test was running, however it ends; one that finishes, or whose test
// means to end it, ends with its own status. The endings are tests of this
// program, run on their own in a child process.
#include "tests/support/test_exit.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The program's own output and exit status for one of its tests.
std::string RunSelf(const std::string& test, int& status)
{
    const std::string command = fs::read_symlink("/proc/self/exe").string() +
                                " --gtest_also_run_disabled_tests --gtest_filter=TestEnd." + test + " 2>&1";
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    char buffer[512];
    while (pipe && fgets(buffer, sizeof(buffer), pipe))
        output += buffer;
    const int wait = pipe ? pclose(pipe) : -1;
    status = WIFEXITED(wait) ? WEXITSTATUS(wait) : -1;
    return output;
}

} // namespace

// The endings, run only as children of the test below.
TEST(TestEnd, DISABLED_Exit0)
{
    exit(0);
}

TEST(TestEnd, DISABLED_UnderscoreExit0)
{
    _exit(0);
}

TEST(TestEnd, DISABLED_QuickExit0)
{
    quick_exit(0);
}

TEST(TestEnd, DISABLED_Exit0FromAnotherThread)
{
    std::thread([] { exit(0); }).join();
}

TEST(TestEnd, DISABLED_Exit3)
{
    exit(3);
}

TEST(TestEnd, DISABLED_ForkedChildExits0)
{
    const pid_t child = fork();
    if (child == 0)
        exit(0);
    int status = -1;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

TEST(TestEnd, DISABLED_EndsAsItMeans)
{
    TESTEXIT_ExpectEnd();
    exit(0);
}

TEST(TestEnd, DISABLED_Finishes) {}

TEST(TestEnd, EndingBeforeTheTestsHaveFinishedFailsAndNamesTheTest)
{
    const char* const ENDED = "before its tests had finished";
    const struct {
        const char* test;
        int status;
        const char* says; // on standard error; empty: no word of an early end
    } cases[] = {
        {"DISABLED_Exit0", 1, "ended with status 0 during TestEnd.DISABLED_Exit0, before its tests had finished"},
        {"DISABLED_UnderscoreExit0", 1, "ended with status 0 during TestEnd.DISABLED_UnderscoreExit0, before"},
        {"DISABLED_QuickExit0", 1, "ended with status 0 during TestEnd.DISABLED_QuickExit0, before"},
        {"DISABLED_Exit0FromAnotherThread", 1, "ended with status 0 during TestEnd.DISABLED_Exit0FromAnotherThread"},
        {"DISABLED_Exit3", 3, "ended with status 3 during TestEnd.DISABLED_Exit3, before its tests had finished"},
        {"DISABLED_ForkedChildExits0", 0, ""},
        {"DISABLED_EndsAsItMeans", 0, ""},
        {"DISABLED_Finishes", 0, ""},
    };
    for (const auto& c : cases) {
        int status = -1;
        const std::string output = RunSelf(c.test, status);
        EXPECT_EQ(status, c.status) << c.test << "\n" << output;
        if (c.says[0])
            EXPECT_NE(output.find(c.says), std::string::npos) << c.test << "\n" << output;
        else
            EXPECT_EQ(output.find(ENDED), std::string::npos) << c.test << "\n" << output;
    }
}
