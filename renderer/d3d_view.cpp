// Display modes and the view geometry: the current mode with its aspect
// ratio and letterbox bars, the projection, view and world matrices in the
// conventions of the game's 16.16 world, the mesh-fitting scale, and the
// viewport constants of the main effect.
#include "renderer/d3d_renderer.h"

#include "core/console.h"
#include "core/cvars.h"
#include "gfx/display_modes.h"
#include "gfx/effect.h"
#include "platform/main_window.h"
#include "renderer/d3d_map_data.h"
#include "game/world/mesh.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

// Each entry holds the picture's width and height, a flag that is 1 for letterboxed and widescreen
// pictures, and the height of the screen it sits on. For example, 1024 x 768 passes the 4:3 test
// (768 * 4 = 1024 * 3 = 3072), so it adds {1024, 576, 1, 768} first and then {1024, 768, 0, 768}.
void CD3DRenderer::AddDisplayMode(uint32_t width, uint32_t height)
{
    // A 0 x 0 mode adds nothing, which leaves the list empty so EnumerateDisplayModes can fall
    // back to the screen's size.
    if (width == 0 || height == 0)
        return;
    if (height * 4 == width * 3) {
        // A 4:3 mode also offers its letterboxed 16:9 picture.
        m_displayModes.push_back({width, width * 9 / 16, 1, height});
        m_displayModes.push_back({width, height, 0, height});
        return;
    }
    // Cross-multiplying finds exact ratios without division: 1680 x 1050 passes the 16:10 test
    // (16800 = 16800), and 1920 x 1080 passes the 16:9 test (17280 = 17280).
    const bool widescreen = height * 16 == width * 10 || height * 16 == width * 9;
    m_displayModes.push_back({width, height, widescreen ? 1u : 0u, height});
}

void CD3DRenderer::ClearDisplayModes()
{
    m_displayModes.clear();
    // The index goes back to 0 so it never points past the emptied list.
    m_currentMode = 0;
}

// The primary screen's size; the main window's where the screen reports
// none (SDL's offscreen driver).
static void renderer_ScreenSize(uint32_t& width, uint32_t& height)
{
    GfxDisplayMode desktop{};
    if (GFX_GetAdapterDisplayMode(&desktop) && desktop.width && desktop.height) {
        width = desktop.width, height = desktop.height;
        return;
    }
    int w = 0, h = 0;
    if (WIN32_GetWindowHandle())
        SDL_GetWindowSize(WIN32_GetWindowHandle(), &w, &h);
    // With no window, or a window that reports a size of zero or less, each axis falls back to
    // 1024 x 768.
    width = w > 0 ? uint32_t(w) : 1024, height = h > 0 ? uint32_t(h) : 768;
}

void CD3DRenderer::EnumerateDisplayModes()
{
    m_displayModes.clear();
    const uint32_t count = GFX_GetAdapterModeCount();
    for (uint32_t index = 0; index < count; index++) {
        GfxDisplayMode mode{};
        // A mode the adapter fails to report is skipped.
        if (GFX_EnumAdapterMode(index, &mode))
            AddDisplayMode(mode.width, mode.height);
    }
    if (m_displayModes.empty()) {
        // A screen that reports no usable mode (SDL's offscreen driver
        // reports one of 0 x 0) offers its own size.
        uint32_t width, height;
        renderer_ScreenSize(width, height);
        AddDisplayMode(width, height);
    }
    // Selection indexes the list, so it must run only after the list is rebuilt.
    SelectDisplayMode();
}

