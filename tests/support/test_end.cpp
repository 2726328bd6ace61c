#include "tests/support/test_end.h"

#include <vector>

static std::vector<void (*)()> test_releases;

void TEST_AtEndOfTests(void (*release)())
{
    test_releases.push_back(release);
}

void TEST_EndTests()
{
    while (!test_releases.empty()) {
        void (*release)() = test_releases.back();
        test_releases.pop_back();
        release();
    }
}
