// The device and every resource that lives for the whole run, the default
// render states, and the shutdown that releases them.
#include "renderer/d3d_renderer.h"

#include "core/console.h"
#include "core/cvars.h"
#include "core/error.h"
#include "core/text.h"
#include "gfx/buffers.h"
#include "gfx/effect.h"
#include "platform/main_window.h"

#include <cstdio>

// The function name put in front of every fatal message raised while Initialize builds the device.
// CreateRenderTargets receives it too, so its messages read as Initialize's.
static const char* const renderer_INITIALIZE = "CD3DRenderer::Initialize";

// Writes one progress step both to standard output, indented by two spaces, and to the console, so
// the two logs show the same sequence of steps.
void renderer_PrintProgress(const char* text)
{
    printf("  %s", text);
    CONSOLE_Printf(0, "%s", text);
}

// Only the three matrices are set here; the device and every resource wait for Initialize, so a
// renderer can exist without a device.
CD3DRenderer::CD3DRenderer()
{
    GFX_MatrixIdentity(&m_projection);
    GFX_MatrixIdentity(&m_fixedFovProjection);
    GFX_MatrixIdentity(&m_world);
}

// Shutdown destroys the device only when m_initialized is set, so destroying a renderer whose
// Initialize never created a device does not touch one.
CD3DRenderer::~CD3DRenderer()
{
    Shutdown();
}

// The size of the selected display mode, or 0 when m_currentMode lies outside the list. With an
// empty list, as before EnumerateDisplayModes fills it, any index gives 0. Height and ScreenHeight
// follow the same rule.
uint32_t CD3DRenderer::Width() const
{
    return m_currentMode < m_displayModes.size() ? m_displayModes[m_currentMode].width : 0;
}

uint32_t CD3DRenderer::Height() const
{
    return m_currentMode < m_displayModes.size() ? m_displayModes[m_currentMode].height : 0;
}

uint32_t CD3DRenderer::ScreenHeight() const
{
    return m_currentMode < m_displayModes.size() ? m_displayModes[m_currentMode].screenHeight : 0;
}

// The 44-byte map vertex: position, normal, colour, two texture coordinates.
static GfxVertexDeclaration* renderer_CreateMapDeclaration()
{
    // The offsets add up to the 44 bytes: position 0 to 12, normal 12 to 24, the 4-byte colour 24
    // to 28, the first coordinate pair 28 to 36 and the second 36 to 44. Every element reads
    // stream 0.
    static const GfxVertexElement elements[] = {
        {0, 0, GFX_DECLTYPE_FLOAT3, GFX_DECLUSAGE_POSITION, 0},
        {0, 12, GFX_DECLTYPE_FLOAT3, GFX_DECLUSAGE_NORMAL, 0},
        {0, 24, GFX_DECLTYPE_COLOR, GFX_DECLUSAGE_COLOR, 0},
        {0, 28, GFX_DECLTYPE_FLOAT2, GFX_DECLUSAGE_TEXCOORD, 0},
        {0, 36, GFX_DECLTYPE_FLOAT2, GFX_DECLUSAGE_TEXCOORD, 1},
    };
    // The count passed must match the five entries of the table.
    return GFX_CreateVertexDeclaration(elements, 5);
}