void CD3DRenderer::SelectDisplayMode()
{
    // A value of -1 in either setting means "the screen's size". The size is written back so later
    // calls see concrete numbers.
    if (vid_screenwidth.GetValue() == -1 || vid_screenheight.GetValue() == -1) {
        uint32_t width, height;
        renderer_ScreenSize(width, height);
        vid_screenwidth.SetValue(int32_t(width));
        vid_screenheight.SetValue(int32_t(height));
    }
    const int32_t wantedWidth = vid_screenwidth.GetValue(), wantedHeight = vid_screenheight.GetValue();
    uint32_t index = 0;
    bool found = false;
    // The first entry matching both width and height wins. Because a 4:3 screen lists its
    // letterboxed entry first, 1024 x 576 selects {1024, 576, 1, 768} and 1024 x 768 selects the
    // full picture. The int64_t casts compare the unsigned mode sizes with the signed settings
    // without mixing signs.
    for (uint32_t i = 0; i < m_displayModes.size(); i++)
        if (int64_t(m_displayModes[i].width) == wantedWidth && int64_t(m_displayModes[i].height) == wantedHeight) {
            index = i;
            found = true;
            break;
        }
    // With no match, entry 0 is used, with no message and no change to the settings.
    m_currentMode = index;
    // The defaults are set before the empty check, so an empty list ends with a zero screen
    // rectangle, no bars and a 4:3 aspect.
    m_letterbox[0] = m_letterbox[1] = GfxRect{0, 0, 0, 0};
    m_aspectRatio = 4.0f / 3.0f;
    if (m_displayModes.empty()) {
        m_screenRect = ScreenRect{0, 0, 0, 0};
        return;
    }
    const DisplayMode& mode = m_displayModes[index];
    m_screenRect = ScreenRect{0, 0, int32_t(mode.width), int32_t(mode.height)};
    // Bars appear only in fullscreen and only when the picture is shorter than its screen. For
    // {1024, 576, 1, 768}, bar = (768 - 576) / 2 = 96, so the top bar covers 0..96 and the bottom
    // bar covers 672..768.
    if (vid_fullscreen.GetValue() && mode.height != mode.screenHeight) {
        const int32_t bar = int32_t((mode.screenHeight - mode.height) / 2);
        m_letterbox[0] = GfxRect{0, 0, int32_t(mode.width), bar};
        m_letterbox[1] = GfxRect{0, int32_t(mode.screenHeight) - bar, int32_t(mode.width), int32_t(mode.screenHeight)};
    }
    // An unmatched mode keeps the 4:3 aspect even though entry 0's rectangle and bars were
    // applied.
    if (!found)
        return;
    CONSOLE_Printf(0, "New resolution: %dx%d.\n", int(mode.width), int(mode.height));
    // The aspect comes from the picture, not the screen: the letterboxed 1024 x 576 gives about
    // 1.778.
    m_aspectRatio = float(mode.width) / float(mode.height);
    const uint32_t w = mode.width, h = mode.height;
    // The integer division truncates: 1280 x 1024 gives 1024 * 5 / 4 = 1280, so it is 5:4, while
    // 1366 x 768 gives 768 * 16 / 9 = 1365, so it is reported as unknown.
    if (h * 4 / 3 == w)
        CONSOLE_Printf(0, "4:3 aspect ratio.\n");
    else if (h * 5 / 4 == w)
        CONSOLE_Printf(0, "5:4 aspect ratio.\n");
    else if (h * 16 / 10 == w)
        CONSOLE_Printf(0, "16:10 aspect ratio.\n");
    else if (h * 16 / 9 == w)
        CONSOLE_Printf(0, "16:9 aspect ratio.\n");
    else
        CONSOLE_Printf(0, "Unknown aspect ratio. But it's not a problem!\n");
}

// Returns the area between the bars that SelectDisplayMode places, found with the same arithmetic,
// for example rows 96..672 for a 576-row picture on a 768-row screen; otherwise the whole picture.
GfxRect CD3DRenderer::GetPictureArea() const
{
    const uint32_t width = Width(), height = Height(), screenHeight = ScreenHeight();
    if (vid_fullscreen.GetValue() && height != screenHeight) {
        const int32_t bar = int32_t((screenHeight - height) / 2);
        return GfxRect{0, bar, int32_t(width), int32_t(screenHeight) - bar};
    }
    return GfxRect{0, 0, int32_t(width), int32_t(height)};
}

static const float renderer_DEGREES = 3.14159265358979f / 180.0f;

