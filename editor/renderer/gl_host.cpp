/*
 * Runs an off-screen OpenGL 3.3 core context that shares objects with Qt's global share context.
 * GLHOST_PrepareApplication must run before the QGuiApplication exists, or GLHOST_Create finds no
 * share context and fails. GLHOST_Create leaves the host current, and CGLHostCurrent makes it
 * current for one scope. A fence made after drawing lets GLHOST_ShowPicture wait before copying
 * the texture into a framebuffer.
 */
#include "editor/renderer/gl_host.h"

#include "core/text.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLExtraFunctions>
#include <QSurfaceFormat>

namespace editor {

static QOpenGLContext* glhost_context;
static QOffscreenSurface* glhost_surface;

void GLHOST_PrepareApplication()
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QSurfaceFormat format;
    format.setRenderableType(QSurfaceFormat::OpenGL);
    format.setVersion(3, 3);
    format.setProfile(QSurfaceFormat::CoreProfile);
    format.setDepthBufferSize(24);
    format.setStencilBufferSize(8);
    QSurfaceFormat::setDefaultFormat(format);
}

bool GLHOST_PlatformHasOpenGL()
{
    const QString platform = QGuiApplication::platformName();
    // Returns false only for the offscreen and minimal platform plugins.
    return platform != "offscreen" && platform != "minimal";
}

// Writes the reason, destroys whatever was already made, and returns false so each failure is one
// return.
static bool glhost_Fail(char* error, size_t capacity, const char* reason)
{
    TEXT_Copy(error, capacity, reason);
    GLHOST_Destroy();
    return false;
}

bool GLHOST_Create(char* error, size_t capacity)
{
    // Any earlier host is torn down first, so a repeated call replaces it.
    GLHOST_Destroy();
    QOpenGLContext* share = QOpenGLContext::globalShareContext();
    if (!share)
        return glhost_Fail(error, capacity, "the application shares no OpenGL contexts");
    glhost_surface = new QOffscreenSurface;
    glhost_surface->setFormat(QSurfaceFormat::defaultFormat());
    glhost_surface->create();
    if (!glhost_surface->isValid())
        return glhost_Fail(error, capacity, "no off-screen OpenGL surface can be made");
    glhost_context = new QOpenGLContext;
    glhost_context->setFormat(QSurfaceFormat::defaultFormat());
    glhost_context->setShareContext(share);
    if (!glhost_context->create())
        return glhost_Fail(error, capacity, "no OpenGL context can be made");
    // Sharing is checked separately because a created context need not share.
    if (!glhost_context->areSharing(glhost_context, share))
        return glhost_Fail(error, capacity, "the OpenGL context cannot share with Qt's");
    const QSurfaceFormat made = glhost_context->format();
    // A 3.2 context fails here; 3.3 and any 4.x pass.
    if (made.majorVersion() < 3 || (made.majorVersion() == 3 && made.minorVersion() < 3))
        return glhost_Fail(error, capacity, "OpenGL 3.3 is not available");
    if (!glhost_context->makeCurrent(glhost_surface))
        return glhost_Fail(error, capacity, "the OpenGL context cannot be made current");
    return true;
}

void GLHOST_Destroy()
{
    // doneCurrent is called only when the host is current on this thread, before it is deleted.
    if (glhost_context && QOpenGLContext::currentContext() == glhost_context)
        glhost_context->doneCurrent();
    delete glhost_context;
    glhost_context = nullptr;
    delete glhost_surface;
    glhost_surface = nullptr;
}

CGLHostCurrent::CGLHostCurrent()
{
    QOpenGLContext* current = QOpenGLContext::currentContext();
    // Nothing is switched when there is no host or the host is already current.
    if (!glhost_context || current == glhost_context)
        return;
    m_previous = current;
    m_previousSurface = current ? current->surface() : nullptr;
    m_switched = glhost_context->makeCurrent(glhost_surface);
}

CGLHostCurrent::~CGLHostCurrent()
{
    // This restores only after a successful switch from another context; with no previous context
    // the host stays current.
    if (!m_switched || !m_previous)
        return;
    auto* previous = static_cast<QOpenGLContext*>(m_previous);
    previous->makeCurrent(static_cast<QSurface*>(m_previousSurface));
}

void* GLHOST_Fence()
{
    QOpenGLContext* context = QOpenGLContext::currentContext();
    if (!context)
        return nullptr;
    QOpenGLExtraFunctions* gl = context->extraFunctions();
    // The flush submits the fence so a wait on another context can see it signal. Free it with
    // GLHOST_DeleteFence.
    GLsync fence = gl->glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    gl->glFlush();
    return fence;
}

void GLHOST_DeleteFence(void* fence)
{
    QOpenGLContext* context = QOpenGLContext::currentContext();
    // Without a current context the fence is not deleted.
    if (fence && context)
        context->extraFunctions()->glDeleteSync(static_cast<GLsync>(fence));
}

void GLHOST_ShowPicture(uint32_t texture, void* fence, uint32_t width, uint32_t height, uint32_t framebuffer,
                        uint32_t framebufferWidth, uint32_t framebufferHeight)
{
    QOpenGLContext* context = QOpenGLContext::currentContext();
    if (!context)
        return;
    QOpenGLExtraFunctions* gl = context->extraFunctions();
    if (fence)
        gl->glWaitSync(static_cast<GLsync>(fence), 0, GL_TIMEOUT_IGNORED);
    GLuint source = 0;
    gl->glGenFramebuffers(1, &source);
    gl->glBindFramebuffer(GL_READ_FRAMEBUFFER, source);
    gl->glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    gl->glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer);
    // Row 0 of the texture is the picture's top, and the framebuffer's
    // first row its bottom.
    const bool same = width == framebufferWidth && height == framebufferHeight;
    // Equal sizes copy with nearest filtering; different sizes scale with linear filtering.
    gl->glBlitFramebuffer(0, 0, GLint(width), GLint(height), 0, GLint(framebufferHeight), GLint(framebufferWidth), 0,
                          GL_COLOR_BUFFER_BIT, same ? GL_NEAREST : GL_LINEAR);
    // Binding framebuffer to both targets leaves it ready for further drawing once the temporary
    // is deleted.
    gl->glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    gl->glDeleteFramebuffers(1, &source);
}

void GLHOST_ClearBlack()
{
    // Clears the bound framebuffer to opaque black, and does nothing without a current context.
    if (QOpenGLContext* context = QOpenGLContext::currentContext()) {
        QOpenGLFunctions* gl = context->functions();
        gl->glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        gl->glClear(GL_COLOR_BUFFER_BIT);
    }
}

} // namespace editor