// Shutdown runs first, so calling Initialize again releases the previous device and resources
// before new ones are made. The mode list must exist before Width and Height report a size, the
// device must exist before any resource is created, and SelectMultiSample sets m_multiSample
// before CreateRenderTargets reads it.
void CD3DRenderer::Initialize()
{
    printf("  Initializing Direct3D renderer.\n  ===============================\n\n");
    CONSOLE_Printf(0, "Initializing Direct3D renderer.\n");
    CONSOLE_Printf(0, "===============================\n\n");
    Shutdown();

    renderer_PrintProgress("Building video mode list.\n");
    EnumerateDisplayModes();
    renderer_PrintProgress("Using hardware vertex processing.\n");
    FillPresentParams();

    // GFX_CreateDevice fills this with the reason for a failure, and the fatal message shows it.
    char error[512] = "";
    renderer_PrintProgress("Creating D3D device.\n");
    // The window takes the chosen mode's size before the device reads it.
    ApplyWindowStyle(m_presentParams);
    if (!GFX_CreateDevice(WIN32_GetWindowHandle(), m_presentParams, error, sizeof(error))) {
        ERROR_FatalError("%s: Failed to create Direct3D interface!\n\n%s", renderer_INITIALIZE, error);
        return;
    }
    CONSOLE_Printf(0, "Adapter: %s.\n", GFX_GetCaps().adapterDescription);
    // Set only once the device exists; Shutdown reads it to decide whether there is a device to
    // destroy.
    m_initialized = true;
    SelectMultiSample();

    CreateRenderTargets(renderer_INITIALIZE, true);

    renderer_PrintProgress("Creating skybox vertex buffer.\n");
    // 1056 bytes, 24 times the 44-byte vertex size of the map declaration, created dynamic and
    // write-only. SetupSkyBox below runs only after this buffer exists.
    m_skyBox = GFX_CreateVertexBuffer(24 * 44, GFX_USAGE_DYNAMIC | GFX_USAGE_WRITEONLY, 0x252, GFX_POOL_DEFAULT);
    if (!m_skyBox)
        ERROR_FatalError("%s: Failed to create skybox vertex buffer!", renderer_INITIALIZE);

    renderer_PrintProgress("Checking display settings.\n");
    CheckAnisotropy();

    renderer_PrintProgress("Initializing render states.\n");
    SetDefaultRenderStates();
    m_mapDeclaration = renderer_CreateMapDeclaration();
    SetupSkyBox();

    // Created after the device exists, and released first by Shutdown.
    m_endFrameQuery = GFX_CreateQuery(GFX_QUERY_OCCLUSION);
    GFX_MatrixIdentity(&m_world);
    // false selects the non-orthographic projection. ApplyMapLoad later rebuilds it from the
    // loaded map's MAPINFO_ORTHOGRAPHIC flag. The result goes to the device as the fixed-function
    // projection.
    SetProjectionMatrix(&m_projection, false);
    GFX_SetTransform(GFX_TS_PROJECTION, &m_projection);
    SetViewportConstants();
}

// Blending is on, with source alpha over inverse source alpha. Stage 0 takes its colour from the
// texture alone and modulates alpha. Stage 1 multiplies its linearly filtered texture into the
// result of stage 0. AfterDefaultRenderStates and SetTextureFiltering run last, so whatever they
// set overrides these values.
void CD3DRenderer::SetDefaultRenderStates()
{
    GFX_SetRenderState(GFX_RS_LIGHTING, 0);
    GFX_SetRenderState(GFX_RS_ZENABLE, 1);
    GFX_SetRenderState(GFX_RS_ALPHABLENDENABLE, 1);
    GFX_SetRenderState(GFX_RS_SRCBLEND, GFX_BLEND_SRCALPHA);
    GFX_SetRenderState(GFX_RS_DESTBLEND, GFX_BLEND_INVSRCALPHA);
    // Reference 1 with a less-or-equal test: while stencil testing is on, a pixel passes where 1
    // is at most the stored stencil value.
    GFX_SetRenderState(GFX_RS_STENCILREF, 1);
    GFX_SetRenderState(GFX_RS_STENCILFUNC, GFX_CMP_LESSEQUAL);
    GFX_SetRenderState(GFX_RS_MULTISAMPLEANTIALIAS, 1);
    GFX_SetTextureStageState(0, GFX_TSS_ALPHAOP, GFX_TOP_MODULATE);
    GFX_SetTextureStageState(0, GFX_TSS_COLOROP, GFX_TOP_SELECTARG1);
    GFX_SetTextureStageState(0, GFX_TSS_COLORARG1, GFX_TA_TEXTURE);
    GFX_SetTextureStageState(1, GFX_TSS_COLOROP, GFX_TOP_MODULATE);
    GFX_SetTextureStageState(1, GFX_TSS_COLORARG2, GFX_TA_CURRENT);
    GFX_SetTextureStageState(1, GFX_TSS_COLORARG1, GFX_TA_TEXTURE);
    GFX_SetSamplerState(1, GFX_SAMP_MAGFILTER, GFX_FILTER_LINEAR);
    GFX_SetSamplerState(1, GFX_SAMP_MINFILTER, GFX_FILTER_LINEAR);
    AfterDefaultRenderStates();
    SetTextureFiltering();
}

// Clearing the findings starts a new check. When the check is on, the device is first given
// m_defaultStates, so the first CheckStates compares against a known start rather than whatever
// was set before.
void CD3DRenderer::SetStatesCheck(bool on)
{
    m_checkStates = on;
    m_statesLeft.clear();
    if (on)
        GFX_SetDeviceStates(m_defaultStates);
}

