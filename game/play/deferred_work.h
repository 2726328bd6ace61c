// Work that must run on the main thread. The map loading thread spawns the
// player and hands it the carried state; a weapon given there stops sounds
// and removes particles, which belong to the main thread. Such work is kept
// here while a map loads and runs at the player's first tick; while a map
// runs it runs at once.
#pragma once

#include <cstddef>
#include <functional>

// Runs the work now while the map runs, else keeps it for the main thread.
void DEFERRED_RunOnMainThread(std::function<void()> work);
// The main thread: runs what was kept, in the order it was given.
void DEFERRED_RunPending();
// A map that never ran: what was kept is dropped.
void DEFERRED_Drop();
size_t DEFERRED_GetNumPending();