void CD3DRenderer::SetProjectionMatrix(GfxMatrix* out, bool orthographic)
{
    float fov = float(vid_fov.GetValue());
    RenderView view;
    renderer_ReadView(view);
    // The duration check keeps the division away from zero. At the halfway point a base of 90
    // moving toward 60 gives 75.
    if (view.hasPlayer && view.fovTransition && view.fovDuration) {
        const float t = float(view.fovElapsed) / float(view.fovDuration);
        fov = (1.0f - t) * fov + t * view.fovTarget;
    }
    if (orthographic) {
        // The orthographic volume is a fixed 640 x 480 and ignores both the field of view and the
        // aspect.
        GFX_MatrixOrthoLH(out, 640.0f, 480.0f, 1.0f, 65536.0f);
        return;
    }
    // 2 * atan(0.75) is the vertical angle whose horizontal angle at 4:3 is 90 degrees, because
    // tan(h / 2) = 0.75 * 4 / 3 = 1. The setting scales it linearly, so a setting of 90 gives
    // exactly that angle.
    GFX_MatrixPerspectiveFovLH(out, 2.0f * std::atan(0.75f) * fov / 90.0f, m_aspectRatio, 1.0f, 65536.0f);
}

void CD3DRenderer::SetViewMatrix(GfxMatrix* out, const float position[3], const float angles[3])
{
    GfxVector3 look{0, 0, 1}, right{1, 0, 0}, up{0, 1, 0};
    GfxMatrix rotation;
    // Yaw turns about the world's up axis. Pitch, negated, then turns about the right axis that
    // yaw produced, and roll turns about the resulting look axis, so each rotation uses the axes
    // left by the one before.
    GFX_MatrixRotationAxis(&rotation, &up, angles[0] * renderer_DEGREES);
    GFX_Vec3TransformCoord(&look, &look, &rotation);
    GFX_Vec3TransformCoord(&right, &right, &rotation);
    GFX_MatrixRotationAxis(&rotation, &right, -angles[1] * renderer_DEGREES);
    GFX_Vec3TransformCoord(&look, &look, &rotation);
    GFX_Vec3TransformCoord(&up, &up, &rotation);
    GFX_MatrixRotationAxis(&rotation, &look, angles[2] * renderer_DEGREES);
    GFX_Vec3TransformCoord(&right, &right, &rotation);
    GFX_Vec3TransformCoord(&up, &up, &rotation);
    // The basis vectors fill the columns and the last row holds the eye's negated projections onto
    // them, so transforming the eye position gives the origin.
    const GfxVector3 p{position[0], position[1], position[2]};
    *out = GfxMatrix{{{right.x, up.x, look.x, 0.0f},
                      {right.y, up.y, look.y, 0.0f},
                      {right.z, up.z, look.z, 0.0f},
                      {-GFX_Vec3Dot(&p, &right), -GFX_Vec3Dot(&p, &up), -GFX_Vec3Dot(&p, &look), 1.0f}}};
}

void CD3DRenderer::SetWorldMatrix(GfxMatrix* out, const float angles[3], const float scale[3], const float position[3])
{
    GfxMatrix scaling, pitch, yaw, roll, translation;
    GFX_MatrixScaling(&scaling, scale[0], scale[1], scale[2]);
    GFX_MatrixRotationX(&pitch, angles[1] * renderer_DEGREES);
    GFX_MatrixRotationY(&yaw, angles[0] * renderer_DEGREES);
    GFX_MatrixRotationZ(&roll, angles[2] * renderer_DEGREES);
    GFX_MatrixTranslation(&translation, position[0], position[1], position[2]);
    // The product runs scale, pitch about X (angles[1]), yaw about Y (angles[0]), roll about Z,
    // then translation, so a row vector takes them in that order.
    GFX_MatrixMultiply(out, &scaling, &pitch);
    GFX_MatrixMultiply(out, out, &yaw);
    GFX_MatrixMultiply(out, out, &roll);
    GFX_MatrixMultiply(out, out, &translation);
}

