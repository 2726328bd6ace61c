#include "core/profiler.h"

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
    if (ProfilerSection* section = PROFILER_GetSection(index))
        section->accumulated += TIMER_GetTime() - section->start;
}

void PROFILER_Destruct()
{
    profiler_sections.clear();
}
