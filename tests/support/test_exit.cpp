#include "tests/support/test_exit.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

// The C library's own functions, which the linker's --wrap options route
// the program's calls around (to the __wrap_ functions below).
extern "C" [[noreturn]] void __real__exit(int status);
extern "C" [[noreturn]] void __real__Exit(int status);
extern "C" [[noreturn]] void __real_quick_exit(int status);

namespace {

enum TestExitState { TESTEXIT_UNGUARDED, TESTEXIT_GUARDED, TESTEXIT_ENDING, TESTEXIT_LET_END };

std::atomic<int> testexit_state{TESTEXIT_UNGUARDED};
pid_t testexit_pid;
const char* testexit_program = "";
std::string (*testexit_running)();

// The status the process ends with: its own, or 1 in place of a 0 when it
// ends before its tests have finished, which it then says.
int testexit_Ending(int status)
{
    int guarded = TESTEXIT_GUARDED;
    if (getpid() != testexit_pid || !testexit_state.compare_exchange_strong(guarded, TESTEXIT_ENDING))
        return status;
    const std::string test = testexit_running ? testexit_running() : std::string();
    fflush(stdout);
    fprintf(stderr, "\n%s: the program ended with status %d %s%s, before its tests had finished%s\n",
            testexit_program, status, test.empty() ? "outside its tests" : "during ", test.c_str(),
            status == 0 ? ": it fails" : "");
    fflush(stderr);
    return status == 0 ? 1 : status;
}

void testexit_AtExit(int status, void*)
{
    const int ending = testexit_Ending(status);
    if (ending != status)
        __real__exit(ending);
}

} // namespace

void TESTEXIT_Guard(const char* program, std::string (*running)())
{
    testexit_pid = getpid();
    testexit_program = program;
    testexit_running = running;
    testexit_state = TESTEXIT_GUARDED;
    on_exit(testexit_AtExit, nullptr);
}

int TESTEXIT_Finished(int status)
{
    testexit_state = TESTEXIT_LET_END;
    return status;
}

void TESTEXIT_ExpectEnd()
{
    testexit_state = TESTEXIT_LET_END;
}

extern "C" void __wrap__exit(int status)
{
    __real__exit(testexit_Ending(status));
}

extern "C" void __wrap__Exit(int status)
{
    __real__Exit(testexit_Ending(status));
}

extern "C" void __wrap_quick_exit(int status)
{
    __real_quick_exit(testexit_Ending(status));
}
