// The test programs' main: GoogleTest's own, with the leak check run when
// the tests are done instead of at exit.
//
// The leak checker suspends every thread to scan their stacks, and its
// tracer now and then crashed on the GL driver's shader-cache thread,
// failing a program whose tests all passed. So the test programs that open
// a display close it as their tests end (an environment's tear-down), which
// joins the driver's threads, and the scan meets only the program's own.
// Blocks the driver allocated are not counted as leaks: it keeps some where
// the scan cannot see them until the display closes.
#include <gtest/gtest.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>

extern "C" const char* __lsan_default_options() { return "leak_check_at_exit=0"; }
extern "C" const char* __lsan_default_suppressions() { return "leak:swrast_dri.so\nleak:libgallium\n"; }
#endif

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    int result = RUN_ALL_TESTS();
#if defined(__SANITIZE_ADDRESS__)
    if (__lsan_do_recoverable_leak_check() != 0)
        result = 1;
#endif
    return result;
}