// Compares the device's current states against m_defaultStates after the drawing step named by
// step. Nothing is recorded when the check is off or no difference is described.
void CD3DRenderer::CheckStates(const char* step)
{
    if (!m_checkStates)
        return;
    GfxDeviceStates states;
    GFX_GetDeviceStates(&states);
    char difference[160];
    if (!GFX_DescribeStateDifference(states, m_defaultStates, difference, sizeof(difference)))
        return;
    // Each finding once; the defaults back, so that the next step is judged
    // on what it does itself.
    const std::string finding = std::string(step) + ": " + difference;
    // The search covers the whole text, so a finding already contained in a longer one is also
    // skipped. For example, step "Sky" with difference d gives "Sky: d", appended after a newline
    // unless m_statesLeft is empty.
    if (m_statesLeft.find(finding) == std::string::npos)
        m_statesLeft += (m_statesLeft.empty() ? "" : "\n") + finding;
    GFX_SetDeviceStates(m_defaultStates);
}

// Creates one render target texture; fatal with the message when it fails.
static GfxTexture* renderer_CreateTarget(uint32_t width, uint32_t height, GfxFormat format, const char* function,
                                         const char* message)
{
    // One mip level in the default pool. message is a format with one %s, which is filled with
    // function.
    GfxTexture* texture = GFX_CreateTexture(width, height, 1, GFX_USAGE_RENDERTARGET, format, GFX_POOL_DEFAULT);
    if (!texture)
        ERROR_FatalError(message, function);
    return texture;
}

static void renderer_CreateRenderTargetTexture(RenderTargetTexture& target, uint32_t width, uint32_t height,
                                               const char* function, const char* message)
{
    target.texture = renderer_CreateTarget(width, height, GFX_FMT_A8R8G8B8, function, message);
    if (!target.texture)
        return;
    // Failures of the surface and of its helper are not checked.
    target.surface = GFX_GetSurfaceLevel(target.texture, 0);
    // The helper is sized from the surface's actual description rather than the requested size,
    // and has a D24S8 depth buffer of its own.
    GfxSurfaceDesc desc{};
    GFX_GetSurfaceDesc(target.surface, &desc);
    target.renderToSurface = GFX_CreateRenderToSurface(desc.width, desc.height, desc.format, true, GFX_FMT_D24S8);
}

// Fatal with message when resource is null. It is a template so that any resource pointer type
// fits without a cast.
template <typename T> static void renderer_Check(T* resource, const char* function, const char* message)
{
    if (!resource)
        ERROR_FatalError(message, function);
}

// With announce false, the same targets are created without progress lines. Half-size targets use
// width >> 1: 1024 by 768 gives 512 by 384, and an odd 1023 gives 511. The fog cubes (512) and the
// shadow map (1024) have fixed sizes, each with an unmultisampled depth surface of that size. The
// scene, bloom and depth stencil surfaces use m_multiSample.
void CD3DRenderer::CreateRenderTargets(const char* function, bool announce)
{
    auto progress = [announce](const char* text) {
        if (announce)
            renderer_PrintProgress(text);
    };
    const uint32_t width = Width(), height = Height();
    const uint32_t halfWidth = width >> 1, halfHeight = height >> 1;
    progress("Creating scene texture.\n");
    for (GfxTexture*& scene : m_sceneTextures)
        scene = renderer_CreateTarget(width, height, GFX_FMT_A8R8G8B8, function, "%s: Failed to create scene texture!");
    for (RenderTargetTexture& fullscreen : m_fullscreen) {
        progress("Creating fullscreen texture.\n");
        renderer_CreateRenderTargetTexture(fullscreen, width, height, function,
                                           "%s: Failed to create fullscreen texture!");
    }
    progress("Creating composite texture.\n");
    renderer_CreateRenderTargetTexture(m_composite, width, height, function, "%s: Failed to create composite texture!");
    progress("Creating scene render target.\n");
    // The scene target and m_depthStencil share width, height and m_multiSample, as a depth
    // surface bound with a target must match it.
    m_sceneRenderTarget = GFX_CreateRenderTarget(width, height, GFX_FMT_A8R8G8B8, m_multiSample, false);
    renderer_Check(m_sceneRenderTarget, function, "%s: Failed to create scene render target!");
    progress("Creating depth stencil surface.\n");
    m_depthStencil = GFX_CreateDepthStencilSurface(width, height, GFX_FMT_D24S8, m_multiSample, true);
    renderer_Check(m_depthStencil, function, "%s: Failed to create depth stencil surface!");
    progress("Creating bloom render target.\n");
    m_bloomRenderTarget = GFX_CreateRenderTarget(width, height, GFX_FMT_A8R8G8B8, m_multiSample, false);
    renderer_Check(m_bloomRenderTarget, function, "%s: Failed to create bloom render target!");
    progress("Creating downsized bloom render target.\n");
    m_downsizedBloomRenderTarget = GFX_CreateRenderTarget(halfWidth, halfHeight, GFX_FMT_A8R8G8B8, m_multiSample, false);
    renderer_Check(m_downsizedBloomRenderTarget, function, "%s: Failed to create downsized bloom render target!");
    progress("Creating weapon outline texture.\n");
    m_weaponOutline =
        renderer_CreateTarget(width, height, GFX_FMT_A8R8G8B8, function, "%s: Failed to create weapon outline texture!");
    progress("Creating weapon edge texture.\n");
    m_weaponEdge =
        renderer_CreateTarget(width, height, GFX_FMT_A8R8G8B8, function, "%s: Failed to create weapon edge texture!");
    progress("Creating bloom textures.\n");
    m_baseBloom = renderer_CreateTarget(halfWidth, halfHeight, GFX_FMT_A8R8G8B8, function,
                                        "%s: Failed to create base bloom texture!");
    m_horizontalBloom = renderer_CreateTarget(halfWidth, halfHeight, GFX_FMT_A8R8G8B8, function,
                                              "%s: Failed to create horizontal bloom texture!");
    m_verticalBloom = renderer_CreateTarget(halfWidth, halfHeight, GFX_FMT_A8R8G8B8, function,
                                            "%s: Failed to create vertical bloom texture!");
    progress("Creating volumetric fog textures.\n");
    for (GfxTexture*& fog : m_volumetricFog) {
        fog = GFX_CreateCubeTexture(512, 1, GFX_USAGE_RENDERTARGET, GFX_FMT_R32F, GFX_POOL_DEFAULT);
        renderer_Check(fog, function, "%s: Failed to create volumetric fog texture!");
    }
    m_volumetricFogDepth = GFX_CreateDepthStencilSurface(512, 512, GFX_FMT_D16, GFX_MULTISAMPLE_NONE, true);
    renderer_Check(m_volumetricFogDepth, function, "%s: Failed to create volumetric fog depth stencil surface!");
    progress("Creating shadow mapping texture.\n");
    m_shadowMap =
        renderer_CreateTarget(1024, 1024, GFX_FMT_R32F, function, "%s: Failed to create shadow mapping texture!");
    m_shadowMapDepth = GFX_CreateDepthStencilSurface(1024, 1024, GFX_FMT_D24X8, GFX_MULTISAMPLE_NONE, true);
    renderer_Check(m_shadowMapDepth, function, "%s: Failed to create shadow mapping depth stencil surface!");
}

