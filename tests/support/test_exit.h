// A test program that ends before its tests have finished fails.
//
// The code under test may end the process: the game's quit calls exit(0),
// a lost display _exit(1). Ended with status 0 in the middle of a test, the
// program would pass with the rest of its tests never run. From
// TESTEXIT_Guard until main returns through TESTEXIT_Finished, every end of
// the process (exit, _exit, _Exit, quick_exit, from any thread) is said on
// standard error with the test that was running, and a status of 0 becomes
// 1. Programs linking this module have their calls to _exit, _Exit and
// quick_exit routed through it (see tests/support/CMakeLists.txt); exit is
// seen through the C library's exit handlers.
//
// A child of the process made by fork (a page opener, a death test's child)
// ends as it will: only the process that armed the guard is watched.
#pragma once

#include <string>

// Arms the guard. `running` names the test running at the moment the
// process ends (empty when none is).
void TESTEXIT_Guard(const char* program, std::string (*running)());
// The tests have finished: main returns the status given.
int TESTEXIT_Finished(int status);
// From here the running test ends the program through the code under test
// itself (a child process of a test that plays the game to its quit): the
// end is the program's own, with its own status.
void TESTEXIT_ExpectEnd();

// TESTEXIT_Guard for a GoogleTest program, after InitGoogleTest: the test
// running is the one GoogleTest has started and not yet ended.
void TESTEXIT_GuardGoogleTest(const char* program);
