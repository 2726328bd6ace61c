// Letting go of a test program's display when its tests end, as the game
// does at its end, before the leak check (see test_main.cpp).
#pragma once

// Runs `release` when the tests end (from a GoogleTest environment's
// tear-down), after keeping every library loaded until exit: closing the
// display unloads the GL driver, and a leak report can name only a library
// still loaded.
void TEST_ReleaseDisplayAtEnd(void (*release)());
