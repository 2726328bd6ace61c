// Section queries of the frame profile.
#include "gfx/profile.h"

#include "gfx/gfx_internal.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace {

// One profiled section. time and fragments are query names; fragments is 0 when no
// pipeline-statistics query was begun. The record also keeps the draw counters at start and end
// and the wall time.
struct ProfileRecord {
    char name[32];
    GLuint time = 0, fragments = 0;
    u32 drawStart = 0, drawEnd = 0;
    u32 anisotropicStart = 0, anisotropicEnd = 0;
    double wallMilliseconds = 0;
};

bool profile_on = false;
bool profile_open = false;
// Device generation that the query names belong to; a mismatch means they came from a context that
// is gone.
u32 profile_generation = 0;
bool profile_statistics = false;
std::chrono::steady_clock::time_point profile_started;
std::vector<ProfileRecord> profile_records;
std::vector<GLuint> profile_free;

} // namespace

// Names are generated 16 at a time and handed out from the back. They return to profile_free once
// their results are read or profiling is switched off.
static GLuint profile_query() {
    if (profile_free.empty()) {
        GLuint names[16];
        glGenQueries(16, names);
        profile_free.assign(names, names + 16);
    }
    const GLuint name = profile_free.back();
    profile_free.pop_back();
    return name;
}

static void profile_close() {
    if (!profile_open)
        return;
    profile_open = false;
    ProfileRecord& record = profile_records.back();
    glEndQuery(GL_TIME_ELAPSED);
    if (record.fragments)
        glEndQuery(GL_FRAGMENT_SHADER_INVOCATIONS_ARB);
    record.drawEnd = gfx_device->stats.drawCalls;
    record.anisotropicEnd = gfx_device->stats.anisotropicDraws;
    // A renderer that defers its work (a software rasteriser bins the
    // frame and draws at its flushes) charges a section's timer query to
    // whichever section flushes: the wall time to a finish is the section's
    // own.
    glFinish();
    record.wallMilliseconds =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - profile_started).count();
}

void GFX_ProfileEnable(bool on) {
    if (!gfx_device)
        return;
    if (profile_generation != gfx_DeviceGeneration()) {
        // Names of an older context are gone with it.
        profile_generation = gfx_DeviceGeneration();
        profile_records.clear();
        profile_free.clear();
        profile_open = false;
        // epoxy reports version 4.6 as 46. Either that version or the ARB extension provides the
        // fragment invocation query.
        profile_statistics =
            epoxy_gl_version() >= 46 || epoxy_has_gl_extension("GL_ARB_pipeline_statistics_query");
    }
    if (!on) {
        profile_close();
        // Switching off drops unread records and gives their names back to the pool.
        for (const ProfileRecord& record : profile_records) {
            profile_free.push_back(record.time);
            if (record.fragments)
                profile_free.push_back(record.fragments);
        }
        profile_records.clear();
    }
    profile_on = on;
}

bool GFX_ProfileEnabled() { return profile_on; }

void GFX_ProfileSection(const char* name) {
    // Sections are ignored while profiling is off, or after the context has changed until
    // GFX_ProfileEnable runs again.
    if (!profile_on || !gfx_device || profile_generation != gfx_DeviceGeneration())
        return;
    // Opening a section closes the previous one, so sections run back to back; a null name only
    // closes.
    profile_close();
    if (!name)
        return;
    ProfileRecord record;
    snprintf(record.name, sizeof record.name, "%s", name);
    record.time = profile_query();
    record.drawStart = gfx_device->stats.drawCalls;
    record.anisotropicStart = gfx_device->stats.anisotropicDraws;
    // Finishing before the start time is taken keeps GPU work from earlier sections out of this
    // section's wall time.
    glFinish();
    profile_started = std::chrono::steady_clock::now();
    glBeginQuery(GL_TIME_ELAPSED, record.time);
    if (profile_statistics) {
        record.fragments = profile_query();
        glBeginQuery(GL_FRAGMENT_SHADER_INVOCATIONS_ARB, record.fragments);
    }
    profile_records.push_back(record);
    profile_open = true;
}

const char* GFX_ProfileOpenSection() {
    return profile_open && !profile_records.empty() ? profile_records.back().name : "";
}

std::vector<GfxProfileSection> GFX_ProfileCollect() {
    std::vector<GfxProfileSection> sections;
    if (!gfx_device || profile_generation != gfx_DeviceGeneration())
        return sections;
    // Closes the open section first, so every query has ended before its result is read.
    profile_close();
    for (const ProfileRecord& record : profile_records) {
        GfxProfileSection section{};
        std::memcpy(section.name, record.name, sizeof section.name);
        GLuint64 nanoseconds = 0;
        // GL_QUERY_RESULT waits until the result is available.
        glGetQueryObjectui64v(record.time, GL_QUERY_RESULT, &nanoseconds);
        section.gpuMilliseconds = double(nanoseconds) / 1.0e6;
        // When the counter at the end is below the one at the start, the end value is taken as the
        // count.
        section.drawCalls = record.drawEnd >= record.drawStart ? record.drawEnd - record.drawStart : record.drawEnd;
        section.anisotropicDraws = record.anisotropicEnd >= record.anisotropicStart
                                       ? record.anisotropicEnd - record.anisotropicStart
                                       : record.anisotropicEnd;
        section.wallMilliseconds = record.wallMilliseconds;
        // -1 marks a section without a fragment count.
        section.pixels = -1;
        if (record.fragments) {
            GLuint64 fragments = 0;
            glGetQueryObjectui64v(record.fragments, GL_QUERY_RESULT, &fragments);
            section.pixels = (i64)fragments;
            profile_free.push_back(record.fragments);
        }
        profile_free.push_back(record.time);
        sections.push_back(section);
    }
    // Collected records are consumed; later sections start a new list.
    profile_records.clear();
    return sections;
}
