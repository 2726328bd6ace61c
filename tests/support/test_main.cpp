// The test programs' main: GoogleTest's own, with the leak check run when
// the tests are done instead of at exit, and a program that ends before its
// tests have finished failing (test_exit.h).
//
// The test programs that open a display close it as their tests end
// (test_end.h), as the game does at its end, so the check also covers what
// the shutdown lets go of. Blocks the GL driver allocated are not counted as
// leaks: it keeps some where the scan cannot see them until the display
// closes.
#include "tests/support/test_exit.h"

#include <gtest/gtest.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>

// The runtime's watch on __tls_get_addr guesses the size of a thread-local
// block the loader allocated from a header it assumes lies before the block
// when the block starts 16 bytes into a page. The loader keeps no such
// header, so where the GL driver's block lands there the guess reads an
// allocation's record as a range, and the leak scan faults on it (with a
// layout that depends on the environment: in one place every run, in
// another never). Without the watch, blocks the loader allocated are
// scanned as roots all the same.
extern "C" const char* __asan_default_options() { return "intercept_tls_get_addr=0"; }
extern "C" const char* __lsan_default_options() { return "leak_check_at_exit=0"; }
extern "C" const char* __lsan_default_suppressions() { return "leak:swrast_dri.so\nleak:libgallium\n"; }
#endif

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    TESTEXIT_GuardGoogleTest(argv[0]);
    int result = RUN_ALL_TESTS();
#if defined(__SANITIZE_ADDRESS__)
    if (__lsan_do_recoverable_leak_check() != 0)
        result = 1;
#endif
    return TESTEXIT_Finished(result);
}
