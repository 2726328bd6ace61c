// A minimal frame profiler: named sections of the main loop sum the
// milliseconds they take; the frame draws them as rows of blocks while
// vid_displayprofiler is on.
#pragma once

#include <cstdint>

struct ProfilerSection {
    uint32_t colour;      // 0xAARRGGBB
    uint32_t start;       // clock at the last start (ms)
    uint32_t accumulated; // milliseconds summed since the bars were last drawn
    uint32_t budget;      // milliseconds shown in the section's colour
};

// Appends a section and returns its index.
int32_t PROFILER_AddSection(uint32_t colour, uint32_t budget);
// Index past the end: ignored.
void PROFILER_StartSection(int32_t index);
void PROFILER_StopSection(int32_t index);
int32_t PROFILER_GetNumSections();
// Null past the end.
ProfilerSection* PROFILER_GetSection(int32_t index);
void PROFILER_Destruct();
// One row of 28 x 2 blocks per section at the top left of the screen, one
// block per accumulated millisecond: in the section's colour up to its
// budget, red beyond; blocks that would start past the screen's right edge
// are left out. Clears the accumulated times.
void PROFILER_Draw();
