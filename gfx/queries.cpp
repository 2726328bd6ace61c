// Occlusion queries.
#include "gfx/gfx_internal.h"

#include <algorithm>

// Runs occlusion queries on GL_SAMPLES_PASSED. GFX_IssueQuery begins a query, at most one per
// device at a time, and holds a reference to it until it ends. GFX_GetQueryData polls for the
// answer. A query's OpenGL object is re-created when its generation is stale.
GfxQuery* GFX_CreateQuery(GfxQueryType type) { return type == GFX_QUERY_OCCLUSION ? new GfxQuery : nullptr; }

GfxResult GFX_IssueQuery(GfxQuery* query, GfxIssue issue) {
    GfxDevice* d = gfx_device;
    if (!d)
        return GFX_ERR_NO_DEVICE;
    if (!query)
        return GFX_ERR_INVALID_CALL;
    if (issue == GFX_ISSUE_BEGIN) {
        if (d->activeQuery)
            return GFX_ERR_INVALID_CALL;
        if (!query->gl || query->generation != gfx_DeviceGeneration()) {
            glGenQueries(1, &query->gl);
            query->generation = gfx_DeviceGeneration();
        }
        // The target is bound first so that targetSamples is current for this query.
        device_bind_target(*d);
        query->samples = d->targetSamples;
        query->state = 1;
        GFX_AddRef(query);
        d->activeQuery = query;
        glBeginQuery(GL_SAMPLES_PASSED, query->gl);
        return GFX_OK;
    }
    if (issue != GFX_ISSUE_END || d->activeQuery != query)
        return GFX_ERR_INVALID_CALL;
    glEndQuery(GL_SAMPLES_PASSED);
    d->activeQuery = nullptr;
    query->state = 2;
    GFX_Release(query);
    return GFX_OK;
}

GfxResult GFX_GetQueryData(GfxQuery* query, u32* pixels, bool flush) {
    if (!gfx_device || !query)
        return GFX_ERR_INVALID_CALL;
    // A query that was never begun, or was begun under an older device generation, reports 0
    // pixels.
    if (query->state == 0 || query->generation != gfx_DeviceGeneration()) {
        *pixels = 0;
        return GFX_OK;
    }
    if (query->state == 1)
        return GFX_ERR_INVALID_CALL;
    GLuint available = 0;
    glGetQueryObjectuiv(query->gl, GL_QUERY_RESULT_AVAILABLE, &available);
    if (!available) {
        if (flush)
            glFlush();
        return GFX_NOT_READY;
    }
    GLuint samples = 0;
    glGetQueryObjectuiv(query->gl, GL_QUERY_RESULT, &samples);
    *pixels = samples / std::max(query->samples, 1u);
    return GFX_OK;
}

void GFX_Finish() {
    if (gfx_device)
        glFinish();
}