// Releases in the reverse of the creation order in renderer_CreateRenderTargetTexture: helper,
// surface, then texture.
static void renderer_ReleaseTarget(RenderTargetTexture& target)
{
    GFX_SafeRelease(target.renderToSurface);
    GFX_SafeRelease(target.surface);
    GFX_SafeRelease(target.texture);
}

// Releases in the reverse of CreateRenderTargets' order.
void CD3DRenderer::ReleaseRenderTargets()
{
    GFX_SafeRelease(m_shadowMapDepth);
    GFX_SafeRelease(m_shadowMap);
    GFX_SafeRelease(m_volumetricFogDepth);
    GFX_SafeRelease(m_volumetricFog[1]);
    GFX_SafeRelease(m_volumetricFog[0]);
    GFX_SafeRelease(m_verticalBloom);
    GFX_SafeRelease(m_horizontalBloom);
    GFX_SafeRelease(m_baseBloom);
    GFX_SafeRelease(m_weaponEdge);
    GFX_SafeRelease(m_weaponOutline);
    GFX_SafeRelease(m_downsizedBloomRenderTarget);
    GFX_SafeRelease(m_bloomRenderTarget);
    GFX_SafeRelease(m_depthStencil);
    GFX_SafeRelease(m_sceneRenderTarget);
    renderer_ReleaseTarget(m_composite);
    renderer_ReleaseTarget(m_fullscreen[1]);
    renderer_ReleaseTarget(m_fullscreen[0]);
    for (GfxTexture*& scene : m_sceneTextures)
        GFX_SafeRelease(scene);
}

// Called by the destructor and at the start of Initialize, so it runs both with and without a
// device. Resources are released before the device is destroyed, and m_compositeOpen is reset in
// either case.
void CD3DRenderer::Shutdown()
{
    GFX_SafeRelease(m_endFrameQuery);
    GFX_SafeRelease(m_mapDeclaration);
    GFX_SafeRelease(m_skyBox);
    ReleaseRenderTargets();
    GFX_SafeRelease(m_effect);
    FreeMeshDrawState();
    if (m_initialized) {
        // The device lets go of what is still bound before it goes.
        for (uint32_t stage = 0; stage < GFX_MAX_STAGES; stage++)
            GFX_SetTexture(stage, nullptr);
        GFX_DestroyDevice();
        m_initialized = false;
    }
    m_compositeOpen = false;
}
