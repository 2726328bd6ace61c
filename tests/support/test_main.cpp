// The test programs' main: GoogleTest's own, with the leak check run when
// the tests are done instead of at exit.
//
// At exit the GL driver's exit handler stops its shader-cache thread just
// before the leak checker suspends every thread to scan their stacks, and
// the checker's tracer now and then crashes on the thread that is leaving,
// failing a program whose tests all passed. Here every thread is still
// parked where it waits for work, so the scan sees them whole. The driver
// keeps some of its blocks where the scan cannot see them while it runs (it
// lets them go when the display closes), so blocks it allocated are not
// counted as leaks.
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
