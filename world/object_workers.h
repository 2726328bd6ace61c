// The eight worker threads of the object tick. They are started on first use
// and kept: each run hands every worker its number k (0 to 7) and waits until
// all eight have finished.
#pragma once

#include <cstdint>

constexpr int32_t OBJECTWORKERS_COUNT = 8;

// Runs slice(k) on worker k for every k and returns once all have finished.
// An exception raised by a slice is raised again here, on the caller's
// thread, after every worker is done (the first one when several fail).
void OBJECTWORKERS_Run(void (*slice)(int32_t worker));
// Ends and joins the worker threads; the next run starts them again.
void OBJECTWORKERS_Stop();
