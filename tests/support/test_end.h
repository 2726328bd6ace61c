// What a test program lets go of when its tests are done, before the leak
// check (see test_main.cpp).
#pragma once

// Runs `release` when the tests end, the latest registered first.
void TEST_AtEndOfTests(void (*release)());

// Runs what was registered, once; the test programs' main calls it.
void TEST_EndTests();
