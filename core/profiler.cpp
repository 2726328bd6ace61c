/*
 * Keeps a growing list of timed sections. Callers bracket work with PROFILER_StartSection and
 * PROFILER_StopSection by the index PROFILER_AddSection returned. PROFILER_Draw turns each
 * section's summed time into a row of blocks and clears it for the next frame.
 */
#include "core/profiler.h"

#include "core/renderer.h"
#include "core/timer.h"

#include <cstddef>
#include <vector>

static std::vector<ProfilerSection> profiler_sections;

int32_t PROFILER_AddSection(uint32_t colour, uint32_t budget)
{
    profiler_sections.push_back({colour, 0, 0, budget});
    return int32_t(profiler_sections.size() - 1);
}

ProfilerSection* PROFILER_GetSection(int32_t index)
{
    // A pointer stays good only until the next PROFILER_AddSection, which may move the vector's
    // storage.
    return index >= 0 && size_t(index) < profiler_sections.size() ? &profiler_sections[size_t(index)] : nullptr;
}

int32_t PROFILER_GetNumSections()
{
    return int32_t(profiler_sections.size());
}

void PROFILER_StartSection(int32_t index)
{
    if (ProfilerSection* section = PROFILER_GetSection(index))
        section->start = TIMER_GetTime();
}

void PROFILER_StopSection(int32_t index)
{
    // Unsigned subtraction gives the right span even when the clock wraps between start and stop.
    if (ProfilerSection* section = PROFILER_GetSection(index))
        section->accumulated += TIMER_GetTime() - section->start;
}

void PROFILER_Destruct()
{
    profiler_sections.clear();
}

void PROFILER_Draw()
{
    const ScreenRect* rect = RENDERER_GetScreenRect();
    int32_t y = rect ? rect->top : 0;
    // Without a renderer the right edge is 0, so no block is drawn, yet the times are still
    // cleared.
    const int32_t right = rect ? rect->right : 0;
    for (ProfilerSection& section : profiler_sections) {
        y += 4;
        const double red = double((section.colour >> 16) & 0xFF) / 255.0;
        const double green = double((section.colour >> 8) & 0xFF) / 255.0;
        const double blue = double(section.colour & 0xFF) / 255.0;
        // With budget 3 and accumulated 5, blocks 0 to 2 take the section's colour and 3 and 4 are
        // red; int64 keeps 32 * u from overflowing.
        for (uint32_t u = 0; u < section.accumulated && int64_t(8) + 32 * int64_t(u) < right; u++) {
            const bool withinBudget = u + 1 <= section.budget;
            RENDERER_DrawQuad(nullptr, float(8 + 32 * u), float(y), RENDER_SIZE, 28.0, 2.0, RENDER_COLOR,
                              withinBudget ? red : 1.0, withinBudget ? green : 0.0, withinBudget ? blue : 0.0,
                              RENDER_END);
        }
        section.accumulated = 0;
    }
}
