// What a test program needs when it closes its display at the end of its
// tests, before the leak check (see test_main.cpp).
#pragma once

// Keeps every library loaded now loaded until exit: closing the display
// unloads the GL driver, and a leak report can name only a library still
// loaded.
void TEST_KeepLoadedLibraries();
