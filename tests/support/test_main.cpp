// The test programs' main: GoogleTest's own, with the leak check run when
// the tests are done and what they hold (the display above all) is let go,
// instead of at exit.
//
// The leak checker suspends every thread to scan their stacks, and its
// tracer now and then crashed on the GL driver's shader-cache thread,
// failing a program whose tests all passed. Closing the display first joins
// the driver's threads, so the scan meets only the program's own. Blocks the
// driver allocated are not counted as leaks: it keeps some where the scan
// cannot see them until the display closes, and a test program that does
// not let its display go at the end (TEST_AtEndOfTests) still holds them.
#include "tests/support/test_end.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <link.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>

extern "C" const char* __lsan_default_options() { return "leak_check_at_exit=0"; }
extern "C" const char* __lsan_default_suppressions() { return "leak:swrast_dri.so\nleak:libgallium\n"; }
#endif

// Closing the display unloads the GL driver, and a leak report can name
// only a library still loaded: every library loaded now stays so until exit.
static int test_KeepLoaded(dl_phdr_info* info, size_t, void*)
{
    if (info->dlpi_name && info->dlpi_name[0])
        dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
    return 0;
}

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    int result = RUN_ALL_TESTS();
    dl_iterate_phdr(test_KeepLoaded, nullptr);
    TEST_EndTests();
#if defined(__SANITIZE_ADDRESS__)
    if (__lsan_do_recoverable_leak_check() != 0)
        result = 1;
#endif
    return result;
}
