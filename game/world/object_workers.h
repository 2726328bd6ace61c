// The worker threads of the object tick. The work of a run comes in eight
// slices; the threads are started on first use and kept, one for each core
// the process may run on, at most eight. Each run hands every slice its
// number k (0 to 7) and waits until all eight have finished. Slice k always
// runs on thread k modulo the thread count: with fewer cores than slices a
// thread takes several slices in turn, instead of eight threads queueing
// for two cores and handing them back and forth. With a thread for every
// core, each thread keeps to its own core.
#pragma once

#include <cstdint>

constexpr int32_t OBJECTWORKERS_COUNT = 8;

// Runs slice(k) for every k on the worker threads and returns once all have
// finished. An exception raised by a slice is raised again here, on the
// caller's thread, after every slice is done (the first one when several
// fail).
void OBJECTWORKERS_Run(void (*slice)(int32_t worker));
// Ends and joins the worker threads; the next run starts them again, for the
// cores the process may run on then.
void OBJECTWORKERS_Stop();
