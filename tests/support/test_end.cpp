/*
 * Registers a GoogleTest environment whose tear-down, run when the tests end, first pins every
 * loaded shared library and then calls the given release function.
 */
#include "tests/support/test_end.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <link.h>

namespace {

int test_KeepLoaded(dl_phdr_info* info, size_t, void*)
{
    // The main program's entry has an empty name and is skipped. RTLD_NOLOAD touches only
    // libraries already loaded, and RTLD_NODELETE keeps each one until exit.
    if (info->dlpi_name && info->dlpi_name[0])
        dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
    // Zero continues the iteration over all libraries.
    return 0;
}

// GoogleTest tears down an environment added while its tests run with the
// others.
class CDisplayRelease : public testing::Environment {
public:
    explicit CDisplayRelease(void (*release)()) : m_release(release) {}
    void TearDown() override
    {
        dl_iterate_phdr(test_KeepLoaded, nullptr);
        m_release();
    }

private:
    void (*m_release)();
};

} // namespace

void TEST_ReleaseDisplayAtEnd(void (*release)())
{
    testing::AddGlobalTestEnvironment(new CDisplayRelease(release));
}
