// The renderer's device: initialisation and shutdown, the pooled resources
// and the reset, the swap chains of the 3D view and the registered windows,
// presenting and showing their pictures.
#include "core/error.h"
#include "core/shader.h"
#include "editor/renderer/d3d_renderer.h"
#include "editor/renderer/editor_shaders.h"
#include "editor/renderer/gl_host.h"
#include "editor/model/editor_services.h"
#include "editor/model/mesh_list.h"
#include "editor/model/texture_catalogue.h"
#include "gfx/buffers.h"
#include "gfx/device.h"
#include "gfx/texture.h"
#include "gfx/surface_pixels.h"

#include <QOpenGLWidget>

#include <cmath>

namespace editor {

// Present compares each chain's display with this widget, and does not ask that display to repaint
// when they match.
extern QWidget* renderer_paintingPane;

// This name prefixes Initialize's error messages and is passed to CreatePooledResources as the
// function named in its messages.
static const char* const renderer_INITIALIZE = "CD3DRenderer::Initialize";

CD3DRenderer::~CD3DRenderer() = default;

// Looks a texture up in the catalogue by file name and gives its renderer texture, or null when
// the catalogue has no such entry.
static GfxTexture* renderer_CatalogueTexture(const char* name)
{
    const TextureEntry* entry = TEXTURE_FindTexture(name);
    return entry ? static_cast<GfxTexture*>(entry->rendererTexture) : nullptr;
}

// The steps run in a fixed order: host, device, pooled resources, render states, vertex
// declaration, viewport, and then the implicit chain, which is made only when a 3D view window
// exists. A fatal error at the host or device returns at once, so nothing after it runs.
void CD3DRenderer::Initialize()
{
    // Starts empty; a failing create call fills it, and the text is appended to the fatal message.
    char reason[256] = "";
    m_direct3D = GLHOST_Create(reason, sizeof(reason));
    if (!m_direct3D) {
        ERROR_FatalError("%s: Failed to create Direct3D interface! %s", renderer_INITIALIZE, reason);
        return;
    }
    m_device = GFX_CreateDeviceOnCurrentContext(GfxPresentParams{}, reason, sizeof(reason));
    if (!m_device) {
        ERROR_FatalError("%s: Failed to create Direct3D interface! %s", renderer_INITIALIZE, reason);
        return;
    }
    CreatePooledResources(renderer_INITIALIZE);
    SetDefaultRenderStates();
    CreateVertexDeclaration();
    GFX_GetViewport(&m_viewport);
    // GetSwapChain gives this chain for kind 0, and FindChainOfDisplay searches it before the
    // registered windows' chains.
    if (QWidget* view = RENDERER_3DViewWindow()) {
        m_implicitSwapChain = new SwapChain;
        MakeSwapChain(*m_implicitSwapChain, view);
    }

    // The status hook is optional and is called only when one is set.
    if (const EditorHooks& hooks = EDITOR_GetHooks(); hooks.showStatus)
        hooks.showStatus("Loading textures...");
    TEXTURE_CreatePendingTextures();
    MESH_CreateRendererMeshes();
    SHADER_CreateEffects();
    // These lookups come after the pending textures are created; each stays null if its name is
    // not in the catalogue.
    m_noTexture = renderer_CatalogueTexture("-notexture-.png");
    m_missingTexture = renderer_CatalogueTexture("notexture.png");
    m_backTexture = renderer_CatalogueTexture("-back-.png");
}

// Undoes Initialize in reverse: chains of kinds 3 to 1 first, then the implicit chain and the
// declaration, then the pooled resources, textures, meshes and effects, and last the device and
// then the host.
void CD3DRenderer::Shutdown()
{
    // Kind k lives in slot k - 1 of both the chain and window arrays.
    for (int kind = 3; kind >= 1; --kind) {
        ReleaseSwapChain(m_viewSwapChains[kind - 1]);
        m_viewWindows[kind - 1] = nullptr;
    }
    ReleaseSwapChain(m_implicitSwapChain);
    GFX_SafeRelease(m_declaration);
    ReleasePooledResources();
    m_noTexture = m_missingTexture = m_backTexture = nullptr;
    m_effect = nullptr;
    TEXTURE_ReleaseTextures();
    MESH_ReleaseRendererMeshes();
    SHADER_ReleaseEffects();
    if (m_device)
        GFX_DestroyDevice();
    m_device = false;
    if (m_direct3D)
        GLHOST_Destroy();
    m_direct3D = false;
}

// ---------------------------------------------------------------------------
// Pooled resources and the reset.

void CD3DRenderer::CreatePooledResources(const char* function)
{
    // All three vertex buffers below share this dynamic, write-only usage.
    const u32 dynamic = GFX_USAGE_DYNAMIC | GFX_USAGE_WRITEONLY;
    // A one-level R32F render-target cube with a side of RENDERER_SHADOW_SIZE, with a D16 depth
    // surface of the same size below.
    m_shadowCube = GFX_CreateCubeTexture(RENDERER_SHADOW_SIZE, 1, GFX_USAGE_RENDERTARGET, GFX_FMT_R32F, GFX_POOL_DEFAULT);
    if (!m_shadowCube) {
        ERROR_FatalError("%s: Failed to create shadow mapping texture!", function);
        return;
    }
    m_shadowDepth = GFX_CreateDepthStencilSurface(RENDERER_SHADOW_SIZE, RENDERER_SHADOW_SIZE, GFX_FMT_D16,
                                                  GFX_MULTISAMPLE_NONE, true);
    if (!m_shadowDepth) {
        ERROR_FatalError("%s: Failed to create shadow mapping depth stencil surface!", function);
        return;
    }
    // The map buffer never comes back smaller than it was. If it had grown to 3 *
    // RENDERER_MAP_VERTICES, a reset recreates it at that size. The size is recorded only once
    // creation succeeds.
    const u32 vertices = std::max(m_mapBufferVertices, RENDERER_MAP_VERTICES);
    m_mapVertexBuffer = GFX_CreateVertexBuffer(vertices * sizeof(EditorRenderVertex), dynamic, RENDERER_EDITOR_FVF,
                                               GFX_POOL_DEFAULT);
    if (!m_mapVertexBuffer) {
        ERROR_FatalError("%s: Failed to create map vertex buffer!", function);
        return;
    }
    m_mapBufferVertices = vertices;
    // Holds exactly four editor vertices for the face preview.
    m_facePreviewBuffer = GFX_CreateVertexBuffer(4 * sizeof(EditorRenderVertex), dynamic, RENDERER_EDITOR_FVF,
                                                 GFX_POOL_DEFAULT);
    if (!m_facePreviewBuffer) {
        ERROR_FatalError("%s: Failed to create face preview vertex buffer!", function);
        return;
    }
    // Each failure stops at the first resource that could not be made, and the ones after it are
    // not attempted.
    m_textureSelectionBuffer = GFX_CreateVertexBuffer(RENDERER_MAP_VERTICES * sizeof(EditorRenderVertex), dynamic,
                                                      RENDERER_EDITOR_FVF, GFX_POOL_DEFAULT);
    if (!m_textureSelectionBuffer)
        ERROR_FatalError("%s: Failed to create texture selection vertex buffer!", function);
}

// Releases in the reverse order of creation.
void CD3DRenderer::ReleasePooledResources()
{
    GFX_SafeRelease(m_textureSelectionBuffer);
    GFX_SafeRelease(m_facePreviewBuffer);
    GFX_SafeRelease(m_mapVertexBuffer);
    GFX_SafeRelease(m_shadowDepth);
    GFX_SafeRelease(m_shadowCube);
}

void CD3DRenderer::PreResetPooledResources()
{
    ReleasePooledResources();
}

// The map vertex buffer is a new one here, so ResetFaces runs only after it exists.
void CD3DRenderer::PostResetPooledResources()
{
    CreatePooledResources("CD3DRenderer::PostResetPooledResources");
    ResetFaces();
}

void CD3DRenderer::OnLostDeviceShaders()
{
    SHADER_OnLostDevice();
}

void CD3DRenderer::OnResetDeviceShaders()
{
    SHADER_OnResetDevice();
}

// Does nothing without a device. Textures, pooled resources and the view chains are torn down and
// shaders told of the loss, then all are rebuilt in the same order. The implicit chain is left as
// it is.
void CD3DRenderer::Reset()
{
    if (!m_device)
        return;
    PreResetTextures();
    PreResetPooledResources();
    // Records which kinds had a chain, so only those are rebuilt.
    bool existed[3];
    for (int i = 0; i < 3; ++i) {
        existed[i] = m_viewSwapChains[i] != nullptr;
        ReleaseSwapChain(m_viewSwapChains[i]);
    }
    OnLostDeviceShaders();
    // The device keeps everything it holds: there is nothing to reset.
    PostResetTextures();
    PostResetPooledResources();
    for (int i = 0; i < 3; ++i) {
        // A kind is rebuilt only if it had a chain and still has a registered window.
        if (!existed[i] || !m_viewWindows[i])
            continue;
        m_viewSwapChains[i] = new SwapChain;
        // On failure the kind keeps its window but its chain slot ends null, so GetSwapChain then
        // gives null for it.
        if (!MakeSwapChain(*m_viewSwapChains[i], m_viewWindows[i]))
            ReleaseSwapChain(m_viewSwapChains[i]);
    }
    OnResetDeviceShaders();
    GFX_GetViewport(&m_viewport);
    // Render states are applied again once the rebuild is complete.
    SetDefaultRenderStates();
}

// Turns fixed-function lighting off and blends by source alpha. On stage 0, colour comes from the
// texture alone and alpha is modulated. Sampling is linear for magnification and mips, with
// anisotropic minification up to 16.
void CD3DRenderer::SetDefaultRenderStates()
{
    GFX_SetRenderState(GFX_RS_LIGHTING, 0);
    GFX_SetRenderState(GFX_RS_ALPHABLENDENABLE, 1);
    GFX_SetRenderState(GFX_RS_SRCBLEND, GFX_BLEND_SRCALPHA);
    GFX_SetRenderState(GFX_RS_DESTBLEND, GFX_BLEND_INVSRCALPHA);
    GFX_SetTextureStageState(0, GFX_TSS_ALPHAOP, GFX_TOP_MODULATE);
    GFX_SetTextureStageState(0, GFX_TSS_COLOROP, GFX_TOP_SELECTARG1);
    GFX_SetTextureStageState(0, GFX_TSS_COLORARG1, GFX_TA_TEXTURE);
    GFX_SetSamplerState(0, GFX_SAMP_MAGFILTER, GFX_FILTER_LINEAR);
    GFX_SetSamplerState(0, GFX_SAMP_MINFILTER, GFX_FILTER_ANISOTROPIC);
    GFX_SetSamplerState(0, GFX_SAMP_MAXANISOTROPY, 16);
    GFX_SetSamplerState(0, GFX_SAMP_MIPFILTER, GFX_FILTER_LINEAR);
}

void CD3DRenderer::CreateVertexDeclaration()
{
    // Stream 0 vertex layout: position (12 bytes) at 0, normal at 12, a 4-byte colour at 24 and
    // two floats of texture coordinates at 28, giving a 36-byte stride.
    const GfxVertexElement elements[] = {
        {0, 0, GFX_DECLTYPE_FLOAT3, GFX_DECLUSAGE_POSITION, 0},
        {0, 12, GFX_DECLTYPE_FLOAT3, GFX_DECLUSAGE_NORMAL, 0},
        {0, 24, GFX_DECLTYPE_COLOR, GFX_DECLUSAGE_COLOR, 0},
        {0, 28, GFX_DECLTYPE_FLOAT2, GFX_DECLUSAGE_TEXCOORD, 0},
    };
    // Any earlier declaration is released before the new one takes its place.
    GFX_SafeRelease(m_declaration);
    m_declaration = GFX_CreateVertexDeclaration(elements, 4);
}

// ---------------------------------------------------------------------------
// Swap chains.

// The widget whose OpenGL surface shows a registered window's picture: the
// face sheet page holds its preview; the others show their own.
static QWidget* renderer_Display(QWidget* window)
{
    if (!window)
        return nullptr;
    // findChild searches all descendants by object name and takes the first match.
    if (QWidget* preview = window->findChild<QWidget*>("D3DFacePreviewWindow"))
        return preview;
    return window;
}

// A widget's size in device pixels, at least 1 x 1.
static void renderer_PixelSize(const QWidget* widget, uint32_t& width, uint32_t& height)
{
    // Example: a 300 x 200 widget at ratio 1.5 gives 450 x 300, and a 0-wide widget gives a width
    // of 1.
    const double ratio = widget->devicePixelRatioF();
    width = uint32_t(std::max(1L, std::lround(widget->width() * ratio)));
    height = uint32_t(std::max(1L, std::lround(widget->height() * ratio)));
}

// Records the display and size even when a creation fails, and leaves the chain not fresh. It
// succeeds only when the colour texture, its level-0 surface and the depth surface all exist.
bool CD3DRenderer::MakeSwapChain(SwapChain& chain, QWidget* display)
{
    chain.display = display;
    uint32_t width, height;
    renderer_PixelSize(display, width, height);
    chain.color = GFX_CreateTexture(width, height, 1, GFX_USAGE_RENDERTARGET, GFX_FMT_A8R8G8B8, GFX_POOL_DEFAULT);
    chain.surface = chain.color ? GFX_GetSurfaceLevel(chain.color, 0) : nullptr;
    chain.depth = GFX_CreateDepthStencilSurface(width, height, GFX_FMT_D24X8, GFX_MULTISAMPLE_NONE, true);
    chain.width = width;
    chain.height = height;
    chain.fresh = false;
    return chain.color && chain.surface && chain.depth;
}

// The display, width and height are kept, so FitSwapChain can rebuild the targets for the same
// display.
static void renderer_FreeTargets(SwapChain& chain)
{
    GFX_SafeRelease(chain.surface);
    GFX_SafeRelease(chain.color);
    GFX_SafeRelease(chain.depth);
    GLHOST_DeleteFence(chain.fence);
    chain.fence = nullptr;
    chain.fresh = false;
}

// Takes the caller's pointer by reference and nulls it; a null chain is ignored.
void CD3DRenderer::ReleaseSwapChain(SwapChain*& chain)
{
    if (!chain)
        return;
    renderer_FreeTargets(*chain);
    delete chain;
    chain = nullptr;
}

// Rebuilds only when the colour texture is missing or the pixel size changed, for instance from
// 800 x 600 to 801 x 600. Returns false with no display or when the rebuild fails.
bool CD3DRenderer::FitSwapChain(SwapChain& chain)
{
    if (!chain.display)
        return false;
    uint32_t width, height;
    renderer_PixelSize(chain.display, width, height);
    if (chain.color && width == chain.width && height == chain.height)
        return true;
    renderer_FreeTargets(chain);
    return MakeSwapChain(chain, chain.display);
}

// Only kinds 1 to 3 are accepted, and nothing happens without a device or a window. The chain is
// made for renderer_Display(window) but the window itself is stored, so GetWindow gives the
// registered window while FindChainOfDisplay matches the display widget.
void CD3DRenderer::AddNewWindow(int kind, QWidget* window)
{
    if (kind < 1 || kind > 3 || !m_device || !window)
        return;
    // A second registration of a kind replaces the first.
    ReleaseSwapChain(m_viewSwapChains[kind - 1]);
    m_viewWindows[kind - 1] = nullptr;
    auto* chain = new SwapChain;
    // By this point the earlier registration is gone, so on failure the kind is left with neither
    // a chain nor a window.
    if (!MakeSwapChain(*chain, renderer_Display(window))) {
        ReleaseSwapChain(chain);
        ERROR_NonFatalError("%s: WARNING! Could not create window: Out of video memory.", "CD3DRenderer::AddNewWindow");
        return;
    }
    m_viewSwapChains[kind - 1] = chain;
    m_viewWindows[kind - 1] = window;
}

void CD3DRenderer::RemoveWindow(int kind)
{
    if (kind < 1 || kind > 3)
        return;
    m_viewWindows[kind - 1] = nullptr;
    ReleaseSwapChain(m_viewSwapChains[kind - 1]);
}

QWidget* CD3DRenderer::GetWindow(int kind) const
{
    return kind >= 1 && kind <= 3 ? m_viewWindows[kind - 1] : nullptr;
}

// Kind 0 is the implicit chain, and 1 to 3 are the registered windows; any other kind gives null.
SwapChain* CD3DRenderer::GetSwapChain(int kind)
{
    if (kind == 0)
        return m_implicitSwapChain;
    return kind >= 1 && kind <= 3 ? m_viewSwapChains[kind - 1] : nullptr;
}

// The implicit chain is checked first, then slots 0 to 2; the first chain showing the display
// wins.
SwapChain* CD3DRenderer::FindChainOfDisplay(QWidget* display)
{
    if (m_implicitSwapChain && m_implicitSwapChain->display == display)
        return m_implicitSwapChain;
    for (SwapChain* chain : m_viewSwapChains)
        if (chain && chain->display == display)
            return chain;
    return nullptr;
}

// The chain is fitted first, so a resized display gets new targets before drawing. Colour is
// cleared to clearColor, depth to 1 and stencil to 0. Present ends the scene begun here.
bool CD3DRenderer::BeginPicture(SwapChain& chain, uint32_t clearColor)
{
    if (!FitSwapChain(chain))
        return false;
    GFX_SetRenderTarget(0, chain.surface);
    GFX_SetDepthStencilSurface(chain.depth);
    GFX_Clear(0, nullptr, GFX_CLEAR_TARGET | GFX_CLEAR_ZBUFFER | GFX_CLEAR_STENCIL, clearColor, 1.0f, 0);
    GFX_BeginScene();
    return true;
}

// A fence after the frame; the widget showing it is asked to paint unless
// it is painting now (its paint then shows this frame).
void CD3DRenderer::Present(SwapChain& chain, const char*)
{
    // The new fence replaces any earlier one and is handed to GLHOST_ShowPicture. The chain stays
    // fresh until ShowPicture shows it.
    GFX_EndScene();
    GLHOST_DeleteFence(chain.fence);
    chain.fence = GLHOST_Fence();
    chain.fresh = true;
    GFX_Present();
    if (chain.display && chain.display != renderer_paintingPane)
        if (auto* surface = chain.display->findChild<QOpenGLWidget*>())
            surface->update();
}

// True only when a chain shows this display, its frame is not yet shown, and the display's pixel
// size still matches the chain's. After a resize the frame no longer counts as fresh.
bool CD3DRenderer::HasFreshPicture(QWidget* display)
{
    const SwapChain* chain = FindChainOfDisplay(display);
    if (!chain || !chain->fresh)
        return false;
    uint32_t width, height;
    renderer_PixelSize(display, width, height);
    return width == chain->width && height == chain->height;
}

// The surface's parent is the display a chain is matched by. With no chain, no colour texture or a
// GL name of 0, the surface is cleared to black. Otherwise the chain-sized picture is shown into
// the surface's default framebuffer at the surface's pixel size, and the chain is marked shown.
void CD3DRenderer::ShowPicture(QOpenGLWidget* surface)
{
    SwapChain* chain = FindChainOfDisplay(surface->parentWidget());
    const uint32_t name = chain && chain->color ? GFX_GetTextureGLName(chain->color) : 0;
    if (!name) {
        GLHOST_ClearBlack();
        return;
    }
    uint32_t width, height;
    renderer_PixelSize(surface, width, height);
    GLHOST_ShowPicture(name, chain->fence, chain->width, chain->height, surface->defaultFramebufferObject(), width,
                       height);
    chain->fresh = false;
}

// Width and height are set from the chain before the read, so they hold its size even when the
// read fails.
bool CD3DRenderer::ReadPicture(int kind, std::vector<uint32_t>& pixels, uint32_t& width, uint32_t& height)
{
    SwapChain* chain = GetSwapChain(kind);
    if (!chain || !chain->surface)
        return false;
    // This object lives until return, around the pixel read.
    CGLHostCurrent current;
    width = chain->width;
    height = chain->height;
    return GFX_ReadSurfacePixels(chain->surface, pixels);
}

} // namespace editor
