// Reference counts of the layer's resources and the deletion of their OpenGL
// objects, which only the main thread may do.
#include "gfx/gfx_internal.h"

struct PendingDelete {
    GfxGLObject type;
    GLuint name;
    u32 generation;
};

static std::mutex s_pendingLock;
static std::vector<PendingDelete> s_pending;

// Level surfaces count their references on their texture; the device's own
// surfaces live as long as the device.
static GfxResource* resource_owner(GfxResource* resource) {
    if (resource->kind != GFX_RESOURCE_SURFACE)
        return resource;
    GfxSurface* surface = static_cast<GfxSurface*>(resource);
    switch (surface->surfaceKind) {
    case GFX_SURFACE_LEVEL:
        return surface->texture;
    case GFX_SURFACE_BACKBUFFER:
    case GFX_SURFACE_AUTODEPTH:
        return nullptr;
    default:
        return resource;
    }
}

u32 GFX_AddRef(GfxResource* resource) {
    if (!resource)
        return 0;
    GfxResource* owner = resource_owner(resource);
    if (!owner)
        return 1;
    return (u32)(owner->refs.fetch_add(1, std::memory_order_relaxed) + 1);
}

u32 GFX_Release(GfxResource* resource) {
    if (!resource)
        return 0;
    GfxResource* owner = resource_owner(resource);
    if (!owner)
        return 1;
    const i32 left = owner->refs.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (left == 0)
        delete owner;
    return left > 0 ? (u32)left : 0;
}

GFX_DEFINE_REFCOUNT(GfxTexture)
GFX_DEFINE_REFCOUNT(GfxSurface)
GFX_DEFINE_REFCOUNT(GfxVertexBuffer)
GFX_DEFINE_REFCOUNT(GfxIndexBuffer)
GFX_DEFINE_REFCOUNT(GfxVertexDeclaration)
GFX_DEFINE_REFCOUNT(GfxQuery)

// Drivers hand a deleted name out again (most at once): every cache of the
// device that remembers a name forgets this one, or the next object to get
// it would be taken as bound already and the draw would use nothing (OpenGL
// unbinds a deleted object) or the wrong object.
static void resource_forget_name(GfxGLObject type, GLuint name) {
    GfxDevice* d = gfx_device;
    if (!d)
        return;
    switch (type) {
    case GFX_GL_TEXTURE:
        for (u32 stage = 0; stage < GFX_MAX_STAGES; stage++)
            if (d->boundTextures[stage] == name)
                d->boundTextures[stage] = 0;
        break;
    case GFX_GL_BUFFER:
        for (GLuint buffer : d->appliedInput.buffers)
            if (buffer == name) {
                d->appliedInput = {};
                break;
            }
        if (d->appliedIndices == name)
            d->appliedIndices = 0;
        break;
    case GFX_GL_PROGRAM:
        if (d->boundProgram == name)
            d->boundProgram = 0;
        break;
    case GFX_GL_RENDERBUFFER:
    case GFX_GL_QUERY:
        // Framebuffer attachments are made again at every change of target
        // (the device holds the targets it draws into); queries are held by
        // pointer.
        break;
    }
}

static void resource_delete_now(GfxGLObject type, GLuint name) {
    resource_forget_name(type, name);
    switch (type) {
    case GFX_GL_TEXTURE:
        glDeleteTextures(1, &name);
        break;
    case GFX_GL_BUFFER:
        glDeleteBuffers(1, &name);
        break;
    case GFX_GL_RENDERBUFFER:
        glDeleteRenderbuffers(1, &name);
        break;
    case GFX_GL_QUERY:
        glDeleteQueries(1, &name);
        break;
    case GFX_GL_PROGRAM:
        glDeleteProgram(name);
        break;
    }
}

void gfx_DeleteGLObject(GfxGLObject type, GLuint name, u32 generation) {
    if (!name || generation != gfx_DeviceGeneration() || !GFX_HasDevice())
        return;
    if (GFX_IsMainThread()) {
        resource_delete_now(type, name);
        return;
    }
    std::lock_guard<std::mutex> guard(s_pendingLock);
    s_pending.push_back({type, name, generation});
}

void gfx_RunPendingDeletes() {
    std::vector<PendingDelete> pending;
    {
        std::lock_guard<std::mutex> guard(s_pendingLock);
        pending.swap(s_pending);
    }
    for (const PendingDelete& item : pending)
        if (item.generation == gfx_DeviceGeneration())
            resource_delete_now(item.type, item.name);
}

u64 gfx_NextSerial() {
    static std::atomic<u64> s_serial{0};
    return s_serial.fetch_add(1, std::memory_order_relaxed) + 1;
}

u32 gfx_FormatBytes(GfxFormat format) {
    switch (format) {
    case GFX_FMT_A8R8G8B8:
    case GFX_FMT_X8R8G8B8:
    case GFX_FMT_R32F:
        return 4;
    default:
        return 0;
    }
}

GfxTexture::~GfxTexture() {
    for (GfxSurface* surface : surfaces)
        delete surface;
    gfx_DeleteGLObject(GFX_GL_TEXTURE, gl, generation);
}

GfxSurface::~GfxSurface() { gfx_DeleteGLObject(GFX_GL_RENDERBUFFER, renderbuffer, generation); }

GfxBuffer::~GfxBuffer() { gfx_DeleteGLObject(GFX_GL_BUFFER, gl, generation); }

GfxQuery::~GfxQuery() { gfx_DeleteGLObject(GFX_GL_QUERY, gl, generation); }