float RENDERER_FitMeshScale(const int32_t boxMin[3], const int32_t boxMax[3], float halfWidth, float halfDepth,
                            float height)
{
    // Extents in 64 bits (a box may span more than 32 bits of 16.16); an
    // axis without extent cannot be fitted and leaves the choice to the
    // others, and a box without any keeps the mesh's own size.
    const auto extent = [&](int axis) { return double(int64_t(boxMax[axis]) - boxMin[axis]) / 65536.0; };
    // The wanted sizes are listed in axis order: width along x, height along y, depth along z.
    const double wanted[3] = {2.0 * halfWidth, height, 2.0 * halfDepth};
    double scale = 0;
    bool fitted = false;
    for (int axis = 0; axis < 3; ++axis) {
        const double size = extent(axis);
        if (!(size > 0))
            continue;
        const double fit = wanted[axis] / size;
        // The smallest ratio lets the mesh fit every axis. For extents of 2, 4 and 2 with wanted
        // sizes of 4, 2 and 4, the ratios are 2, 0.5 and 2, so the scale is 0.5.
        scale = fitted ? std::min(scale, fit) : fit;
        fitted = true;
    }
    return fitted ? float(scale) : 1.0f;
}

void CD3DRenderer::SetupMeshScale(const MeshRecord* mesh, float halfWidth, float halfDepth, float height,
                                  float scale[3])
{
    // bounds holds the minimum corner and then the maximum corner. A null mesh keeps a scale of 1,
    // and the same scale goes on all three axes.
    const float fit = mesh ? RENDERER_FitMeshScale(mesh->bounds, mesh->bounds + 3, halfWidth, halfDepth, height) : 1.0f;
    scale[0] = scale[1] = scale[2] = fit;
}

void CD3DRenderer::SetViewportConstants()
{
    const uint32_t w = Width(), h = Height();
    GfxMatrix fixedFov;
    // The fixed 90-degree projection, with its near plane at 0.001, is stored even when no effect
    // exists.
    GFX_MatrixPerspectiveFovLH(&fixedFov, 2.0f * std::atan(0.75f), m_aspectRatio, 0.001f, 65536.0f);
    m_fixedFovProjection = fixedFov;
    // With no effect or a zero size, the constants are not set, which keeps the reciprocals below
    // away from division by zero.
    if (!m_effect || !w || !h)
        return;
    const float W = float(w), H = float(h);
    const GfxVector4 viewport{W, H, W * 0.5f, H * 0.5f};
    // The halved sizes are clamped to 1 so that a 1-pixel width or height does not divide by zero.
    const GfxVector4 inverse{1.0f / W, 1.0f / H, 1.0f / float(w >> 1 ? w >> 1 : 1), 1.0f / float(h >> 1 ? h >> 1 : 1)};
    // These three vectors are constant multiples of the pixel size (plus or minus 0.4, plus or
    // minus 2, then 8 and -4), so they follow the resolution.
    const GfxVector4 sharpness{-0.4f / W, -0.4f / H, 0.4f / W, 0.4f / H};
    const GfxVector4 opt1{-2.0f / W, -2.0f / H, 2.0f / W, 2.0f / H};
    const GfxVector4 opt2{8.0f / W, 8.0f / H, -4.0f / W, -4.0f / H};
    GFX_EffectSetVector(m_effect, "g_v4dViewportSize", &viewport);
    GFX_EffectSetVector(m_effect, "g_v4dInverseViewportSize", &inverse);
    GFX_EffectSetVector(m_effect, "g_v4dFXAAConsoleSharpness", &sharpness);
    GFX_EffectSetVector(m_effect, "g_v4dFXAAConsoleOpt1", &opt1);
    GFX_EffectSetVector(m_effect, "g_v4dFXAAConsoleOpt2", &opt2);
    // The effect receives m_projection, not the fixed-field projection stored above.
    GFX_EffectSetMatrix(m_effect, "matProjection", &m_projection);
}
