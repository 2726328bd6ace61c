// The guard of test_exit.h in a GoogleTest program: a listener notes the test
// running, for the end of the program to name.
#include "tests/support/test_exit.h"

#include <gtest/gtest.h>

#include <mutex>

namespace {

std::mutex testexit_runningLock;
std::string testexit_runningTest;

std::string testexit_RunningTest()
{
    std::lock_guard<std::mutex> lock(testexit_runningLock);
    return testexit_runningTest;
}

class CRunningTest : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo& test) override
    {
        std::lock_guard<std::mutex> lock(testexit_runningLock);
        testexit_runningTest = std::string(test.test_suite_name()) + "." + test.name();
    }
    void OnTestEnd(const testing::TestInfo&) override
    {
        std::lock_guard<std::mutex> lock(testexit_runningLock);
        testexit_runningTest.clear();
    }
};

} // namespace

void TESTEXIT_GuardGoogleTest(const char* program)
{
    testing::UnitTest::GetInstance()->listeners().Append(new CRunningTest);
    TESTEXIT_Guard(program, testexit_RunningTest);
}
