// A frame's GPU cost by section: the renderer names the section it starts
// (each start closes the one before), and the answers give per section the
// GPU time (a timer query), the draw calls (and how many of them filter a
// texture anisotropically) and the fragments the section shaded (a
// pipeline statistics query, where the OpenGL has one). Off
// unless switched on: a section start then costs a branch. Switched on,
// each section also ends in a finish, and its wall time to that finish is
// kept beside the timer query's answer.
#pragma once

#include "gfx/types.h"

#include <vector>

struct GfxProfileSection {
    char name[32];
    double gpuMilliseconds;  // the timer query's answer
    double wallMilliseconds; // from the section's start to the finish after it
    u32 drawCalls;
    u32 anisotropicDraws;   // of them, those that minify a texture anisotropically
    i64 pixels;             // fragments shaded; negative where it cannot tell
};

// Switches the section queries on or off; off drops the open frame's.
void GFX_ProfileEnable(bool on);
bool GFX_ProfileEnabled();
// Closes the open section and opens one of this name (null: none).
void GFX_ProfileSection(const char* name);
// The open section's name; empty when none is open.
const char* GFX_ProfileOpenSection();
// Closes the open section and waits for the answers of every section since
// the last call, in the order they ran.
std::vector<GfxProfileSection> GFX_ProfileCollect();
